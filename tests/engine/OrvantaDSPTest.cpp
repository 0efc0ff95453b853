/*
 * Drives the audio chain on its own, without a processor around it, and compares its output and
 * meters with values worked out in the tests. Constant blocks let a single sample show a gain, a
 * ramp step or a stereo matrix, while noise suits comparisons between buffers. Blocks are
 * processed in place, so a test that needs the input copies it first. The moment of a setter
 * matters: a gain or mix set before prepare is in force from the first sample, and one set
 * afterwards glides there over 50 ms.
 */
#include "engine/OrvantaDSP.h"
#include "support/AllocationCounter.h"
#include "support/ScopedRealtime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace orvanta::test
{

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

juce::AudioBuffer<float> constantBlock (float left, float right, int numSamples = kBlock)
{
    juce::AudioBuffer<float> b (2, numSamples);
    juce::FloatVectorOperations::fill (b.getWritePointer (0), left, numSamples);
    juce::FloatVectorOperations::fill (b.getWritePointer (1), right, numSamples);
    return b;
}

// The generator comes in by reference, so successive calls continue one sequence, and the fixed
// seeds of the callers make each run repeatable. Samples are centred on zero and stay within half
// of full scale.
juce::AudioBuffer<float> noiseBlock (juce::Random& random, int numChannels, int numSamples)
{
    juce::AudioBuffer<float> b (numChannels, numSamples);
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            b.setSample (ch, i, random.nextFloat() - 0.5f);
    return b;
}

double rmsOf (const juce::AudioBuffer<float>& b, int channel)
{
    double sum = 0.0;
    for (int i = 0; i < b.getNumSamples(); ++i)
        sum += (double) b.getSample (channel, i) * b.getSample (channel, i);
    return std::sqrt (sum / b.getNumSamples());
}

class OrvantaDSPTest : public ::testing::Test
{
protected:
    // The fixture does not call this itself: the chain starts unprepared, so a test can choose
    // which settings go in before this call and which after it.
    void prepare (int channels = 2, int blockSize = kBlock)
    {
        dsp.prepare ({ kRate, (juce::uint32) blockSize, (juce::uint32) channels });
    }

    OrvantaDSP dsp;
};
} // namespace

//==============================================================================
TEST_F (OrvantaDSPTest, ChannelModesAndOutputEnables)
{
    struct Case
    {
        int mode;
        bool primary, secondary;
        // Mode 0 works with mid (L + R) / 2 and side (L - R) / 2, and gives M + S on the left and
        // M - S on the right. For 0.25 and 0.75 the side is -0.25, so side alone yields -0.25 and
        // 0.25. In mode 1 the primary switch keeps the left channel and the secondary one the
        // right.
        float inL, inR;
        float outL, outR;
    };
    // Mode 7 is not a mode: it runs Mid/Side.
    const Case table[] = {
        { 0, true, true, 1.0f, 0.0f, 1.0f, 0.0f },     { 0, true, false, 1.0f, 0.0f, 0.5f, 0.5f },
        { 0, false, true, 1.0f, 0.0f, 0.5f, -0.5f },   { 0, false, false, 1.0f, 0.0f, 0.0f, 0.0f },
        { 0, true, false, 0.25f, 0.75f, 0.5f, 0.5f },  { 0, false, true, 0.25f, 0.75f, -0.25f, 0.25f },
        { 7, true, false, 1.0f, 0.0f, 0.5f, 0.5f },    { 7, false, true, 0.25f, 0.75f, -0.25f, 0.25f },
        { 1, true, true, 0.25f, 0.75f, 0.25f, 0.75f }, { 1, true, false, 0.25f, 0.75f, 0.25f, 0.0f },
        { 1, false, true, 0.25f, 0.75f, 0.0f, 0.75f }, { 1, false, false, 1.0f, 0.0f, 0.0f, 0.0f },
        // Mono (L+R) does not sum: the block passes unchanged or is silenced.
        { 3, true, true, 1.0f, 0.0f, 1.0f, 0.0f },     { 3, true, false, 0.25f, 0.75f, 0.25f, 0.75f },
        { 3, false, true, 1.0f, 0.0f, 0.0f, 0.0f },    { 3, false, false, 0.25f, 0.75f, 0.0f, 0.0f },
    };

    prepare();
    for (const auto& c : table)
    {
        dsp.setChannelMode (c.mode);
        dsp.setPrimaryOutputEnabled (c.primary);
        dsp.setSecondaryOutputEnabled (c.secondary);
        auto block = constantBlock (c.inL, c.inR);
        dsp.process (block);

        SCOPED_TRACE (::testing::Message() << "mode " << c.mode << " P " << c.primary << " S " << c.secondary
                                           << " in " << c.inL << "/" << c.inR);
        // Reading the first and the last sample shows that a new mode or switch applies at once to
        // the whole block, with no ramp.
        for (int i : { 0, kBlock - 1 })
        {
            EXPECT_NEAR (block.getSample (0, i), c.outL, 1.0e-6f);
            EXPECT_NEAR (block.getSample (1, i), c.outR, 1.0e-6f);
        }
    }
}

