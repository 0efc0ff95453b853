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
    the player parks the buffers it stops using for the message thread to free.
    The test program proves that through the observer below. */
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

    /** Sees every buffer's birth and death and the player's time on the audio
        thread. Only the test program installs one: the plug-in and the program
        never do, so their audio thread reads one pointer and touches no
        thread-local state (a host thread's first touch of a dlopen'd module's
        thread-local may allocate inside glibc). */
    class Observer
    {
    public:
        virtual ~Observer() = default;
        virtual void bufferCreated() noexcept = 0;
        virtual void bufferDestroyed() noexcept = 0;
        virtual void audioThreadEntered() noexcept = 0;
        virtual void audioThreadLeft() noexcept = 0;
    };

    /** Install before any buffer exists and keep it alive until the process
        ends; nullptr removes it. */
    static void setObserver (Observer* observer) noexcept;

    /** Tells the observer, if any, that the calling thread is the audio thread
        for the object's lifetime; the player holds one while it renders. */
    class ScopedAudioThread
    {
    public:
        ScopedAudioThread() noexcept;
        ~ScopedAudioThread();
        ScopedAudioThread (const ScopedAudioThread&) = delete;
        ScopedAudioThread& operator= (const ScopedAudioThread&) = delete;

    private:
        Observer* const observer;
    };

    JUCE_DECLARE_NON_COPYABLE (ReferenceBuffer)
};

} // namespace orvanta
