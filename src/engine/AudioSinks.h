#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

namespace orvanta
{

/** Receives the analysed signal. Implemented by every view; registered with the
    processor by the editor. */
class IAudioDataSink
{
public:
    virtual ~IAudioDataSink() = default;

    /** One block of the analysed signal. Audio thread; the buffer is valid only
        during the call, and the sink must neither block nor allocate. */
    virtual void pushSamples (const juce::AudioBuffer<float>& block) = 0;

    /** The processing sample rate, on the thread that runs prepareToPlay. */
    virtual void setSampleRate (double sampleRate) = 0;

    /** The host transport after each block's samples (audio thread); zeros when
        the host reports nothing. Positions are in quarter notes; the position
        is NaN when the host reported one that cannot be used (a NaN or
        infinite position, a tempo of 0 or NaN): where the block played is not
        known. It is where playing on reaches at the block's end, a host loop
        not applied: a block that runs into the loop's end ends beyond it. */
    virtual void setTransportInfo (double ppqPositionAtBlockEnd, bool isPlaying, double loopLengthPpq,
                                   double loopStartPpq) = 0;
};

/** Receives the comparison signal: the reference playback or the host's sidechain. */
class IGhostDataSink
{
public:
    virtual ~IGhostDataSink() = default;

    /** One block of the secondary signal, audio thread. */
    virtual void pushGhostSamples (const juce::AudioBuffer<float>& block) = 0;
};

/** Which version of the block an audio sink receives while the user listens to
    the secondary signal. */
enum class SinkFeed : std::int32_t
{
    /** The input as it came in, before the audition crossfade (when that copy
        could be made and no test signal runs); otherwise the same as Monitor. */
    Analysis = 0,
    /** Always the main bus as it goes into the monitoring chain. */
    Monitor = 1
};

struct AudioSinkEntry
{
    IAudioDataSink* sink = nullptr;
    SinkFeed feed = SinkFeed::Analysis;
};

} // namespace orvanta