TEST_F (OrvantaDSPTest, TonalTransientSplitsASteadySine)
{
    struct Case
    {
        // Primary is the transient output here and secondary the tonal one. The bounds limit
        // output RMS divided by input RMS, taken over the last block only.
        bool primary, secondary;
        double minGain, maxGain;
    };
    // On a steady sine the transient share tends to 0: the transient output
    // fades to (almost) nothing and the tonal output passes the sine.
    const Case table[] = { { true, true, 0.999, 1.001 }, { true, false, 0.0, 0.05 }, { false, true, 0.95, 1.0 },
                           { false, false, 0.0, 0.0 } };

    for (const auto& c : table)
    {
        OrvantaDSP chain;
        chain.setChannelMode (2);
        chain.setPrimaryOutputEnabled (c.primary);
        chain.setSecondaryOutputEnabled (c.secondary);
        chain.prepare ({ kRate, (juce::uint32) kBlock, 2 });

        // The phase runs on across blocks; a jump at a block edge would itself be a transient.
        double phase = 0.0;
        juce::AudioBuffer<float> block (2, kBlock), input (2, kBlock);
        for (int b = 0; b < 300; ++b) // 3.2 s: the slow follower settles
        {
            for (int i = 0; i < kBlock; ++i)
            {
                const float v = 0.5f * (float) std::sin (phase);
                phase += juce::MathConstants<double>::twoPi * 1000.0 / kRate;
                block.setSample (0, i, v);
                block.setSample (1, i, v);
            }
            input.makeCopyOf (block);
            chain.process (block);
        }

        const double gain = rmsOf (block, 0) / rmsOf (input, 0);
        EXPECT_GE (gain, c.minGain) << "P " << c.primary << " S " << c.secondary;
        EXPECT_LE (gain, c.maxGain) << "P " << c.primary << " S " << c.secondary;
        // Both channels always get the same gain.
        EXPECT_EQ (block.getSample (0, 100), block.getSample (1, 100));
    }
}

