/*
 * Edits the loudness scale, the relative target, the goniometer mode and the reset-on-play switch,
 * acting on a change at once. The constructor loads the stored values, shows them silently and
 * then attaches the handlers. A handler leads to an apply function, which writes the store and
 * then calls the panel's callback if one is set. The two scale sliders are coupled: moving one may
 * push the other. Revert and reset show a full set of values and apply that same set.
 */
#include "preferences/MetersTab.h"

#include "services/SettingsStore.h"
#include "ui/ThemePalette.h"

namespace orvanta
{

namespace
{
constexpr int kLabelWidth = 120;
constexpr int kSliderBoxWidth = 90;
constexpr int kSliderBoxHeight = 24;
constexpr int kCardSpacing = 4; // tighter than the other pages
// One more row makes the difference between the two heights, so a card that gains a row needs 98 -
// 64 = 34 pixels more.
constexpr int kScaleCardHeight = 98; // title and two rows
constexpr int kSmallCardHeight = 64; // title and one row

struct SliderRange
{
    double minimum, maximum, interval;
};

// The two ranges are offset by 6 at both ends: with the minimum at 6 the maximum can still be
// pushed to 12, and with the maximum at -54 the minimum can go to -60. Change them together.
constexpr SliderRange kMinRange { -60.0, 6.0, 1.0 };
constexpr SliderRange kMaxRange { -54.0, 12.0, 1.0 };
constexpr SliderRange kTargetRange { MetersTab::kMinTarget, MetersTab::kMaxTarget, 0.5 };

// Must run before a value is set: a JUCE slider starts with the range 0 to 10 and would turn -23
// into 0.
void setUpSlider (juce::Slider& slider, const SliderRange& range)
{
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, kSliderBoxWidth, kSliderBoxHeight);
    slider.setTextBoxIsEditable (true);
    slider.setTextValueSuffix (" LUFS");
    slider.setRange (range.minimum, range.maximum, range.interval);
}

template <typename Callback, typename... Args>
void fire (Callback* callback, Args... args)
{
    if (callback != nullptr && *callback)
        (*callback) (args...);
}

// A mode other than 1 shows as Lissajous, matching the choice made in applyGoniometerMode().
int modeId (int mode)
{
    return mode == 1 ? MetersTab::kPolarId : MetersTab::kLissajousId;
}
} // namespace

MetersTab::MetersTab (ScaleCallback* scale, TargetCallback* target, ResetOnPlayCallback* resetOnPlay,
                      GoniometerCallback* goniometer)
    : scaleChanged (scale),
      targetChanged (target),
      resetOnPlayChanged (resetOnPlay),
      goniometerChanged (goniometer)
{
    SettingsStore::loadLufsScale (savedMin, savedMax);
    SettingsStore::loadLufsTarget (savedTarget);
    // The target is limited before it is kept, so a revert stores the limited value. The scale
    // ends are kept as loaded, even where their sliders show them clamped.
    savedTarget = juce::jlimit (kMinTarget, kMaxTarget, savedTarget);
    savedResetOnPlay = SettingsStore::getLufsResetOnPlay();
    savedMode = SettingsStore::getGoniometerMode();

    addTitle (scaleTitle, "Loudness scale");
    setUpSlider (minSlider, kMinRange);
    setUpSlider (maxSlider, kMaxRange);
    addAndMakeVisible (minSlider);
    addAndMakeVisible (maxSlider);
    addCaption (minLabel, "LUFS Min");
    addCaption (maxLabel, "LUFS Max");

    addTitle (relativeTitle, "Relative readout");
    setUpSlider (targetSlider, kTargetRange);
    addAndMakeVisible (targetSlider);
    addCaption (targetLabel, "LU Target");

    addTitle (goniometerTitle, "Goniometer");
    modeBox.addItem ("Lissajous", kLissajousId);
    modeBox.addItem ("Polar", kPolarId);
    addAndMakeVisible (modeBox);
    addCaption (modeLabel, "Display");

    addTitle (measurementTitle, "Measurement");
    addAndMakeVisible (resetOnPlayToggle);
    addCaption (resetOnPlayLabel, "Reset On Play");

    // A stored scale outside a slider's range shows clamped; nothing is
    // written until a control moves.
    show (savedMin, savedMax, savedTarget, savedResetOnPlay, savedMode);

    minSlider.onValueChange = [this]
    {
        const SettingsStore::ScopedWriter writer (this);
        minMoved();
    };
    maxSlider.onValueChange = [this]
    {
        const SettingsStore::ScopedWriter writer (this);
        maxMoved();
    };
    targetSlider.onValueChange = [this]
    {
        const SettingsStore::ScopedWriter writer (this);
        applyTarget ((float) targetSlider.getValue());
    };
    modeBox.onChange = [this]
    {
        const SettingsStore::ScopedWriter writer (this);
        const int id = modeBox.getSelectedId();
        // Relies on the item ids being one above the modes. An id that belongs to neither item,
        // such as 0 for no selection, becomes mode 0.
        applyGoniometerMode (id == kLissajousId || id == kPolarId ? id - 1 : 0);
    };
    resetOnPlayToggle.onClick = [this]
    {
        const SettingsStore::ScopedWriter writer (this);
        applyResetOnPlay (resetOnPlayToggle.getToggleState());
    };
}

MetersTab::~MetersTab() = default;

