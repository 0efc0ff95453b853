/*
 * Feeds synthesised signals to the loudness meter and compares its readings with the values of the
 * EBU documents, with the known figures of a sine and, where it is built in, with libebur128.
 * SignalFeeder turns levels and durations into chunks for process, and the tests then poll the
 * meter. The meter works in blocks of 100 ms, and -100 stands for a missing reading, so several
 * tests count blocks until a reading first appears. A meter must be prepared at the rate its
 * signal is made for.
 */
#include "engine/LoudnessMeter.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <cmath>
#include <vector>

#if ORVANTA_HAVE_EBUR128
 #include <ebur128.h>
#endif

namespace orvanta::test
{

namespace
{
constexpr double kTwoPi = juce::MathConstants<double>::twoPi;

/** Feeds a meter with synthesised stereo signals, continuous across segments,
    in host-sized chunks. */
class SignalFeeder
{
public:
    // This length does not divide the meter's blocks of 4410, 4800 or 9600 samples, so chunks
    // straddle block boundaries.
    static constexpr int kChunk = 1000;

    // The meter is held by reference, so it has to outlive the feeder.
    SignalFeeder (LoudnessMeter& m, double rate) : meter (m), sampleRate (rate), left (kChunk), right (kChunk) {}

    /** A sine of the given peak level in dBFS on the chosen channels. */
    void sine (double dbfs, double seconds, double frequency = 1000.0, bool onLeft = true, bool onRight = true)
    {
        // The level is that of the peak: -20 dBFS gives an amplitude of 0.1.
        const double amplitude = std::pow (10.0, dbfs / 20.0);
        const double increment = kTwoPi * frequency / sampleRate;
        run (seconds, [&] (float& l, float& r)
             {
                 const float v = (float) (amplitude * std::sin (phase));
                 // The phase lives in the feeder, so a change of level between two calls does not
                 // restart the wave. Wrapping it keeps the argument of sin small over long
                 // programmes.
                 phase = std::fmod (phase + increment, kTwoPi);
                 l = onLeft ? v : 0.0f;
                 r = onRight ? v : 0.0f;
             });
    }

    void silence (double seconds)
    {
        run (seconds, [] (float& l, float& r) { l = r = 0.0f; });
    }

