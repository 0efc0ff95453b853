#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace orvanta
{

/** What the reference loader reports for one file. Copied by value. */
struct ReferenceLoadResult
{
    /** Number of overview buckets the waveform draws from. */
    static constexpr int kNumPeakBuckets = 2048;

    /** The full path as requested. */
    juce::String path;
    double durationSeconds = 0.0;
    /** The file's own sample rate, Hz. */
    double sampleRate = 0.0;
    int numChannels = 0;
    /** Integrated loudness of the whole file, LUFS; -100 = no reading. */
    float integratedLufs = -100.0f;
    /** Overview of (left + right) / 2: per bucket the lowest and highest value,
        both starting at 0 so that every bucket spans 0. Empty until analysed. */
    std::vector<float> peakMin, peakMax;
    /** True only for a fully analysed file. */
    bool ok = false;
    /** Empty, "Unsupported or unreadable file" or "File contains no audio". */
    juce::String errorText;
};

/** One decoded loop region, owned by exactly one holder at a time (loader,
    reference strip, player). It must never be destroyed on the audio thread:
    the player parks the buffers it stops using for the message thread to free,
    and the destructor counts (and asserts on) any destruction that happens
    while the audio thread is inside the player. */
struct ReferenceBuffer
{
    ReferenceBuffer();
    ~ReferenceBuffer();

    /** Two channels at the rate the region was requested for. */
    juce::AudioBuffer<float> audio;
    /** Seconds from the beginning of the file, after clamping. */
    double regionStart = 0.0;
    /** The file's own sample rate, Hz. */
    double sourceSampleRate = 0.0;
    /** The file's integrated loudness, LUFS; -100 = no reading. */
    float loudness = -100.0f;

    /** Marks the calling thread as the audio thread for its lifetime; the
        player holds one while it renders. */
    class ScopedAudioThread
    {
    public:
        ScopedAudioThread() noexcept;
        ~ScopedAudioThread();
        ScopedAudioThread (const ScopedAudioThread&) = delete;
        ScopedAudioThread& operator= (const ScopedAudioThread&) = delete;
    };

    /** How many buffers were ever destroyed on a thread marked as the audio
        thread. Anything but 0 is a fault. */
    static int getDestroyedOnAudioThreadCount() noexcept;
    /** Buffers that exist right now, in the whole process. */
    static int getLiveCount() noexcept;

    JUCE_DECLARE_NON_COPYABLE (ReferenceBuffer)
};

} // namespace orvanta
