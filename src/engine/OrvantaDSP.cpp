#include "engine/OrvantaDSP.h"

#include "engine/GainMath.h"

#include <algorithm>
#include <cmath>

namespace orvanta
{

OrvantaDSP::OrvantaDSP()
{
    steadyGain.setRampDurationSeconds (0.0);
}

OrvantaDSP::~OrvantaDSP()
{
    deleteHandedOverStrategies();
    delete currentStrategy;
}

void OrvantaDSP::deleteHandedOverStrategies() noexcept
{
    delete pendingStrategy.exchange (nullptr, std::memory_order_acq_rel);
    for (auto& slot : retiredStrategies)
        delete slot.exchange (nullptr, std::memory_order_acq_rel);
}

//==============================================================================
void OrvantaDSP::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    const juce::ScopedLock sl (setupLock);

    spec = newSpec;
    // The mixer and the filters need at least one sample and one channel.
    spec.maximumBlockSize = std::max<juce::uint32> (1, spec.maximumBlockSize);
    spec.numChannels = std::max<juce::uint32> (1, spec.numChannels);
    const double rate = spec.sampleRate;

    steadyGain.prepare (spec);
    steadyGain.setGainLinear (gainLinear.load());

    // Set before prepare so the mixer starts at the wet proportion rather than gliding to it.
    mixerWet = juce::jlimit (0.0f, 1.0f, wetProportion.load());
    dryWetMixer.setWetMixProportion (mixerWet);
    wetChanged.store (false);
    dryWetMixer.prepare (spec);
    // The mixer's own glide: 50 ms, as JUCE's DryWetMixer::reset sets it.
    mixerRampSamples = (int) std::floor (kMixerRampSeconds * rate);
    mixerRampSamplesLeft = 0;

    const int outputRampSteps = rampStepsFor (rate, kOutputRampSeconds);
    primaryRamp.reset (outputRampSteps);
    primaryRamp.setCurrentAndTargetValue (primaryEnabled.load() ? 1.0f : 0.0f);
    secondaryRamp.reset (outputRampSteps);
    secondaryRamp.setCurrentAndTargetValue (secondaryEnabled.load() ? 1.0f : 0.0f);

    gainRamp.reset (rampStepsFor (rate, kGainRampSeconds));
    gainRamp.setCurrentAndTargetValue (gainLinear.load());

    auditionA.prepare (spec);
    auditionB.prepare (spec);

    deleteHandedOverStrategies();
    auto strategy = makeChannelModeStrategy (channelMode.load());
    strategy->prepare (spec);
    delete currentStrategy;
    currentStrategy = strategy.release();

    loudnessMeter.prepare (rate);

    dcCoefficient = rate > 0.0 ? 1.0 - std::exp (-1.0 / rate) : 0.0;
    for (auto& channel : dcState)
        channel[0] = channel[1] = 0.0;
    dcLevelDb.store (kSilenceDb);

    preparedRate.store (rate);
    prepared.store (true);
    updateFastCoefficient();
}

void OrvantaDSP::reset()
{
    if (! prepared.load())
        return;

    fastEnvelope = slowEnvelope = 0.0f;
    for (auto& channel : dcState)
        channel[0] = channel[1] = 0.0;
    steadyGain.reset();
    // Jumps the mixer to its target and empties its dry queue.
    dryWetMixer.reset();
    mixerRampSamplesLeft = 0;
    auditionA.reset();
    auditionB.reset();
    if (currentStrategy != nullptr)
        currentStrategy->reset();
}

