#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

namespace orvanta
{

/** Colours the oscilloscope by spectrum: the spectral centroid of 2048 samples
    around a point of a history, mapped to a hue from red (20 Hz and below) to
    violet (0.83 at 20 kHz and above) on a logarithmic frequency axis.
    Message thread; owned by one view, never shared. */
class SpectralCentroidAnalyzer
{
public:
    static constexpr int kOrder = 11;
    static constexpr int kSize = 1 << kOrder;
    static constexpr float kMaxHue = 0.83f;
    static constexpr float kMinFrequency = 20.0f;
    static constexpr float kMaxFrequency = 20000.0f;

    SpectralCentroidAnalyzer();

    /** The hue (0..0.83) of the 2048 values of `samples` centred on `centre`;
        positions outside 0..count - 1 read as 0. One transform, no allocation.
        A frame whose centroid cannot be measured (silence, or values so large
        that the sums overflow) gives 0. */
    float computeHue (const float* samples, int count, int centre, double sampleRate);

private:
    juce::dsp::FFT fft;
    std::vector<float> window;
    std::vector<float> work;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectralCentroidAnalyzer)
};

} // namespace orvanta
