/*
 * Checks how FFT levels in dB become a drawable juce::Path. computeBinPositions() gives the x
 * position of the bins, and buildCurvePath() uses these to thin the bins into pixel buckets, map
 * levels to y and join the points by lines or curves. getPoints() exposes the points of the latest
 * build, so tests can look at them as well as at the path. Many tests use a level axis of one
 * pixel per dB, which lets expected coordinates be read straight from the input levels.
 */
#include "visualizers/SpectrumTracePaths.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orvanta::test
{

namespace
{
// Tallies of the element kinds in a path, so tests can check how a trace is joined and closed
// without listing its coordinates.
struct PathElements
{
    int starts = 0, lines = 0, quads = 0, closes = 0;
    juce::Point<float> firstStart;
};

PathElements countElements (const juce::Path& path)
{
    PathElements e;
    juce::Path::Iterator it (path);
    while (it.next())
    {
        switch (it.elementType)
        {
            case juce::Path::Iterator::startNewSubPath:
                // The post-increment counts each sub-path but stores the start point of the first
                // one alone.
                if (e.starts++ == 0)
                    e.firstStart = { it.x1, it.y1 };
                break;
            case juce::Path::Iterator::lineTo: ++e.lines; break;
            case juce::Path::Iterator::quadraticTo: ++e.quads; break;
            case juce::Path::Iterator::closePath: ++e.closes; break;
            default: break;
        }
    }
    return e;
}

/** A level axis on which whole dB map to whole pixels: y = -dB for a height of 64. */
DisplayRange pixelLevels()
{
    DisplayRange r;
    r.minDb = -64.0f;
    r.maxDb = 0.0f;
    return r;
}
} // namespace

TEST (SpectrumTracePathsTest, BucketWidthRoundsHalvesToEven)
{
    // The expected values fit width / 512, rounded, with a minimum of 1. For example 768 / 512 =
    // 1.5 goes up to 2, but 1280 / 512 = 2.5 goes down to 2 and 2304 / 512 = 4.5 down to 4, since
    // ties go to the even number.
    const std::pair<float, int> table[] = { { 100.0f, 1 },  { 767.0f, 1 },  { 768.0f, 2 },
                                            { 1200.0f, 2 }, { 1279.0f, 2 }, { 1280.0f, 2 },
                                            { 1281.0f, 3 }, { 2304.0f, 4 }, { 0.0f, 1 } };
    for (auto [width, expected] : table)
        EXPECT_EQ (SpectrumTracePaths::bucketWidth (width), expected) << width;
}

TEST (SpectrumTracePathsTest, TooFewBinsOrNoPositionsGiveAnEmptyPath)
{
    SpectrumTracePaths builder;
    juce::Path path;
    // The path starts with content, so an empty result proves that old geometry is cleared even
    // when there is nothing to draw.
    path.addRectangle (0, 0, 5, 5);
    const float dB[] = { -10.0f, -20.0f, -30.0f };
    // After the positions and range come the plot width and height, whether to close the trace
    // along the bottom, the vertical offset, and whether to simplify.
    builder.buildCurvePath (path, dB, 2, { 0.0f, 1.0f, 2.0f }, pixelLevels(), 100, 64, true, 0, false);
    EXPECT_TRUE (path.isEmpty());
    builder.buildCurvePath (path, dB, 3, {}, pixelLevels(), 100, 64, true, 0, false);
    EXPECT_TRUE (path.isEmpty());
}

TEST (SpectrumTracePathsTest, LevelsMapIntoTheTraceHeightAndOffset)
{
    SpectrumTracePaths builder;
    juce::Path path;
    const std::vector<float> binX { 0.0f, 10.0f, 20.0f, 30.0f };
    const std::vector<float> top (4, 0.0f), bottom (4, -64.0f);

    // With an offset of 32, 0 dB lands at y = 0 + 32 and, in the second build, -64 dB at y = 64 +
    // 32 = 96.
    builder.buildCurvePath (path, top.data(), 4, binX, pixelLevels(), 100, 64, false, 32, false);
    for (auto p : builder.getPoints())
        EXPECT_FLOAT_EQ (p.y, 32.0f);

    builder.buildCurvePath (path, bottom.data(), 4, binX, pixelLevels(), 100, 64, false, 32, false);
    for (auto p : builder.getPoints())
        EXPECT_FLOAT_EQ (p.y, 96.0f);
}

TEST (SpectrumTracePathsTest, BinsSharingABucketKeepTheLoudest)
{
    SpectrumTracePaths builder;
    juce::Path path;
    // At width 100 a bucket is one pixel wide, so the last three bins share the bucket at x = 10.
    // Bin 0 is DC and is left out, although its 0 dB is the loudest level here.
    const std::vector<float> binX { 0.0f, 10.1f, 10.5f, 10.9f };
    const float dB[] = { 0.0f, -40.0f, -20.0f, -30.0f };
    builder.buildCurvePath (path, dB, 4, binX, pixelLevels(), 100, 64, false, 0, false);

    // The trace starts at the plot's left edge with the first point's level.
    ASSERT_EQ (builder.getPoints().size(), 2u);
    EXPECT_EQ (builder.getPoints()[0], juce::Point<float> (0.0f, 20.0f));
    // The winner keeps its own x of 10.5 instead of moving to the bucket's edge, and -20 dB maps
    // to y = 20.
    EXPECT_EQ (builder.getPoints()[1], juce::Point<float> (10.5f, 20.0f));
}

TEST (SpectrumTracePathsTest, SimplificationDropsPointsWithinOnePixel)
{
    SpectrumTracePaths builder;
    juce::Path path;
    // Bin 0 is skipped, and bin 1 sits exactly on the left edge, so the trace has five points 10
    // pixels apart.
    const std::vector<float> binX { 0.0f, 0.0f, 10.0f, 20.0f, 30.0f, 40.0f };

    const float straight[] = { 0.0f, -32.0f, -34.0f, -36.0f, -38.0f, -40.0f };
    builder.buildCurvePath (path, straight, 6, binX, pixelLevels(), 100, 64, false, 0, true);
    EXPECT_EQ (countElements (path).lines, 1); // only the two end points

    // The middle point at y = 33 lies exactly one pixel off the line from (0, 32) to (40, 32) and
    // is still dropped. In the next array 33.01 is just past that limit, so the point stays and
    // splits the line in two.
    const float exactlyOne[] = { 0.0f, -32.0f, -32.0f, -33.0f, -32.0f, -32.0f };
    builder.buildCurvePath (path, exactlyOne, 6, binX, pixelLevels(), 100, 64, false, 0, true);
    EXPECT_EQ (countElements (path).lines, 1);

    const float beyondOne[] = { 0.0f, -32.0f, -32.0f, -33.01f, -32.0f, -32.0f };
    builder.buildCurvePath (path, beyondOne, 6, binX, pixelLevels(), 100, 64, false, 0, true);
    EXPECT_EQ (countElements (path).lines, 2);
}

TEST (SpectrumTracePathsTest, SparsePointsAreJoinedByCurvesDensePointsByLines)
{
    SpectrumTracePaths builder;
    juce::Path path;
    const float dB[] = { 0.0f, -10.0f, -20.0f };

    // Bins 1 and 2 leave a single gap, which puts the switch between 3.4 pixels, drawn as a line,
    // and 3.5 pixels, drawn as a curve.
    builder.buildCurvePath (path, dB, 3, { 0.0f, 0.0f, 3.4f }, pixelLevels(), 100, 64, false, 0, false);
    auto e = countElements (path);
    EXPECT_EQ (e.lines, 1);
    EXPECT_EQ (e.quads, 0);

    builder.buildCurvePath (path, dB, 3, { 0.0f, 0.0f, 3.5f }, pixelLevels(), 100, 64, false, 0, false);
    e = countElements (path);
    EXPECT_EQ (e.lines, 0);
    EXPECT_EQ (e.quads, 1);

    // Collinear points: the folded Catmull-Rom control point lies on the line.
    const float ramp[] = { 0.0f, -10.0f, -20.0f, -30.0f };
    builder.buildCurvePath (path, ramp, 4, { 0.0f, 0.0f, 10.0f, 20.0f }, pixelLevels(), 100, 64, false, 0, false);
    juce::Path::Iterator it (path);
    // For a quadratic element x1 and y1 are the control point. The ramp passes through (0, 10),
    // (10, 20) and (20, 30), so a control point on it has y = x + 10.
    while (it.next())
        if (it.elementType == juce::Path::Iterator::quadraticTo)
            EXPECT_NEAR (it.y1, it.x1 + 10.0f, 1.0e-4f);
}

TEST (SpectrumTracePathsTest, TracesAreClosedAlongTheBottomAndPeakLinesAreOpen)
{
    SpectrumTracePaths builder;
    juce::Path path;
    const std::vector<float> binX { 0.0f, 5.0f, 20.0f, 40.0f };
    const float dB[] = { 0.0f, -10.0f, -20.0f, -30.0f };

    // A height of 32 for 64 dB gives half a pixel per dB, and the offset of 32 puts the bottom at
    // 64. The closed trace therefore starts at (0, 64), below its first point at y = 32 + 5 = 37.
    builder.buildCurvePath (path, dB, 4, binX, pixelLevels(), 100, 32, true, 32, false);
    auto e = countElements (path);
    EXPECT_EQ (e.firstStart, juce::Point<float> (0.0f, 64.0f)); // (first x, bottom)
    EXPECT_EQ (e.closes, 1);
    EXPECT_FLOAT_EQ (path.getBounds().getBottom(), 64.0f);

    builder.buildCurvePath (path, dB, 4, binX, pixelLevels(), 100, 32, false, 32, false);
    e = countElements (path);
    // An open line starts at its first data point, with no edge running down to the bottom.
    EXPECT_EQ (e.firstStart, builder.getPoints().front());
    EXPECT_EQ (e.closes, 0);
}

TEST (SpectrumTracePathsTest, PointCountIsBoundedByTheWidthAtAnySize)
{
    SpectrumTracePaths builder;
    juce::Path path;
    std::vector<float> binX;
    const int fftSize = 1 << 16;
    const int numBins = fftSize / 2 + 1;
    std::vector<float> dB ((size_t) numBins);
    // Neighbouring bins get very different levels between -90 and -10 dB, so the thinning cannot
    // profit from a smooth curve. The largest product, 32768 * 7919, is about 259 million and fits
    // an int.
    for (int i = 0; i < numBins; ++i)
        dB[(size_t) i] = -90.0f + 80.0f * (float) ((i * 7919) % 101) / 100.0f; // jagged

    struct Case
    {
        float minHz, maxHz, width;
        std::uint32_t scale;
    };
    for (auto c : { Case { 20, 24000, 1000, 0 }, Case { 1000, 2000, 700, 0 }, Case { 1000, 2000, 1500, 1 },
                    Case { 20, 20000, 300, 1 } })
    {
        DisplayRange range;
        range.minFreq = c.minHz;
        range.maxFreq = c.maxHz;
        // Called after both limits are set and before positions are computed, as in the other
        // tests that compute positions.
        range.updateOctaveSpan();
        range.frequencyScale = c.scale;
        SpectrumTracePaths::computeBinPositions (binX, numBins, 48000.0, fftSize, range, c.width);

        builder.buildCurvePath (path, dB.data(), numBins, binX, range, c.width, 300, true, 0, false);
        // At width 1000 the buckets are 2 pixels wide, which gives 1000 / 2 + 1 = 501 buckets and
        // at most 504 points from 32769 bins.
        const int buckets = (int) c.width / SpectrumTracePaths::bucketWidth (c.width) + 1;
        // One point per bucket, the inserted left edge, and one neighbour beyond each edge.
        EXPECT_LE ((int) builder.getPoints().size(), buckets + 3) << c.minHz << ".." << c.maxHz;
        // The lower bound catches thinning that throws away too much detail.
        EXPECT_GE ((int) builder.getPoints().size(), buckets / 2);
    }
}

TEST (SpectrumTracePathsTest, BinPositionsAndInterpolationFactor)
{
    DisplayRange range;
    range.updateOctaveSpan();
    // The single 3.0 is a marker: calls that compute nothing must leave both the size and this
    // value alone.
    std::vector<float> binX { 3.0f };
    // No width or no rate: nothing computed.
    SpectrumTracePaths::computeBinPositions (binX, 4097, 48000.0, 8192, range, 0.0f);
    EXPECT_EQ (binX.size(), 1u);
    // NaN compares false with everything, so a plain test for a rate of zero or less would let it
    // through.
    SpectrumTracePaths::computeBinPositions (binX, 4097, std::nan (""), 8192, range, 1000.0f);
    EXPECT_EQ (binX.size(), 1u);

    SpectrumTracePaths::computeBinPositions (binX, 4097, 48000.0, 8192, range, 1000.0f);
    ASSERT_EQ (binX.size(), 4097u);
    EXPECT_EQ (binX[0], 3.0f); // DC is never placed
    EXPECT_NEAR (binX[1], range.frequencyToX (48000.0f / 8192.0f, 1000.0f), 1.0e-4f);
    // Positions beyond the plot are not clamped to its width, so a trace can run on past the right
    // edge.
    EXPECT_GT (binX[4096], 1000.0f); // 24 kHz lies right of a 20 kHz plot

    EXPECT_EQ (SpectrumTracePaths::interpolationFactor (false, 48000.0, 2048), 1.0f);
    // The bin spacing is 48000 / 2048 = 23.4375 Hz, and the expected factor equals that divided by
    // 60. At 512 the same sum gives 1.5625, which is held at 1.
    EXPECT_FLOAT_EQ (SpectrumTracePaths::interpolationFactor (true, 48000.0, 2048), 0.390625f);
    EXPECT_EQ (SpectrumTracePaths::interpolationFactor (true, 48000.0, 512), 1.0f);
    EXPECT_EQ (SpectrumTracePaths::interpolationFactor (true, 0.0, 2048), 1.0f);
}

TEST (SpectrumTracePathsTest, RebuildingAllocatesNothingOnceWarm)
{
    if (! AllocationCounter::isAvailable())
        GTEST_SKIP() << "the allocation counter is not available under sanitizers";

    DisplayRange range;
    range.updateOctaveSpan();
    std::vector<float> binX;
    const int numBins = 32769;
    SpectrumTracePaths::computeBinPositions (binX, numBins, 48000.0, 65536, range, 1400.0f);
    std::vector<float> dB ((size_t) numBins);
    for (int i = 0; i < numBins; ++i)
        dB[(size_t) i] = -60.0f + 20.0f * std::sin ((float) i * 0.01f);

    SpectrumTracePaths builder;
    juce::Path path;
    // Warms up with and without simplification, so that buffers needed by either way have grown
    // before counting begins.
    for (bool simplify : { false, true })
        builder.buildCurvePath (path, dB.data(), numBins, binX, range, 1400, 500, true, 0, simplify);

    AllocationCounter::resetCounts();
    {
        AllocationCounter::ScopedArm arm;
        for (int round = 0; round < 5; ++round)
            for (bool simplify : { false, true })
                builder.buildCurvePath (path, dB.data(), numBins, binX, range, 1400, 500, true, 0, simplify);
    }
    // Frees are added in because releasing memory during a rebuild would also break the promise.
    // The counts cannot cancel out, so a sum of zero means both are zero.
    EXPECT_EQ (AllocationCounter::getAllocationCount() + AllocationCounter::getFreeCount(), 0u);
}

} // namespace orvanta::test
