#include "engine/OrvantaDSP.h"

#include <algorithm>
#include <cmath>

namespace orvanta
{

void OrvantaDSP::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    spec = newSpec;
    spec.maximumBlockSize = std::max<juce::uint32> (1, spec.maximumBlockSize);
    spec.numChannels = std::max<juce::uint32> (1, spec.numChannels);

    dryWetMixer.prepare (spec);
    dryWetMixer.setWetMixProportion (juce::jlimit (0.0f, 1.0f, wetProportion.load()));
    wetChanged.store (false);

    gainRamp.reset (std::max (0, (int) std::floor (kGainRampSeconds * spec.sampleRate)));
    gainRamp.setCurrentAndTargetValue (gainLinear.load());

    prepared = true;
}

void OrvantaDSP::reset()
{
    if (! prepared)
        return;

    dryWetMixer.reset();
}

void OrvantaDSP::process (juce::AudioBuffer<float>& buffer)
{
    if (! prepared || bypassed.load (std::memory_order_relaxed))
        return;

    const int numSamples = buffer.getNumSamples();
    const int maxChunk = (int) spec.maximumBlockSize;

    if (numSamples <= maxChunk)
    {
        processChunk (buffer);
        return;
    }

    // A host block longer than announced is processed in prepared-size pieces
    // so the mixer's dry copy never overflows.
    for (int start = 0; start < numSamples; start += maxChunk)
    {
        juce::AudioBuffer<float> chunk (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                        std::min (maxChunk, numSamples - start));
        processChunk (chunk);
    }
}

void OrvantaDSP::processChunk (juce::AudioBuffer<float>& chunk)
{
    const int numChannels = chunk.getNumChannels();
    const int numSamples = chunk.getNumSamples();

    if (wetChanged.exchange (false, std::memory_order_relaxed))
        dryWetMixer.setWetMixProportion (wetProportion.load (std::memory_order_relaxed));

    auto block = juce::dsp::AudioBlock<float> (chunk);
    dryWetMixer.pushDrySamples (block);

    const float target = gainLinear.load (std::memory_order_relaxed);
    if (target != gainRamp.getTargetValue())
        gainRamp.setTargetValue (target);

    if (gainRamp.isSmoothing())
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const float g = gainRamp.getNextValue();
            for (int ch = 0; ch < numChannels; ++ch)
                chunk.getWritePointer (ch)[i] *= g;
        }
    }
    else
    {
        chunk.applyGain (target);
    }

    dryWetMixer.mixWetSamples (block);
}

void OrvantaDSP::setChannelMode (int mode)
{
    channelMode.store (mode, std::memory_order_relaxed);
}

void OrvantaDSP::setGainDb (float gainDb)
{
    const float linear = gainDb > kSilenceDb ? std::pow (10.0f, gainDb / 20.0f) : 0.0f;
    gainLinear.store (linear, std::memory_order_relaxed);
}

void OrvantaDSP::setDryWet (float wet)
{
    wetProportion.store (juce::jlimit (0.0f, 1.0f, wet), std::memory_order_relaxed);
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
    if (! prepared)
        return;

    const float samples = (float) spec.sampleRate * lengthMs * 0.001f;
    fastCoefficient.store (1.0f - std::exp (-1.0f / samples), std::memory_order_relaxed);
}

} // namespace orvanta
