/*
 * Checks the arithmetic that turns stereo samples and beat positions into trace data. Wrapping is
 * tested against literal results, and the grid test then builds its reference on wrapValue, so a
 * wrapping fault can surface in both places. Splitting a sample into two curves is tested with a
 * fresh state per case where history must not matter, and with one state carried through thousands
 * of calls where it must.
 */
#include "views/OscilloscopeMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace orvanta::test
{

TEST (OscilloscopeMathTest, ModuloIsNeverNegative)
{
    struct Case
    {
        juce::int64 value;
        int divisor;
        int expected;
    };
    // The % operator keeps the sign of the dividend: -11 % 5 is -1, so one divisor has to be added
    // to reach 4. For -5 the remainder is already 0 and must stay 0, not become 5.
    for (const auto& c : { Case { 7, 5, 2 }, Case { -1, 5, 4 }, Case { -5, 5, 0 }, Case { -11, 5, 4 },
                           Case { 0, 1, 0 }, Case { (juce::int64) 1 << 40, 1048576, 0 } })
        EXPECT_EQ (wrapIndex (c.value, c.divisor), c.expected) << c.value << " mod " << c.divisor;

    struct DoubleCase
    {
        double value;
        double divisor;
        double expected;
    };
    constexpr double inf = std::numeric_limits<double>::infinity();
    for (const auto& c : { DoubleCase { 33.5, 32.0, 1.5 }, DoubleCase { -0.5, 32.0, 31.5 },
                           DoubleCase { 64.0, 32.0, 0.0 }, DoubleCase { inf, 32.0, 0.0 },
                           DoubleCase { std::nan (""), 4.0, 0.0 }, DoubleCase { 3.0, 0.0, 0.0 },
                           // A tiny negative remainder would round up to the divisor itself.
                           DoubleCase { -1.0e-18, 4.0, 0.0 } })
    {
        const double r = wrapValue (c.value, c.divisor);
        EXPECT_DOUBLE_EQ (r, c.expected) << c.value << " mod " << c.divisor;
        // The range is half open, so a result equal to the divisor fails. A divisor of 0 has no
        // value below it, which is why the upper bound is waived there.
        EXPECT_TRUE (r >= 0.0 && (c.divisor <= 0.0 || r < c.divisor));
    }
}

TEST (OscilloscopeMathTest, SplitsEachChannelMode)
{
    struct Case
    {
        int mode;
        float left, right;
        float primary, secondary;
    };
    // Mode 0 gives half the sum and half the difference: 0.25 and -0.25 become 0 and 0.25. Mode 1
    // passes left and right through. Modes 3, 7 and -1 must give what mode 0 gives.
    for (const auto& c : { Case { 0, 1.0f, 0.0f, 0.5f, 0.5f }, Case { 0, 0.25f, -0.25f, 0.0f, 0.25f },
                           Case { 1, 1.0f, 0.0f, 1.0f, 0.0f }, Case { 3, 1.0f, 0.0f, 0.5f, 0.5f },
                           Case { 7, 1.0f, 0.0f, 0.5f, 0.5f }, Case { -1, 0.0f, 1.0f, 0.5f, -0.5f } })
    {
        ScopeSplitState state;
        const auto s = splitScopeSample (state, c.mode, c.left, c.right);
        EXPECT_FLOAT_EQ (s.primary, c.primary) << "mode " << c.mode;
        EXPECT_FLOAT_EQ (s.secondary, c.secondary) << "mode " << c.mode;
    }
}

TEST (OscilloscopeMathTest, TonalTransientSplitFollowsOnsetsAndSteadyTones)
{
    // One state serves every call below, because the split depends on the level history it holds.
    ScopeSplitState state;
    // A loud onset after silence is almost all transient...
    auto s = splitScopeSample (state, 2, 0.8f, 0.8f);
    EXPECT_GT (s.primary / 0.8f, 0.95f);
    // The two parts must add up to the input, so the split moves level between the curves without
    // losing any.
    EXPECT_NEAR (s.primary + s.secondary, 0.8f, 1.0e-6f);
    // ...and a steady level moves to the tonal part as the slow envelope catches up.
    for (int i = 0; i < 30000; ++i)
        s = splitScopeSample (state, 2, 0.8f, 0.8f);
    EXPECT_LT (s.primary, 0.01f);
    EXPECT_NEAR (s.secondary, 0.8f, 0.01f);
}

TEST (OscilloscopeMathTest, NonFiniteInputAndStateCountAsZero)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float big = std::numeric_limits<float>::max();
    for (int mode = 0; mode < 4; ++mode)
    {
        ScopeSplitState state { nan, inf };
        // Infinity plus minus infinity is NaN, and two largest floats overflow if they are added
        // before being halved. The state carries over from pair to pair, so it has to recover on
        // the first call.
        for (const auto& [l, r] : { std::pair { nan, 0.5f }, std::pair { inf, -inf }, std::pair { big, big } })
        {
            const auto s = splitScopeSample (state, mode, l, r);
            EXPECT_TRUE (std::isfinite (s.primary) && std::isfinite (s.secondary)) << "mode " << mode;
            if (mode == 2) // the only mode with envelopes
                EXPECT_TRUE (std::isfinite (state.fast) && std::isfinite (state.slow));
        }
    }
}

