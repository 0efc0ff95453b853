/*
 * Runs the channel mode strategies directly on short buffers, without the processor. ChainState
 * stands in for the caller: it owns the enables, gain ramps and envelopes, and the strategy
 * processes the buffer in place and updates the envelopes for the next call. Modes 0 to 2 are
 * checked for leaving one channel alone, mode 3 for muting it, and mode 2 for its split into tonal
 * and transient parts.
 */
#include "engine/ChannelModeStrategies.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orvanta::test
{

namespace
{
/** The chain's side of a strategy call: enables, ramps at rest and envelopes. */
struct ChainState
{
    bool primary = true, secondary = true;
    // No ramp length is set here, so a new target applies at once unless a test calls reset with a
    // number of steps.
    juce::LinearSmoothedValue<float> primaryRamp { 1.0f }, secondaryRamp { 1.0f };
    float fast = 0.0f, slow = 0.0f;

    void run (IChannelModeStrategy& strategy, juce::AudioBuffer<float>& buffer)
    {
        juce::dsp::AudioBlock<float> block (buffer);
        // The numbers 0.02 and 0.0003 are the shares of a new value that the fast and the slow
        // envelope take up per sample.
        strategy.process (juce::dsp::ProcessContextReplacing<float> (block), primary, secondary, primaryRamp,
                          secondaryRamp, 0.02f, 0.0003f, fast, slow);
    }
};

juce::AudioBuffer<float> ramp (int channels, int numSamples)
{
    juce::AudioBuffer<float> b (channels, numSamples);
    // The second channel is inverted and half as large, so neither the sum nor the difference of
    // the channels is zero: the first samples are 0.01 and -0.005.
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            b.setSample (ch, i, 0.01f * (float) (i + 1) * (ch == 0 ? 1.0f : -0.5f));
    return b;
}
} // namespace

TEST (ChannelModeStrategiesTest, OneChannelBlocksPassUnchanged)
{
    for (int mode : { 0, 1, 2 })
    {
        auto strategy = makeChannelModeStrategy (mode);
        ChainState chain;
        // Both outputs are off, so a mode that applied its output switches to a single channel
        // would alter the ramp.
        chain.primary = false;
        chain.secondary = false;
        auto block = ramp (1, 64);
        chain.run (*strategy, block);
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ (block.getSample (0, i), 0.01f * (float) (i + 1)) << "mode " << mode;
    }

    // Mono (L+R) with the primary output off silences whatever it is given.
    auto mono = makeChannelModeStrategy (3);
    ChainState chain;
    chain.primary = false;
    auto block = ramp (1, 64);
    chain.run (*mono, block);
    EXPECT_EQ (block.getMagnitude (0, 64), 0.0f);
}

TEST (ChannelModeStrategiesTest, TonalTransientAtRestWithBothOnIsUnity)
{
    auto strategy = makeChannelModeStrategy (2);
    ChainState chain;
    auto block = ramp (2, 256);
    const auto original = ramp (2, 256);
    chain.run (*strategy, block);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 256; ++i)
            ASSERT_NEAR (block.getSample (ch, i), original.getSample (ch, i), 1.0e-6f);
    // The envelopes must advance even while the two parts add up to the input.
    EXPECT_GT (chain.fast, 0.0f);
    EXPECT_GT (chain.slow, 0.0f);
}

TEST (ChannelModeStrategiesTest, NonFiniteEnvelopesRestartFromZero)
{
    auto strategy = makeChannelModeStrategy (2);
    ChainState chain;
    chain.fast = std::numeric_limits<float>::quiet_NaN();
    chain.slow = std::numeric_limits<float>::infinity();
    chain.secondary = false; // transient part only

    auto block = ramp (2, 8);
    chain.run (*strategy, block);
    EXPECT_TRUE (std::isfinite (chain.fast));
    EXPECT_TRUE (std::isfinite (chain.slow));
    // From 0 the first sample is all onset: the transient share is 1 minus the slow follower's small part.
    const float x = std::abs (0.01f - 0.005f) * 0.5f;
    const float fast = x * 0.02f, slow = x * 0.0003f;
    EXPECT_NEAR (block.getSample (0, 0), 0.01f * (fast - slow) / fast, 1.0e-7f);
    EXPECT_TRUE (std::isfinite (block.getMagnitude (0, 8)));
}

TEST (ChannelModeStrategiesTest, OutputRampsGlideInTonalTransient)
{
    auto strategy = makeChannelModeStrategy (2);
    ChainState chain;
    // The glide takes 100 samples from here on; without a length the switch would be immediate.
    chain.primaryRamp.reset (100);
    chain.secondaryRamp.reset (100);
    chain.primaryRamp.setCurrentAndTargetValue (1.0f);
    chain.secondaryRamp.setCurrentAndTargetValue (1.0f);

    // Both outputs switched off: the gain glides to 0 over the ramp, not at once.
    chain.primary = false;
    chain.secondary = false;
    juce::AudioBuffer<float> block (2, 200);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (block.getWritePointer (ch), 0.5f, 200);
    chain.run (*strategy, block);
    // Sample 49 is the fiftieth step of 100, so the gain is about 0.5 and the input of 0.5 comes
    // out near 0.25. Both ramps move alike, so the split between the parts does not matter.
    EXPECT_NEAR (block.getSample (0, 49), 0.25f, 0.01f);
    EXPECT_EQ (block.getSample (0, 150), 0.0f);
}

} // namespace orvanta::test
