#include "visualizers/SpectralCentroidAnalyzer.h"

#include <cmath>

namespace orvanta
{

namespace
{
// Below this the frame is taken as silence rather than divided by.
constexpr float kSilentMagnitudeSum = 1.0e-10f;
} // namespace

SpectralCentroidAnalyzer::SpectralCentroidAnalyzer()
    : fft (kOrder), window ((size_t) kSize, 0.0f), work ((size_t) kSize * 2, 0.0f)
{
    // JUCE's Hann table, normalised so that the window sums to its length.
    juce::dsp::WindowingFunction<float>::fillWindowingTables (window.data(), (size_t) kSize,
                                                              juce::dsp::WindowingFunction<float>::hann, true);
}

float SpectralCentroidAnalyzer::computeHue (const float* samples, int count, int centre, double sampleRate)
{
    const int first = centre - kSize / 2;
    for (int j = 0; j < kSize; ++j)
    {
        const int index = first + j;
        const float value = (samples != nullptr && index >= 0 && index < count) ? samples[index] : 0.0f;
        work[(size_t) j] = value * window[(size_t) j];
    }
    std::fill (work.begin() + kSize, work.end(), 0.0f);

    fft.performFrequencyOnlyForwardTransform (work.data(), false);

    const float binWidth = (float) sampleRate / (float) kSize;
    float weighted = 0.0f;
    float total = 0.0f;
    for (int k = 1; k <= kSize / 2; ++k)
    {
        const float magnitude = work[(size_t) k];
        weighted += (float) k * binWidth * magnitude;
        total += magnitude;
    }

    float centroid = kMinFrequency;
    if (total >= kSilentMagnitudeSum)
        centroid = weighted / total;

    // An overflowed sum must not leave a NaN colour behind.
    if (! std::isfinite (centroid) || centroid < kMinFrequency)
        centroid = kMinFrequency;
    else if (centroid > kMaxFrequency)
        centroid = kMaxFrequency;

    return kMaxHue * (std::log2 (centroid) - std::log2 (kMinFrequency))
           / (std::log2 (kMaxFrequency) - std::log2 (kMinFrequency));
}

} // namespace orvanta
