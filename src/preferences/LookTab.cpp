/*
 * Connects the controls of the page to the theme palette, the spectrum settings, the scope and the
 * settings store. The constructor captures the opening state, fills the controls from it without
 * notification and attaches the handlers. A handler turns a selector id or slider value into a
 * setting, mostly through an apply function that changes the view, writes the store or calls back
 * the panel. Reset and revert reuse those functions, but set theme and text scale together, so
 * that the look-changed function runs once.
 */
#include "preferences/LookTab.h"

#include "services/SettingsStore.h"
#include "ui/ApproximatelyEqual.h"
#include "ui/ThemePalette.h"
#include "views/OscilloscopeControls.h"
#include "visualizers/SpectrumDisplaySettings.h"

#include <iterator>

namespace orvanta
{

namespace
{
constexpr int kLabelWidth = 110;
constexpr int kAppearanceHeight = 200; // title and five rows
constexpr int kColumnBandHeight = 148; // a card of a title and three rows
constexpr int kColumnGap = 12;
constexpr int kBrightnessBoxWidth = 50;
constexpr int kBrightnessBoxHeight = 20;
constexpr double kMaxBrightness = 2.0;
constexpr double kBrightnessStep = 0.01;

constexpr float kDefaultScale = 1.0f;
constexpr float kDefaultBrightness = 1.0f;
constexpr int kDefaultFillMode = 0;

// Indexed by selector id minus one, so the order must match the item names in the constructor:
// "125%" has id 4 and reads index 3, 1.25. Five thresholds separate the six steps.
constexpr float kUiScales[] = { 0.5f, 0.75f, 1.0f, 1.25f, 1.5f, 2.0f };
// A stored scale shows the nearest step: each threshold lies halfway between two.
constexpr float kUiScaleThresholds[] = { 0.625f, 0.875f, 1.15f, 1.4f, 1.75f };
// The thresholds below are the midpoints: (1.0 + 1.15) / 2 = 1.075 and (1.15 + 1.3) / 2 = 1.225.
constexpr float kTextScales[] = { 1.0f, 1.15f, 1.3f };
constexpr float kTextScaleThresholds[] = { 1.075f, 1.225f };

// Counts the thresholds at or below the value, so the id stays between 1 and N + 1 however small
// or large the value is. A UI scale of 1.1 passes 0.625 and 0.875 and gets id 3, the 100% item; a
// value exactly on a threshold takes the upper step.
template <size_t N>
int idAbove (const float (&thresholds)[N], float value)
{
    int id = 1;
    for (auto threshold : thresholds)
        if (value >= threshold)
            ++id;
    return id;
}

// Ids start at 1 because a JUCE combo box reports 0 for no selection. That 0, or an id past the
// end of the table, gives the fallback instead of reading outside the array.
template <size_t N>
float valueOfId (const float (&values)[N], int id, float otherwise)
{
    return id >= 1 && id <= (int) N ? values[id - 1] : otherwise;
}

// The pointer and the function are tested at call time, so the panel may assign a callback after
// building this page. Value is deduced from both arguments: passing a double to a float callback
// does not compile.
template <typename Value>
void fire (std::function<void (Value)>* callback, Value value)
{
    if (callback != nullptr && *callback)
        (*callback) (value);
}
} // namespace

int LookTab::themeForId (int id) noexcept
{
    return id == 2 ? ThemePalette::kDark : id == 3 ? ThemePalette::kLight : ThemePalette::kBalanced;
}

int LookTab::idForTheme (int theme) noexcept
{
    return theme == ThemePalette::kDark ? 2 : theme == ThemePalette::kLight ? 3 : 1;
}

float LookTab::uiScaleForId (int id) noexcept { return valueOfId (kUiScales, id, kDefaultScale); }
// The way back loses precision: 1.1 becomes id 3, and id 3 yields 1.0. To restore a scale exactly,
// keep the float and not the id.
int LookTab::idForUiScale (float scale) noexcept { return idAbove (kUiScaleThresholds, scale); }
float LookTab::textScaleForId (int id) noexcept { return valueOfId (kTextScales, id, kDefaultScale); }
int LookTab::idForTextScale (float scale) noexcept { return idAbove (kTextScaleThresholds, scale); }

int LookTab::fillModeForId (int id) noexcept
{
    return id == 2 ? 1 : id == 3 ? 2 : kDefaultFillMode;
}

int LookTab::idForFillMode (int mode) noexcept
{
    return mode == 1 ? 2 : mode == 2 ? 3 : 1;
}

//==============================================================================
LookTab::LookTab (ISpectrumDisplaySettings& s, IOscilloscopeControls* oscilloscope,
                  std::function<void (float)>* uiScale, std::function<void (float)>* textScale,
                  std::function<void (bool)>* bandHints, std::function<void (bool)>* piano,
                  std::function<void()> lookChangedFunction)
    : settings (&s),
      scope (oscilloscope),
      uiScaleChanged (uiScale),
      textScaleChanged (textScale),
      bandHintsChanged (bandHints),
      pianoKeyboardChanged (piano),
      lookChanged (std::move (lookChangedFunction)),
      capturedTheme (ThemePalette::themeIndex),
      capturedFillMode (s.getFillMode()),
      capturedTooltip (s.getShowTooltip()),
      capturedSplitScope (scope != nullptr ? scope->isSplitView() : SettingsStore::getSplitView()),
      capturedSplitSpectrum (s.isSplitView()),
      capturedDbCursor (scope != nullptr ? scope->isDbCursorEnabled() : SettingsStore::getScopeDbCursor()),
      capturedUiScale (SettingsStore::getUiScale (kDefaultScale)),
      capturedTextScale (ThemePalette::textScale),
      capturedBrightness (s.getBrightness()),
      capturedBandHints (SettingsStore::getBandHints()),
      capturedPianoKeyboard (SettingsStore::getPianoKeyboard()),
      appliedUiScale (capturedUiScale)
{
    // The opening state is complete here. Members initialise in the order the header declares
    // them, so scope must stay declared before the captured values that read it, and
    // capturedUiScale before appliedUiScale. Without a scope, its two settings are read from the
    // store.
    addTitle (appearanceTitle, "Appearance");
    addTitle (layoutTitle, "Layout");
    addTitle (helpTitle, "On-screen help");

    themeBox.addItem ("Balanced", 1);
    themeBox.addItem ("Dark", 2);
    themeBox.addItem ("Light", 3);
    // By default a JUCE combo box notifies asynchronously, when onChange would already be
    // attached, and merely opening the page would apply the theme again.
    themeBox.setSelectedId (idForTheme (capturedTheme), juce::dontSendNotification);
    themeBox.onChange = [this]
    {
        setTheme (themeForId (themeBox.getSelectedId()));
        fireLookChanged();
    };

    const char* uiScaleNames[] = { "50%", "75%", "100%", "125%", "150%", "200%" };
    for (int i = 0; i < (int) std::size (uiScaleNames); ++i)
        uiScaleBox.addItem (uiScaleNames[i], i + 1);
    uiScaleBox.setSelectedId (idForUiScale (capturedUiScale), juce::dontSendNotification);
    uiScaleBox.onChange = [this]
    {
        const SettingsStore::ScopedWriter writer (this);
        applyUiScale (uiScaleForId (uiScaleBox.getSelectedId()));
    };

    const char* textSizeNames[] = { "100%", "115%", "130%" };
    for (int i = 0; i < (int) std::size (textSizeNames); ++i)
        textSizeBox.addItem (textSizeNames[i], i + 1);
    textSizeBox.setSelectedId (idForTextScale (capturedTextScale), juce::dontSendNotification);
    textSizeBox.onChange = [this]
    {
        const SettingsStore::ScopedWriter writer (this);
        applyTextScale (textScaleForId (textSizeBox.getSelectedId()));
    };

    brightnessSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    brightnessSlider.setTextBoxStyle (juce::Slider::TextBoxRight, false, kBrightnessBoxWidth, kBrightnessBoxHeight);
    brightnessSlider.setTextBoxIsEditable (true);
    // The slider confines its value to this range: a captured brightness of 2.5 would show as 2.0,
    // while capturedBrightness keeps 2.5 for a revert.
    brightnessSlider.setRange (0.0, kMaxBrightness, kBrightnessStep);
    brightnessSlider.setValue (capturedBrightness, juce::dontSendNotification);
    brightnessSlider.onValueChange = [this]
    {
        const SettingsStore::ScopedWriter writer (this);
        applyBrightness ((float) brightnessSlider.getValue());
    };

    fillBox.addItem ("No Fill", 1);
    fillBox.addItem ("Gradient (high CPU)", 2);
    fillBox.addItem ("Solid", 3);
    fillBox.setSelectedId (idForFillMode (capturedFillMode), juce::dontSendNotification);
    fillBox.onChange = [this] { settings->setFillMode (fillModeForId (fillBox.getSelectedId())); };

    struct ToggleRow
    {
        juce::ToggleButton& toggle;
        bool initial;
        std::function<void (bool)> apply;
    };
    ToggleRow toggles[] = {
        { tooltipToggle, capturedTooltip, [this] (bool on) { settings->setShowTooltip (on); } },
        { bandHintsToggle, capturedBandHints, [this] (bool on) { applyBandHints (on); } },
        { pianoToggle, capturedPianoKeyboard, [this] (bool on) { applyPianoKeyboard (on); } },
        { splitScopeToggle, capturedSplitScope, [this] (bool on) { applySplitScope (on); } },
        { dbCursorToggle, capturedDbCursor, [this] (bool on) { applyDbCursor (on); } },
        { splitSpectrumToggle, capturedSplitSpectrum, [this] (bool on) { applySplitSpectrum (on); } },
    };
    for (auto& row : toggles)
    {
        row.toggle.setToggleState (row.initial, juce::dontSendNotification);
        // The array is gone once the constructor returns, so the handler copies the function. The
        // reference capture binds to the toggle member itself, not to the row, and stays valid as
        // long as the page exists.
        row.toggle.onClick = [this, &toggle = row.toggle, apply = row.apply]
        {
            const SettingsStore::ScopedWriter writer (this);
            apply (toggle.getToggleState());
        };
        addAndMakeVisible (row.toggle);
    }

    for (auto* box : { &themeBox, &uiScaleBox, &textSizeBox, &fillBox })
        addAndMakeVisible (*box);
    addAndMakeVisible (brightnessSlider);

    addCaption (themeLabel, "Theme");
    addCaption (uiScaleLabel, "UI Scale");
    addCaption (textSizeLabel, "Text Size");
    addCaption (brightnessLabel, "Brightness");
    addCaption (fillLabel, "Fill");
    addCaption (tooltipLabel, "Show Tooltip");
    addCaption (bandHintsLabel, "Band Hints");
    addCaption (pianoLabel, "Piano Keys");
    addCaption (splitScopeLabel, "Split Scope");
    addCaption (dbCursorLabel, "Scope dB Cursor");
    addCaption (splitSpectrumLabel, "Split Spectrum");
}

// Follows the rows of resized(): the top card, the left column, the right column, then the titles.
// A caption missing from this list is not styled by applyTheme().
std::array<juce::Label*, 14> LookTab::getLabels() noexcept
{
    return { &themeLabel,      &uiScaleLabel,       &textSizeLabel, &brightnessLabel,    &fillLabel,
             &splitScopeLabel, &splitSpectrumLabel, &pianoLabel,    &tooltipLabel,       &dbCursorLabel,
             &bandHintsLabel,  &appearanceTitle,    &layoutTitle,   &helpTitle };
}

//==============================================================================
void LookTab::fireLookChanged()
{
    if (lookChanged)
        lookChanged();
}

void LookTab::applyUiScale (float scale)
{
    SettingsStore::setUiScale (scale);
    appliedUiScale = scale;
    fire (uiScaleChanged, scale);
}

// The scale is set before the look-changed call, so that re-theming works with the new size. The
// panel's callback comes last, after the look has been updated.
void LookTab::applyTextScale (float scale)
{
    SettingsStore::setTextScale (scale);
    setTextScale (scale);
    fireLookChanged();
    fire (textScaleChanged, scale);
}

void LookTab::applyBrightness (float brightness)
{
    settings->setBrightness (brightness);
    if (scope != nullptr)
        scope->setBrightness (brightness);
    SettingsStore::setDisplayBrightness (brightness);
}

void LookTab::applyBandHints (bool shown)
{
    SettingsStore::setBandHints (shown);
    fire (bandHintsChanged, shown);
}

void LookTab::applyPianoKeyboard (bool shown)
{
    SettingsStore::setPianoKeyboard (shown);
    fire (pianoKeyboardChanged, shown);
}

// Without a scope the choice still reaches the store, which is where the constructor reads it from
// in that case.
void LookTab::applySplitScope (bool split)
{
    if (scope != nullptr)
        scope->setSplitView (split);
    SettingsStore::setSplitView (split);
}

void LookTab::applyDbCursor (bool enabled)
{
    if (scope != nullptr)
        scope->setDbCursorEnabled (enabled);
    SettingsStore::setScopeDbCursor (enabled);
}

void LookTab::applySplitSpectrum (bool split)
{
    settings->setSplitView (split);
    SettingsStore::setSplitSpectrum (split);
}

//==============================================================================
void LookTab::resetToDefaults()
{
    // The captured opening state is left alone, so a revert after a reset still returns to it.
    // Controls are set without notification and their values applied directly, so the handlers do
    // not run as well.
    const SettingsStore::ScopedWriter writer (this);
    settings->setFillMode (kDefaultFillMode);
    fillBox.setSelectedId (idForFillMode (kDefaultFillMode), juce::dontSendNotification);
    settings->setShowTooltip (true);
    tooltipToggle.setToggleState (true, juce::dontSendNotification);
    splitScopeToggle.setToggleState (false, juce::dontSendNotification);
    applySplitScope (false);
    dbCursorToggle.setToggleState (true, juce::dontSendNotification);
    applyDbCursor (true);
    splitSpectrumToggle.setToggleState (false, juce::dontSendNotification);
    applySplitSpectrum (false);

    // applyTextScale() is not used here because it would make a look-changed call of its own. Text
    // scale and theme are both in place before the single call below, and the text-scale callback
    // follows after the UI scale.
    SettingsStore::setTextScale (kDefaultScale);
    textSizeBox.setSelectedId (idForTextScale (kDefaultScale), juce::dontSendNotification);
    setTextScale (kDefaultScale);
    setTheme (ThemePalette::kBalanced);
    themeBox.setSelectedId (idForTheme (ThemePalette::kBalanced), juce::dontSendNotification);
    fireLookChanged();
    uiScaleBox.setSelectedId (idForUiScale (kDefaultScale), juce::dontSendNotification);
    applyUiScale (kDefaultScale);
    fire (textScaleChanged, kDefaultScale);

    bandHintsToggle.setToggleState (true, juce::dontSendNotification);
    applyBandHints (true);
    pianoToggle.setToggleState (false, juce::dontSendNotification);
    applyPianoKeyboard (false);
    applyBrightness (kDefaultBrightness);
    brightnessSlider.setValue (kDefaultBrightness, juce::dontSendNotification);
}

void LookTab::revertChanges()
{
    const SettingsStore::ScopedWriter writer (this);
    settings->setFillMode (capturedFillMode);
    fillBox.setSelectedId (idForFillMode (capturedFillMode), juce::dontSendNotification);
    settings->setShowTooltip (capturedTooltip);
    tooltipToggle.setToggleState (capturedTooltip, juce::dontSendNotification);
    splitScopeToggle.setToggleState (capturedSplitScope, juce::dontSendNotification);
    applySplitScope (capturedSplitScope);
    dbCursorToggle.setToggleState (capturedDbCursor, juce::dontSendNotification);
    applyDbCursor (capturedDbCursor);
    splitSpectrumToggle.setToggleState (capturedSplitSpectrum, juce::dontSendNotification);
    applySplitSpectrum (capturedSplitSpectrum);

    // Compares the applied scale, not the selected item. Opened at 1.1, the box shows 100%;
    // picking 125% and then 100% again leaves the same item selected but 1.0 applied. Comparing
    // ids would miss that, while this test restores 1.1.
    if (! approximatelyEqual (appliedUiScale, capturedUiScale))
    {
        uiScaleBox.setSelectedId (idForUiScale (capturedUiScale), juce::dontSendNotification);
        applyUiScale (capturedUiScale);
    }

    // The text scale is put back before the theme, so that the one
    // look-changed call below re-themes with both.
    const bool textScaleChangedHere = ! approximatelyEqual (ThemePalette::textScale, capturedTextScale);
    // The test reads the global scale, so a change made outside this page's selector is undone
    // too. The panel's callback is held back until the theme has been restored.
    if (textScaleChangedHere)
    {
        SettingsStore::setTextScale (capturedTextScale);
        setTextScale (capturedTextScale);
        textSizeBox.setSelectedId (idForTextScale (capturedTextScale), juce::dontSendNotification);
    }

    if (! approximatelyEqual (settings->getBrightness(), capturedBrightness))
    {
        applyBrightness (capturedBrightness);
        brightnessSlider.setValue (capturedBrightness, juce::dontSendNotification);
    }
    // The toggle can stand for the applied state, because a click applies what it shows and the
    // code that sets it silently applies the same value.
    if (bandHintsToggle.getToggleState() != capturedBandHints)
    {
        bandHintsToggle.setToggleState (capturedBandHints, juce::dontSendNotification);
        applyBandHints (capturedBandHints);
    }
    if (pianoToggle.getToggleState() != capturedPianoKeyboard)
    {
        pianoToggle.setToggleState (capturedPianoKeyboard, juce::dontSendNotification);
        applyPianoKeyboard (capturedPianoKeyboard);
    }

    // Not conditional: the look-changed function is called once here even if neither theme nor
    // text scale has changed.
    setTheme (capturedTheme);
    themeBox.setSelectedId (idForTheme (capturedTheme), juce::dontSendNotification);
    fireLookChanged();

    if (textScaleChangedHere)
        fire (textScaleChanged, capturedTextScale);
}

// Neither applies nor stores anything. A global scale of 1.2 lies between the thresholds 1.075 and
// 1.225 and shows as 115%.
void LookTab::syncTextSizeSelection()
{
    textSizeBox.setSelectedId (idForTextScale (ThemePalette::textScale), juce::dontSendNotification);
}

//==============================================================================
void LookTab::applyTheme()
{
    const auto regular = rowFont();
    const auto bold = titleFont();
    const auto labels = getLabels();
    for (size_t i = 0; i < labels.size(); ++i)
    {
        // Titles are recognised by address, so reordering getLabels() does not change their style.
        const bool isTitle = labels[i] == &appearanceTitle || labels[i] == &layoutTitle || labels[i] == &helpTitle;
        styleLabel (*labels[i], isTitle ? bold : regular, isTitle ? titleColour() : ThemePalette::textBright);
    }
    for (auto* box : { &themeBox, &uiScaleBox, &textSizeBox, &fillBox })
        styleComboBox (*box, ThemePalette::textBright, ThemePalette::surface);
}

void LookTab::resized()
{
    clearCards();
    auto area = getLocalBounds();

    auto card = addCard (area, kAppearanceHeight);
    // Worked out again for each card, because the two columns below are less than half as wide as
    // this one.
    int labelWidth = labelWidthFor (card, kLabelWidth);
    appearanceTitle.setBounds (takeRow (card));
    placeRow (card, themeLabel, themeBox, labelWidth);
    placeRow (card, uiScaleLabel, uiScaleBox, labelWidth);
    placeRow (card, textSizeLabel, textSizeBox, labelWidth);
    placeRow (card, brightnessLabel, brightnessSlider, labelWidth);
    placeRow (card, fillLabel, fillBox, labelWidth);

    area.removeFromTop (juce::jmin (kCardGap, area.getHeight()));
    auto band = area.removeFromTop (juce::jmin (area.getHeight(), kColumnBandHeight));
    const int w = band.getWidth();
    // A width of 500 gives two columns of 244 and the gap of 12; at 501 the odd pixel goes to the
    // right column. At 8 the difference is negative, so the left width becomes 0, the gap takes
    // the remaining 8 and both columns are empty.
    const int leftWidth = juce::jmin (w, juce::jmax (0, (w - kColumnGap) / 2));
    auto left = band.removeFromLeft (leftWidth);
    band.removeFromLeft (juce::jmin (w - leftWidth, kColumnGap));

    card = addCard (left);
    labelWidth = labelWidthFor (card, kLabelWidth);
    layoutTitle.setBounds (takeRow (card));
    placeRow (card, splitScopeLabel, splitScopeToggle, labelWidth);
    placeRow (card, splitSpectrumLabel, splitSpectrumToggle, labelWidth);
    placeRow (card, pianoLabel, pianoToggle, labelWidth);

    card = addCard (band);
    labelWidth = labelWidthFor (card, kLabelWidth);
    helpTitle.setBounds (takeRow (card));
    placeRow (card, tooltipLabel, tooltipToggle, labelWidth);
    placeRow (card, dbCursorLabel, dbCursorToggle, labelWidth);
    placeRow (card, bandHintsLabel, bandHintsToggle, labelWidth);
}

} // namespace orvanta
