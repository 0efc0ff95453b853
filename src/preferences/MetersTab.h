#pragma once

#include "preferences/PreferenceTab.h"
#include "views/StereoMeteringPanel.h"

#include <array>
#include <functional>

namespace orvanta
{

/** The "Meters" page: the loudness meter's scale, the target of its relative
    readout, whether the integrated loudness restarts when the host starts
    playing, and the stereo panel's goniometer display.

    Every control stores its setting the moment it changes and then tells the
    editor through one of the panel's callbacks, which route it to the loudness
    panel, the stereo panel or the processor. "Cancel" and "Reset" replay their
    values through the same steps, so the panels follow them too. Message
    thread only. */
class MetersTab : public PreferenceTab
{
public:
    using ScaleCallback = std::function<void (float minimum, float maximum)>;
    using TargetCallback = std::function<void (float lufs)>;
    using ResetOnPlayCallback = std::function<void (bool on)>;
    using GoniometerCallback = std::function<void (GoniometerMode)>;

    static constexpr float kDefaultScaleMin = -15.0f;
    static constexpr float kDefaultScaleMax = 2.0f;
    static constexpr float kDefaultTarget = -7.0f;
    static constexpr float kMinTarget = -40.0f;
    static constexpr float kMaxTarget = 0.0f;
    /** The smallest scale span a user's edit leaves, in LU. */
    static constexpr double kMinScaleSpan = 6.0;
    static constexpr int kLissajousId = 1;
    static constexpr int kPolarId = 2;

    /** The pointers are the panel's callback members (may be null or empty),
        tested each time they fire. Reads the stored values, which "Cancel"
        puts back. */
    MetersTab (ScaleCallback* scaleChanged, TargetCallback* targetChanged, ResetOnPlayCallback* resetOnPlayChanged,
               GoniometerCallback* goniometerChanged);
    ~MetersTab() override;

    void applyTheme() override;
    void revertChanges() override;
    void resetToDefaults() override;
    void resized() override;

    juce::Slider& getMinSlider() noexcept { return minSlider; }
    juce::Slider& getMaxSlider() noexcept { return maxSlider; }
    juce::Slider& getTargetSlider() noexcept { return targetSlider; }
    juce::ComboBox& getModeBox() noexcept { return modeBox; }
    juce::ToggleButton& getResetOnPlayToggle() noexcept { return resetOnPlayToggle; }
    std::array<juce::Label*, 5> getRowLabels() noexcept
    {
        return { &minLabel, &maxLabel, &targetLabel, &modeLabel, &resetOnPlayLabel };
    }
    std::array<juce::Label*, 4> getTitles() noexcept
    {
        return { &scaleTitle, &relativeTitle, &goniometerTitle, &measurementTitle };
    }

private:
    void minMoved();
    void maxMoved();
    // Each stores its value and tells the editor. The controls pass what they
    // show; "Cancel" passes the values read at opening, which a slider may
    // only show rounded to its step or clamped to its range.
    void applyScale (float minimum, float maximum);
    void applyTarget (float lufs);
    void applyResetOnPlay (bool on);
    void applyGoniometerMode (int mode);
    void show (float minimum, float maximum, float lufs, bool resetOnPlay, int mode);

    ScaleCallback* scaleChanged;
    TargetCallback* targetChanged;
    ResetOnPlayCallback* resetOnPlayChanged;
    GoniometerCallback* goniometerChanged;

    // What the settings held at opening, for "Cancel".
    float savedMin = kDefaultScaleMin;
    float savedMax = kDefaultScaleMax;
    float savedTarget = kDefaultTarget;
    bool savedResetOnPlay = false;
    int savedMode = 0;

    juce::Label scaleTitle;
    juce::Slider minSlider;
    juce::Slider maxSlider;
    juce::Label minLabel;
    juce::Label maxLabel;
    juce::Label relativeTitle;
    juce::Slider targetSlider;
    juce::Label targetLabel;
    juce::Label goniometerTitle;
    juce::ComboBox modeBox;
    juce::Label modeLabel;
    juce::Label measurementTitle;
    juce::ToggleButton resetOnPlayToggle;
    juce::Label resetOnPlayLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MetersTab)
};

} // namespace orvanta
