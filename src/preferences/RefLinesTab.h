#pragma once

#include "preferences/ColourSwatch.h"
#include "preferences/PreferenceTab.h"
#include "ui/PillButton.h"
#include "visualizers/SpectrumDisplaySettings.h"

#include <array>

namespace orvanta
{

/** The "Guidelines" page: up to six guide lines of the spectrum, one row
    each (enabled, colour, slope, anchor level, label, delete), and "+ Add".

    Every control acts at once on the spectrum; the page writes no settings
    (the panel's "Save" and "Reset" store the lines with the spectrum
    settings). "Cancel" restores the lines of the opening, "Reset" the four
    presets. Row i always edits line i of the spectrum. Message thread only. */
class RefLinesTab : public PreferenceTab
{
public:
    static constexpr int kRowPitch = 38;
    static constexpr int kCardBaseHeight = 52;
    static constexpr int kHeaderHeight = 18;
    static constexpr int kHeaderGap = 4;
    static constexpr int kRowSkip = 60;
    static constexpr int kSliderWidth = 140;
    static constexpr int kColumnGap = 4;
    static constexpr int kRowBottomGap = 8;
    static constexpr int kAddWidth = 74;

    /** One guide line's controls. */
    class Row : public juce::Component
    {
    public:
        static constexpr const char* kComponentId = "orvanta.guidelineRow";
        static constexpr int kToggleWidth = 26;
        static constexpr int kSwatchWidth = 26;
        static constexpr int kGap = 4;
        static constexpr int kDeleteSize = 20;
        /** The delete column and the gap before it. */
        static constexpr int kDeleteColumn = kDeleteSize + kGap;

        Row();
        void resized() override;

        juce::ToggleButton enabledToggle;
        ColourSwatch swatch;
        juce::Slider slopeSlider;
        juce::Slider anchorSlider;
        juce::TextEditor labelEditor;
        PillButton deleteButton;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Row)
    };

    /** settings is never null; only its guide-line part is used. */
    explicit RefLinesTab (ISpectrumDisplaySettings* settings);
    ~RefLinesTab() override;

    void applyTheme() override;
    /** The lines of the opening, applied to the spectrum. */
    void revertChanges() override;
    /** The four presets ("Flat", "Pink", "Beige", "Red"), disabled. */
    void resetToDefaults() override;
    void resized() override;

    /** Brings the rows in line with the spectrum's lines, without notifications. */
    void refreshRows();

    Row& getRow (int index) noexcept { return rows[(size_t) index]; }
    PillButton& getAddButton() noexcept { return addButton; }
    juce::Label& getColumnTitle (int index) noexcept { return *titles[(size_t) index]; }

private:
    void bindRow (int index);
    void deleteRow (int index);
    void applyLine (int index, const ReferenceLine& line);

    ISpectrumDisplaySettings* settings;
    std::array<ReferenceLine, kMaxReferenceLines> savedLines;
    int savedCount = 0;

    juce::Label slopeTitle, anchorTitle, labelTitle;
    std::array<juce::Label*, 3> titles { &slopeTitle, &anchorTitle, &labelTitle };
    std::array<Row, kMaxReferenceLines> rows;
    PillButton addButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RefLinesTab)
};

} // namespace orvanta
