#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>

namespace orvanta
{

/** Converts a stretch of a file's stereo audio to another sample rate with
    libsoxr's very-high-quality, linear-phase filter: flat within 0.01 dB up to
    91 % of the lower Nyquist frequency, and nothing of what lies above the
    output's Nyquist frequency folds back. Loader thread only; it allocates.

    The filter looks some way into the audio on both sides of every sample. So
    that the region's first and last samples come out as they sound in the
    file, and not as if the file fell silent around the region, the caller
    hands it the file's audio around the region too: getLeadIn() samples
    before it and getLeadOut() after it (zeros where the file has no audio). */
class RegionResampler
{
public:
    RegionResampler (double sourceRate, double targetRate);

    /** Samples of context the caller puts before the region. A whole number of
        the rates' common periods where the rates have a short one, so that the
        region's first sample falls exactly on an output sample. */
    int getLeadIn() const noexcept { return leadIn; }
    /** Samples of context the caller puts after the region. */
    int getLeadOut() const noexcept { return leadOut; }

    /** The region's length at the target rate, as the player expects it: the
        source length times the rate ratio, rounded down, at least 1. */
    int getOutputLength (int regionSamples) const noexcept;

    /** Resamples the region of regionSamples samples that starts at getLeadIn()
        in input (which then holds getLeadOut() more samples after it) into
        output, resized to two channels of getOutputLength(regionSamples).
        Output sample k is the file's audio at the region's start plus k
        target-rate periods. Returns false, with output in no useful state, when
        shouldStop answered true (asked between chunks) or the library failed. */
    bool process (const juce::AudioBuffer<float>& input, int regionSamples, juce::AudioBuffer<float>& output,
                  const std::function<bool()>& shouldStop) const;

private:
    const double sourceRate, targetRate;
    int leadIn = 0, leadOut = 0;
    /** Output samples that come from the lead-in, to be skipped. */
    juce::int64 skippedOutput = 0;
};

} // namespace orvanta
