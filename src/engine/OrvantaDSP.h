#pragma once

#include "engine/AuditionFilter.h"
#include "engine/ChannelModeStrategies.h"
#include "engine/EngineInterfaces.h"
#include "engine/LoudnessMeter.h"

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

/** The monitoring chain: what the user hears, and the meters on it. In
    processing order: mid and side peaks and the DC level of the incoming block,
    a dry copy, the output gain, the dry/wet mix, audition filters A then B,
    the channel-mode strategy with the output enables, and the loudness meter
    on the result.

    The audio thread calls only process(); it takes no lock, allocates and
    frees nothing. The scalar setters may run on any thread (the parameter
    listener runs on whichever thread changed a parameter); setChannelMode runs
    on the message thread and hands strategies over through atomic slots. */
class OrvantaDSP : public IDSPProcessor
{
public:
    OrvantaDSP();
    ~OrvantaDSP() override;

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
    void requestLoudnessReset() noexcept { loudnessMeter.requestReset(); }
    bool isLoudnessResetRequested() const noexcept { return loudnessMeter.isResetRequested(); }

    /** The meter on the monitored output; its readings may be read from any thread. */
    const LoudnessMeter& getLoudnessMeter() const noexcept { return loudnessMeter; }
    /** DC level of the input, dBFS, -100 for none. */
    float getDcLevelDb() const noexcept { return dcLevelDb.load (std::memory_order_relaxed); }

    /** The frequency audition (a band-pass) and the band audition (band-pass or notch). */
    AuditionFilter& getAuditionFilterA() noexcept { return auditionA; }
    AuditionFilter& getAuditionFilterB() noexcept { return auditionB; }

    int getChannelMode() const noexcept { return channelMode.load (std::memory_order_relaxed); }
    bool isBypassed() const noexcept { return bypassed.load (std::memory_order_relaxed); }
    float getWetProportion() const noexcept { return wetProportion.load (std::memory_order_relaxed); }
    /** The linear gain in force (the target of the gain ramp). */
    float getGainLinear() const noexcept { return gainLinear.load (std::memory_order_relaxed); }
    bool isPrimaryOutputEnabled() const noexcept { return primaryEnabled.load (std::memory_order_relaxed); }
    bool isSecondaryOutputEnabled() const noexcept { return secondaryEnabled.load (std::memory_order_relaxed); }
    float getFastCoefficient() const noexcept { return fastCoefficient.load (std::memory_order_relaxed); }

private:
    /** Gain and dry/wet mix of one chunk no longer than the prepared block size
        (the mixer keeps only that much dry signal). */
    void gainAndMixChunk (juce::dsp::AudioBlock<float> chunk);
    /** Adopts a strategy published by setChannelMode, parking the replaced one. */
    void adoptPendingStrategy() noexcept;
    void measureInput (const juce::dsp::AudioBlock<float>& block) noexcept;
    void deleteHandedOverStrategies() noexcept;
    /** Derives the fast follower's coefficient from the stored length and rate. */
    void updateFastCoefficient() noexcept;

    static constexpr double kGainRampSeconds = 0.05;
    static constexpr double kOutputRampSeconds = 0.01;
    static constexpr double kMixerRampSeconds = 0.05;
    static constexpr float kSilenceDb = -100.0f;
    static constexpr float kDefaultWetProportion = 1.0f;
    static constexpr float kDefaultFastCoefficient = 0.02f;
    /** About 3333 samples: the tonal part's follower. */
    static constexpr float kSlowCoefficient = 0.0003f;
    /** Strategies the audio thread can retire between two setChannelMode calls:
        the one that call published and one published just before it. */
    static constexpr int kRetiredSlots = 2;

    juce::dsp::ProcessSpec spec { 0.0, 0, 0 };
    /** Guards prepare against a setChannelMode on another thread; the audio
        thread never takes it. */
    juce::CriticalSection setupLock;
    std::atomic<bool> prepared { false };
    /** The prepared sample rate, for setters that may run on another thread. */
    std::atomic<double> preparedRate { 0.0 };

    // Written by the parameter listener on any thread, read once per block.
    std::atomic<bool> bypassed { false };
    std::atomic<bool> primaryEnabled { true };
    std::atomic<bool> secondaryEnabled { true };
    std::atomic<int> channelMode { 0 };

    IChannelModeStrategy* currentStrategy = nullptr;
    std::atomic<IChannelModeStrategy*> pendingStrategy { nullptr };
    std::atomic<IChannelModeStrategy*> retiredStrategies[kRetiredSlots] {};

    juce::LinearSmoothedValue<float> primaryRamp, secondaryRamp;
    float fastEnvelope = 0.0f, slowEnvelope = 0.0f;
    std::atomic<float> fastCoefficient { kDefaultFastCoefficient };
    /** The last transient length given, ms; 0 until one is. Kept so that a
        length restored before the first prepare, or a change of sample rate,
        still yields the right coefficient. */
    std::atomic<float> transientLengthMs { 0.0f };

    std::atomic<float> gainLinear { 1.0f };
    std::atomic<float> wetProportion { kDefaultWetProportion };
    std::atomic<bool> wetChanged { false };

    juce::dsp::Gain<float> steadyGain;
    juce::dsp::DryWetMixer<float> dryWetMixer;
    /** The mixer's glide in samples, and what is left of the current one;
        while none is left a fully wet mix is skipped. Audio thread. */
    int mixerRampSamples = 0;
    int mixerRampSamplesLeft = 0;
    /** The wet proportion the mixer was last given. Audio thread (and prepare). */
    float mixerWet = kDefaultWetProportion;
    juce::LinearSmoothedValue<float> gainRamp;

    AuditionFilter auditionA, auditionB;

    std::atomic<float> midPeakDb { kSilenceDb };
    std::atomic<float> sidePeakDb { kSilenceDb };

    double dcState[2][2] {};
    double dcCoefficient = 0.0;
    std::atomic<float> dcLevelDb { kSilenceDb };

    LoudnessMeter loudnessMeter;

    JUCE_DECLARE_NON_COPYABLE (OrvantaDSP)
};

} // namespace orvanta