//==============================================================================
void OrvantaDSP::process (juce::AudioBuffer<float>& buffer)
{
    if (! prepared.load (std::memory_order_acquire) || bypassed.load (std::memory_order_relaxed))
        return;

    adoptPendingStrategy();

    // A host may pass more channels than it announced: the chain (whose mixer
    // and filters are sized for the prepared count) acts on the prepared ones.
    const int numChannels = std::min (buffer.getNumChannels(), (int) spec.numChannels);
    const int numSamples = buffer.getNumSamples();
    if (numChannels <= 0 || numSamples <= 0)
    {
        loudnessMeter.process (nullptr, nullptr, 0);
        return;
    }

    juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers(), (size_t) numChannels, (size_t) numSamples);

    measureInput (block);

    // A host block longer than announced is processed in prepared-size pieces
    // so the mixer's dry copy never overflows.
    const int maxChunk = (int) spec.maximumBlockSize;
    for (int start = 0; start < numSamples; start += maxChunk)
        gainAndMixChunk (block.getSubBlock ((size_t) start, (size_t) std::min (maxChunk, numSamples - start)));

    auditionA.process (block);
    auditionB.process (block);

    if (currentStrategy != nullptr)
    {
        bool primaryOn = primaryEnabled.load (std::memory_order_relaxed);
        bool secondaryOn = secondaryEnabled.load (std::memory_order_relaxed);
        currentStrategy->process (juce::dsp::ProcessContextReplacing<float> (block), primaryOn, secondaryOn,
                                  primaryRamp, secondaryRamp, fastCoefficient.load (std::memory_order_relaxed),
                                  kSlowCoefficient, fastEnvelope, slowEnvelope);
    }

    loudnessMeter.process (block.getChannelPointer (0), numChannels > 1 ? block.getChannelPointer (1) : nullptr,
                           numSamples);
}

void OrvantaDSP::adoptPendingStrategy() noexcept
{
    if (pendingStrategy.load (std::memory_order_acquire) == nullptr)
        return;

    // Only this thread fills a retired slot and only the message thread empties
    // one, so a slot seen empty here stays empty until this thread fills it. If
    // both are still full the hand-over waits a block rather than leak.
    for (auto& slot : retiredStrategies)
    {
        if (slot.load (std::memory_order_acquire) != nullptr)
            continue;

        auto* taken = pendingStrategy.exchange (nullptr, std::memory_order_acq_rel);
        if (taken == nullptr)
            return;

        slot.store (currentStrategy, std::memory_order_release);
        currentStrategy = taken;
        return;
    }
}

void OrvantaDSP::measureInput (const juce::dsp::AudioBlock<float>& block) noexcept
{
    const auto numSamples = block.getNumSamples();
    const auto numChannels = block.getNumChannels();

    if (numChannels >= 2)
    {
        const float* left = block.getChannelPointer (0);
        const float* right = block.getChannelPointer (1);
        float midPeak = 0.0f, sidePeak = 0.0f;
        for (size_t i = 0; i < numSamples; ++i)
        {
            midPeak = std::max (midPeak, std::abs (left[i] + right[i]));
            sidePeak = std::max (sidePeak, std::abs (left[i] - right[i]));
        }
        midPeakDb.store (juce::Decibels::gainToDecibels (midPeak * 0.5f, kSilenceDb), std::memory_order_relaxed);
        sidePeakDb.store (juce::Decibels::gainToDecibels (sidePeak * 0.5f, kSilenceDb), std::memory_order_relaxed);
    }

    // Two one-pole low-passes in series with a one-second time constant each.
    const double c = dcCoefficient;
    double largest = 0.0;
    for (size_t ch = 0; ch < std::min<size_t> (numChannels, 2); ++ch)
    {
        const float* x = block.getChannelPointer (ch);
        double s1 = dcState[ch][0], s2 = dcState[ch][1];
        for (size_t i = 0; i < numSamples; ++i)
        {
            s1 += c * ((double) x[i] - s1);
            s2 += c * (s1 - s2);
        }
        if (! std::isfinite (s1) || ! std::isfinite (s2))
            s1 = s2 = 0.0;
        dcState[ch][0] = s1;
        dcState[ch][1] = s2;
        largest = std::max (largest, std::abs (s2));
    }
    dcLevelDb.store (juce::Decibels::gainToDecibels ((float) largest, kSilenceDb), std::memory_order_relaxed);
}