    template <typename Generate>
    void run (double seconds, Generate&& generate)
    {
        // Rounding guards against products that land just under a whole number: 20.1 s at 44.1 kHz
        // has to be 886410 samples, and truncation could lose one.
        auto remaining = (long long) std::llround (seconds * sampleRate);
        while (remaining > 0)
        {
            // The last chunk is shorter: 0.1 s at 44.1 kHz goes in as four chunks of 1000 and one
            // of 410.
            const int n = (int) std::min<long long> (kChunk, remaining);
            for (int i = 0; i < n; ++i)
                generate (left[(size_t) i], right[(size_t) i]);
            meter.process (left.data(), right.data(), n);
            remaining -= n;
        }
    }

private:
    LoudnessMeter& meter;
    double sampleRate;
    double phase = 0.0;
    std::vector<float> left, right;
};

struct Segment
{
    double dbfs;
    double seconds;
};

const double kRates[] = { 44100.0, 48000.0, 96000.0 };
} // namespace

//==============================================================================
// EBU Tech 3341: stereo 1 kHz sines; the gates of the integrated loudness.
TEST (LoudnessMeterTest, MeetsTech3341)
{
    struct Case
    {
        const char* name;
        std::vector<Segment> programme;
        double expected;
        // Set only for steady programmes. In the others the last segment's level differs from the
        // expected integrated value, so the readings of the short windows would not match it.
        bool momentaryAndShortTerm;
    };
    // The relative gate lies 10 LU below the loudness measured without it. In the third case that
    // loudness is about -24.2, the gate about -34.2, and the parts at -36 drop out. The parts at
    // -72 already fail the absolute gate at -70. In the last case nothing is gated, and the mean
    // power of 40 s at -26 and 20.1 s at -20 comes to -23.0.
    const Case cases[] = {
        { "-23 dBFS for 20 s", { { -23.0, 20.0 } }, -23.0, true },
        { "-33 dBFS for 20 s", { { -33.0, 20.0 } }, -33.0, true },
        { "relative gate", { { -36.0, 10.0 }, { -23.0, 60.0 }, { -36.0, 10.0 } }, -23.0, false },
        { "both gates",
          { { -72.0, 10.0 }, { -36.0, 10.0 }, { -23.0, 60.0 }, { -36.0, 10.0 }, { -72.0, 10.0 } },
          -23.0,
          false },
        { "-26/-20/-26", { { -26.0, 20.0 }, { -20.0, 20.1 }, { -26.0, 20.0 } }, -23.0, false },
    };

    for (const double rate : kRates)
    {
        for (const auto& c : cases)
        {
            // The integrated loudness covers all that a meter has heard, so each case needs its
            // own.
            LoudnessMeter meter;
            meter.prepare (rate);
            SignalFeeder feeder (meter, rate);
            for (const auto& s : c.programme)
                feeder.sine (s.dbfs, s.seconds);

            SCOPED_TRACE (::testing::Message() << c.name << " at " << rate << " Hz");
            EXPECT_NEAR (meter.getIntegratedLufs(), c.expected, 0.1);
            if (c.momentaryAndShortTerm)
            {
                EXPECT_NEAR (meter.getMomentaryLufs(), c.expected, 0.1);
                EXPECT_NEAR (meter.getShortTermLufs(), c.expected, 0.1);
                EXPECT_NEAR (meter.getMaxMomentaryLufs(), c.expected, 0.1);
            }
        }
    }
}

// EBU Tech 3342: loudness range of level steps.
TEST (LoudnessMeterTest, MeetsTech3342)
{
    struct Case
    {
        std::vector<double> levels;
        double expected;
    };
    // The range spans the 10th to the 95th percentile of the short-term values left after gating.
    // In the last case the relative gate lies 20 LU below about -26.8, so the parts at -50 drop
    // out and -35 to -20 remains: 15 LU. In the case before it the gate is near -43 and the part
    // at -40 still counts.
    const Case cases[] = {
        { { -20.0, -30.0 }, 10.0 },
        { { -20.0, -15.0 }, 5.0 },
        { { -40.0, -20.0 }, 20.0 },
        { { -50.0, -35.0, -20.0, -35.0, -50.0 }, 15.0 },
    };

    for (const double rate : kRates)
    {
        for (const auto& c : cases)
        {
            LoudnessMeter meter;
            meter.prepare (rate);
            SignalFeeder feeder (meter, rate);
            for (double level : c.levels)
                feeder.sine (level, 20.0);
            EXPECT_NEAR (meter.getLoudnessRange(), c.expected, 1.0)
                << c.levels.size() << " steps from " << c.levels.front() << " dBFS at " << rate << " Hz";
        }
    }
}

TEST (LoudnessMeterTest, KWeightingShape)
{
    struct Anchor
    {
        double frequency;
        double expected;
    };
    // With an input of -20 dBFS the distance from -20 is the weighting itself: 11.1 dB of loss at
    // 25 Hz, 1.9 dB at 100 Hz, none at 1 kHz and a gain of 3.3 dB at 10 kHz.
    const Anchor anchors[] = { { 25.0, -31.1 }, { 100.0, -21.9 }, { 1000.0, -20.0 }, { 10000.0, -16.7 } };

    for (const auto& a : anchors)
    {
        LoudnessMeter meter;
        meter.prepare (48000.0);
        SignalFeeder feeder (meter, 48000.0);
        // Four seconds outlast the 3 s window, so the filters' response to the onset is no longer
        // in the reading.
        feeder.sine (-20.0, 4.0, a.frequency);
        EXPECT_NEAR (meter.getShortTermLufs(), a.expected, 0.1) << a.frequency << " Hz";
    }

    // The same signal in both channels reads 3.01 dB above it in one, and a
    // mono stream counts as that signal in both channels.
    LoudnessMeter leftOnly, both, mono;
    for (auto* m : { &leftOnly, &both, &mono })
        m->prepare (48000.0);
    SignalFeeder (leftOnly, 48000.0).sine (-20.0, 4.0, 997.0, true, false);
    SignalFeeder (both, 48000.0).sine (-20.0, 4.0, 997.0);
    {
        std::vector<float> samples (48000 * 4);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = (float) (0.1 * std::sin (kTwoPi * 997.0 * (double) i / 48000.0));
        // The null right channel marks the stream as mono. It also arrives as a single call of
        // 192000 samples, so the reading must not depend on how the signal is cut up.
        mono.process (samples.data(), nullptr, (int) samples.size());
    }
    EXPECT_NEAR (both.getMomentaryLufs() - leftOnly.getMomentaryLufs(), 3.01, 0.02);
    EXPECT_NEAR (mono.getMomentaryLufs(), both.getMomentaryLufs(), 0.01);
    EXPECT_NEAR (both.getMomentaryLufs(), -20.0, 0.1);
}

TEST (LoudnessMeterTest, BlockLengthFollowsTheRate)
{
    // A block is a tenth of a second. A rate of 0 still gives a length of one sample, never zero.
    const std::pair<double, int> table[] = { { 44100.0, 4410 }, { 48000.0, 4800 }, { 96000.0, 9600 }, { 0.0, 1 } };
    for (const auto& [rate, length] : table)
    {
        LoudnessMeter meter;
        meter.prepare (rate);
        EXPECT_EQ (meter.getBlockLength(), length) << rate;
    }
}

TEST (LoudnessMeterTest, SilenceGivesNoReadings)
{
    LoudnessMeter meter;
    meter.prepare (48000.0);
    SignalFeeder (meter, 48000.0).silence (5.0);

    // The ratios too: a difference of two missing levels is no reading, not 0 dB.
    for (float v : { meter.getMomentaryLufs(), meter.getShortTermLufs(), meter.getIntegratedLufs(),
                     meter.getLoudnessRange(), meter.getPeakDb(), meter.getMaxPeakDb(), meter.getMaxMomentaryLufs(),
                     meter.getMaxShortTermLufs(), meter.getPeakToShortTermRatio(), meter.getCrestFactorDb(),
                     meter.getPeakToLoudnessRatio() })
        EXPECT_EQ (v, -100.0f);
    float history[4];
    // Fifty blocks have gone by, yet there is nothing to copy: silence adds no values to the
    // history.
    EXPECT_EQ (meter.copyShortTermHistory (history, 4), 0);
}

TEST (LoudnessMeterTest, PeaksAndRatiosOfASine)
{
    LoudnessMeter meter;
    meter.prepare (48000.0);
    SignalFeeder feeder (meter, 48000.0);
    feeder.sine (-6.0, 4.0);

    // A sine peaks at its level and its crest factor is 3.01 dB.
    EXPECT_NEAR (meter.getPeakDb(), -6.0, 0.01);
    EXPECT_NEAR (meter.getMaxPeakDb(), -6.0, 0.01);
    EXPECT_NEAR (meter.getCrestFactorDb(), 3.01, 0.02);
    // The two ratios cover different spans. This one sets the recent peak against the short-term
    // loudness, the next one the highest peak so far against the integrated loudness.
    EXPECT_NEAR (meter.getPeakToShortTermRatio(), meter.getPeakDb() - meter.getShortTermLufs(), 1.0e-4);
    EXPECT_NEAR (meter.getPeakToLoudnessRatio(), meter.getMaxPeakDb() - meter.getIntegratedLufs(), 1.0e-4);

    // The 3 s peak forgets; the maximum does not.
    feeder.sine (-20.0, 3.5);
    EXPECT_NEAR (meter.getPeakDb(), -20.0, 0.01);
    EXPECT_NEAR (meter.getMaxPeakDb(), -6.0, 0.01);
}

TEST (LoudnessMeterTest, ResetRestartsGatedReadingsOnly)
{
    constexpr double rate = 48000.0;
    LoudnessMeter meter;
    meter.prepare (rate);
    SignalFeeder feeder (meter, rate);
    // The loud part comes first so that the old maximum lies well above what follows the reset.
    // The 5 s at -23 then push it out of both sliding windows, so it cannot return as a new
    // maximum.
    feeder.sine (-10.0, 5.0);
    feeder.sine (-23.0, 5.0);
    ASSERT_GT (meter.getIntegratedLufs(), -100.0f);
    ASSERT_GT (meter.getLoudnessRange(), -100.0f);
    const float maxBefore = meter.getMaxMomentaryLufs();

    // The request only raises a flag. The meter carries it out, and lowers the flag, when it next
    // processes audio.
    meter.requestReset();
    EXPECT_TRUE (meter.isResetRequested());

    // Fed in 100 ms steps: the integrated reading needs ten gating blocks
    // (1.0 s, the 400 ms window is already full) and the range thirty (3.0 s).
    const double step = 0.1;
    // One step is exactly one block of 4800 samples, so the loops below count blocks.
    feeder.sine (-23.0, step);
    EXPECT_FALSE (meter.isResetRequested());
    EXPECT_EQ (meter.getIntegratedLufs(), -100.0f);
    EXPECT_EQ (meter.getLoudnessRange(), -100.0f);
    EXPECT_EQ (meter.getPeakToLoudnessRatio(), -100.0f); // no integrated loudness to compare the peak with
    EXPECT_LT (meter.getMaxMomentaryLufs(), maxBefore);
    EXPECT_NEAR (meter.getMomentaryLufs(), -23.0, 0.1); // no gap
    // The history restarts as well: only the block fed since the request is in it.
    EXPECT_EQ (meter.getShortTermHistoryWritten(), 1);

    // The counts start at 1 for the step already fed above.
    int stepsToIntegrated = 1, stepsToRange = 1;
    // The limit of 100 steps ends the loop with a failed check if the reading never comes.
    while (meter.getIntegratedLufs() <= -100.0f && stepsToIntegrated < 100)
    {
        feeder.sine (-23.0, step);
        ++stepsToIntegrated;
    }
    // The range is counted on from here because both readings draw on the same run of blocks.
    stepsToRange = stepsToIntegrated;
    while (meter.getLoudnessRange() <= -100.0f && stepsToRange < 100)
    {
        feeder.sine (-23.0, step);
        ++stepsToRange;
    }
    EXPECT_EQ (stepsToIntegrated, 10);
    EXPECT_EQ (stepsToRange, 30);
    EXPECT_NEAR (meter.getIntegratedLufs(), -23.0, 0.1);
}

TEST (LoudnessMeterTest, FirstReadingsAfterPrepare)
{
    LoudnessMeter meter;
    meter.prepare (48000.0);
    SignalFeeder feeder (meter, 48000.0);

    // The momentary loudness shows after a single block, without waiting for its 400 ms window to
    // fill.
    feeder.sine (-23.0, 0.1);
    EXPECT_GT (meter.getMomentaryLufs(), -100.0f);
    // That makes 1.2 s, or twelve blocks. The 400 ms window is first full at block 4, so only nine
    // gating values exist.
    feeder.sine (-23.0, 1.1);
    EXPECT_EQ (meter.getIntegratedLufs(), -100.0f);
    feeder.sine (-23.0, 0.1); // 1.3 s: four blocks to fill the window, then ten
    EXPECT_GT (meter.getIntegratedLufs(), -100.0f);
    // The 3 s window is first full at block 30, so blocks 30 to 58 have given 29 values, one short
    // of the thirty the range needs.
    feeder.sine (-23.0, 4.5); // 5.8 s
    EXPECT_EQ (meter.getLoudnessRange(), -100.0f);
    feeder.sine (-23.0, 0.1); // 5.9 s: 30 short-term values, the tenth since the window filled
    // A steady level has a range of 0, which is a real reading and distinct from the -100 of a
    // missing one.
    EXPECT_NEAR (meter.getLoudnessRange(), 0.0f, 0.01);
}

TEST (LoudnessMeterTest, PrepareAgainMatchesAFreshMeter)
{
    // A used meter with a pending reset, prepared again, must measure exactly
    // as a new one does: no state, history or request of the first run survives.
    LoudnessMeter used;
    // The first run uses another rate, so the second prepare also has to replace the filters and
    // the block length.
    used.prepare (44100.0);
    {
        SignalFeeder feeder (used, 44100.0);
        feeder.sine (-6.0, 6.0);
        feeder.sine (-30.0, 2.0);
    }
    ASSERT_GT (used.getIntegratedLufs(), -100.0f);
    ASSERT_GT (used.getShortTermHistoryWritten(), 0);
    // No audio follows, so the request is still pending when the meter is prepared again.
    used.requestReset();

    constexpr double rate = 48000.0;
    used.prepare (rate);
    EXPECT_FALSE (used.isResetRequested());
    EXPECT_EQ (used.getShortTermHistoryWritten(), 0);
    for (float reading : { used.getMomentaryLufs(), used.getShortTermLufs(), used.getIntegratedLufs(),
                           used.getPeakDb(), used.getLoudnessRange(), used.getMaxMomentaryLufs(),
                           used.getMaxShortTermLufs(), used.getMaxPeakDb(), used.getPeakToShortTermRatio(),
                           used.getCrestFactorDb(), used.getPeakToLoudnessRatio() })
        EXPECT_EQ (reading, -100.0f);

    LoudnessMeter fresh;
    fresh.prepare (rate);
    // Separate feeders both start at phase 0, so the two meters receive identical samples.
    SignalFeeder usedFeeder (used, rate), freshFeeder (fresh, rate);
    for (auto* feeder : { &usedFeeder, &freshFeeder })
    {
        // The step in level sets the maxima apart from the current readings, and 7.5 s is long
        // enough for the range, which needs 5.9 s.
        feeder->sine (-18.0, 4.0);
        feeder->sine (-28.0, 3.5);
    }

    // Exact equality is intended from here on: the same input through the same starting state must
    // give the same bits.
    EXPECT_EQ (used.getMomentaryLufs(), fresh.getMomentaryLufs());
    EXPECT_EQ (used.getShortTermLufs(), fresh.getShortTermLufs());
    EXPECT_EQ (used.getIntegratedLufs(), fresh.getIntegratedLufs());
    EXPECT_EQ (used.getLoudnessRange(), fresh.getLoudnessRange());
    EXPECT_EQ (used.getPeakDb(), fresh.getPeakDb());
    EXPECT_EQ (used.getMaxMomentaryLufs(), fresh.getMaxMomentaryLufs());
    EXPECT_EQ (used.getMaxPeakDb(), fresh.getMaxPeakDb());
    EXPECT_EQ (used.getCrestFactorDb(), fresh.getCrestFactorDb());
    EXPECT_EQ (used.getPeakToLoudnessRatio(), fresh.getPeakToLoudnessRatio());

    std::vector<float> usedHistory (LoudnessMeter::kDisplayHistorySize), freshHistory (usedHistory.size());
    const int n = used.copyShortTermHistory (usedHistory.data(), (int) usedHistory.size());
    ASSERT_EQ (n, fresh.copyShortTermHistory (freshHistory.data(), (int) freshHistory.size()));
    EXPECT_GT (n, 0);
    EXPECT_EQ (usedHistory, freshHistory);
}

TEST (LoudnessMeterTest, ShortTermHistoryKeepsTheNewestOldestFirst)
{
    // A low rate keeps the 4000 blocks quick; the history does not depend on it.
    constexpr double rate = 8000.0;
    LoudnessMeter meter;
    meter.prepare (rate);
    // At 8 kHz a block is 800 samples. Feeding whole blocks gives one new history value per call,
    // which is what the expected list records.
    const int block = meter.getBlockLength();
    std::vector<float> samples ((size_t) block);
    std::vector<float> expected;

    double phase = 0.0;
    for (int b = 0; b < 4000; ++b)
    {
        // The amplitude climbs from 0.01 to about 0.9 over 97 blocks and starts again.
        // Neighbouring values therefore differ, and an order that is off by one entry shows up.
        const double amplitude = 0.01 + 0.9 * (b % 97) / 97.0;
        for (auto& s : samples)
        {
            s = (float) (amplitude * std::sin (phase));
            phase = std::fmod (phase + kTwoPi * 440.0 / rate, kTwoPi);
        }
        meter.process (samples.data(), samples.data(), block);
        expected.push_back (meter.getShortTermLufs());
    }

    // There is room for 5000 values and 4000 were produced, but the history holds 3000, so the
    // copy begins with block 1000.
    std::vector<float> copy (5000, -1.0f);
    ASSERT_EQ (meter.copyShortTermHistory (copy.data(), 5000), 3000);
    for (int k = 0; k < 3000; ++k)
        ASSERT_EQ (copy[(size_t) k], expected[(size_t) (1000 + k)]) << k;

    // With room for only two, the newest two are copied, still oldest first, so the latest value
    // is at index 1.
    ASSERT_EQ (meter.copyShortTermHistory (copy.data(), 2), 2);
    EXPECT_EQ (copy[1], expected.back());
    EXPECT_EQ (meter.copyShortTermHistory (nullptr, 10), 0);
    EXPECT_EQ (meter.copyShortTermHistory (copy.data(), 0), 0);
}

TEST (LoudnessMeterTest, RecoversFromNonFiniteInput)
{
    LoudnessMeter clean, hit;
    clean.prepare (48000.0);
    hit.prepare (48000.0);

    // These 480 samples are a tenth of a block. In a recursive filter a single NaN would otherwise
    // stay in the state and spoil all later output.
    std::vector<float> bad (480, std::numeric_limits<float>::quiet_NaN());
    bad[10] = std::numeric_limits<float>::infinity();
    hit.process (bad.data(), bad.data(), (int) bad.size());

    SignalFeeder (clean, 48000.0).sine (-18.0, 4.0);
    SignalFeeder (hit, 48000.0).sine (-18.0, 4.0);
    // A tolerance is needed because the bad samples shift this meter's block boundaries by 10 ms
    // against the other's.
    EXPECT_NEAR (hit.getShortTermLufs(), clean.getShortTermLufs(), 0.05);
    EXPECT_NEAR (hit.getMomentaryLufs(), clean.getMomentaryLufs(), 0.01);
    EXPECT_TRUE (std::isfinite (hit.getIntegratedLufs()));
}

#if ORVANTA_HAVE_EBUR128
//==============================================================================
namespace
{
/** Minutes of varied programme: tones and noise at changing levels and balance. */
class Programme
{
public:
    // The same seed and rate give the same programme again. The first segment is drawn here, so
    // fill can start at once.
    Programme (double rate, std::uint32_t seed) : sampleRate (rate), random ((juce::int64) seed) { nextSegment(); }

