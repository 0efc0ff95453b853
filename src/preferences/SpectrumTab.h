#pragma once

#include "preferences/PreferenceTab.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace orvanta
{

class ISpectrumDisplaySettings;

/** The "Analyzer" page: the spectrum's level and frequency range, follow
    Nyquist, the frequency scale, interpolation and simplification, and the
    processor's transient length. Every control acts at once, on the spectrum
    through its settings interface and on the parameter through the tree; the
    page writes nothing to the settings file ("Save" and "Reset" of the panel
    store the spectrum settings). Message thread only. */
class SpectrumTab : public PreferenceTab
{
public:
    /** The factory transient length of "Reset": 2 ms, not the parameter's own default. */
    static constexpr float kResetTransientLengthMs = 2.0f;

    /** settings is never null; followNyquistChanged points at the panel's
        callback member (may be null or empty), tested each time it fires. */
    SpectrumTab (ISpectrumDisplaySettings& settings, juce::AudioProcessorValueTreeState& parameters,
                 std::function<void (bool)>* followNyquistChanged);
    ~SpectrumTab() override;

    void applyTheme() override;
    /** Puts back the ranges, Nyquist flag, scale, interpolation,
        simplification and transient length of the opening. The parameter is
        written only when it changed, so a cancel that changed nothing does
        not mark the preset modified or notify the host. */
    void revertChanges() override;
    void resetToDefaults() override;
    void resized() override;

    juce::Slider& getMinDbSlider() noexcept { return minDbSlider; }
    juce::Slider& getMaxDbSlider() noexcept { return maxDbSlider; }
    juce::Slider& getMinHzSlider() noexcept { return minHzSlider; }
    juce::Slider& getMaxHzSlider() noexcept { return maxHzSlider; }
    juce::Slider& getTransientSlider() noexcept { return transientSlider; }
    juce::ToggleButton& getNyquistToggle() noexcept { return nyquistToggle; }
    juce::ToggleButton& getInterpolationToggle() noexcept { return interpolationToggle; }
    juce::ToggleButton& getSimplifyToggle() noexcept { return simplifyToggle; }
    juce::ComboBox& getFrequencyScaleBox() noexcept { return frequencyScaleBox; }
    /** Captions in the order Min dB, Max dB, Min Hz, Max Hz, Freq Scale, Trans
        Len, Interpolation, Simplify Curve, To Nyquist; then the two titles. */
    std::array<juce::Label*, 11> getLabels() noexcept;

private:
    /** The Max Hz slider is live only while the top does not follow Nyquist;
        it shows the top in effect. */
    void syncMaxFrequencySlider();
    void applyLevelRange();
    void applyFrequencyRange();
    void fireFollowNyquist (bool follow);
    /** The parameter's value in ms, or the value given when the tree lacks it. */
    float currentTransientLength (float fallback) const;
    void writeTransientLength (float ms);

    ISpectrumDisplaySettings* settings;
    juce::AudioProcessorValueTreeState* parameters;
    std::function<void (bool)>* followNyquistChanged;

    // What "Cancel" returns to, taken when the page is built.
    float capturedMinDb;
    float capturedMaxDb;
    float capturedMinHz;
    float capturedMaxHz;
    int capturedFrequencyScale;
    bool capturedInterpolation;
    bool capturedSimplify;
    float capturedTransientLength;
    bool capturedFollowNyquist;

    juce::Label frequencyTitle, levelTitle;
    juce::Slider minDbSlider, maxDbSlider;
    juce::Label minDbLabel, maxDbLabel;
    juce::Slider minHzSlider, maxHzSlider;
    juce::Label minHzLabel, maxHzLabel;
    juce::ToggleButton nyquistToggle;
    juce::Label nyquistLabel;
    juce::ComboBox frequencyScaleBox;
    juce::Label frequencyScaleLabel;
    juce::ToggleButton interpolationToggle;
    juce::Label interpolationLabel;
    juce::ToggleButton simplifyToggle;
    juce::Label simplifyLabel;
    juce::Slider transientSlider;
    juce::Label transientLabel;
    // Made last and released first: it observes the slider.
    std::unique_ptr<juce::SliderParameterAttachment> transientAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrumTab)
};

} // namespace orvanta
