/*
 * Checks a spectrum engine against signals whose levels can be worked out by hand, from full-scale
 * sines to silence, noise and non-finite samples. The engine turns two channels into two rows of
 * decibel values, one per bin, and the channel mode decides what each row holds. Those rows are
 * both input and output: the levels left from the previous frame feed the display ballistics, so
 * unrelated signals need a reset or a new rig between them. The tonal estimate is held inside the
 * engine under a signal number, apart from the rows. Settings are applied before the frame they
 * are meant to affect.
 */
#include "visualizers/SpectrumEngine.h"
#include "SpectrumTestSignals.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace orvanta::test
{

namespace
{
/** Drives an engine with a ring exactly one window long, starting at 0. */
struct EngineRig
{
    explicit EngineRig (int order, float floorDb = -90.0f, double rate = 48000.0)
    {
        // The order comes first because the row length and the floor that reset() reads both
        // depend on it.
        engine.setOrder (order, floorDb);
        engine.setSampleRate (rate);
        reset();
    }

    // Puts both rows back at the floor, so the next louder frame counts as a large rise and is
    // shown at once instead of blended with old levels. The engine's own tonal estimate is left as
    // it is.
    void reset()
    {
        primary.assign ((size_t) engine.getNumBins(), engine.floorDb);
        secondary.assign ((size_t) engine.getNumBins(), engine.floorDb);
    }

    // The ring length is taken from the left channel, so both vectors must have the same size. The
    // signal number selects which tonal state the frame updates.
    void analyse (const std::vector<float>& left, const std::vector<float>& right, int signal = 0)
    {
        engine.analyse (left.data(), right.data(), (int) left.size(), 0, primary, secondary, signal);
    }

    SpectrumEngine engine;
    std::vector<float> primary, secondary;
};

// Loudest level more than `distance` bins away from the centre, which leaves out the peak's own
// main lobe. With centre 100 and distance 8, bins 92 to 108 are ignored. If no bin lies outside,
// the result is -1000.
float maxBeyond (const std::vector<float>& db, int centre, int distance)
{
    float worst = -1000.0f;
    for (int k = 0; k < (int) db.size(); ++k)
        if (std::abs (k - centre) > distance)
            worst = std::max (worst, db[(size_t) k]);
    return worst;
}
} // namespace

TEST (SpectrumEngineTest, FullScaleSineOnABinReadsZeroDecibelsWithLowLeakage)
{
    for (int order : { 8, 13, 16 })
    {
        SCOPED_TRACE (order);
        const int n = 1 << order;
        const int bin = accuracyBinForOrder (order);
        // The floor is far below the -90 dB leakage limit. With a floor of -90 dB, quiet bins
        // would be clamped to the limit itself and hide the true leakage.
        EngineRig rig (order, -200.0f);

        const auto full = makeBinSine (n, bin, n, 1.0);
        rig.analyse (full, full);
        EXPECT_NEAR (rig.primary[(size_t) bin], 0.0f, 0.05f);
        EXPECT_LE (maxBeyond (rig.primary, bin, 8), -90.0f);

        // Without this the drop from 0 to -6.02 dB would be a fall, and at decay 0.95 the bin
        // would only reach about -0.30 dB.
        rig.reset();
        const auto half = makeBinSine (n, bin, n, 0.5);
        rig.analyse (half, half);
        // Half the amplitude is 20 * log10 (0.5) = -6.02 dB.
        EXPECT_NEAR (rig.primary[(size_t) bin], -6.02f, 0.05f);
    }
}

TEST (SpectrumEngineTest, LevelsReadTrueAcrossTheRange)
{
    const int order = 12;
    const int n = 1 << order;
    for (double expectedDb : { 0.0, -0.37, -3.0, -20.0, -47.5, -80.0, -110.0 })
    {
        // A new rig for each level starts its rows at -200 dB, so the reading owes nothing to the
        // level before it, and -110 dB is still above the floor.
        EngineRig rig (order, -200.0f);
        const auto sine = makeBinSine (n, 300, n, std::pow (10.0, expectedDb / 20.0));
        rig.analyse (sine, sine);
        EXPECT_NEAR (rig.primary[300], (float) expectedDb, 0.01f) << expectedDb;
    }
}

TEST (SpectrumEngineTest, ChannelModesSplitTheComponentsAtEveryOrder)
{
    for (int order = SpectrumEngine::kMinOrder; order <= SpectrumEngine::kMaxOrder; ++order)
    {
        SCOPED_TRACE (order);
        const int n = 1 << order;
        const int bin = n / 16;
        const auto sine = makeBinSine (n, bin, n, 0.5);
        const std::vector<float> silence ((size_t) n, 0.0f);
        EngineRig rig (order);

        // Left/Right with a signal only on the left: the right stays at the floor.
        rig.engine.channelMode = 1;
        rig.analyse (sine, silence);
        EXPECT_NEAR (rig.primary[(size_t) bin], -6.02f, 0.05f);
        // An exact comparison works because silent bins are clamped to the floor value itself, and
        // the rows already started there.
        EXPECT_EQ (*std::max_element (rig.secondary.begin(), rig.secondary.end()), -90.0f);

        // Mid/Side with identical channels: no side.
        rig.reset();
        rig.engine.channelMode = 0;
        rig.analyse (sine, sine);
        EXPECT_NEAR (rig.primary[(size_t) bin], -6.02f, 0.05f);
        EXPECT_EQ (*std::max_element (rig.secondary.begin(), rig.secondary.end()), -90.0f);

        // Mid/Side with opposite channels: all side.
        rig.reset();
        std::vector<float> inverted (sine);
        for (auto& v : inverted)
            v = -v;
        // Mid is (L + R) / 2 = 0 and side is (L - R) / 2 = the sine, so the level moves entirely
        // to the secondary row.
        rig.analyse (sine, inverted);
        EXPECT_NEAR (rig.secondary[(size_t) bin], -6.02f, 0.05f);
        EXPECT_EQ (*std::max_element (rig.primary.begin(), rig.primary.end()), -90.0f);

        // Mono: both components are the mid signal.
        rig.reset();
        rig.engine.channelMode = 3;
        rig.analyse (sine, silence);
        EXPECT_EQ (rig.primary, rig.secondary);
        // The sine of amplitude 0.5 is on one side only, so the mid signal has amplitude 0.25,
        // which is -12.04 dB.
        EXPECT_NEAR (rig.primary[(size_t) bin], -12.04f, 0.05f);

        // Any other number means Mid/Side.
        rig.reset();
        rig.engine.channelMode = 7;
        rig.analyse (sine, sine);
        // Identical channels tell the modes apart: Left/Right and Mono would both show the sine in
        // the secondary row, while Mid/Side leaves it at the floor.
        EXPECT_EQ (*std::max_element (rig.secondary.begin(), rig.secondary.end()), -90.0f);
    }
}

TEST (SpectrumEngineTest, TonalTransientSeparatesASteadySine)
{
    for (int order = SpectrumEngine::kMinOrder; order <= SpectrumEngine::kMaxOrder; ++order)
    {
        SCOPED_TRACE (order);
        const int n = 1 << order;
        const int bin = n / 16;
        const auto sine = makeBinSine (n, bin, n, 1.0);
        EngineRig rig (order);
        rig.engine.channelMode = 2;
        rig.engine.decay = 0.0f; // the split itself, without the display's ballistics

        // First frame: the tonal estimate holds 15 % of the sine, the rest is transient.
        rig.analyse (sine, sine);
        // In this mode the primary row is the transient part and the secondary row the tonal part:
        // 0.85 is -1.41 dB and 0.15 is -16.48 dB.
        EXPECT_NEAR (rig.primary[(size_t) bin], 20.0f * std::log10 (0.85f), 0.05f);
        EXPECT_NEAR (rig.secondary[(size_t) bin], 20.0f * std::log10 (0.15f), 0.05f);

        // The tonal estimate converges on the sine; the transient part fades.
        for (int frame = 0; frame < 60; ++frame)
            rig.analyse (sine, sine);
        EXPECT_NEAR (rig.secondary[(size_t) bin], 0.0f, 0.05f);
        // If every frame closes 15 % of the remaining gap, 61 frames leave 0.85^61 of the sine,
        // about -86 dB, well under the limit.
        EXPECT_LT (rig.primary[(size_t) bin], -60.0f);
    }
}

TEST (SpectrumEngineTest, EachSignalKeepsItsOwnTonalState)
{
    const int order = 10;
    const int n = 1 << order;
    const auto sine = makeBinSine (n, 64, n, 1.0);
    const std::vector<float> silence ((size_t) n, 0.0f);

    EngineRig alone (order), interleaved (order);
    alone.engine.channelMode = interleaved.engine.channelMode = 2;
    // The second signal gets its own rows, so the engine's internal state is the only thing
    // through which it could disturb the first.
    std::vector<float> ghostPrimary ((size_t) alone.engine.getNumBins(), -90.0f), ghostSecondary (ghostPrimary);

    for (int frame = 0; frame < 10; ++frame)
    {
        alone.analyse (sine, sine);
        interleaved.analyse (sine, sine, 0);
        interleaved.engine.analyse (silence.data(), silence.data(), n, 0, ghostPrimary, ghostSecondary, 1);
    }

    // Exact equality is intended: both engines do the same arithmetic on signal 0, so a single
    // silent frame leaking into its tonal state would show up here.
    EXPECT_EQ (alone.primary, interleaved.primary);
    EXPECT_EQ (alone.secondary, interleaved.secondary);
    // The silent ghost's tonal part is silence, not the main signal's sine.
    EXPECT_EQ (*std::max_element (ghostSecondary.begin(), ghostSecondary.end()), -90.0f);
}

TEST (SpectrumEngineTest, BallisticsJumpOnLargeRisesAndBlendOtherwise)
{
    const int order = 12;
    const int n = 1 << order;
    const int bin = 200;
    const auto sine = makeBinSine (n, bin, n, 0.5); // -6.02 dB
    EngineRig rig (order);
    rig.analyse (sine, sine);
    // The first frame rises from the floor by far more than the jump threshold, so this is the
    // true level of the sine without blending.
    const float level = rig.primary[(size_t) bin];

    struct Case
    {
        float previousOffset, expectedOffset;
    };
    // A rise of 0.4 dB moves 5 % of the way at decay 0.95, 0.6 dB is taken at
    // once, a fall of 10 dB moves 5 % of the way down.
    for (auto c : { Case { -0.4f, -0.38f }, Case { -0.6f, 0.0f }, Case { 10.0f, 9.5f } })
    {
        // Writing into the row sets the level the engine takes as the previous frame. For -0.4 the
        // result is -0.4 + 0.05 * 0.4 = -0.38, and for 10 it is 10 * 0.95 = 9.5.
        rig.primary[(size_t) bin] = level + c.previousOffset;
        rig.analyse (sine, sine);
        EXPECT_NEAR (rig.primary[(size_t) bin], level + c.expectedOffset, 0.002f) << c.previousOffset;
    }

    // Silence: a bin at 0 dB falls by the decay blend and is below -80 dB after 43 frames.
    const std::vector<float> silence ((size_t) n, 0.0f);
    rig.primary.assign (rig.primary.size(), 0.0f);
    // After k frames the level is -90 + 90 * 0.95^k: about -79.6 dB at 42 and -80.1 dB at 43, so
    // the two checks pin the decay to a single frame.
    for (int frame = 0; frame < 42; ++frame)
        rig.analyse (silence, silence);
    EXPECT_GT (rig.primary[(size_t) bin], -80.0f);
    rig.analyse (silence, silence);
    EXPECT_LT (rig.primary[(size_t) bin], -80.0f);
}

TEST (SpectrumEngineTest, TiltPivotsAboutOneKilohertzAndSparesDc)
{
    // 32768 Hz over 8192 points: exactly 4 Hz per bin, so 500 Hz and 2 kHz are bins.
    const double rate = 32768.0;
    EngineRig rig (13, -90.0f, rate);
    rig.engine.slopeDbPerOctave = 3.0f;
    rig.engine.updateSlopeWeights();
    // Held by reference, so the checks after the second updateSlopeWeights() see the new gains.
    const auto& gains = rig.engine.getTiltGains();
    // Bin 0 is 0 Hz, which lies no finite number of octaves from the pivot, so it keeps a gain of
    // one.
    EXPECT_FLOAT_EQ (gains[0], 1.0f);
    EXPECT_NEAR (20.0f * std::log10 (gains[500]), 3.0f, 1.0e-4f);
    EXPECT_NEAR (20.0f * std::log10 (gains[125]), -3.0f, 1.0e-4f);
    EXPECT_NEAR (20.0f * std::log10 (gains[250]), 0.0f, 1.0e-4f);

    const int n = 1 << 13;
    const auto sine = makeBinSine (n, 500, n, 0.5);
    rig.analyse (sine, sine);
    EXPECT_NEAR (rig.primary[500], -6.02f + 3.0f, 0.05f);

    rig.engine.slopeDbPerOctave = 0.0005f; // below the threshold: flat
    rig.engine.updateSlopeWeights();
    // Exact ones are expected. A tilt really applied at this slope would move the top bins, about
    // four octaves above the pivot, by some 0.002 dB, enough to fail the comparison.
    EXPECT_TRUE (std::all_of (gains.begin(), gains.end(), [] (float g) { return g == 1.0f; }));
}

// The smoothed spectrum equals, bin by bin, a double-precision average of the
// unsmoothed one over the same fraction of an octave.
TEST (SpectrumEngineTest, OctaveSmoothingMatchesABruteForceAverage)
{
    // The fixed seed gives the same noise on each run.
    std::mt19937 rng (3);
    std::normal_distribution<float> noise (0.0f, 0.2f);
    const double rate = 48000.0;
    // Indexed by smoothing mode: the band around a frequency x runs from x / factor to x * factor.
    // The loop starts at mode 1, so entry 0 only keeps the index aligned.
    const float factors[] = { 0.0f, 1.1224620f, 1.0594631f, 1.0293022f };

    for (int order = SpectrumEngine::kMinOrder; order <= SpectrumEngine::kMaxOrder; ++order)
    {
        const int n = 1 << order;
        std::vector<float> left ((size_t) n), right ((size_t) n);
        for (int i = 0; i < n; ++i)
        {
            left[(size_t) i] = noise (rng);
            right[(size_t) i] = noise (rng);
        }

        EngineRig plain (order, -90.0f, rate);
        // Without decay the rows hold the current frame alone, so the plain and the smoothed rig
        // can be compared directly.
        plain.engine.decay = 0.0f;
        plain.analyse (left, right);

        for (int mode = 1; mode <= 3; ++mode)
        {
            SCOPED_TRACE (testing::Message() << "order " << order << " mode " << mode);
            EngineRig smoothed (order, -90.0f, rate);
            smoothed.engine.decay = 0.0f;
            smoothed.engine.setSmoothingMode (mode);
            smoothed.analyse (left, right);

            const int bins = n / 2 + 1;
            const float binHz = (float) rate / (float) n;
            double worst = 0.0;
            for (int i = 1; i < bins; ++i)
            {
                const float x = (float) i * binHz;
                // The edges are worked out in float and cut toward zero, because a different
                // rounding could shift an edge by one bin and change the average. The clamp to 1
                // keeps DC out of the lowest bands. The band always contains bin i, so the count
                // is at least one.
                const int lo = std::max (1, (int) ((x / factors[mode]) / binHz));
                const int hi = std::min (bins - 1, (int) ((factors[mode] * x) / binHz));
                double sumPrimary = 0.0, sumSecondary = 0.0;
                for (int k = lo; k <= hi; ++k)
                {
                    // The average is taken over decibel values, not over power or amplitude.
                    sumPrimary += plain.primary[(size_t) k];
                    sumSecondary += plain.secondary[(size_t) k];
                }
                const double count = hi - lo + 1;
                worst = std::max (worst, std::abs (sumPrimary / count - smoothed.primary[(size_t) i]));
                worst = std::max (worst, std::abs (sumSecondary / count - smoothed.secondary[(size_t) i]));
            }
            EXPECT_LT (worst, 1.0e-3);
            // DC takes no part in smoothing and must come through unchanged.
            EXPECT_EQ (smoothed.primary[0], plain.primary[0]);
        }
    }
}

TEST (SpectrumEngineTest, UnknownSmoothingModeKeepsTheInstalledOneForTheNewSize)
{
    SpectrumEngine engine;
    engine.setSampleRate (48000.0);
    engine.setSmoothingMode (1);
    engine.setSmoothingMode (9);
    EXPECT_EQ (engine.getSmoothingMode(), 1);

    // Re-prepared for a new size: one-third octave at 8192 points, bin 1000 -> 890..1122.
    engine.setOrder (12, -90.0f);
    engine.setOrder (13, -90.0f);
    engine.setSmoothingMode (9);
    // 1000 / 1.122462 = 890.9 and 1000 * 1.122462 = 1122.5, both cut to whole bins.
    EXPECT_EQ (engine.getSmoothingRanges()[1000].lo, 890);
    EXPECT_EQ (engine.getSmoothingRanges()[1000].hi, 1122);
}

TEST (SpectrumEngineTest, OrderIsClampedAndNonFiniteInputCountsAsSilence)
{
    SpectrumEngine engine;
    engine.setOrder (5, -90.0f);
    EXPECT_EQ (engine.getOrder(), 8);
    engine.setOrder (20, -90.0f);
    EXPECT_EQ (engine.getOrder(), 16);

    EngineRig rig (10);
    const int n = 1 << 10;
    auto sine = makeBinSine (n, 100, n, 1.0);
    // One NaN let into the transform would spread to the whole spectrum. Counted as zero, the two
    // bad samples only dent the sine slightly, hence the wider tolerance of 0.1 dB below.
    sine[17] = std::numeric_limits<float>::quiet_NaN();
    sine[300] = std::numeric_limits<float>::infinity();
    rig.analyse (sine, sine);
    EXPECT_TRUE (std::all_of (rig.primary.begin(), rig.primary.end(), [] (float v) { return std::isfinite (v); }));
    EXPECT_NEAR (rig.primary[100], 0.0f, 0.1f);

    // A rate that is no number leaves the previous one in place.
    rig.engine.setSampleRate (std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ (rig.engine.getSampleRate(), 48000.0);
}

TEST (SpectrumEngineTest, AnalyseNeverAllocatesAtAnyOrder)
{
    if (! AllocationCounter::isAvailable())
        GTEST_SKIP() << "the allocation counter is not available under sanitizers";

    for (int order : { 8, 13, 15, 16 })
    {
        SCOPED_TRACE (order);
        const int n = 1 << order;
        const auto sine = makeBinSine (n, n / 8, n, 0.5);
        EngineRig rig (order);
        // Tonal split, tilt and smoothing are all switched on so that the counted frames run
        // through each of these stages.
        rig.engine.channelMode = 2;
        rig.engine.slopeDbPerOctave = 4.5f;
        rig.engine.updateSlopeWeights();
        rig.engine.setSmoothingMode (2);
        // One frame runs before counting starts, so the claim is about frames after the first.
        rig.analyse (sine, sine);

        AllocationCounter::resetCounts();
        {
            AllocationCounter::ScopedArm arm;
            rig.analyse (sine, sine);
            // Signal 1 is used here for the first time, so its tonal state must already have its
            // memory before the first frame arrives.
            rig.analyse (sine, sine, 1);
        }
        // Freeing counts as well, so the sum is zero only if neither happened.
        EXPECT_EQ (AllocationCounter::getAllocationCount() + AllocationCounter::getFreeCount(), 0u);
    }
}

} // namespace orvanta::test
