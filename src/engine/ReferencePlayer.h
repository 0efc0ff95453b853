#pragma once

#include "engine/ReferenceBuffer.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <memory>

namespace orvanta
{

/** Plays the decoded loop region of the reference track on the audio thread.

    Buffers arrive through an atomic pending slot and leave through an atomic
    retired slot (plus a small backlog the audio thread owns); the audio thread
    never allocates, frees or locks. The message thread hands buffers over,
    frees the retired ones and sets the play flag and the gain. */
class ReferencePlayer
{
public:
    ReferencePlayer() = default;
    /** Frees every buffer the player holds. Message thread, audio stopped. */
    ~ReferencePlayer();

    /** Audio not running. A rate of 0 or less runs the player at 44.1 kHz with
        ramps that jump at once. */
    void prepare (double sampleRate);

    //==============================================================================
    // Message thread

    /** Hands a region over; the audio thread picks it up at its next block and
        switches to it with a 10 ms fade. Also frees a retired buffer. A null
        buffer only frees the retired one. */
    void setBuffer (std::unique_ptr<ReferenceBuffer> buffer);
    /** Frees the buffer the audio thread last retired, if any. */
    void freeRetired();
    /** Forgets the reference at once (has-buffer reads 0); the audio thread
        drops its buffers at its next block. */
    void clear();

    /** Playback on or off; acts through the 10 ms switch fade. */
    void setPlaying (bool shouldPlay) noexcept { playFlag.store (shouldPlay); }
    bool isPlaying() const noexcept { return playFlag.load(); }
    /** Gain in dB, reached over 50 ms; -100 or lower is silence. */
    void setGainDb (float gainDb) noexcept { gainDbValue.store (gainDb); }
    float getGainDb() const noexcept { return gainDbValue.load(); }

    /** Region start plus the play position, seconds in the file. */
    double getPositionSeconds() const noexcept;

    //==============================================================================
    // Published values, readable from any thread

    /** The last buffer handed over exists (and has not been cleared). */
    bool hasBuffer() const noexcept { return hasBufferFlag.load() > 0; }
    /** Sample count of the last buffer handed over. */
    int getLength() const noexcept { return length.load(); }
    /** Integrated loudness of the last buffer handed over, LUFS; -100 = none. */
    float getBufferLoudness() const noexcept { return bufferLoudness.load(); }
    /** Read index in the current buffer after the last block. */
    int getPlayPosition() const noexcept { return playPosition.load(); }

    //==============================================================================
    /** Audio thread. Renders numSamples samples into channels 0 and 1 of output
        (at least two channels of at least numSamples samples). Returns true when
        it rendered (sound or silence), false when it has no usable buffer, in
        which case nothing is written. */
    bool process (juce::AudioBuffer<float>& output, int numSamples) noexcept;

protected:
    /** Places within the retired slot and the backlog that could take a buffer now. */
    int freeParkingPlaces() const noexcept;
    /** Audio thread. Parks a buffer the player no longer uses. Callers first
        make sure there is a free place; a buffer is never freed here. */
    void retire (ReferenceBuffer* buffer) noexcept;

private:
    static constexpr int kBacklogSize = 4;
    static constexpr double kDefaultSampleRate = 44100.0;
    static constexpr double kSwitchFadeSeconds = 0.01;
    static constexpr double kGainRampSeconds = 0.05;
    static constexpr double kLoopCrossfadeSeconds = 0.005;
    static constexpr float kSilenceDb = -100.0f;

    void drainOneBacklogEntry() noexcept;

    // Crossing threads
    std::atomic<ReferenceBuffer*> pending { nullptr };
    std::atomic<bool> clearRequest { false };
    std::atomic<ReferenceBuffer*> retired { nullptr };
    std::atomic<bool> playFlag { false };
    std::atomic<float> gainDbValue { 0.0f };
    std::atomic<int> hasBufferFlag { 0 };
    std::atomic<int> length { 0 };
    std::atomic<float> bufferLoudness { kSilenceDb };
    std::atomic<int> playPosition { 0 };
    std::atomic<double> regionStart { 0.0 };

    // Audio thread only
    ReferenceBuffer* current = nullptr;
    ReferenceBuffer* next = nullptr;
    std::array<ReferenceBuffer*, kBacklogSize> backlog {};
    int readIndex = 0;
    bool switching = false;

    /** Written by prepare only, while audio is stopped; read by both threads. */
    std::atomic<double> sampleRate { kDefaultSampleRate };
    juce::LinearSmoothedValue<float> switchFade { 0.0f };
    juce::LinearSmoothedValue<float> gainRamp { 0.0f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReferencePlayer)
};

} // namespace orvanta
