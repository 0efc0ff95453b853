#pragma once

#include "preferences/ColourSwatch.h"
#include "preferences/CurveOrderPanel.h"
#include "preferences/PreferenceTab.h"

#include <array>
#include <functional>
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
    settings file only when the panel saves the spectrum settings. The stacking
    order is stored by the list at each drag. "Cancel" puts both back as they
    were at opening. Message thread only. */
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

    void applyTheme() override;
    /** The colours and the stacking order of the opening, applied to the views. */
    void revertChanges() override;
    /** Removes the stored colours of every theme, shows the current theme's
        own colours and puts the stacking order back to its default. */
    void resetToDefaults() override;
    void resized() override;

    /** Each swatch shows its getter's colour again. */
    void refreshSwatches();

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

    juce::Label coloursTitle;
    std::array<ColourSwatch, kNumColours> swatches;
    std::array<juce::Label, kNumColours> rowLabels;
    juce::Label stackingTitle;
    std::unique_ptr<CurveOrderPanel> curveOrderPanel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TracesTab)
};

} // namespace orvanta