void OrvantaDSP::gainAndMixChunk (juce::dsp::AudioBlock<float> chunk)
{
    if (wetChanged.exchange (false, std::memory_order_relaxed))
    {
        mixerWet = wetProportion.load (std::memory_order_relaxed);
        dryWetMixer.setWetMixProportion (mixerWet);
        mixerRampSamplesLeft = mixerRampSamples;
    }

    // Fully wet with the mixer's glide over, mixing adds dry * 0, which is an
    // identity except that it turns -0 into +0: the mixer is left out. Its dry
    // queue stays empty, since pushing and mixing are skipped together. The
    // decision uses the proportion the mixer was given, never a newer one
    // another thread stored since.
    const bool mixing = mixerRampSamplesLeft > 0 || mixerWet < 1.0f;
    if (mixing)
        dryWetMixer.pushDrySamples (chunk);

    const float target = gainLinear.load (std::memory_order_relaxed);
    if (target != gainRamp.getTargetValue())
        gainRamp.setTargetValue (target);
    steadyGain.setGainLinear (target);

    if (gainRamp.isSmoothing())
    {
        const auto numSamples = chunk.getNumSamples();
        const auto numChannels = chunk.getNumChannels();
        for (size_t i = 0; i < numSamples; ++i)
        {
            const float g = gainRamp.getNextValue();
            for (size_t ch = 0; ch < numChannels; ++ch)
                chunk.getChannelPointer (ch)[i] *= g;
        }
    }
    else if (steadyGain.getGainLinear() != 1.0f)
    {
        // The steady gain is a plain factor (its ramp is 0 s). Applied directly:
        // juce::dsp::Gain::process would put a block-long gain table on the stack.
        // Unity is left out, so that even a NaN's payload passes unchanged.
        chunk.multiplyBy (steadyGain.getGainLinear());
    }

    if (mixing)
    {
        dryWetMixer.mixWetSamples (chunk);
        mixerRampSamplesLeft = std::max (0, mixerRampSamplesLeft - (int) chunk.getNumSamples());
    }
}

//==============================================================================
void OrvantaDSP::setChannelMode (int mode)
{
    const juce::ScopedLock sl (setupLock);

    for (auto& slot : retiredStrategies)
        delete slot.exchange (nullptr, std::memory_order_acq_rel);

    channelMode.store (mode, std::memory_order_relaxed);

    auto strategy = makeChannelModeStrategy (mode);
    if (prepared.load())
        strategy->prepare (spec);

    // One the audio thread never took is simply replaced.
    delete pendingStrategy.exchange (strategy.release(), std::memory_order_acq_rel);
}

void OrvantaDSP::setGainDb (float gainDb)
{
    gainLinear.store (gainForDb (gainDb), std::memory_order_relaxed);
}

void OrvantaDSP::setDryWet (float wet)
{
    // NaN would pass the clamp and turn every block into NaN.
    const float usable = std::isfinite (wet) ? juce::jlimit (0.0f, 1.0f, wet) : kDefaultWetProportion;
    wetProportion.store (usable, std::memory_order_relaxed);
    wetChanged.store (true, std::memory_order_relaxed);
}

void OrvantaDSP::setBypass (bool shouldBypass)
{
    bypassed.store (shouldBypass, std::memory_order_relaxed);
}

void OrvantaDSP::setPrimaryOutputEnabled (bool enabled)
{
    primaryEnabled.store (enabled, std::memory_order_relaxed);
}

void OrvantaDSP::setSecondaryOutputEnabled (bool enabled)
{
    secondaryEnabled.store (enabled, std::memory_order_relaxed);
}

void OrvantaDSP::setTransientLengthMs (float lengthMs)
{
    transientLengthMs.store (lengthMs, std::memory_order_relaxed);
    updateFastCoefficient();
}

void OrvantaDSP::updateFastCoefficient() noexcept
{
    // Before the first prepare there is no rate to derive from: the length waits.
    if (! prepared.load())
        return;

    // No length yet, a length of 0, a negative one or NaN would stall or blow up the follower.
    const float samples = (float) preparedRate.load (std::memory_order_relaxed)
                          * transientLengthMs.load (std::memory_order_relaxed) * 0.001f;
    if (! (samples > 0.0f) || ! std::isfinite (samples))
        return;

    const float coefficient = 1.0f - std::exp (-1.0f / samples);
    if (coefficient > 0.0f && coefficient <= 1.0f)
        fastCoefficient.store (coefficient, std::memory_order_relaxed);
}

} // namespace orvanta