// A block's samples are placed through the grid: one pos off is a sample drawn
// in its neighbour's place, so the grid must round exactly as wrapping each
// position on its own does, at the window's end and below zero included.
TEST (OscilloscopeMathTest, PhaseGridPlacesEveryPositionAsWrappingItAloneDoes)
{
    // Rounds to the nearest sample, with the last half sample before the window's end going to pos
    // 0. With 1 beat of 24000 samples, phase 23999.4 gives 23999, while 23999.6 gives 0 rather
    // than the out-of-range 24000.
    const auto reference = [] (double ppq, double offset, double beats, double samplesPerBeat)
    {
        const double phase = wrapValue (ppq - offset, beats) * samplesPerBeat;
        return phase + 0.5 >= beats * samplesPerBeat ? 0 : (int) (phase + 0.5);
    };
    // The fixed seed repeats the same positions on each run, so a mismatch can be reproduced.
    std::mt19937_64 rng (11);
    std::uniform_real_distribution<double> far (-5000.0, 5000.0), near (-1.0e-9, 1.0e-9);
    struct Window
    {
        int division;
        double bpm;
        double rate;
        double offset;
    };
    for (const auto& w : { Window { 0, 120.0, 48000.0, 0.0 }, Window { 2, 93.7, 44100.0, 0.3 },
                           Window { 5, 128.0, 96000.0, -1.75 }, Window { 7, 90.0, 48000.0, 0.0 } })
    {
        const double beats = scopeDivisionBeats (w.division);
        const double samplesPerBeat = 60.0 * w.rate / w.bpm;
        // One grid takes both the consecutive run and the random jumps, so an answer that depended
        // on the position before it would show up as a mismatch.
        ScopePhaseGrid grid (w.offset, beats, samplesPerBeat);
        int mismatches = 0;
        const auto check = [&] (double ppq)
        {
            // The count goes up only on a mismatch and covers them all, but just the first five
            // are printed.
            if (grid.pos (ppq) != reference (ppq, w.offset, beats, samplesPerBeat) && ++mismatches <= 5)
                ADD_FAILURE() << "division " << w.division << " at ppq " << ppq << ": " << grid.pos (ppq)
                              << " against " << reference (ppq, w.offset, beats, samplesPerBeat);
        };
        // Samples one after another, as a block places them.
        for (int i = -100000; i < 100000; ++i)
            check (w.offset + 3.0 * beats + (double) i / samplesPerBeat);
        for (int i = 0; i < 100000; ++i)
        {
            check (far (rng));
            // On and a hair either side of the window's edges and its half-sample marks.
            const double edge = w.offset + beats * std::round (far (rng) / beats);
            check (edge + near (rng));
            // Here the hair is in samples, not beats: it falls on either side of the point where
            // rounding switches from the last pos to 0.
            check (edge - (0.5 + near (rng)) / samplesPerBeat);
            check (std::nextafter (edge, -1.0e300));
        }
        // At 24000 samples per beat, 1.0e15 beats is 2.4e19 samples, more than a 64-bit integer
        // holds. For infinity and NaN the reference gives pos 0, since wrapValue returns 0 for
        // them.
        for (const double odd : { -1.0e-310, 1.0e-310, -0.0, 1.0e15, -1.0e15, 1.0e300,
                                  std::numeric_limits<double>::infinity(), std::nan ("") })
            check (odd);
        EXPECT_EQ (mismatches, 0) << "division " << w.division;
    }
}

} // namespace orvanta::test
