/*
 * Feeds constant levels and sine blocks through the processor and checks the loudness, peak and
 * history values it then reports. Each test prepares the processor first, because the block size
 * and rate passed there decide how much time one fed block stands for: 100 ms in every test here.
 * -100 is the value the loudness and peak readings hold before there is enough signal, so several
 * checks first rule it out before comparing two readings.
 */
#include "engine/ParameterIDs.h"
#include "support/FakePlayHead.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace orvanta::test
{

// The processor's loudness readings, read as the loudness panel does: through ILufsSource.
class LufsSourceTest : public ProcessorFixture
{
protected:
    /** The input also goes to inputMeter when one is given. */
    void feedSine (double amplitude, int blocks, int blockSize, LoudnessMeter* inputMeter = nullptr)
    {
        // Both channels carry the same sine at 0.2 radians per sample. Advancing the phase by 0.2
        // * blockSize after each block joins the blocks without a jump, which would otherwise add
        // peaks and upset the crest factor.
        for (int b = 0; b < blocks; ++b)
        {
            auto block = makeBlock (blockSize, 0.0f);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    block.setSample (ch, i, (float) (amplitude * std::sin (phase + 0.2 * i)));
            phase += 0.2 * blockSize;
            // The meter has to read the block before process() does, since the processor works on
            // that same buffer and would leave its output there.
            if (inputMeter != nullptr)
                inputMeter->process (block.getReadPointer (0), block.getReadPointer (1), blockSize);
            process (block);
        }
    }

    // Kept between feedSine calls, so a later call continues the wave where the last one stopped.
    double phase = 0.0;
};

TEST_F (LufsSourceTest, HeadroomIsTheNegatedThreeSecondPeak)
{
    prepare (false, kSampleRate, 4800);
    ILufsSource& source = *processor;
    EXPECT_EQ (source.getPeakDb(), -100.0f);
    // With no signal yet, headroom reads 0 and not the 100 that plain negation of the peak would
    // give.
    EXPECT_EQ (source.getHeadroomDb(), 0.0f);

    // -3.5 dB as a linear sample value, about 0.668.
    const float level = std::pow (10.0f, -3.5f / 20.0f);
    for (int b = 0; b < 5; ++b)
    {
        auto block = makeBlock (4800, level);
        process (block);
    }
    EXPECT_NEAR (source.getPeakDb(), -3.5f, 1.0e-4f);
    EXPECT_NEAR (source.getHeadroomDb(), 3.5f, 1.0e-4f);
    EXPECT_NEAR (source.getMaxPeakDb(), -3.5f, 1.0e-4f);
}

TEST_F (LufsSourceTest, ReadingsAndResetReachThePanel)
{
    prepare (false, kSampleRate, 4800);
    ILufsSource& source = *processor;
    feedSine (0.1, 60, 4800); // 6 s: the range needs 5.9 s

    for (float v : { source.getMomentaryLufs(), source.getShortTermLufs(), source.getIntegratedLufs(),
                     source.getMaxMomentaryLufs(), source.getMaxShortTermLufs(), source.getLoudnessRange() })
        EXPECT_GT (v, -100.0f);
    // A sine's peak is the square root of 2 times its RMS, and 20 * log10 (1.414) is 3.01 dB.
    EXPECT_NEAR (source.getCrestFactorDb(), 3.01f, 0.05f);
    EXPECT_NEAR (source.getPeakToShortTermRatio(), source.getPeakDb() - source.getShortTermLufs(), 1.0e-4f);
    EXPECT_NEAR (source.getPeakToLoudnessRatio(), source.getMaxPeakDb() - source.getIntegratedLufs(), 1.0e-4f);
    // If both readings were still at -100 their difference would be 0 and the check above would
    // pass without measuring anything.
    EXPECT_NE (source.getPeakToLoudnessRatio(), 0.0f);
    EXPECT_EQ (source.getDcOffsetDb(), -100.0f);

    source.requestLoudnessReset();
    // The reset is only a request, so one more block is processed before the readings are checked.
    // Those 100 ms are shorter than the 400 ms gating block of integrated loudness, so that
    // reading stays at -100, while short-term already has a value.
    feedSine (0.1, 1, 4800);
    EXPECT_EQ (source.getIntegratedLufs(), -100.0f);
    EXPECT_EQ (source.getLoudnessRange(), -100.0f);
    EXPECT_GT (source.getShortTermLufs(), -100.0f);
    float history[10];
    EXPECT_EQ (source.copyShortTermHistory (history, 10), 1);
}

TEST_F (LufsSourceTest, TheMixReadingIsTheInputAheadOfTheMonitorChainAndResetsWithTheOthers)
{
    setParameter (ParameterIDs::gain, -12.0f);
    prepare (false, kSampleRate, 4800);
    ILufsSource& source = *processor;
    EXPECT_EQ (source.getMixIntegratedLufs(), -100.0f);

    LoudnessMeter input;
    input.prepare (kSampleRate);
    feedSine (0.1, 30, 4800, &input);
    // Without a real reading here, the comparison below could pass with both sides at -100.
    ASSERT_GT (input.getIntegratedLufs(), -100.0f);
    EXPECT_NEAR (source.getMixIntegratedLufs(), input.getIntegratedLufs(), 1.0e-4f);
    EXPECT_NEAR (source.getIntegratedLufs(), input.getIntegratedLufs() - 12.0f, 0.01f);

    source.requestLoudnessReset();
    feedSine (0.1, 1, 4800);
    EXPECT_EQ (source.getMixIntegratedLufs(), -100.0f);
    EXPECT_EQ (source.getIntegratedLufs(), -100.0f);

    // The host transport starting resets it too, when the user asked for that.
    feedSine (0.1, 20, 4800);
    ASSERT_GT (source.getMixIntegratedLufs(), -100.0f);
    FakePlayHead head;
    head.info.setIsPlaying (true);
    processor->setPlayHead (&head);
    processor->resetLoudnessOnPlay = true;
    feedSine (0.1, 1, 4800);
    EXPECT_EQ (source.getMixIntegratedLufs(), -100.0f);
    EXPECT_EQ (source.getIntegratedLufs(), -100.0f);
    // head is destroyed when this body ends while the fixture still holds the processor, so the
    // pointer has to be withdrawn first.
    processor->setPlayHead (nullptr);
}

TEST_F (LufsSourceTest, ShortTermHistoryCopies)
{
    // A low rate keeps 5000 blocks of 100 ms quick.
    prepare (false, 8000.0, 800);
    ILufsSource& source = *processor;

    // The -1 fill marks slots that no copy has written, which the last check relies on.
    std::vector<float> out (4000, -1.0f);
    EXPECT_EQ (source.copyShortTermHistory (out.data(), 10), 0);
    EXPECT_EQ (source.copyShortTermHistory (nullptr, 10), 0);

    feedSine (0.1, 2, 800);
    EXPECT_EQ (source.copyShortTermHistory (out.data(), 10), 2);
    EXPECT_EQ (source.copyShortTermHistory (out.data(), -1), 0);

    feedSine (0.1, 4998, 800);
    // 5000 blocks went in and 4000 entries are asked for, but the history keeps the latest 3000,
    // or 300 seconds. Entries run from oldest to newest, so index 2999 matches the current
    // short-term value and index 3000 is untouched.
    EXPECT_EQ (source.copyShortTermHistory (out.data(), 4000), 3000);
    EXPECT_EQ (out[2999], source.getShortTermLufs());
    EXPECT_EQ (out[3000], -1.0f);
}

} // namespace orvanta::test