TEST_F (OrvantaDSPTest, BypassIsBitExactAndFreezesTheMeters)
{
    prepare();
    // Each of these settings would alter the noise if the chain ran: side only, less gain, half
    // mix and a filter. Unchanged output therefore proves that all of them are passed over.
    dsp.setChannelMode (0);
    dsp.setPrimaryOutputEnabled (false);
    dsp.setGainDb (-12.0f);
    dsp.setDryWet (0.5f);
    dsp.getAuditionFilterA().setSettings (true, 500.0f, 4.0f, false);

    juce::Random random (7);
    for (int b = 0; b < 20; ++b)
    {
        auto warm = noiseBlock (random, 2, kBlock);
        dsp.process (warm);
    }
    // These readings are taken after 20 blocks, about 0.21 s. The noise sent during bypass
    // differs, so identical readings afterwards mean that the meters did not run.
    const float momentary = dsp.getLoudnessMeter().getMomentaryLufs();
    const float mid = dsp.getMidPeakDb();

    dsp.setBypass (true);
    for (int b = 0; b < 20; ++b)
    {
        auto block = noiseBlock (random, 2, kBlock);
        juce::AudioBuffer<float> original;
        original.makeCopyOf (block);
        dsp.process (block);
        // The comparison is on bits, because == on floats would let -0.0 pass for 0.0.
        for (int ch = 0; ch < 2; ++ch)
            ASSERT_EQ (std::memcmp (block.getReadPointer (ch), original.getReadPointer (ch), sizeof (float) * kBlock),
                       0);
    }
    EXPECT_EQ (dsp.getLoudnessMeter().getMomentaryLufs(), momentary);
    EXPECT_EQ (dsp.getMidPeakDb(), mid);
}

TEST_F (OrvantaDSPTest, DryOnlyIgnoresTheGain)
{
    // Set before prepare, so the mix stands at dry from the first sample. Set later, it would
    // glide for 50 ms and the exact comparison would fail.
    dsp.setGainDb (-12.0f);
    dsp.setDryWet (0.0f);
    prepare();

    juce::Random random (3);
    auto block = noiseBlock (random, 2, kBlock);
    juce::AudioBuffer<float> original;
    original.makeCopyOf (block);
    dsp.process (block);
    for (int i = 0; i < kBlock; i += 37)
        EXPECT_EQ (block.getSample (1, i), original.getSample (1, i));
}

TEST_F (OrvantaDSPTest, GainGlidesLinearlyFromTheGainInForce)
{
    const float from = std::pow (10.0f, -6.0f / 20.0f);
    dsp.setGainDb (-6.0f);
    prepare();
    dsp.setGainDb (0.0f);

    const int rampLength = (int) std::floor (0.05 * kRate); // 2400 samples
    std::vector<float> out;
    for (int b = 0; b < 5; ++b)
    {
        auto block = constantBlock (1.0f, 1.0f);
        dsp.process (block);
        out.insert (out.end(), block.getReadPointer (0), block.getReadPointer (0) + kBlock);
    }

    // The first sample already moved one step from the gain in force, not from unity.
    EXPECT_NEAR (out[0], from + (1.0f - from) / rampLength, 1.0e-5f);
    // Index 1199 holds step 1200 of 2400, so the gain is half way: 0.501 + 0.499 / 2, about 0.751.
    EXPECT_NEAR (out[(size_t) rampLength / 2 - 1], from + (1.0f - from) * 0.5f, 1.0e-4f);
    EXPECT_NEAR (out[(size_t) rampLength - 1], 1.0f, 1.0e-5f);
    EXPECT_EQ (out[(size_t) rampLength + 100], 1.0f);
}

TEST_F (OrvantaDSPTest, DryWetGlidesOver50msAlsoIntoFullyWet)
{
    // Fully wet skips the mixer once its glide is over, not before: the way
    // from dry to wet is the mixer's 50 ms linear glide all the same.
    const float wetGain = std::pow (10.0f, -6.0f / 20.0f);
    dsp.setGainDb (-6.0f);
    dsp.setDryWet (0.0f);
    prepare();
    dsp.setDryWet (1.0f);

    const int rampLength = (int) std::floor (0.05 * kRate); // 2400 samples
    std::vector<float> out;
    for (int b = 0; b < 6; ++b)
    {
        auto block = constantBlock (1.0f, 1.0f);
        dsp.process (block);
        out.insert (out.end(), block.getReadPointer (0), block.getReadPointer (0) + kBlock);
    }

    EXPECT_NEAR (out[(size_t) rampLength / 2 - 1], 1.0f + (wetGain - 1.0f) * 0.5f, 1.0e-3f);
    EXPECT_NEAR (out[(size_t) rampLength - 1], wetGain, 1.0e-5f);
    EXPECT_EQ (out.back(), wetGain);
}

