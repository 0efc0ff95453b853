#include "engine/ChannelModeStrategies.h"

#include <cmath>

namespace orvanta
{

namespace
{
constexpr int kMidSide = 0;
constexpr int kLeftRight = 1;
constexpr int kTonalTransient = 2;
constexpr int kMono = 3;
} // namespace

std::unique_ptr<IChannelModeStrategy> makeChannelModeStrategy (int mode)
{
    switch (mode)
    {
        case kLeftRight:
            return std::make_unique<LRStereoStrategy>();
        case kTonalTransient:
            return std::make_unique<TonalTransientStrategy>();
        case kMono:
            return std::make_unique<MonoSumStrategy>();
        case kMidSide:
        default:
            return std::make_unique<MidSideStrategy>();
    }
}

void MidSideStrategy::process (const juce::dsp::ProcessContextReplacing<float>& context, bool& primaryOn,
                               bool& secondaryOn, juce::LinearSmoothedValue<float>&,
                               juce::LinearSmoothedValue<float>&, float, float, float&, float&)
{
    auto& block = context.getOutputBlock();
    if (block.getNumChannels() < 2)
        return;

    // Encoding to mid/side and back is an identity only on paper: in floats it
    // moves about one sample in ten by a rounding step. With both parts on
    // nothing is asked, and the block passes bit for bit.
    if (primaryOn && secondaryOn)
        return;

    auto* left = block.getChannelPointer (0);
    auto* right = block.getChannelPointer (1);
    const bool midOn = primaryOn;
    const bool sideOn = secondaryOn;
    const auto n = block.getNumSamples();

    for (size_t i = 0; i < n; ++i)
    {
        const float m = midOn ? (left[i] + right[i]) * 0.5f : 0.0f;
        const float s = sideOn ? (left[i] - right[i]) * 0.5f : 0.0f;
        left[i] = m + s;
        right[i] = m - s;
    }
}

void LRStereoStrategy::process (const juce::dsp::ProcessContextReplacing<float>& context, bool& primaryOn,
                                bool& secondaryOn, juce::LinearSmoothedValue<float>&,
                                juce::LinearSmoothedValue<float>&, float, float, float&, float&)
{
    auto& block = context.getOutputBlock();
    if (block.getNumChannels() < 2)
        return;

    if (! primaryOn)
        block.getSingleChannelBlock (0).clear();
    if (! secondaryOn)
        block.getSingleChannelBlock (1).clear();
}

void TonalTransientStrategy::process (const juce::dsp::ProcessContextReplacing<float>& context, bool& primaryOn,
                                      bool& secondaryOn, juce::LinearSmoothedValue<float>& primaryRamp,
                                      juce::LinearSmoothedValue<float>& secondaryRamp, float fastCoefficient,
                                      float slowCoefficient, float& fastEnvelope, float& slowEnvelope)
{
    auto& block = context.getOutputBlock();
    if (block.getNumChannels() < 2)
        return;

    // A NaN from an earlier block would otherwise stay in the followers for good.
    if (! std::isfinite (fastEnvelope))
        fastEnvelope = 0.0f;
    if (! std::isfinite (slowEnvelope))
        slowEnvelope = 0.0f;

    primaryRamp.setTargetValue (primaryOn ? 1.0f : 0.0f);
    secondaryRamp.setTargetValue (secondaryOn ? 1.0f : 0.0f);

    auto* left = block.getChannelPointer (0);
    auto* right = block.getChannelPointer (1);
    float fast = fastEnvelope;
    float slow = slowEnvelope;
    const auto n = block.getNumSamples();

    // Both parts fully on: the gain p * h + t * (1 - h) is 1 on paper but not
    // always in floats, so the samples pass untouched. The followers still
    // run, so a later switch starts from the same state.
    const bool bothSettledOn = ! primaryRamp.isSmoothing() && ! secondaryRamp.isSmoothing()
                               && primaryRamp.getCurrentValue() == 1.0f && secondaryRamp.getCurrentValue() == 1.0f;
    if (bothSettledOn)
    {
        for (size_t i = 0; i < n; ++i)
        {
            const float x = std::abs (left[i] + right[i]) * 0.5f;
            fast += (x - fast) * fastCoefficient;
            slow += (x - slow) * slowCoefficient;
        }
        fastEnvelope = fast;
        slowEnvelope = slow;
        return;
    }

    for (size_t i = 0; i < n; ++i)
    {
        const float x = std::abs (left[i] + right[i]) * 0.5f;
        fast += (x - fast) * fastCoefficient;
        slow += (x - slow) * slowCoefficient;
        const float h = fast > kSilentEnvelope ? juce::jlimit (0.0f, 1.0f, (fast - slow) / fast) : 0.0f;
        const float p = primaryRamp.getNextValue();
        const float t = secondaryRamp.getNextValue();
        const float g = p * h + t * (1.0f - h);
        left[i] *= g;
        right[i] *= g;
    }

    fastEnvelope = fast;
    slowEnvelope = slow;
}

void MonoSumStrategy::process (const juce::dsp::ProcessContextReplacing<float>& context, bool& primaryOn, bool&,
                               juce::LinearSmoothedValue<float>&, juce::LinearSmoothedValue<float>&, float, float,
                               float&, float&)
{
    if (! primaryOn)
        context.getOutputBlock().clear();
}

} // namespace orvanta
