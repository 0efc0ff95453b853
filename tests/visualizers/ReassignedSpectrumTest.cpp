#include "visualizers/ReassignedSpectrum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace orvanta::test
{

namespace
{
constexpr int kOrder = 12;
constexpr int kN = 1 << kOrder;
constexpr double kRate = 48000.0;
constexpr double kBinHz = kRate / kN;
constexpr float kFloor = -100.0f;
/** Fine enough that the two bins around a tone lie entries apart from it. */
constexpr int kEntries = 4000;

DisplayRange rangeOf (float minHz, float maxHz)
{
    DisplayRange r;
    r.minFreq = minHz;
    r.maxFreq = maxHz;
    r.minDb = kFloor;
    r.maxDb = 0.0f;
    r.updateOctaveSpan();
    return r;
}

std::vector<float> sine (double hz, double amplitude, int length = kN)
{
    std::vector<float> out ((size_t) length);
    for (int i = 0; i < length; ++i)
        out[(size_t) i] = (float) (amplitude * std::sin (2.0 * 3.141592653589793 * hz / kRate * i + 0.4));
    return out;
}

int loudestEntry (const std::vector<float>& line)
{
    return (int) (std::max_element (line.begin(), line.end()) - line.begin());
}

class ReassignedSpectrumTest : public ::testing::Test
{
protected:
    void SetUp() override { spectrum.configure (kOrder, kRate, kFloor); }

    std::vector<float> column (const std::vector<float>& left, const std::vector<float>& right, int mode = 0,
                               const DisplayRange& r = rangeOf (20.0f, 24000.0f), int entries = kEntries)
    {
        std::vector<float> line;
        spectrum.computeColumn (left.data(), right.data(), (int) left.size(), 0, mode, entries, r, line);
        return line;
    }

    ReassignedSpectrum spectrum;
};
} // namespace

TEST_F (ReassignedSpectrumTest, ToneBetweenTwoBinsLandsInTheEntryOfItsTrueFrequency)
{
    const auto range = rangeOf (20.0f, 24000.0f);
    const double hz = 85.5 * kBinHz; // halfway between bins 85 and 86, about 1002 Hz
    const auto x = sine (hz, 1.0);
    const auto line = column (x, x);
    ASSERT_EQ ((int) line.size(), kEntries);

    const int expected = (int) std::lround (range.frequencyToX ((float) hz, (float) kEntries));
    const int below = (int) std::lround (range.frequencyToX ((float) (85 * kBinHz), (float) kEntries));
    const int above = (int) std::lround (range.frequencyToX ((float) (86 * kBinHz), (float) kEntries));
    ASSERT_GE (expected - below, 3);
    ASSERT_GE (above - expected, 3);

    EXPECT_NEAR (loudestEntry (line), expected, 1);
    // The strongest bin of a tone between bins reads about 0.8 dB low (the
    // window's scalloping), the same as in the spectrum.
    EXPECT_NEAR (line[(size_t) expected], -0.8f, 0.7f);
    // Not smeared: the entries of both bin centres, and everything further
    // than one entry from the tone, stay at the floor.
    for (int i = 0; i < kEntries; ++i)
        if (std::abs (i - expected) > 1)
            EXPECT_EQ (line[(size_t) i], kFloor) << "entry " << i;
}

TEST_F (ReassignedSpectrumTest, BinsNotTwelveDbAboveTheFloorAreNotDrawn)
{
    struct Case
    {
        double levelDb;
        bool drawn;
    };
    for (const auto c : { Case { -95.0, false }, Case { -90.0, false }, Case { -80.0, true }, Case { -20.0, true } })
    {
        const auto x = sine (1000.0, std::pow (10.0, c.levelDb / 20.0));
        const auto line = column (x, x);
        const float loudest = *std::max_element (line.begin(), line.end());
        if (c.drawn)
            EXPECT_NEAR (loudest, c.levelDb, 1.5) << c.levelDb;
        else
            EXPECT_EQ (loudest, kFloor) << c.levelDb;
    }
}

TEST_F (ReassignedSpectrumTest, FrequenciesOutsideTheRangeAreDropped)
{
    struct Case
    {
        double hz;
        float minHz, maxHz;
        int entries;
    };
    for (const auto c : { Case { 50.0, 100.0f, 20000.0f, kEntries }, Case { 15000.0, 20.0f, 10000.0f, kEntries },
                          // A sixteenth of an octave per entry: 990 Hz lies within
                          // half an entry below the minimum and would round into entry 0.
                          Case { 990.0, 1000.0f, 2000.0f, 16 } })
    {
        const auto x = sine (c.hz, 1.0);
        const auto line = column (x, x, 0, rangeOf (c.minHz, c.maxHz), c.entries);
        EXPECT_EQ (*std::max_element (line.begin(), line.end()), kFloor) << c.hz;
    }

    // Just inside the minimum, the same distance away, the tone is drawn there.
    const auto inside = sine (1010.0, 1.0);
    const auto line = column (inside, inside, 0, rangeOf (1000.0f, 2000.0f), 16);
    EXPECT_EQ (loudestEntry (line), 0);
    EXPECT_GT (line[0], -3.0f);
}

TEST_F (ReassignedSpectrumTest, LeftRightModeAnalysesTheLeftChannelOthersTheMean)
{
    const auto left = sine (1000.0, 1.0);
    auto opposite = left;
    for (auto& v : opposite)
        v = -v;
    const std::vector<float> silence ((size_t) kN, 0.0f);

    const auto loudest = [] (const std::vector<float>& line) { return *std::max_element (line.begin(), line.end()); };
    EXPECT_NEAR (loudest (column (left, opposite, 1)), 0.0f, 1.0f);
    EXPECT_NEAR (loudest (column (left, silence, 1)), 0.0f, 1.0f);
    for (int mode : { 0, 2, 3, 7 })
    {
        EXPECT_EQ (loudest (column (left, opposite, mode)), kFloor) << mode;
        EXPECT_NEAR (loudest (column (left, silence, mode)), -6.0f, 1.0f) << mode;
    }
}

TEST_F (ReassignedSpectrumTest, FrameStartsAtTheGivenRingPosition)
{
    // A ring of two FFTs: a tone in the half the frame starts at, silence in
    // the other. Reading from the wrong position would find silence.
    std::vector<float> ring ((size_t) (2 * kN), 0.0f);
    const auto tone = sine (1000.0, 1.0);
    std::copy (tone.begin(), tone.end(), ring.begin() + kN);

    std::vector<float> line;
    const auto range = rangeOf (20.0f, 24000.0f);
    spectrum.computeColumn (ring.data(), ring.data(), 2 * kN, kN, 0, kEntries, range, line);
    EXPECT_NEAR (*std::max_element (line.begin(), line.end()), 0.0f, 1.0f);
    spectrum.computeColumn (ring.data(), ring.data(), 2 * kN, 0, 0, kEntries, range, line);
    EXPECT_EQ (*std::max_element (line.begin(), line.end()), kFloor);
}

TEST_F (ReassignedSpectrumTest, RefusesARingShorterThanTheFftAndAnUnconfiguredState)
{
    const auto x = sine (1000.0, 1.0, kN - 1);
    std::vector<float> line { 5.0f };
    spectrum.computeColumn (x.data(), x.data(), kN - 1, 0, 0, 100, rangeOf (20.0f, 24000.0f), line);
    EXPECT_EQ (line, std::vector<float> (100, kFloor));

    ReassignedSpectrum fresh;
    const auto full = sine (1000.0, 1.0);
    fresh.computeColumn (full.data(), full.data(), kN, 0, 0, 100, rangeOf (20.0f, 24000.0f), line);
    EXPECT_EQ (line, std::vector<float> (100, fresh.getFloorDb()));

    spectrum.computeColumn (full.data(), full.data(), kN, 0, 0, 0, rangeOf (20.0f, 24000.0f), line);
    EXPECT_TRUE (line.empty());
}

TEST_F (ReassignedSpectrumTest, NonFiniteAndHugeSamplesGiveFiniteLevels)
{
    auto x = sine (1000.0, 1.0);
    x[100] = std::numeric_limits<float>::quiet_NaN();
    x[2000] = std::numeric_limits<float>::infinity();
    const auto line = column (x, x);
    for (float v : line)
        ASSERT_TRUE (std::isfinite (v));
    EXPECT_NEAR (*std::max_element (line.begin(), line.end()), 0.0f, 1.5f);

    // Samples near the float limit overflow the transform's power: such bins are
    // dropped, never placed at a NaN position.
    auto huge = sine (1000.0, 3.0e37);
    const auto hugeLine = column (huge, huge);
    for (float v : hugeLine)
        ASSERT_FALSE (std::isnan (v));
}

} // namespace orvanta::test
