/*
 * Checks how a display range converts frequency to x, x to frequency, and level to y and back. The
 * frequency tests share one helper, which sets 20 Hz to 20 kHz, refreshes the octave span and then
 * picks the scale. The level test sets only the two dB limits and passes a top and a height for
 * the plot.
 */
#include "visualizers/DisplayRange.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orvanta::test
{

namespace
{
DisplayRange audibleRange (std::uint32_t scale)
{
    DisplayRange r;
    r.minFreq = 20.0f;
    r.maxFreq = 20000.0f;
    // Must follow both limits, because the span is derived from them: log2 (20000 / 20) = 9.9658.
    r.updateOctaveSpan();
    r.frequencyScale = scale;
    return r;
}
} // namespace

TEST (DisplayRangeTest, FrequencyToXOnBothScales)
{
    const auto log = audibleRange (DisplayRange::kLogarithmic);
    EXPECT_NEAR (log.octaveSpan, 9.965784f, 1.0e-5f);
    EXPECT_NEAR (log.frequencyToX (20.0f, 1000.0f), 0.0f, 1.0e-3f);
    EXPECT_NEAR (log.frequencyToX (20000.0f, 1000.0f), 1000.0f, 1.0e-2f);
    // 632.456 Hz is the geometric mean, sqrt (20 x 20000), so it sits halfway; 10 Hz is one octave
    // under the minimum and lands at -1000 / 9.9658, unclamped.
    EXPECT_NEAR (log.frequencyToX (632.456f, 1000.0f), 500.0f, 1.0e-2f);
    EXPECT_NEAR (log.frequencyToX (10.0f, 1000.0f), -100.34f, 1.0e-2f);

    const auto linear = audibleRange (DisplayRange::kLinear);
    EXPECT_NEAR (linear.frequencyToX (10010.0f, 1000.0f), 500.0f, 1.0e-3f);

    // Any scale value other than 1 is logarithmic.
    EXPECT_NEAR (audibleRange (2).frequencyToX (632.456f, 1000.0f), 500.0f, 1.0e-2f);

    for (const auto& r : { log, linear })
    {
        EXPECT_EQ (r.frequencyToX (0.0f, 800.0f), 0.0f);
        EXPECT_EQ (r.frequencyToX (-5.0f, 800.0f), 0.0f);
    }
}

TEST (DisplayRangeTest, XToFrequencyClampsAndInvertsFrequencyToX)
{
    for (auto scale : { DisplayRange::kLogarithmic, DisplayRange::kLinear })
    {
        SCOPED_TRACE (scale);
        const auto r = audibleRange (scale);
        EXPECT_EQ (r.xToFrequency (-50.0f, 1000.0f), 20.0f);
        EXPECT_EQ (r.xToFrequency (1500.0f, 1000.0f), 20000.0f);
        EXPECT_EQ (r.xToFrequency (300.0f, 0.0f), 20.0f);
        EXPECT_EQ (r.xToFrequency (std::nanf (""), 1000.0f), 20.0f);

        for (float f : { 20.0f, 31.5f, 440.0f, 1000.0f, 5000.0f, 19999.0f })
            EXPECT_NEAR (r.xToFrequency (r.frequencyToX (f, 1000.0f), 1000.0f), f, f * 1.0e-4f) << f;
    }
}

TEST (DisplayRangeTest, LevelMapping)
{
    DisplayRange r;
    r.minDb = -90.0f;
    r.maxDb = 3.0f;
    // 93 dB over 93 pixels makes one pixel per dB.
    EXPECT_FLOAT_EQ (r.levelToY (3.0f, 10.0f, 93.0f), 10.0f);
    EXPECT_FLOAT_EQ (r.levelToY (-90.0f, 10.0f, 93.0f), 103.0f);
    EXPECT_FLOAT_EQ (r.levelToY (-100.0f, 10.0f, 93.0f), 113.0f); // not clamped
    EXPECT_FLOAT_EQ (r.yToLevel (10.0f + 46.5f, 10.0f, 93.0f), -43.5f);
    EXPECT_FLOAT_EQ (r.yToLevel (50.0f, 10.0f, 0.0f), -90.0f);

    // With no span left to divide by, the level goes to the bottom, 10 + 93.
    r.maxDb = r.minDb;
    EXPECT_FLOAT_EQ (r.levelToY (-20.0f, 10.0f, 93.0f), 103.0f);
}

} // namespace orvanta::test