    void fill (float* left, float* right, int n)
    {
        for (int i = 0; i < n; ++i)
        {
            if (remaining-- <= 0)
                nextSegment();
            float v;
            if (tone)
            {
                v = (float) (amplitude * std::sin (phase));
                phase = std::fmod (phase + increment, kTwoPi);
            }
            else
            {
                v = (float) (amplitude * (random.nextFloat() * 2.0f - 1.0f));
            }
            // Noise draws a second value for the right channel even when the channels are
            // correlated and it goes unused. A tone is always common to both channels, differing
            // only in gain.
            const float other = tone ? v : (float) (amplitude * (random.nextFloat() * 2.0f - 1.0f));
            left[i] = v * leftGain;
            right[i] = (correlated ? v : other) * rightGain;
        }
    }

private:
    void nextSegment()
    {
        // Segments last 1.5 to 7.5 s, so the 400 ms window settles in each of them, while the 3 s
        // window often spans two.
        remaining = (int) (sampleRate * (1.5 + 6.0 * random.nextDouble()));
        tone = random.nextBool();
        correlated = random.nextBool();
        // Levels run from -45 to -5 dBFS, a spread wide enough to put the gates and the loudness
        // range to work.
        amplitude = std::pow (10.0, (-45.0 + 40.0 * random.nextDouble()) / 20.0);
        increment = kTwoPi * (60.0 + 8000.0 * random.nextDouble()) / sampleRate;
        leftGain = 0.3f + 0.7f * random.nextFloat();
        rightGain = 0.3f + 0.7f * random.nextFloat();
    }

