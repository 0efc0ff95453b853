/*
 * Checks the audition filter alone and then inside the whole processor. A test stores settings
 * with setSettings, runs a block through process and only then reads the designed values, because
 * settings take effect on the design while audio is processed. Output is judged against the
 * untouched input, against two reference biquads, or by its steady-state level. The filter tests
 * share a fixture whose stereo filter is prepared at 44.1 kHz, while the processor test runs both
 * filters in series.
 */
#include "engine/AuditionFilter.h"
#include "engine/OrvantaAudioProcessor.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orvanta::test
{

namespace
{
constexpr double kRate = 44100.0;
// A block lasts 10 ms at kRate, so the 1 kHz sine of runOneBlock completes ten whole cycles in it.
constexpr int kBlock = 441;

// The sine starts at phase 0 on every channel, so a second call with the same arguments gives
// identical samples. The tests use that to get an untouched reference after process has
// overwritten the first buffer.
juce::AudioBuffer<float> sineBlock (double frequency, int numSamples, double rate = kRate, int channels = 2)
{
    juce::AudioBuffer<float> b (channels, numSamples);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            b.setSample (ch, i, (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / rate));
    return b;
}

/** Steady-state gain of the filter at one frequency: the RMS ratio over the last half second of two seconds. */
double gainAt (AuditionFilter& filter, double frequency)
{
    // The reset drops the state of an earlier measurement but keeps the settings, so a caller can
    // set the filter once and measure several frequencies.
    filter.reset();
    auto b = sineBlock (frequency, (int) (2 * kRate));
    const auto input = sineBlock (frequency, (int) (2 * kRate));
    filter.process (juce::dsp::AudioBlock<float> (b));
    // Skipping 66150 of the 88200 samples leaves the filter's onset out of the ratio and measures
    // the last 22050.
    const int start = (int) (1.5 * kRate);
    const int n = b.getNumSamples() - start;
    return b.getRMSLevel (0, start, n) / input.getRMSLevel (0, start, n);
}

class AuditionFilterTest : public ::testing::Test
{
protected:
    void SetUp() override { filter.prepare ({ kRate, (juce::uint32) kBlock, 2 }); }

    // The output is thrown away: the block is there only to make the filter take up the settings
    // just stored.
    void runOneBlock()
    {
        auto b = sineBlock (1000.0, kBlock);
        filter.process (juce::dsp::AudioBlock<float> (b));
    }

    AuditionFilter filter;
};
} // namespace

TEST_F (AuditionFilterTest, SettingsAreClampedOnTheAudioThread)
{
    struct Case
    {
        float centre, q;
        float designedCentre, designedQ;
    };
    // Each row puts one value out of range and leaves the other usable, so a failure points at one
    // limit. The limits are 10 Hz, 0.49 of the sample rate (just under the Nyquist frequency of
    // 22050 Hz), and a Q of 0.1 and 30.
    const Case table[] = {
        { 5.0f, 1.0f, 10.0f, 1.0f },
        { 30000.0f, 1.0f, 0.49f * 44100.0f, 1.0f }, // 21609 Hz
        { 1000.0f, 0.0f, 1000.0f, 0.1f },
        { 1000.0f, -3.0f, 1000.0f, 0.1f },
        { 1000.0f, 100.0f, 1000.0f, 30.0f },
    };
    for (const auto& c : table)
    {
        filter.setSettings (true, c.centre, c.q, false);
        runOneBlock();
        EXPECT_FLOAT_EQ (filter.getDesignedCentre(), c.designedCentre) << c.centre;
        EXPECT_FLOAT_EQ (filter.getDesignedQ(), c.designedQ) << c.q;
        // The stored settings are kept as given.
        EXPECT_EQ (filter.getCentreSetting(), c.centre);
    }
}

TEST_F (AuditionFilterTest, RedesignsOnlyForRealChanges)
{
    filter.setSettings (true, 1000.0f, 2.0f, false);
    runOneBlock();
    // The later checks count from here, so they do not depend on how many designs the first block
    // needed.
    const int designs = filter.getDesignCount();

    // A move of 0.005 Hz is too small to be worth a new design.
    filter.setSettings (true, 1000.005f, 2.0f, false);
    runOneBlock();
    EXPECT_EQ (filter.getDesignCount(), designs);

    // This is 0.02 Hz from the centre last designed, four times the move ignored above, and it
    // must lead to exactly one design.
    filter.setSettings (true, 1000.02f, 2.0f, false);
    runOneBlock();
    EXPECT_EQ (filter.getDesignCount(), designs + 1);

    filter.setSettings (true, 1000.02f, 2.0f, true); // band-pass to notch at the same centre and Q
    runOneBlock();
    EXPECT_EQ (filter.getDesignCount(), designs + 2);
    EXPECT_TRUE (filter.isDesignedNotch());
}

TEST_F (AuditionFilterTest, MatchesTwoJuceBiquadsInSeries)
{
    for (const bool notch : { false, true })
    {
        filter.setSettings (true, 2500.0f, 3.0f, notch);
        // Without this the notch round would start with the band-pass round's state, while its
        // reference filters start from zero.
        filter.reset();

        const auto coefficients = notch ? juce::dsp::IIR::ArrayCoefficients<float>::makeNotch (kRate, 2500.0f, 3.0f)
                                        : juce::dsp::IIR::ArrayCoefficients<float>::makeBandPass (kRate, 2500.0f, 3.0f);
        juce::dsp::IIR::Filter<float> a, b;
        a.coefficients = new juce::dsp::IIR::Coefficients<float> (coefficients);
        b.coefficients = new juce::dsp::IIR::Coefficients<float> (coefficients);

        // The seed matters because process overwrites its input: seeding with 5 again below
        // replays the same noise for the reference.
        juce::Random random (5);
        juce::AudioBuffer<float> ours (2, 4096);
        for (int i = 0; i < 4096; ++i)
            ours.setSample (0, i, random.nextFloat() - 0.5f);
        // With equal input the channels must agree exactly, which fails if they share or mix
        // state.
        ours.copyFrom (1, 0, ours, 0, 0, 4096);
        filter.process (juce::dsp::AudioBlock<float> (ours));

        random.setSeed (5);
        for (int i = 0; i < 4096; ++i)
        {
            const float expected = b.processSample (a.processSample (random.nextFloat() - 0.5f));
            ASSERT_NEAR (ours.getSample (0, i), expected, 1.0e-5f) << (notch ? "notch " : "band-pass ") << i;
            ASSERT_EQ (ours.getSample (1, i), ours.getSample (0, i));
        }
    }
}

TEST_F (AuditionFilterTest, BandPassAndNotchShapes)
{
    // The stop-band limits need both sections. At 100 Hz one band-pass with a Q of 2 has a gain of
    // about 1 / sqrt (1 + (2 * 9.9)^2) = 0.05, which would fail; squared it is about 0.0025.
    filter.setSettings (true, 1000.0f, 2.0f, false);
    EXPECT_NEAR (gainAt (filter, 1000.0), 1.0, 0.01);
    EXPECT_LT (gainAt (filter, 100.0), 0.01);
    EXPECT_LT (gainAt (filter, 10000.0), 0.01);

    filter.setSettings (true, 1000.0f, 2.0f, true);
    EXPECT_LT (gainAt (filter, 1000.0), 0.001);
    EXPECT_NEAR (gainAt (filter, 100.0), 1.0, 0.01);
}

TEST_F (AuditionFilterTest, DisablingClearsTheStateAndForgetsTheDesign)
{
    filter.setSettings (true, 1000.0f, 20.0f, false); // a long ringing tail
    runOneBlock();

    filter.setSettings (false, 1000.0f, 20.0f, false);
    auto passed = sineBlock (1000.0, kBlock);
    filter.process (juce::dsp::AudioBlock<float> (passed));
    // Exact equality is meant: a disabled filter must not touch the samples.
    EXPECT_EQ (passed.getSample (0, 7), sineBlock (1000.0, kBlock).getSample (0, 7));
    EXPECT_EQ (filter.getDesignedCentre(), -1.0f);

    // With silence as input, whatever the first block left in the state would be heard ringing
    // here, so exact zeros prove it was cleared.
    filter.setSettings (true, 1000.0f, 20.0f, false);
    juce::AudioBuffer<float> silence (2, kBlock);
    silence.clear();
    filter.process (juce::dsp::AudioBlock<float> (silence));
    EXPECT_EQ (silence.getMagnitude (0, kBlock), 0.0f);
}

TEST_F (AuditionFilterTest, UnusableInputLeavesTheFilterOff)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::pair<float, float> bad[] = { { nan, 1.0f }, { 1000.0f, nan }, { inf, 1.0f }, { 1000.0f, -inf } };
    for (const auto& [centre, q] : bad)
    {
        // The enable flag is passed as true, yet the filter must report itself off before a block
        // has even been processed.
        filter.setSettings (true, centre, q, false);
        EXPECT_FALSE (filter.isEnabled());
        auto b = sineBlock (100.0, kBlock);
        filter.process (juce::dsp::AudioBlock<float> (b));
        EXPECT_EQ (b.getSample (0, 100), sineBlock (100.0, kBlock).getSample (0, 100));
    }

    // A sample rate of 0 never reaches a design.
    AuditionFilter unrated;
    unrated.prepare ({ 0.0, 64, 2 });
    unrated.setSettings (true, 1000.0f, 1.0f, false);
    auto b = sineBlock (100.0, 64);
    unrated.process (juce::dsp::AudioBlock<float> (b));
    EXPECT_EQ (unrated.getDesignCount(), 0);
    EXPECT_EQ (b.getSample (0, 10), sineBlock (100.0, 64).getSample (0, 10));
}

