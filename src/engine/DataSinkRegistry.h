#pragma once

#include "engine/AudioSinks.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace orvanta
{

/** The only place where the audio thread meets objects owned by the editor.

    Writers (add, remove, the sample-rate announcement) take the full lock and
    may wait; the audio thread only ever tries the lock and skips a delivery it
    cannot get. Every delivery calls the sinks while holding the lock, so a sink
    whose removal has returned is never called again. The registry holds plain
    pointers and owns no sink. */
class DataSinkRegistry
{
public:
    DataSinkRegistry();

    //==============================================================================
    // Message thread (waits for the lock)

    /** A null sink is ignored; a sink added twice is held twice. */
    void addAudioSink (IAudioDataSink* sink, SinkFeed feed);
    /** Removes every entry of the sink, keeping the others in order. */
    void removeAudioSink (IAudioDataSink* sink);
    void addGhostSink (IGhostDataSink* sink);
    void removeGhostSink (IGhostDataSink* sink);

    /** Tells every audio sink the rate; ghost sinks are not told. Waits for the lock. */
    void broadcastSampleRate (double sampleRate);

    //==============================================================================
    // Audio thread (try-lock; each returns false when the delivery was skipped)

    /** Monitor entries get monitorBlock, all others analysisBlock. */
    bool broadcastAudio (const juce::AudioBuffer<float>& analysisBlock, const juce::AudioBuffer<float>& monitorBlock);
    bool broadcastTransport (double ppqPositionAtBlockEnd, bool isPlaying, double loopLengthPpq, double loopStartPpq);
    /** The try-lock is taken even when there is no secondary signal, so a
        block always takes the lock three times. */
    bool broadcastGhost (const juce::AudioBuffer<float>& ghostBlock, bool hasSecondarySignal);

    /** The lock, for callers that need several changes in one step (and for
        tests that hold it from another thread). */
    juce::SpinLock& getLock() noexcept { return lock; }

    int getNumAudioSinks() const;
    int getNumGhostSinks() const;

private:
    static constexpr size_t kReservedAudioSinks = 8;
    static constexpr size_t kReservedGhostSinks = 4;

    mutable juce::SpinLock lock;
    std::vector<AudioSinkEntry> audioSinks;
    std::vector<IGhostDataSink*> ghostSinks;

    JUCE_DECLARE_NON_COPYABLE (DataSinkRegistry)
};

} // namespace orvanta