// Sends no notification: otherwise setting the minimum would run minMoved() while the maximum
// still held its old value, and a mixed scale would be stored. Callers put the values into force
// through the apply functions.
void MetersTab::show (float minimum, float maximum, float lufs, bool resetOnPlay, int mode)
{
    minSlider.setValue (minimum, juce::dontSendNotification);
    maxSlider.setValue (maximum, juce::dontSendNotification);
    targetSlider.setValue (lufs, juce::dontSendNotification);
    resetOnPlayToggle.setToggleState (resetOnPlay, juce::dontSendNotification);
    modeBox.setSelectedId (modeId (mode), juce::dontSendNotification);
}

//==============================================================================
// Both ranges are wide enough that the pushed slider lands inside its own, so
// after a user's edit the scale spans at least 6 LU.
void MetersTab::minMoved()
{
    // With a span of 6, raising the minimum to -10 while the maximum is at -8 pushes the maximum
    // to -4. The push is silent, so maxMoved() does not run and the scale is applied once.
    const double minimum = minSlider.getValue();
    if (maxSlider.getValue() < minimum + kMinScaleSpan)
        maxSlider.setValue (minimum + kMinScaleSpan, juce::dontSendNotification);
    applyScale ((float) minSlider.getValue(), (float) maxSlider.getValue());
}

void MetersTab::maxMoved()
{
    const double maximum = maxSlider.getValue();
    if (minSlider.getValue() > maximum - kMinScaleSpan)
        minSlider.setValue (maximum - kMinScaleSpan, juce::dontSendNotification);
    applyScale ((float) minSlider.getValue(), (float) maxSlider.getValue());
}

void MetersTab::applyScale (float minimum, float maximum)
{
    SettingsStore::setLufsScale (minimum, maximum);
    fire (scaleChanged, minimum, maximum);
}

void MetersTab::applyTarget (float lufs)
{
    SettingsStore::setLufsTarget (lufs);
    fire (targetChanged, lufs);
}

void MetersTab::applyResetOnPlay (bool on)
{
    SettingsStore::setLufsResetOnPlay (on);
    fire (resetOnPlayChanged, on);
}

void MetersTab::applyGoniometerMode (int mode)
{
    SettingsStore::setGoniometerMode (mode);
    fire (goniometerChanged, mode == 1 ? GoniometerMode::Polar : GoniometerMode::Lissajous);
}

//==============================================================================
void MetersTab::revertChanges()
{
    // Applies the saved values and not what the sliders show: a stored minimum of -70 appears as
    // -60 but goes back as -70. Nothing is compared first, so the callbacks run even after no
    // change.
    const SettingsStore::ScopedWriter writer (this);
    show (savedMin, savedMax, savedTarget, savedResetOnPlay, savedMode);
    applyScale (savedMin, savedMax);
    applyTarget (savedTarget);
    applyResetOnPlay (savedResetOnPlay);
    applyGoniometerMode (savedMode);
}

void MetersTab::resetToDefaults()
{
    // The saved members are not touched, so a revert after a reset still returns to the opening
    // values.
    const SettingsStore::ScopedWriter writer (this);
    show (kDefaultScaleMin, kDefaultScaleMax, kDefaultTarget, false, 0);
    applyScale (kDefaultScaleMin, kDefaultScaleMax);
    applyTarget (kDefaultTarget);
    applyResetOnPlay (false);
    applyGoniometerMode (0);
}

//==============================================================================
void MetersTab::applyTheme()
{
    const auto font = rowFont();
    for (auto* label : getRowLabels())
        styleLabel (*label, font, ThemePalette::textBright);

    const auto bold = titleFont();
    for (auto* title : getTitles())
        styleLabel (*title, bold, titleColour());

    styleComboBox (modeBox, ThemePalette::textBright, ThemePalette::surface);

    resetOnPlayToggle.setColour (juce::ToggleButton::tickColourId, ThemePalette::textBright);
    resetOnPlayToggle.setColour (juce::ToggleButton::tickDisabledColourId, ThemePalette::border);

    for (auto* slider : { &minSlider, &maxSlider, &targetSlider })
        styleSliderTextBox (*slider);
}

void MetersTab::resized()
{
    clearCards();
    auto area = getLocalBounds();
    // Holds area by reference, so a call shortens the space left for the next card, by no more
    // than what remains.
    const auto gap = [&area] { area.removeFromTop (juce::jmin (kCardSpacing, area.getHeight())); };

    auto card = addCard (area, kScaleCardHeight);
    // Computed once and reused, as the four cards are cut from the same full-width area and their
    // captions line up.
    const int labelWidth = labelWidthFor (card, kLabelWidth);
    scaleTitle.setBounds (takeRow (card));
    placeRow (card, minLabel, minSlider, labelWidth);
    placeRow (card, maxLabel, maxSlider, labelWidth);
    gap();

    card = addCard (area, kSmallCardHeight);
    relativeTitle.setBounds (takeRow (card));
    placeRow (card, targetLabel, targetSlider, labelWidth);
    gap();

    card = addCard (area, kSmallCardHeight);
    goniometerTitle.setBounds (takeRow (card));
    placeRow (card, modeLabel, modeBox, labelWidth);
    gap();

    card = addCard (area, kSmallCardHeight);
    measurementTitle.setBounds (takeRow (card));
    placeRow (card, resetOnPlayLabel, resetOnPlayToggle, labelWidth);
}

} // namespace orvanta
