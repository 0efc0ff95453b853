#pragma once

#include <juce_dsp/juce_dsp.h>

#include <atomic>

namespace orvanta
{

/** A band-pass or notch that lets the user listen to part of the spectrum:
    two identical biquads in series (a fourth-order band-pass or a deep notch).

    The settings are written on the message thread, centre, Q and notch first
    and the enable flag last, and taken by the audio thread at each block. The
    audio thread alone designs the coefficients (in place, without allocating)
    and touches the filter states. */
class AuditionFilter
{
public:
    static constexpr float kMinCentreHz = 10.0f;
    /** Highest centre as a fraction of the sample rate. */
    static constexpr float kMaxCentreFraction = 0.49f;
    static constexpr float kMinQ = 0.1f;
    static constexpr float kMaxQ = 30.0f;
    /** Setting changes this small keep the current design. */
    static constexpr float kRedesignThreshold = 0.01f;

    AuditionFilter();

    /** Any thread; taken at the next block. A non-finite centre or Q disables the
        filter, since it would turn every following block into NaN. */
    void setSettings (bool enabled, float centreHz, float q, bool notch) noexcept;

    bool isEnabled() const noexcept { return enabledSetting.load (std::memory_order_acquire); }
    float getCentreSetting() const noexcept { return centreSetting.load (std::memory_order_relaxed); }
    float getQSetting() const noexcept { return qSetting.load (std::memory_order_relaxed); }
    bool isNotchSetting() const noexcept { return notchSetting.load (std::memory_order_relaxed); }

    /** Allocates the per-channel states; not while a block is processed. */
    void prepare (const juce::dsp::ProcessSpec& spec);
    /** Clears the states and forgets the design. */
    void reset() noexcept;

    /** Audio thread, in place. Channels beyond the prepared count pass unchanged. */
    void process (juce::dsp::AudioBlock<float> block) noexcept;

    /** The centre, Q and notch flag the coefficients were last designed for;
        a centre of -1 means no design is in force. Audio thread (or tests). */
    float getDesignedCentre() const noexcept { return designedCentre; }
    float getDesignedQ() const noexcept { return designedQ; }
    bool isDesignedNotch() const noexcept { return designedNotch; }
    /** How many times the coefficients were computed since construction. */
    int getDesignCount() const noexcept { return designCount; }

private:
    using Stage = juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>, juce::dsp::IIR::Coefficients<float>>;

    void design (float centre, float q, bool notch) noexcept;
    void clearDesign() noexcept;

    std::atomic<bool> enabledSetting { false };
    std::atomic<float> centreSetting { 1000.0f };
    std::atomic<float> qSetting { 1.0f };
    std::atomic<bool> notchSetting { false };

    Stage stage1, stage2;
    double sampleRate = 44100.0;
    juce::uint32 preparedChannels = 0;

    float designedCentre = -1.0f;
    float designedQ = -1.0f;
    bool designedNotch = false;
    int designCount = 0;
};

} // namespace orvanta
