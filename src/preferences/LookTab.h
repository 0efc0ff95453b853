#pragma once

#include "preferences/PreferenceTab.h"

#include <functional>

namespace orvanta
{

class ISpectrumDisplaySettings;
class IOscilloscopeControls;

/** The "Display" page: theme, UI scale, text size, brightness of the views,
    the spectrum fill, the split layouts, the piano strip and the on-screen
    help. Every control acts at once; eight rows also store their setting at
    once, while the theme, the fill and the tooltip are stored by the panel's
    "Save" and "Reset". Message thread only. */
class LookTab : public PreferenceTab
{
public:
    /** settings is never null; scope may be null (then the scope rows only
        store their keys). The four callback pointers are the panel's members
        (may be null or empty), tested each time they fire; lookChanged runs
        after every theme or text-size change. */
    LookTab (ISpectrumDisplaySettings& settings, IOscilloscopeControls* scope,
             std::function<void (float)>* uiScaleChanged, std::function<void (float)>* textScaleChanged,
             std::function<void (bool)>* bandHintsChanged, std::function<void (bool)>* pianoKeyboardChanged,
             std::function<void()> lookChanged);

    void applyTheme() override;
    /** Puts back every row as it was at opening, applied and stored. The rows
        that act only on the views are always reapplied; the UI scale, text
        size, brightness, band hints and piano strip only when they changed,
        so a cancel that changed nothing does not resize the window. */
    void revertChanges() override;
    void resetToDefaults() override;
    void resized() override;

    /** Shows the Text Size item of the global text scale, without notification. */
    void syncTextSizeSelection();

    // Selector ids and the values they stand for.
    static int themeForId (int id) noexcept;
    static int idForTheme (int theme) noexcept;
    static float uiScaleForId (int id) noexcept;
    static int idForUiScale (float scale) noexcept;
    static float textScaleForId (int id) noexcept;
    static int idForTextScale (float scale) noexcept;
    static int fillModeForId (int id) noexcept;
    static int idForFillMode (int mode) noexcept;

    juce::ComboBox& getThemeBox() noexcept { return themeBox; }
    juce::ComboBox& getUiScaleBox() noexcept { return uiScaleBox; }
    juce::ComboBox& getTextSizeBox() noexcept { return textSizeBox; }
    juce::ComboBox& getFillBox() noexcept { return fillBox; }
    juce::Slider& getBrightnessSlider() noexcept { return brightnessSlider; }
    juce::ToggleButton& getTooltipToggle() noexcept { return tooltipToggle; }
    juce::ToggleButton& getBandHintsToggle() noexcept { return bandHintsToggle; }
    juce::ToggleButton& getPianoToggle() noexcept { return pianoToggle; }
    juce::ToggleButton& getSplitScopeToggle() noexcept { return splitScopeToggle; }
    juce::ToggleButton& getDbCursorToggle() noexcept { return dbCursorToggle; }
    juce::ToggleButton& getSplitSpectrumToggle() noexcept { return splitSpectrumToggle; }
    /** The eleven captions in row order, then the three titles. */
    std::array<juce::Label*, 14> getLabels() noexcept;

private:
    void fireLookChanged();
    void applyUiScale (float scale);
    void applyTextScale (float scale);
    void applyBrightness (float brightness);
    void applyBandHints (bool shown);
    void applyPianoKeyboard (bool shown);
    void applySplitScope (bool split);
    void applyDbCursor (bool enabled);
    void applySplitSpectrum (bool split);

    ISpectrumDisplaySettings* settings;
    IOscilloscopeControls* scope;
    std::function<void (float)>* uiScaleChanged;
    std::function<void (float)>* textScaleChanged;
    std::function<void (bool)>* bandHintsChanged;
    std::function<void (bool)>* pianoKeyboardChanged;
    std::function<void()> lookChanged;

    // The opening state, for "Cancel".
    int capturedTheme;
    int capturedFillMode;
    bool capturedTooltip;
    bool capturedSplitScope;
    bool capturedSplitSpectrum;
    bool capturedDbCursor;
    float capturedUiScale;
    float capturedTextScale;
    float capturedBrightness;
    bool capturedBandHints;
    bool capturedPianoKeyboard;
    // The UI scale last applied: the selector shows a rounded step of it.
    float appliedUiScale;

    juce::Label appearanceTitle, layoutTitle, helpTitle;
    juce::ComboBox themeBox;
    juce::Label themeLabel;
    juce::ComboBox uiScaleBox;
    juce::Label uiScaleLabel;
    juce::ComboBox textSizeBox;
    juce::Label textSizeLabel;
    juce::Slider brightnessSlider;
    juce::Label brightnessLabel;
    juce::ComboBox fillBox;
    juce::Label fillLabel;
    juce::ToggleButton tooltipToggle;
    juce::Label tooltipLabel;
    juce::ToggleButton bandHintsToggle;
    juce::Label bandHintsLabel;
    juce::ToggleButton pianoToggle;
    juce::Label pianoLabel;
    juce::ToggleButton splitScopeToggle;
    juce::Label splitScopeLabel;
    juce::ToggleButton dbCursorToggle;
    juce::Label dbCursorLabel;
    juce::ToggleButton splitSpectrumToggle;
    juce::Label splitSpectrumLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookTab)
};

} // namespace orvanta
