#pragma once

#include "preferences/ColourSwatch.h"
#include "preferences/CurveOrderPanel.h"
#include "preferences/PreferenceTab.h"
#include "visualizers/SpectrumSettingsStore.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace orvanta
{

class ISpectrumDisplaySettings;
class SpectrumAnalyzer;
class OscilloscopeView;

/** The "Traces" page: a "Colours" card with the spectrum's four trace colours
    (primary and secondary component, and the two components of the reference
    trace) and a "Stacking" card with the curve-order list.

    A colour acts at once on the spectrum and on the oscilloscope's two traces
    and is announced through the panel's trace-colours callback; it reaches the
    settings file only when the panel saves the spectrum settings.

    Colours are stored per theme, and the spectrum reloads its theme's palette
    and stored colours at every look change (a theme or a text size), which
    would drop a colour picked here and not yet saved. So the page keeps its
    picks per theme: after a look change the picks of the theme now shown go
    back onto the spectrum, and "Save" stores the picks of the other themes
    under their own keys.

    The stacking order is stored by the list at each drag. "Cancel" puts both
    back as they were at opening. Message thread only. */
class TracesTab : public PreferenceTab
{
public:
    static constexpr int kNumColours = 4;
    static constexpr int kColoursCardHeight = 166;
    static constexpr int kLabelWidth = 120;
    static constexpr int kStackingBottomGap = 38;

    /** settings is never null. coloursChanged is the panel's member (may be
        null or empty), tested each time it fires. Without a spectrum there is
        no stacking list; scope may be null. None is owned. */
    TracesTab (ISpectrumDisplaySettings* settings, std::function<void()>* coloursChanged,
               SpectrumAnalyzer* spectrum, OscilloscopeView* scope);
    ~TracesTab() override;

    /** Also puts the colours picked in the theme now shown back onto the
        spectrum, which reloaded its own at the look change. */
    void applyTheme() override;
    /** The colours and the stacking order of the opening, applied to the views. */
    void revertChanges() override;
    /** Removes the stored colours of every theme, shows the current theme's
        own colours and puts the stacking order back to its default. */
    void resetToDefaults() override;
    void resized() override;

    /** Each swatch shows its getter's colour again. */
    void refreshSwatches();

    /** For "Save": stores the colours picked in themes other than the current
        one, whose keys saving the spectrum settings does not write. */
    void storeColoursPickedInOtherThemes() const;

    ColourSwatch& getSwatch (int index) noexcept { return swatches[(size_t) index]; }
    juce::Label& getRowLabel (int index) noexcept { return rowLabels[(size_t) index]; }
    juce::Label& getColoursTitle() noexcept { return coloursTitle; }
    juce::Label& getStackingTitle() noexcept { return stackingTitle; }
    /** Null without a spectrum analyser. */
    CurveOrderPanel* getCurveOrderPanel() noexcept { return curveOrderPanel.get(); }

private:
    juce::Colour getColour (int index) const;
    void setColour (int index, juce::Colour colour);
    /** Copies the two live trace colours to the oscilloscope and tells the panel. */
    void coloursApplied();
    void applyCurveOrder (const std::vector<int>& order);

    ISpectrumDisplaySettings* settings;
    std::function<void()>* coloursChanged;
    SpectrumAnalyzer* spectrum;
    OscilloscopeView* scope;

    std::array<juce::Colour, kNumColours> savedColours;
    std::vector<int> savedOrder;
    // The colours picked since the opening, by the theme they were picked in.
    std::map<int, SpectrumSettingsStore::TraceColours> picks;

    juce::Label coloursTitle;
    std::array<ColourSwatch, kNumColours> swatches;
    std::array<juce::Label, kNumColours> rowLabels;
    juce::Label stackingTitle;
    std::unique_ptr<CurveOrderPanel> curveOrderPanel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TracesTab)
};

} // namespace orvanta
