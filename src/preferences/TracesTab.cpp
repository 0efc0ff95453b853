/*
 * Edits four trace colours and the curve stacking order directly on the live spectrum, keeping a
 * snapshot of both from construction for a cancel. A picked colour goes to the settings object, is
 * remembered under the theme in use, and is then passed to the oscilloscope and the callback by
 * coloursApplied. Code that changes colours in bulk sets all four first and calls coloursApplied
 * once afterwards. The swatches hold copies, so they need refreshSwatches after a change that did
 * not come from them.
 */
#include "preferences/TracesTab.h"

#include "services/SettingsStore.h"
#include "ui/ThemePalette.h"
#include "views/OscilloscopeView.h"
#include "visualizers/SpectrumAnalyzer.h"
#include "visualizers/SpectrumDisplaySettings.h"
#include "visualizers/SpectrumSettingsStore.h"

namespace orvanta
{

namespace
{
using Setter = void (IColorSettings::*) (juce::Colour);
using Getter = juce::Colour (IColorSettings::*)() const;

// These two tables, the row names, the default colours in resetToDefaults and the entries of each
// picks value share one index order: 0 primary, 1 secondary, 2 and 3 the reference pair.
// Reordering one alone would pair a row with another trace's colour.
constexpr Setter kSetters[] = { &IColorSettings::setMidColour, &IColorSettings::setSideColour,
                                &IColorSettings::setRefMidColour, &IColorSettings::setRefSideColour };
constexpr Getter kGetters[] = { &IColorSettings::getMidColour, &IColorSettings::getSideColour,
                                &IColorSettings::getRefMidColour, &IColorSettings::getRefSideColour };
constexpr const char* kRowNames[] = { "Primary", "Secondary", "Reference P", "Reference S" };
} // namespace

TracesTab::TracesTab (ISpectrumDisplaySettings* spectrumSettings, std::function<void()>* coloursChangedCallback,
                      SpectrumAnalyzer* analyser, OscilloscopeView* oscilloscope)
    : settings (spectrumSettings), coloursChanged (coloursChangedCallback), spectrum (analyser), scope (oscilloscope)
{
    jassert (settings != nullptr);
    for (int i = 0; i < kNumColours; ++i)
        savedColours[(size_t) i] = getColour (i);
    // Without a spectrum savedOrder stays empty; it is not read then, because revertChanges tests
    // the panel first.
    if (spectrum != nullptr)
        savedOrder = spectrum->getCurveDrawOrder().order;

    addTitle (coloursTitle, "Colours");

    for (int i = 0; i < kNumColours; ++i)
    {
        auto& swatch = swatches[(size_t) i];
        swatch.colour = getColour (i);
        // The index is captured by value, since the loop variable is gone when the callback runs.
        swatch.onColourChanged = [this, i] (juce::Colour picked)
        {
            setColour (i, picked);
            // The theme is read at the moment of the pick, not when the page was built. Indexing
            // the map creates the theme's entry on first use; picking only row 2 leaves rows 0, 1
            // and 3 without a value, so they are not forced back later.
            picks[ThemePalette::theme][(size_t) i] = picked;
            coloursApplied();
        };
        addAndMakeVisible (swatch);
    }

    for (int i = 0; i < kNumColours; ++i)
        addCaption (rowLabels[(size_t) i], kRowNames[i]);
    addTitle (stackingTitle, "Stacking");

    if (spectrum != nullptr)
    {
        curveOrderPanel = std::make_unique<CurveOrderPanel> (spectrum, scope);
        addAndMakeVisible (*curveOrderPanel);
    }
}

TracesTab::~TracesTab()
{
    curveOrderPanel.reset();
}

juce::Colour TracesTab::getColour (int index) const
{
    // The tables hold pointers to members of IColorSettings, so the object is called through that
    // type. The index is not checked and must lie in 0 to 3.
    return (static_cast<IColorSettings&> (*settings).*kGetters[index]) ();
}

void TracesTab::setColour (int index, juce::Colour colour)
{
    (static_cast<IColorSettings&> (*settings).*kSetters[index]) (colour);
}

void TracesTab::coloursApplied()
{
    // The oscilloscope draws the two live traces in the spectrum's colours.
    if (scope != nullptr)
        scope->setTraceColours (settings->getMidColour(), settings->getSideColour());
    if (coloursChanged != nullptr && *coloursChanged)
        (*coloursChanged)();
}

void TracesTab::refreshSwatches()
{
    for (int i = 0; i < kNumColours; ++i)
    {
        swatches[(size_t) i].colour = getColour (i);
        // Assigning the colour field alone does not redraw the swatch.
        swatches[(size_t) i].repaint();
    }
}

void TracesTab::storeColoursPickedInOtherThemes() const
{
    // The picks are kept after storing, so a later call writes them again. Rows not picked are
    // passed on as entries without a value.
    for (const auto& [theme, colours] : picks)
        if (theme != ThemePalette::theme)
            SpectrumSettingsStore::saveTraceColours (colours, theme);
}

void TracesTab::applyCurveOrder (const std::vector<int>& order)
{
    // The panel exists only when there is a spectrum, so this test also guards the spectrum
    // pointer used below.
    if (curveOrderPanel == nullptr)
        return;
    spectrum->getCurveDrawOrder().setOrder (order);
    // The oscilloscope receives the order read back from the spectrum, not the argument, so both
    // views work from the same list.
    curveOrderPanel->applyToScope (spectrum->getCurveDrawOrder().order);
    curveOrderPanel->refreshRows();
}

//==============================================================================
void TracesTab::revertChanges()
{
    // Picks left here would be put back onto the spectrum by the next applyTheme, undoing the
    // cancel.
    picks.clear();
    for (int i = 0; i < kNumColours; ++i)
        setColour (i, savedColours[(size_t) i]);
    refreshSwatches();
    coloursApplied();

    // The drags stored the order at once; the panel's restore of the file
    // undoes that, and the views must show what the file says again.
    if (curveOrderPanel != nullptr && spectrum->getCurveDrawOrder().order != savedOrder)
        applyCurveOrder (savedOrder);
}

void TracesTab::resetToDefaults()
{
    const SettingsStore::ScopedWriter writer (this);
    picks.clear();
    SpectrumSettingsStore::removeTraceColours();

    // Read from the palette now, so these are the colours of the theme in use at the reset.
    const juce::Colour defaults[] = { ThemePalette::primary, ThemePalette::secondary, ThemePalette::referenceMid,
                                      ThemePalette::referenceSide };
    for (int i = 0; i < kNumColours; ++i)
        setColour (i, defaults[i]);
    refreshSwatches();
    coloursApplied();

    if (curveOrderPanel != nullptr)
    {
        // resetToDefault stores the order and tells the spectrum.
        spectrum->getCurveDrawOrder().resetToDefault();
        // The oscilloscope is updated separately, as it is in applyCurveOrder.
        curveOrderPanel->applyToScope (spectrum->getCurveDrawOrder().order);
        curveOrderPanel->refreshRows();
    }
}

void TracesTab::applyTheme()
{
    const auto regular = rowFont();
    for (auto& label : rowLabels)
        styleLabel (label, regular, ThemePalette::textBright);
    for (auto* title : { &coloursTitle, &stackingTitle })
        styleLabel (*title, titleFont(), titleColour());

    // The spectrum has just taken its theme's palette and stored colours.
    bool repicked = false;
    // Suppose row 0 was picked in theme 1. Switching to theme 2 finds no entry and changes
    // nothing; back in theme 1 the spectrum shows its stored colour, which differs from the pick,
    // so the pick is set again. If it already matches, repicked stays false and the callback is
    // not fired.
    if (const auto found = picks.find (ThemePalette::theme); found != picks.end())
    {
        for (int i = 0; i < kNumColours; ++i)
        {
            const auto& picked = found->second[(size_t) i];
            if (picked.has_value() && getColour (i) != *picked)
            {
                setColour (i, *picked);
                repicked = true;
            }
        }
    }
    if (repicked)
        coloursApplied();
    // Needed even when nothing was put back, because the theme change itself may have altered the
    // colours the swatches copy.
    refreshSwatches();
    if (curveOrderPanel != nullptr)
        curveOrderPanel->repaint();
}

void TracesTab::resized()
{
    clearCards();
    auto area = getLocalBounds();
    auto inner = addCard (area, kColoursCardHeight);

    coloursTitle.setBounds (inner.removeFromTop (juce::jmin (inner.getHeight(), kRowHeight)));
    const int labelWidth = labelWidthFor (inner, kLabelWidth);
    for (int i = 0; i < kNumColours; ++i)
    {
        inner.removeFromTop (juce::jmin (inner.getHeight(), kRowGap));
        auto row = inner.removeFromTop (juce::jmin (inner.getHeight(), kRowHeight));
        rowLabels[(size_t) i].setBounds (row.removeFromLeft (labelWidth));
        swatches[(size_t) i].setBounds (row);
    }

    area.removeFromTop (juce::jmin (area.getHeight(), kCardGap));
    // The bottom gap is taken off before the second card is added, which keeps those 38 pixels
    // outside the area handed to it.
    area.removeFromBottom (juce::jmin (area.getHeight(), kStackingBottomGap));
    auto stacking = addCard (area);
    stackingTitle.setBounds (stacking.removeFromTop (juce::jmin (stacking.getHeight(), kRowHeight)));
    stacking.removeFromTop (juce::jmin (stacking.getHeight(), kRowGap));
    if (curveOrderPanel != nullptr)
        curveOrderPanel->setBounds (stacking);
}

} // namespace orvanta
