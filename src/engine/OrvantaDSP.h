#pragma once

#include "engine/EngineInterfaces.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>

namespace orvanta
{

/** The monitoring chain as the processor and the parameter listener drive it.
    The setters may be called from any thread while the audio thread processes. */
class IDSPProcessor : public IPeakLevelSource
{
public:
    virtual void prepare (const juce::dsp::ProcessSpec& spec) = 0;
    /** Audio thread, in place. */
    virtual void process (juce::AudioBuffer<float>& buffer) = 0;
    virtual void reset() = 0;
    virtual void setChannelMode (int mode) = 0;
    virtual void setGainDb (float gainDb) = 0;
    /** Wet proportion 0..1. */
    virtual void setDryWet (float wetProportion) = 0;
    virtual void setBypass (bool shouldBypass) = 0;
    virtual void setPrimaryOutputEnabled (bool enabled) = 0;
    virtual void setSecondaryOutputEnabled (bool enabled) = 0;
    virtual void setTransientLengthMs (float lengthMs) = 0;
};

/** The signal chain that shapes what the user hears: output gain and the
    dry/wet mix. */
class OrvantaDSP : public IDSPProcessor
{
public:
    OrvantaDSP() = default;

    float getMidPeakDb() override { return midPeakDb.load (std::memory_order_relaxed); }
    float getSidePeakDb() override { return sidePeakDb.load (std::memory_order_relaxed); }

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void process (juce::AudioBuffer<float>& buffer) override;
    void reset() override;
    void setChannelMode (int mode) override;
    void setGainDb (float gainDb) override;
    void setDryWet (float wetProportion) override;
    void setBypass (bool shouldBypass) override;
    void setPrimaryOutputEnabled (bool enabled) override;
    void setSecondaryOutputEnabled (bool enabled) override;
    void setTransientLengthMs (float lengthMs) override;

    /** Raises the loudness meter's reset request; taken by the audio thread at
        its next block. Any thread. */
    void requestLoudnessReset() noexcept { loudnessResetRequested.store (true); }
    bool isLoudnessResetRequested() const noexcept { return loudnessResetRequested.load(); }

    int getChannelMode() const noexcept { return channelMode.load (std::memory_order_relaxed); }
    bool isBypassed() const noexcept { return bypassed.load (std::memory_order_relaxed); }
    float getWetProportion() const noexcept { return wetProportion.load (std::memory_order_relaxed); }
    /** The linear gain in force (the target of the gain ramp). */
    float getGainLinear() const noexcept { return gainLinear.load (std::memory_order_relaxed); }
    bool isPrimaryOutputEnabled() const noexcept { return primaryEnabled.load (std::memory_order_relaxed); }
    bool isSecondaryOutputEnabled() const noexcept { return secondaryEnabled.load (std::memory_order_relaxed); }
    float getFastCoefficient() const noexcept { return fastCoefficient.load (std::memory_order_relaxed); }

private:
    /** One chunk no longer than the prepared block size (the mixer keeps only that much dry signal). */
    void processChunk (juce::AudioBuffer<float>& chunk);

    static constexpr double kGainRampSeconds = 0.05;
    static constexpr float kSilenceDb = -100.0f;

    juce::dsp::ProcessSpec spec { 0.0, 0, 0 };
    bool prepared = false;

    // Written by the parameter listener on any thread, read once per block.
    std::atomic<bool> bypassed { false };
    std::atomic<bool> primaryEnabled { true };
    std::atomic<bool> secondaryEnabled { true };
    std::atomic<int> channelMode { 0 };
    std::atomic<float> gainLinear { 1.0f };
    std::atomic<float> wetProportion { 1.0f };
    std::atomic<float> fastCoefficient { 0.02f };
    std::atomic<bool> wetChanged { false };
    std::atomic<bool> loudnessResetRequested { false };

    juce::LinearSmoothedValue<float> gainRamp;
    juce::dsp::DryWetMixer<float> dryWetMixer;

    std::atomic<float> midPeakDb { kSilenceDb };
    std::atomic<float> sidePeakDb { kSilenceDb };

    JUCE_DECLARE_NON_COPYABLE (OrvantaDSP)
};

} // namespace orvanta