TEST_F (AuditionFilterTest, ChannelsBeyondThePreparedOnesPass)
{
    // The filter is prepared for two channels and gets three. The 100 Hz tone lies far below the
    // band, so it almost vanishes from the first channel but must leave the third unchanged.
    filter.setSettings (true, 5000.0f, 5.0f, false);
    auto b = sineBlock (100.0, kBlock, kRate, 3);
    filter.process (juce::dsp::AudioBlock<float> (b));
    EXPECT_LT (b.getMagnitude (0, 0, kBlock), 0.1f);
    EXPECT_EQ (b.getSample (2, 50), sineBlock (100.0, kBlock).getSample (0, 50));
}

//==============================================================================
class AuditionProcessorTest : public ProcessorFixture
{
};

TEST_F (AuditionProcessorTest, BothFiltersRunInSeriesOnWhatIsHeard)
{
    prepare (false, 44100.0, 4410);

    // Ten blocks of 100 ms give filters and ramps a second to settle, and only the second half of
    // the last block is measured. Each block restarts its sine, but 100 Hz and 5000 Hz fit 10 and
    // 500 whole cycles into 4410 samples, so the joins are smooth.
    auto heard = [this] (double frequency)
    {
        double rms = 0.0;
        for (int b = 0; b < 10; ++b)
        {
            auto block = sineBlock (frequency, 4410);
            process (block);
            rms = block.getRMSLevel (0, 2205, 2205);
        }
        return rms;
    };

    processor->setAuditionBandPass (true, 100.0f, 2.0f);
    EXPECT_GT (heard (100.0), 0.6);
    // Each tone now passes one filter and is stopped by the other. Were the filters run in
    // parallel, both tones would be heard.
    processor->setAuditionFilter (true, 5000.0f, 2.0f, false);
    EXPECT_LT (heard (100.0), 0.01);
    EXPECT_LT (heard (5000.0), 0.01);

    // Filter B as a notch at A's centre: nothing of A's band is left.
    processor->setAuditionFilter (true, 100.0f, 2.0f, true);
    EXPECT_LT (heard (100.0), 0.01);

    processor->setAuditionBandPass (false, 100.0f, 2.0f);
    processor->setAuditionFilter (false, 1000.0f, 1.0f, false);
    // With both filters off the unit sine keeps its RMS level of 0.707.
    EXPECT_NEAR (heard (5000.0), std::sqrt (0.5), 0.01);
    EXPECT_FALSE (processor->getDSP().getAuditionFilterB().isNotchSetting());
}

} // namespace orvanta::test
