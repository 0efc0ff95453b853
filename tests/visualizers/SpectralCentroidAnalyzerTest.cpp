#include "visualizers/SpectralCentroidAnalyzer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace orvanta::test
{

namespace
{
std::vector<float> sine (double hz, double rate, int n, float amplitude = 0.5f)
{
    std::vector<float> v ((size_t) n);
    for (int i = 0; i < n; ++i)
        v[(size_t) i] = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / rate);
    return v;
}
} // namespace

TEST (SpectralCentroidAnalyzerTest, MapsTheCentroidToAHueOnALogarithmicAxis)
{
    SpectralCentroidAnalyzer analyzer;

    const auto tone = sine (1000.0, 48000.0, 8192);
    EXPECT_NEAR (analyzer.computeHue (tone.data(), (int) tone.size(), 4096, 48000.0), 0.47f, 0.01f);

    // Content only above 20 kHz at 96 kHz: the top of the scale.
    const auto high = sine (30000.0, 96000.0, 8192);
    EXPECT_NEAR (analyzer.computeHue (high.data(), (int) high.size(), 4096, 96000.0), 0.83f, 1.0e-5f);

    const std::vector<float> silence (4096, 0.0f);
    EXPECT_EQ (analyzer.computeHue (silence.data(), (int) silence.size(), 2048, 48000.0), 0.0f);
    // A frame entirely outside the history reads zeros.
    EXPECT_EQ (analyzer.computeHue (tone.data(), (int) tone.size(), 20000, 48000.0), 0.0f);
}

TEST (SpectralCentroidAnalyzerTest, OnlyTheHistoryInsideTheFrameCounts)
{
    SpectralCentroidAnalyzer analyzer;
    // At centre 0 only the first 1024 samples enter the frame: a history whose
    // tone starts after them is silence there.
    std::vector<float> late (4096, 0.0f);
    const auto tone = sine (1000.0, 48000.0, 2048);
    std::copy (tone.begin(), tone.end(), late.begin() + 1100);
    EXPECT_EQ (analyzer.computeHue (late.data(), (int) late.size(), 0, 48000.0), 0.0f);
    EXPECT_GT (analyzer.computeHue (late.data(), (int) late.size(), 2048, 48000.0), 0.3f);
}

TEST (SpectralCentroidAnalyzerTest, AnUnmeasurableFrameGivesRedNotNaN)
{
    SpectralCentroidAnalyzer analyzer;
    auto values = sine (1000.0, 48000.0, 4096);
    values[2000] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ (analyzer.computeHue (values.data(), (int) values.size(), 2048, 48000.0), 0.0f);

    std::vector<float> huge (4096, std::numeric_limits<float>::max());
    const float hue = analyzer.computeHue (huge.data(), (int) huge.size(), 2048, 48000.0);
    EXPECT_TRUE (std::isfinite (hue));

    // The analyser keeps working after a bad frame.
    const auto tone = sine (1000.0, 48000.0, 8192);
    EXPECT_NEAR (analyzer.computeHue (tone.data(), (int) tone.size(), 4096, 48000.0), 0.47f, 0.01f);
}

} // namespace orvanta::test
