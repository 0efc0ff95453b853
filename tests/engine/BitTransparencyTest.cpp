// Inserted with nothing asked of it, the plug-in passes audio bit for bit, so a
// null test against the unprocessed track leaves exactly nothing; every
// setting that asks for a change still acts.

#include "engine/ParameterIDs.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace orvanta::test
{

namespace
{
constexpr int kOddBlockSize = 333;

class BitTransparencyTest : public ProcessorFixture
{
protected:
    /** Full-scale random stereo, different in each channel and in each block,
        with a sprinkling of negative zeros and denormals: arithmetic that is an
        identity on paper turns -0 into +0 (adding a zero dry part) and flushes
        denormals to zero (the host's denormal mode is set while processing). */
    juce::AudioBuffer<float> randomBlock (int numSamples)
    {
        constexpr int kNegativeZeroEvery = 97;
        constexpr int kDenormalEvery = 101;
        juce::AudioBuffer<float> block (2, numSamples);
        for (int ch = 0; ch < 2; ++ch)
        {
            for (int i = 0; i < numSamples; ++i)
            {
                float v = random.nextFloat() * 2.0f - 1.0f;
                const int k = random.nextInt (1000000);
                if (k % kNegativeZeroEvery == 0)
                    v = -0.0f;
                else if (k % kDenormalEvery == 0)
                    v = std::copysign (std::numeric_limits<float>::denorm_min() * (float) (k % 1000 + 1), v);
                block.setSample (ch, i, v);
            }
        }
        return block;
    }

    /** Processes blocks of random input for the given time; returns how many
        samples of the main bus differ in their bits from the input. */
    int countChangedSamples (double seconds, int blockSize)
    {
        int changed = 0;
        const int blocks = (int) (seconds * processor->getSampleRate() / blockSize) + 1;
        for (int b = 0; b < blocks; ++b)
        {
            auto block = randomBlock (blockSize);
            const juce::AudioBuffer<float> input (block);
            process (block);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    if (std::memcmp (block.getReadPointer (ch) + i, input.getReadPointer (ch) + i, sizeof (float)) != 0)
                        ++changed;
        }
        return changed;
    }

    juce::Random random { 20260613 };
};
} // namespace

TEST_F (BitTransparencyTest, DefaultsPassEverySampleUnchangedInEveryChannelMode)
{
    for (const double rate : { 44100.0, 96000.0 })
    {
        for (int mode = 0; mode < 4; ++mode)
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, channel mode " + juce::String (mode));
            SetUp();
            processor->setChannelMode (mode);
            prepare (false, rate, kOddBlockSize);
            EXPECT_EQ (countChangedSamples (1.0, kOddBlockSize), 0);
        }
    }
}

TEST_F (BitTransparencyTest, EverySettingThatAsksForAChangeStillActsAndTransparencyReturns)
{
    struct Case
    {
        const char* what;
        std::function<void (OrvantaAudioProcessor&)> change, undo;
        int mode;
    };
    const auto parameter = [] (const char* id, float value)
    {
        return [id, value] (OrvantaAudioProcessor& p)
        {
            auto* param = p.getParameters().getParameter (id);
            param->setValueNotifyingHost (param->convertTo0to1 (value));
        };
    };
    const Case cases[] = {
        { "gain -0.1 dB", parameter (ParameterIDs::gain, -0.1f), parameter (ParameterIDs::gain, 0.0f), 0 },
        { "99 % wet", parameter (ParameterIDs::dryWet, 99.0f), parameter (ParameterIDs::dryWet, 100.0f), 0 },
        { "mid off", parameter (ParameterIDs::outputPrimaryEnable, 0.0f),
          parameter (ParameterIDs::outputPrimaryEnable, 1.0f), 0 },
        { "side off", parameter (ParameterIDs::outputSecondaryEnable, 0.0f),
          parameter (ParameterIDs::outputSecondaryEnable, 1.0f), 0 },
        { "transient off", parameter (ParameterIDs::outputPrimaryEnable, 0.0f),
          parameter (ParameterIDs::outputPrimaryEnable, 1.0f), 2 },
        { "tonal off", parameter (ParameterIDs::outputSecondaryEnable, 0.0f),
          parameter (ParameterIDs::outputSecondaryEnable, 1.0f), 2 },
        { "audition band-pass", [] (OrvantaAudioProcessor& p) { p.setAuditionBandPass (true, 1000.0f, 4.0f); },
          [] (OrvantaAudioProcessor& p) { p.setAuditionBandPass (false, 1000.0f, 4.0f); }, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SetUp();
        processor->setChannelMode (c.mode);
        prepare (false, 48000.0, kOddBlockSize);
        ASSERT_EQ (countChangedSamples (0.1, kOddBlockSize), 0);

        c.change (*processor);
        // Thousands of samples change once the setting is in force (at 99 %
        // wet, with dry = wet, most of the others round back to the input).
        EXPECT_GT (countChangedSamples (0.2, kOddBlockSize), 1000);

        // Back at the default, the output is untouched again once the ramps
        // that lead back (50 ms at most) have settled.
        c.undo (*processor);
        countChangedSamples (0.1, kOddBlockSize);
        EXPECT_EQ (countChangedSamples (0.5, kOddBlockSize), 0);
    }
}

} // namespace orvanta::test
