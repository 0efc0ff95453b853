/*
 * Checks the octave smoothing of a spectrum and the strategy that does nothing. prepare() fills a
 * range of bins around each bin, and apply() then averages over those ranges in place, using
 * buffers the caller supplies. The ranges must come from prepare() for the same number of bins.
 */
#include "visualizers/SmoothingStrategies.h"

#include <gtest/gtest.h>

namespace orvanta::test
{

TEST (SmoothingStrategiesTest, OneThirdOctaveRangesAt48kHz)
{
    // The factor is 2^(1/6), half of a third of an octave to either side. For bin 1000 that gives
    // 1000 / 1.12246 = 890.9 and 1000 x 1.12246 = 1122.5, both cut to whole bins.
    OctaveSmoothingStrategy third (1.1224620f);
    std::vector<BinRange> ranges (4097);
    third.prepare (4097, 48000.0, 8192, ranges);

    EXPECT_EQ (ranges[0].lo, 0);
    EXPECT_EQ (ranges[0].hi, 0);
    EXPECT_EQ (ranges[1].lo, 1);
    EXPECT_EQ (ranges[1000].lo, 890);
    EXPECT_EQ (ranges[1000].hi, 1122);
    EXPECT_EQ (ranges[4096].hi, 4096);
    for (int i = 1; i < 4097; ++i)
        ASSERT_TRUE (ranges[(size_t) i].lo <= i && i <= ranges[(size_t) i].hi) << i;
}

TEST (SmoothingStrategiesTest, FlatStaysFlatAndBinZeroIsNeverSmoothed)
{
    OctaveSmoothingStrategy sixth (1.0594631f);
    const int bins = 513;
    std::vector<BinRange> ranges ((size_t) bins);
    sixth.prepare (bins, 44100.0, 1024, ranges);

    std::vector<float> dB ((size_t) bins, -42.5f), scratch ((size_t) bins);
    std::vector<double> sums ((size_t) bins + 1);
    // Bin 0 stands 49.5 dB above the rest, so a range that reached into it would lift its
    // neighbours.
    dB[0] = 7.0f;
    sixth.apply (dB, ranges, sums, scratch);
    EXPECT_EQ (dB[0], 7.0f);
    for (int i = 1; i < bins; ++i)
        ASSERT_FLOAT_EQ (dB[(size_t) i], -42.5f) << i;
}

TEST (SmoothingStrategiesTest, FewerThanTwoBinsTouchOnlyBinZero)
{
    OctaveSmoothingStrategy third (1.1224620f);
    // Starts with a range outside the single bin, so the zeros below must have been written by
    // prepare().
    std::vector<BinRange> ranges (1, BinRange { 5, 5 });
    third.prepare (1, 48000.0, 8192, ranges);
    EXPECT_EQ (ranges[0].lo, 0);
    EXPECT_EQ (ranges[0].hi, 0);

    std::vector<float> dB { -3.0f }, scratch (1);
    std::vector<double> sums (2);
    third.apply (dB, ranges, sums, scratch);
    EXPECT_EQ (dB[0], -3.0f);
}

TEST (SmoothingStrategiesTest, NoSmoothingLeavesTheArrayAsItIs)
{
    NoSmoothingStrategy none;
    std::vector<BinRange> ranges (3);
    none.prepare (3, 48000.0, 4, ranges);
    std::vector<float> dB { 1.0f, 2.0f, 3.0f }, scratch (3, 9.0f);
    std::vector<double> sums (4);
    none.apply (dB, ranges, sums, scratch);
    EXPECT_EQ (dB, (std::vector<float> { 1.0f, 2.0f, 3.0f }));
}

} // namespace orvanta::test
