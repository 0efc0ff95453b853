#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <memory>

namespace orvanta
{

/** The last stage of the monitoring chain: applies the two output enables of
    the current channel mode to the block in place. Strategies hold no state of
    their own; the ramps and envelopes belong to the chain, so a change of
    strategy loses nothing but the switch itself. process() runs on the audio
    thread only; prepare() may run on the message thread before hand-over. */
class IChannelModeStrategy
{
public:
    virtual ~IChannelModeStrategy() = default;
    virtual void prepare (const juce::dsp::ProcessSpec& spec) = 0;
    virtual void process (const juce::dsp::ProcessContextReplacing<float>& context, bool& primaryOn,
                          bool& secondaryOn, juce::LinearSmoothedValue<float>& primaryRamp,
                          juce::LinearSmoothedValue<float>& secondaryRamp, float fastCoefficient,
                          float slowCoefficient, float& fastEnvelope, float& slowEnvelope) = 0;
    virtual void reset() = 0;
};

/** Shared do-nothing prepare and reset. */
class StatelessChannelModeStrategy : public IChannelModeStrategy
{
public:
    void prepare (const juce::dsp::ProcessSpec&) override {}
    void reset() override {}
};

/** Mode 0 (and any unknown mode): primary = mid, secondary = side. */
class MidSideStrategy : public StatelessChannelModeStrategy
{
public:
    void process (const juce::dsp::ProcessContextReplacing<float>& context, bool& primaryOn, bool& secondaryOn,
                  juce::LinearSmoothedValue<float>& primaryRamp, juce::LinearSmoothedValue<float>& secondaryRamp,
                  float fastCoefficient, float slowCoefficient, float& fastEnvelope, float& slowEnvelope) override;
};

/** Mode 1: primary = left, secondary = right. */
class LRStereoStrategy : public StatelessChannelModeStrategy
{
public:
    void process (const juce::dsp::ProcessContextReplacing<float>& context, bool& primaryOn, bool& secondaryOn,
                  juce::LinearSmoothedValue<float>& primaryRamp, juce::LinearSmoothedValue<float>& secondaryRamp,
                  float fastCoefficient, float slowCoefficient, float& fastEnvelope, float& slowEnvelope) override;
};

/** Mode 2: primary = the transient part, secondary = the tonal part. Both
    channels always get the same gain, so the stereo image is kept. */
class TonalTransientStrategy : public StatelessChannelModeStrategy
{
public:
    /** Below this fast envelope there is no transient share. */
    static constexpr float kSilentEnvelope = 1.0e-9f;

    void process (const juce::dsp::ProcessContextReplacing<float>& context, bool& primaryOn, bool& secondaryOn,
                  juce::LinearSmoothedValue<float>& primaryRamp, juce::LinearSmoothedValue<float>& secondaryRamp,
                  float fastCoefficient, float slowCoefficient, float& fastEnvelope, float& slowEnvelope) override;
};

/** Mode 3: the block passes unchanged while the primary output is on and is
    silent otherwise; the secondary enable plays no part. */
class MonoSumStrategy : public StatelessChannelModeStrategy
{
public:
    void process (const juce::dsp::ProcessContextReplacing<float>& context, bool& primaryOn, bool& secondaryOn,
                  juce::LinearSmoothedValue<float>& primaryRamp, juce::LinearSmoothedValue<float>& secondaryRamp,
                  float fastCoefficient, float slowCoefficient, float& fastEnvelope, float& slowEnvelope) override;
};

/** The strategy of a channel mode number: 1 Left/Right, 2 Tonal/Transient,
    3 Mono (L+R), anything else Mid/Side. Allocates: message thread only. */
std::unique_ptr<IChannelModeStrategy> makeChannelModeStrategy (int mode);

} // namespace orvanta