    double sampleRate;
    juce::Random random;
    int remaining = 0;
    bool tone = true, correlated = true;
    double amplitude = 0.1, increment = 0.1, phase = 0.0;
    float leftGain = 1.0f, rightGain = 1.0f;
};
} // namespace

// Our high-pass numerator is normalised (unity gain at Nyquist) where
// libebur128 keeps BS.1770's {1, -2, 1}: that alone puts our readings about
// 0.04 LU below libebur128's at these rates, inside the tolerance.
TEST (LoudnessMeterTest, AgreesWithLibebur128)
{
    constexpr double kSeconds = 180.0;

    for (const double rate : { 44100.0, 48000.0 })
    {
        LoudnessMeter meter;
        meter.prepare (rate);
        // Both meters get one 100 ms block at a time, so their windows end on the same sample
        // whenever they are compared.
        const int block = meter.getBlockLength();

        auto* reference = ebur128_init (2, (unsigned long) rate, EBUR128_MODE_M | EBUR128_MODE_S | EBUR128_MODE_I
                                                                     | EBUR128_MODE_LRA);
        ASSERT_NE (reference, nullptr);

        Programme programme (rate, 1234);
        std::vector<float> left ((size_t) block), right ((size_t) block), interleaved ((size_t) block * 2);
        double worstMomentary = 0.0, worstShortTerm = 0.0, worstIntegrated = 0.0;
        int integratedChecks = 0;

        const int blocks = (int) (kSeconds * 10.0);
        for (int b = 1; b <= blocks; ++b)
        {
            programme.fill (left.data(), right.data(), block);
            for (int i = 0; i < block; ++i)
            {
                interleaved[(size_t) (2 * i)] = left[(size_t) i];
                interleaved[(size_t) (2 * i + 1)] = right[(size_t) i];
            }
            meter.process (left.data(), right.data(), block);
            ebur128_add_frames_float (reference, interleaved.data(), (size_t) block);

            double m = 0.0, s = 0.0;
            ebur128_loudness_momentary (reference, &m);
            // The comparison starts once 400 ms have been heard. Silent or very quiet stretches
            // are left out, where the reference may be minus infinity.
            if (b >= 4 && std::isfinite (m) && m > -70.0)
                worstMomentary = std::max (worstMomentary, std::abs (meter.getMomentaryLufs() - m));
            // The short-term window needs 3 s, which is 30 blocks.
            if (b >= 30 && ebur128_loudness_shortterm (reference, &s) == EBUR128_SUCCESS && std::isfinite (s)
                && s > -70.0)
                worstShortTerm = std::max (worstShortTerm, std::abs (meter.getShortTermLufs() - s));

            // The integrated reading is refreshed once a second, 1.3 s, 2.3 s, ... after the start.
            if (b >= 13 && (b - 13) % 10 == 0)
            {
                double global = 0.0;
                ebur128_loudness_global (reference, &global);
                worstIntegrated = std::max (worstIntegrated, std::abs (meter.getIntegratedLufs() - global));
                ++integratedChecks;
            }
        }

        double range = 0.0;
        ebur128_loudness_range (reference, &range);
        // The reference is freed before the checks, so its range has to be read first.
        ebur128_destroy (&reference);

        SCOPED_TRACE (::testing::Message() << rate << " Hz");
        EXPECT_LT (worstMomentary, 0.1);
        EXPECT_LT (worstShortTerm, 0.1);
        EXPECT_LT (worstIntegrated, 0.1);
        // The 1800 blocks give 179 comparisons, at blocks 13, 23 and so on up to 1793. The check
        // makes sure they really took place.
        EXPECT_GT (integratedChecks, 170);
        EXPECT_GT (range, 5.0); // the programme really varies
        EXPECT_NEAR (meter.getLoudnessRange(), range, 1.0);
        std::cout << "[ libebur128 ] " << rate << " Hz: worst |M| " << worstMomentary << " LU, |S| " << worstShortTerm
                  << " LU, |I| " << worstIntegrated << " LU; LRA " << meter.getLoudnessRange() << " vs " << range
                  << " LU\n";
    }
}
#endif

} // namespace orvanta::test
