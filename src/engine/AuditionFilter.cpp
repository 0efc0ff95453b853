#include "engine/AuditionFilter.h"

#include <cmath>

namespace orvanta
{

AuditionFilter::AuditionFilter() = default;

void AuditionFilter::setSettings (bool enabled, float centreHz, float q, bool notch) noexcept
{
    centreSetting.store (centreHz, std::memory_order_relaxed);
    qSetting.store (q, std::memory_order_relaxed);
    notchSetting.store (notch, std::memory_order_relaxed);
    const bool usable = std::isfinite (centreHz) && std::isfinite (q);
    // Released last, so a block that sees the filter on also sees its settings.
    enabledSetting.store (enabled && usable, std::memory_order_release);
}

void AuditionFilter::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    preparedChannels = spec.numChannels;
    // Each stage's coefficient set already holds a second-order design from
    // construction, so the filters size their states for it here and never
    // reallocate when the audio thread writes new values in place.
    stage1.prepare (spec);
    stage2.prepare (spec);
    clearDesign();
}

void AuditionFilter::reset() noexcept
{
    clearDesign();
}

void AuditionFilter::clearDesign() noexcept
{
    stage1.reset();
    stage2.reset();
    designedCentre = -1.0f;
    designedQ = -1.0f;
}

void AuditionFilter::design (float centre, float q, bool notch) noexcept
{
    const float n = 1.0f / std::tan (centre * juce::MathConstants<float>::pi / (float) sampleRate);
    const float nSq = n * n;
    const float invQ = 1.0f / q;
    const float c1 = 1.0f / (1.0f + n * invQ + nSq);

    float b0, b1, b2;
    if (notch)
    {
        b0 = c1 * (1.0f + nSq);
        b1 = 2.0f * c1 * (1.0f - nSq);
        b2 = b0;
    }
    else
    {
        b0 = c1 * n * invQ;
        b1 = 0.0f;
        b2 = -c1 * n * invQ;
    }
    const float a1 = 2.0f * c1 * (1.0f - nSq);
    const float a2 = c1 * (1.0f - n * invQ + nSq);

    // Written in place: making a new coefficient object would allocate.
    for (auto* stage : { &stage1, &stage2 })
    {
        auto* raw = stage->state->getRawCoefficients();
        raw[0] = b0;
        raw[1] = b1;
        raw[2] = b2;
        raw[3] = a1;
        raw[4] = a2;
    }

    designedCentre = centre;
    designedQ = q;
    designedNotch = notch;
    ++designCount;
}

void AuditionFilter::process (juce::dsp::AudioBlock<float> block) noexcept
{
    const bool enabled = enabledSetting.load (std::memory_order_acquire);
    const float stored = centreSetting.load (std::memory_order_relaxed);
    const float storedQ = qSetting.load (std::memory_order_relaxed);

    // A rate of 0 never reaches a design, and neither does a non-finite
    // setting caught between its store and the enable flag's: the filter
    // stays off for that block.
    if (! enabled || ! (sampleRate > 0.0) || preparedChannels == 0 || ! std::isfinite (stored)
        || ! std::isfinite (storedQ))
    {
        if (designedCentre > 0.0f)
            clearDesign();
        return;
    }

    const float maxCentre = kMaxCentreFraction * (float) sampleRate;
    const float centre = juce::jmin (stored < kMinCentreHz ? kMinCentreHz : stored, maxCentre);
    const float q = storedQ < kMinQ ? kMinQ : juce::jmin (storedQ, kMaxQ);
    const bool notch = notchSetting.load (std::memory_order_relaxed);

    if (std::abs (centre - designedCentre) > kRedesignThreshold || std::abs (q - designedQ) > kRedesignThreshold
        || notch != designedNotch)
        design (centre, q, notch);

    const auto channels = juce::jmin ((size_t) preparedChannels, block.getNumChannels());
    auto sub = block.getSubsetChannelBlock (0, channels);
    juce::dsp::ProcessContextReplacing<float> context (sub);
    stage1.process (context);
    stage2.process (context);
}

} // namespace orvanta