TEST (OrvantaDSPResetTest, HostResetClearsEveryTail)
{
    // Each case leaves a tail in one part of the chain, then probes one block
    // after a host reset: what it shows is what a chain without that tail does.
    const auto sine = [] (int numSamples, int offset)
    {
        juce::AudioBuffer<float> b (2, numSamples);
        for (int i = 0; i < numSamples; ++i)
        {
            const float v = 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * (offset + i) / kRate);
            b.setSample (0, i, v);
            b.setSample (1, i, v);
        }
        return b;
    };
    const auto feed = [&] (OrvantaDSP& dsp, double seconds, bool dc)
    {
        // The cast drops a partial block: 0.5 s is 46.875 blocks and becomes 46. The sine's offset
        // grows by one block each time, so the feed carries no clicks of its own.
        const int blocks = (int) (seconds * kRate / kBlock);
        for (int b = 0; b < blocks; ++b)
        {
            auto block = dc ? constantBlock (0.5f, 0.5f) : sine (kBlock, b * kBlock);
            dsp.process (block);
        }
    };
    const float wetGain = std::pow (10.0f, -6.0f / 20.0f);

    struct Case
    {
        const char* what;
        // The first step runs before prepare and holds settings the reset has to keep; leaveTail
        // runs after prepare and fills the state the reset has to clear.
        std::function<void (OrvantaDSP&)> setUp, leaveTail;
        std::function<void (OrvantaDSP&)> probe;
    };
    const Case cases[] = {
        { "DC followers", [] (OrvantaDSP&) {}, [&] (OrvantaDSP& dsp) { feed (dsp, 2.0, true); },
          [] (OrvantaDSP& dsp)
          {
              auto silence = constantBlock (0.0f, 0.0f);
              dsp.process (silence);
              // A follower still decaying from two seconds of DC would show a level here; the
              // floor of -100 means it is back at zero.
              EXPECT_EQ (dsp.getDcLevelDb(), -100.0f);
          } },
        { "tonal/transient followers",
          [] (OrvantaDSP& dsp)
          {
              dsp.setChannelMode (2);
              dsp.setPrimaryOutputEnabled (false); // the tonal part only
          },
          [&] (OrvantaDSP& dsp) { feed (dsp, 3.0, false); },
          [&] (OrvantaDSP& dsp)
          {
              // Followers starting from zero take the first block for a transient.
              auto block = sine (kBlock, 0);
              const auto input = sine (kBlock, 0);
              dsp.process (block);
              // Without the reset the settled followers would pass nearly all of the sine, as the
              // steady-sine test shows with a gain of at least 0.95.
              EXPECT_LT (rmsOf (block, 0), 0.5 * rmsOf (input, 0));
          } },
        { "audition filter ringing",
          [] (OrvantaDSP& dsp) { dsp.getAuditionFilterA().setSettings (true, 1000.0f, 10.0f, false); },
          [&] (OrvantaDSP& dsp) { feed (dsp, 0.5, false); },
          [] (OrvantaDSP& dsp)
          {
              auto silence = constantBlock (0.0f, 0.0f);
              dsp.process (silence);
              EXPECT_EQ (silence.getMagnitude (0, kBlock), 0.0f);
          } },
        { "dry/wet glide",
          [] (OrvantaDSP& dsp) { dsp.setGainDb (-6.0f); },
          [] (OrvantaDSP& dsp)
          {
              dsp.setDryWet (0.25f);
              auto block = constantBlock (1.0f, 1.0f, 64);
              dsp.process (block);
          },
          [&] (OrvantaDSP& dsp)
          {
              // The mix stands at its target from the first sample.
              auto block = constantBlock (1.0f, 1.0f);
              dsp.process (block);
              // Three quarters dry at 1.0 plus one quarter wet at 0.501 is about 0.875. The 64
              // samples before the reset had covered only a small part of the 2400-sample glide.
              EXPECT_NEAR (block.getSample (0, 0), 0.75f + 0.25f * wetGain, 1.0e-6f);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        OrvantaDSP dsp;
        c.setUp (dsp);
        dsp.prepare ({ kRate, (juce::uint32) kBlock, 2 });
        c.leaveTail (dsp);
        dsp.reset();
        c.probe (dsp);
    }
}

TEST_F (OrvantaDSPTest, GainOfMinus100IsSilence)
{
    // Taken literally, -100 dB would be a factor of 0.00001 and leave a faint signal, so the chain
    // has to treat this value as a true zero.
    dsp.setGainDb (-100.0f);
    prepare();
    auto block = constantBlock (1.0f, -1.0f);
    dsp.process (block);
    EXPECT_EQ (block.getMagnitude (0, kBlock), 0.0f);
}

TEST_F (OrvantaDSPTest, NonFiniteDryWetCountsAsItsDefault)
{
    prepare();
    // Starting from 0.3 tells a fall back to the default apart from ignoring the bad value, which
    // would leave 0.3.
    dsp.setDryWet (0.3f);
    dsp.setDryWet (std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (dsp.getWetProportion(), 1.0f);
    dsp.setDryWet (std::numeric_limits<float>::infinity());
    EXPECT_EQ (dsp.getWetProportion(), 1.0f);
    dsp.setDryWet (-2.0f);
    EXPECT_EQ (dsp.getWetProportion(), 0.0f);

    dsp.setDryWet (std::numeric_limits<float>::quiet_NaN());
    auto block = constantBlock (0.5f, 0.5f);
    dsp.process (block);
    EXPECT_TRUE (std::isfinite (block.getSample (0, kBlock - 1)));
}

TEST_F (OrvantaDSPTest, PeaksAndDcLevelOfTheInput)
{
    prepare();
    // Left 1 and right 0 give a mid and a side of 0.5 each, which is 20 * log10(0.5) = -6.02 dB.
    auto block = constantBlock (1.0f, 0.0f);
    dsp.process (block);
    EXPECT_NEAR (dsp.getMidPeakDb(), -6.0206f, 1.0e-3f);
    EXPECT_NEAR (dsp.getSidePeakDb(), -6.0206f, 1.0e-3f);

    auto same = constantBlock (0.5f, 0.5f);
    dsp.process (same);
    EXPECT_NEAR (dsp.getMidPeakDb(), -6.0206f, 1.0e-3f);
    // The side peak falls from -6.02 straight to the floor, so peaks describe the latest stereo
    // block and are not held.
    EXPECT_EQ (dsp.getSidePeakDb(), -100.0f);

    // Full-scale DC through two one-second stages: 1 - 2/e after one second.
    OrvantaDSP chain;
    chain.prepare ({ kRate, 4800, 2 });
    // Ten blocks of 4800 samples make one second. 1 - 2/e is about 0.264, or -11.56 dB.
    for (int b = 0; b < 10; ++b)
    {
        auto dc = constantBlock (1.0f, 1.0f, 4800);
        chain.process (dc);
    }
    EXPECT_NEAR (chain.getDcLevelDb(), 20.0f * std::log10 (1.0f - 2.0f / std::exp (1.0f)), 0.01f);
    // Ninety more blocks bring the total to 10 s, where two such stages have reached 1 - 11 /
    // e^10, about 0.9995 or -0.004 dB. The upper bound shows that they do not overshoot.
    for (int b = 0; b < 90; ++b)
    {
        auto dc = constantBlock (1.0f, 1.0f, 4800);
        chain.process (dc);
    }
    EXPECT_GT (chain.getDcLevelDb(), -0.01f);
    EXPECT_LE (chain.getDcLevelDb(), 0.0f);
}

TEST_F (OrvantaDSPTest, MonoBlockKeepsPeaksAndIsMeteredAsBothChannels)
{
    prepare();
    auto stereo = constantBlock (1.0f, 0.0f);
    dsp.process (stereo);
    const float mid = dsp.getMidPeakDb();

    OrvantaDSP reference;
    reference.prepare ({ kRate, 4800, 2 });
    OrvantaDSP mono;
    mono.prepare ({ kRate, 4800, 2 });

    double phase = 0.0;
    for (int b = 0; b < 10; ++b)
    {
        juce::AudioBuffer<float> one (1, 4800), two (2, 4800);
        for (int i = 0; i < 4800; ++i)
        {
            const float v = 0.25f * (float) std::sin (phase);
            phase += juce::MathConstants<double>::twoPi * 440.0 / kRate;
            one.setSample (0, i, v);
            two.setSample (0, i, v);
            two.setSample (1, i, v);
        }
        mono.process (one);
        reference.process (two);
        dsp.process (one);
    }
    // Mid and side need two channels, so mono blocks leave the last stereo peak standing.
    EXPECT_EQ (dsp.getMidPeakDb(), mid);
    // Two equal channels carry twice the energy of one, so metering a mono block as a single
    // channel would read about 3 dB lower than the reference.
    EXPECT_NEAR (mono.getLoudnessMeter().getMomentaryLufs(), reference.getLoudnessMeter().getMomentaryLufs(), 1.0e-4f);
    EXPECT_NEAR (mono.getDcLevelDb(), reference.getDcLevelDb(), 1.0e-4f);
}

TEST_F (OrvantaDSPTest, OversizedBlocksSoundLikePreparedOnes)
{
    constexpr int prepared = 256;
    OrvantaDSP chunked;
    for (auto* chain : { &dsp, &chunked })
    {
        chain->setDryWet (0.5f);
        chain->setGainDb (-3.0f);
        chain->prepare ({ kRate, (juce::uint32) prepared, 2 });
        chain->setGainDb (4.0f); // a ramp runs across the chunk boundaries
        chain->setChannelMode (2);
    }

    juce::Random random (11);
    // These are 2065 samples: eight full pieces and a rest of 17. The 2400-sample gain ramp is
    // still running at the end, so a ramp that restarted with each piece would show.
    auto big = noiseBlock (random, 2, prepared * 8 + 17);
    juce::AudioBuffer<float> pieces;
    pieces.makeCopyOf (big);

    dsp.process (big);
    for (int start = 0; start < pieces.getNumSamples(); start += prepared)
    {
        // This buffer refers to the samples of pieces instead of copying them, so processing it
        // writes the result back in place.
        juce::AudioBuffer<float> piece (pieces.getArrayOfWritePointers(), 2, start,
                                        std::min (prepared, pieces.getNumSamples() - start));
        chunked.process (piece);
    }

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < big.getNumSamples(); ++i)
            ASSERT_NEAR (big.getSample (ch, i), pieces.getSample (ch, i), 1.0e-6f) << ch << " " << i;
}

TEST_F (OrvantaDSPTest, ExtraChannelsBeyondThePreparedOnesAreLeftAlone)
{
    dsp.setGainDb (-6.0f);
    prepare (2);
    juce::AudioBuffer<float> block (4, kBlock);
    for (int ch = 0; ch < 4; ++ch)
        juce::FloatVectorOperations::fill (block.getWritePointer (ch), 0.5f, kBlock);
    dsp.process (block);
    EXPECT_LT (block.getSample (0, 10), 0.5f);
    EXPECT_EQ (block.getSample (3, 10), 0.5f);
}

TEST_F (OrvantaDSPTest, QuickModeChangesNeitherLeakNorFreeOnTheAudioThread)
{
    prepare();
    auto block = constantBlock (0.25f, 0.75f);
    dsp.process (block);

    // Where the counter is not available only the count checks fall away; the audio checks still
    // run.
    const bool counting = AllocationCounter::isAvailable();
    AllocationCounter::resetCounts();
    {
        AllocationCounter::ScopedArm arm;
        // Each call builds a strategy for the audio thread to take over at its next block. The
        // second call replaces one still waiting, hence two allocations and one free.
        dsp.setChannelMode (1);
        dsp.setChannelMode (3); // the first one was never taken: freed right here
    }
    if (counting)
    {
        EXPECT_EQ (AllocationCounter::getAllocationCount(), 2u);
        EXPECT_EQ (AllocationCounter::getFreeCount(), 1u);
    }

    dsp.setPrimaryOutputEnabled (false);
    AllocationCounter::resetCounts();
    {
        AllocationCounter::ScopedArm arm;
        const ScopedRealtime realtime;
        dsp.process (block);
    }
    if (counting)
        EXPECT_EQ (AllocationCounter::getAllocationCount() + AllocationCounter::getFreeCount(), 0u);
    // Only the second mode was adopted: Mono (L+R) with the primary output off is silence.
    EXPECT_EQ (block.getMagnitude (0, kBlock), 0.0f);
    EXPECT_EQ (dsp.getChannelMode(), 3);

    // The next change frees the strategy the audio thread retired.
    AllocationCounter::resetCounts();
    {
        AllocationCounter::ScopedArm arm;
        dsp.setChannelMode (0);
    }
    if (counting)
    {
        // One allocation for the new strategy and one free for the retired one, so mode changes
        // with blocks between them do not pile up memory.
        EXPECT_EQ (AllocationCounter::getAllocationCount(), 1u);
        EXPECT_EQ (AllocationCounter::getFreeCount(), 1u);
    }
}

TEST_F (OrvantaDSPTest, UnpreparedChainPassesBlocksAndKeepsSettingsForPrepare)
{
    dsp.setChannelMode (3);
    dsp.setPrimaryOutputEnabled (false);
    dsp.setTransientLengthMs (5.0f);
    // Without a sample rate 5 ms cannot be turned into samples, so the coefficient stays at its
    // initial 0.02.
    EXPECT_EQ (dsp.getFastCoefficient(), 0.02f);

    auto block = constantBlock (0.5f, 0.5f);
    dsp.process (block);
    // Mode 3 with the primary output off would be silence, so 0.5 shows that the unprepared chain
    // leaves the block alone.
    EXPECT_EQ (block.getSample (0, 0), 0.5f);

    // The mode set before the first prepare is the one built by it, and the
    // transient length given before it is derived at its rate.
    prepare();
    // 5 ms at 48 kHz are 240 samples, which gives about 0.00416; at 96 kHz the same length is 480
    // samples and gives about 0.00208.
    EXPECT_NEAR (dsp.getFastCoefficient(), 1.0f - std::exp (-1.0f / (48000.0f * 0.005f)), 1.0e-7f);
    dsp.process (block);
    EXPECT_EQ (block.getMagnitude (0, kBlock), 0.0f);

    // A new rate derives it again; an unusable length keeps the coefficient.
    dsp.prepare ({ 96000.0, (juce::uint32) kBlock, 2 });
    EXPECT_NEAR (dsp.getFastCoefficient(), 1.0f - std::exp (-1.0f / (96000.0f * 0.005f)), 1.0e-7f);
    const float kept = dsp.getFastCoefficient();
    // Zero, negative and NaN lengths yield no usable time constant, so each has to be ignored, not
    // clamped, and the last good coefficient stays in force.
    for (float bad : { 0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN() })
    {
        dsp.setTransientLengthMs (bad);
        EXPECT_EQ (dsp.getFastCoefficient(), kept) << bad;
    }
}

} // namespace orvanta::test
