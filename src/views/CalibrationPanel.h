#pragma once

#include "ui/HintManager.h"
#include "ui/PillButton.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>

namespace orvanta
{

/** The overlay for checking the meters against a known signal. Its controls
    edit the seven test-signal parameters through JUCE's parameter attachments
    (so every change is a host-visible parameter change) and below them it
    says what the meters should read: the sample peak, what the spectrum shows
    in the current channel mode and, with a DC offset, the DC meter.
    Message thread only. */
class CalibrationPanel : public juce::Component,
                         private juce::Timer
{
public:
    static constexpr int kTimerIntervalMs = 100;
    static constexpr juce::uint32 kSignalOnColour = 0xffff5050;

    explicit CalibrationPanel (juce::AudioProcessorValueTreeState& parameters);
    ~CalibrationPanel() override;

    /** The owner's close action, fired by "Close". */
    std::function<void()> onClose;
    /** The channel mode the spectrum shows (0 Mid/Side, 1 Left/Right,
        2 Tonal/Transient, 3 Mono); polled with the reading, Mid/Side while empty. */
    std::function<int()> getChannelMode;

    /** Stores the registry and listens to the mouse over every child control. */
    void setHintManager (HintManager* manager);

    /** Recomputes the reading text from the controls. */
    void updateExpectedReading();

    /** The reading text for a signal: type index (-1 none), level dBFS,
        frequency Hz, DC offset %, stereo-mode index and channel mode. */
    static juce::String expectedReadingText (int type, float levelDb, float frequencyHz, float dcPercent,
                                             int stereoMode, int channelMode);

    juce::ToggleButton& getEnableToggle() noexcept { return enableToggle; }
    juce::ComboBox& getTypeCombo() noexcept { return typeCombo; }
    juce::ComboBox& getStereoCombo() noexcept { return stereoCombo; }
    juce::Slider& getFrequencySlider() noexcept { return frequencySlider; }
    juce::Slider& getLevelSlider() noexcept { return levelSlider; }
    juce::Slider& getSweepSlider() noexcept { return sweepSlider; }
    juce::Slider& getDcSlider() noexcept { return dcSlider; }
    juce::Label& getSweepLabel() noexcept { return sweepLabel; }
    juce::Label& getReadingLabel() noexcept { return readingLabel; }
    juce::Label& getCaptionLabel() noexcept { return captionLabel; }
    PillButton& getCloseButton() noexcept { return closeButton; }
    /** The row labels in the order Type, Stereo, Freq, Level, Sweep, DC. */
    std::array<juce::Label*, 6> getRowLabels() noexcept;
    /** The bound controls in the same order. */
    std::array<juce::Component*, 6> getRowControls() noexcept;
    /** How many of the seven attachments exist. */
    int getNumAttachments() const noexcept;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void timerCallback() override;

private:
    void applyStyle();
    void updateSweepEnablement();
    int currentChannelMode() const;

    juce::AudioProcessorValueTreeState& tree;

    // juce::ToggleButton in full: the project has its own ToggleButton pill.
    juce::ToggleButton enableToggle { "Test Signal" };
    juce::ComboBox typeCombo;
    juce::Label typeLabel;
    juce::ComboBox stereoCombo;
    juce::Label stereoLabel;
    juce::Slider frequencySlider;
    juce::Label frequencyLabel;
    juce::Slider levelSlider;
    juce::Label levelLabel;
    juce::Slider sweepSlider;
    juce::Label sweepLabel;
    juce::Slider dcSlider;
    juce::Label dcLabel;
    juce::Label captionLabel;
    juce::Label readingLabel;
    PillButton closeButton;

    // After the controls, so they are released before the controls they observe.
    std::unique_ptr<juce::ButtonParameterAttachment> enableAttachment;
    std::unique_ptr<juce::ComboBoxParameterAttachment> typeAttachment;
    std::unique_ptr<juce::ComboBoxParameterAttachment> stereoAttachment;
    std::unique_ptr<juce::SliderParameterAttachment> frequencyAttachment;
    std::unique_ptr<juce::SliderParameterAttachment> levelAttachment;
    std::unique_ptr<juce::SliderParameterAttachment> sweepAttachment;
    std::unique_ptr<juce::SliderParameterAttachment> dcAttachment;

    HintManager* hintManager = nullptr;
    HintManager::Handle hint;
    int readingChannelMode = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CalibrationPanel)
};

} // namespace orvanta
