/*
 * Connects sliders, toggles and a combo box to two targets: the display settings, which the
 * callbacks write directly, and the transient length, a processor parameter bound by an
 * attachment. The constructor captures the current values, then fills the controls silently. The
 * top frequency has two sources, the stored one and the display's own while following Nyquist;
 * `syncMaxFrequencySlider` picks the one to show and `applyFrequencyRange` keeps the second out of
 * the settings. Resetting and reverting write the settings themselves, since silent control
 * updates run no callbacks.
 */
#include "preferences/SpectrumTab.h"

#include "engine/ParameterIDs.h"
#include "services/SpectrumLimits.h"
#include "ui/ApproximatelyEqual.h"
#include "ui/ThemePalette.h"
#include "views/ParameterAttachments.h"
#include "visualizers/SpectrumDisplaySettings.h"

namespace orvanta
{

namespace
{
constexpr int kLabelWidth = 120;
constexpr int kSliderBoxWidth = 90;
constexpr int kSliderBoxHeight = 24;
// Each height is n × 30 + (n - 1) × 4, with a title counting as a row: 132 for four and 98 for
// three. `addCard` adds the padding on top.
constexpr int kFirstCardHeight = 132;  // four rows
constexpr int kSecondCardHeight = 132; // title and three rows
constexpr int kThirdCardHeight = 98;   // title and two rows

// Combo box IDs must not be 0, which JUCE uses for no selection, so they differ from the stored
// scale, where 0 is logarithmic and 1 linear.
constexpr int kLogId = 1;
constexpr int kLinearId = 2;
constexpr int kLinearScale = 1;

constexpr float kResetMinDb = -90.0f;
constexpr float kResetMaxDb = 3.0f;
constexpr float kResetMinHz = 20.0f;
constexpr float kResetMaxHz = 20000.0f;

// The suffix brings its own leading space, so 50 reads "50 Hz".
struct SliderRange
{
    double minimum, maximum, step;
    const char* suffix;
};
// The settings file is read through the same ranges (SpectrumLimits).
using namespace SpectrumLimits;
constexpr SliderRange kMinDbRange { kLowestMinDb, kHighestMinDb, 1.0, "" };
constexpr SliderRange kMaxDbRange { kLowestMaxDb, kHighestMaxDb, 1.0, "" };
constexpr SliderRange kMinHzRange { kLowestMinFrequency, kHighestMinFrequency, 1.0, " Hz" };
constexpr SliderRange kMaxHzRange { kLowestMaxFrequency, kHighestMaxFrequency, 50.0, " Hz" };
constexpr SliderRange kTransientRange { 0.1, 10.0, 0.1, " ms" };

void setUpSlider (juce::Slider& slider, const SliderRange& range)
{
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, kSliderBoxWidth, kSliderBoxHeight);
    slider.setTextBoxIsEditable (true);
    slider.setRange (range.minimum, range.maximum, range.step);
    slider.setTextValueSuffix (range.suffix);
}

// Any value other than 1 selects "Log": 0 gives ID 1, 1 gives ID 2, and an unexpected 7 gives ID
// 1.
int scaleToId (int scale)
{
    return scale == kLinearScale ? kLinearId : kLogId;
}
} // namespace

// The captured values are what `revertChanges` writes back. Capturing the transient length calls a
// member function that uses `parameters`, so that field must be declared before
// `capturedTransientLength`, as members are initialised in declaration order. The settings, the
// tree and the callback are held by pointer and must outlive the page; the callback pointer may be
// null.
SpectrumTab::SpectrumTab (ISpectrumDisplaySettings& s, juce::AudioProcessorValueTreeState& tree,
                          std::function<void (bool)>* followNyquist)
    : settings (&s),
      parameters (&tree),
      followNyquistChanged (followNyquist),
      capturedMinDb (s.getMinDb()),
      capturedMaxDb (s.getMaxDb()),
      capturedMinHz (s.getMinFrequency()),
      capturedMaxHz (s.getMaxFrequency()),
      capturedFrequencyScale (s.getFrequencyScale()),
      capturedInterpolation (s.getInterpolation()),
      capturedSimplify (s.getCurveSimplify()),
      capturedTransientLength (currentTransientLength (kResetTransientLengthMs)),
      capturedFollowNyquist (s.getFollowNyquist())
{
    addTitle (frequencyTitle, "Frequency range");
    addTitle (levelTitle, "Level range");

    // Both ends of a range share a handler because the settings take them as a pair.
    const auto levelChanged = [this] { applyLevelRange(); };
    const auto frequencyChanged = [this] { applyFrequencyRange(); };
    struct RangeRow
    {
        juce::Slider& slider;
        const SliderRange& range;
        float initial;
        std::function<void()> handler;
    };
    RangeRow rows[] = { { minDbSlider, kMinDbRange, s.getMinDb(), levelChanged },
                        { maxDbSlider, kMaxDbRange, s.getMaxDb(), levelChanged },
                        { minHzSlider, kMinHzRange, s.getMinFrequency(), frequencyChanged },
                        { maxHzSlider, kMaxHzRange, s.getMaxFrequency(), frequencyChanged } };
    for (auto& row : rows)
    {
        // The range comes first because a slider limits its value to the current range, and JUCE's
        // default of 0 to 10 would turn -90 into 0. The handler comes last, so filling the slider
        // writes nothing to the settings.
        setUpSlider (row.slider, row.range);
        row.slider.setValue (row.initial, juce::dontSendNotification);
        row.slider.onValueChange = row.handler;
        addAndMakeVisible (row.slider);
    }

    nyquistToggle.setToggleState (s.getFollowNyquist(), juce::dontSendNotification);
    nyquistToggle.onClick = [this]
    {
        const bool follow = nyquistToggle.getToggleState();
        // The setting changes before the slider is synced, because the sync reads its value back
        // from the settings.
        settings->setFollowNyquist (follow);
        syncMaxFrequencySlider();
        fireFollowNyquist (follow);
    };
    interpolationToggle.setToggleState (s.getInterpolation(), juce::dontSendNotification);
    interpolationToggle.onClick = [this] { settings->setInterpolation (interpolationToggle.getToggleState()); };
    simplifyToggle.setToggleState (s.getCurveSimplify(), juce::dontSendNotification);
    simplifyToggle.onClick = [this] { settings->setCurveSimplify (simplifyToggle.getToggleState()); };
    for (auto* toggle : { &nyquistToggle, &interpolationToggle, &simplifyToggle })
        addAndMakeVisible (*toggle);

    frequencyScaleBox.addItem ("Log", kLogId);
    frequencyScaleBox.addItem ("Linear", kLinearId);
    frequencyScaleBox.setSelectedId (scaleToId (s.getFrequencyScale()), juce::dontSendNotification);
    frequencyScaleBox.onChange = [this]
    { settings->setFrequencyScale (frequencyScaleBox.getSelectedId() == kLinearId ? kLinearScale : 0); };
    addAndMakeVisible (frequencyScaleBox);

    addCaption (minDbLabel, "Min dB");
    addCaption (maxDbLabel, "Max dB");
    addCaption (minHzLabel, "Min Hz");
    addCaption (maxHzLabel, "Max Hz");
    addCaption (nyquistLabel, "To Nyquist");
    addCaption (frequencyScaleLabel, "Freq Scale");
    addCaption (interpolationLabel, "Interpolation");
    addCaption (simplifyLabel, "Simplify Curve");
    addCaption (transientLabel, "Trans Len");

    setUpSlider (transientSlider, kTransientRange);
    transientSlider.setNumDecimalPlacesToDisplay (1);
    transientSlider.setValue (capturedTransientLength, juce::dontSendNotification);
    addAndMakeVisible (transientSlider);
    // From here the slider shows the parameter's own text and snaps to its range.
    transientAttachment = makeSliderAttachment (*parameters, ParameterIDs::transientLength, transientSlider);

    // The loop above gave the slider the stored top; this replaces it with the display's top and
    // disables the slider if Nyquist is being followed.
    syncMaxFrequencySlider();
}

SpectrumTab::~SpectrumTab()
{
    // The attachment refers to the slider and the parameter, so it is released while both still
    // exist, whatever the order of the members.
    transientAttachment.reset();
}

// The nine captions come first and the two titles last. The pointers are to members and are valid
// as long as the page is.
std::array<juce::Label*, 11> SpectrumTab::getLabels() noexcept
{
    return { &minDbLabel,     &maxDbLabel,    &minHzLabel,     &maxHzLabel,     &frequencyScaleLabel, &transientLabel,
             &interpolationLabel, &simplifyLabel, &nyquistLabel, &frequencyTitle, &levelTitle };
}

// The stored top survives following: with 18000 Hz stored, the slider shows the display's top
// while the toggle is on and returns to 18000 when it is turned off. The silent update keeps
// `applyFrequencyRange` from running.
void SpectrumTab::syncMaxFrequencySlider()
{
    const bool follow = nyquistToggle.getToggleState();
    maxHzSlider.setEnabled (! follow);
    maxHzSlider.setValue (follow ? settings->getDisplayMaxFrequency() : settings->getMaxFrequency(),
                          juce::dontSendNotification);
}

// Moving one slider writes both values, so a stored value between two steps of the other slider is
// replaced by its rounded one.
void SpectrumTab::applyLevelRange()
{
    // The two values are not ordered here: the spectrum keeps its top at
    // least 1 dB above its bottom and the sliders stay where the user put them.
    settings->setDbRange ((float) minDbSlider.getValue(), (float) maxDbSlider.getValue());
}

// Moving the lower slider to 40 while following, with 18000 stored, sends 40 and 18000.
void SpectrumTab::applyFrequencyRange()
{
    // While the top follows Nyquist the slider shows half the sample rate,
    // which must not become the stored top.
    const float top = nyquistToggle.getToggleState() ? settings->getMaxFrequency() : (float) maxHzSlider.getValue();
    settings->setFrequencyRange ((float) minHzSlider.getValue(), top);
}

void SpectrumTab::fireFollowNyquist (bool follow)
{
    // Both the pointer and the function may be empty, and calling an empty `std::function` throws.
    if (followNyquistChanged != nullptr && *followNyquistChanged)
        (*followNyquistChanged) (follow);
}

// The parameter holds a value from 0 to 1, which is converted to milliseconds here. The fallback
// is returned when the tree has no such parameter.
float SpectrumTab::currentTransientLength (float fallback) const
{
    if (auto* parameter = parameters->getParameter (ParameterIDs::transientLength))
        return parameter->convertFrom0to1 (parameter->getValue());
    return fallback;
}

void SpectrumTab::writeTransientLength (float ms)
{
    if (auto* parameter = parameters->getParameter (ParameterIDs::transientLength))
    {
        const auto& range = parameter->getNormalisableRange();
        // The value is snapped in milliseconds before it is normalised, as the host expects a
        // number from 0 to 1.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (range.snapToLegalValue (ms)));
    }
    // Set directly as well, so the slider shows the value even when the parameter does not exist.
    transientSlider.setValue (ms, juce::dontSendNotification);
}

void SpectrumTab::resetToDefaults()
{
    settings->setDbRange (kResetMinDb, kResetMaxDb);
    // Stores 20000 Hz as the top although following is turned on next; that is the value shown
    // once the user turns following off.
    settings->setFrequencyRange (kResetMinHz, kResetMaxHz);
    settings->setFollowNyquist (true);
    nyquistToggle.setToggleState (true, juce::dontSendNotification);
    fireFollowNyquist (true);
    settings->setFrequencyScale (0);
    frequencyScaleBox.setSelectedId (kLogId, juce::dontSendNotification);
    settings->setInterpolation (false);
    interpolationToggle.setToggleState (false, juce::dontSendNotification);
    settings->setCurveSimplify (false);
    simplifyToggle.setToggleState (false, juce::dontSendNotification);
    minDbSlider.setValue (kResetMinDb, juce::dontSendNotification);
    maxDbSlider.setValue (kResetMaxDb, juce::dontSendNotification);
    minHzSlider.setValue (kResetMinHz, juce::dontSendNotification);
    // Must come after the toggle and the settings have been updated, since it reads both.
    syncMaxFrequencySlider();
    writeTransientLength (kResetTransientLengthMs);
}

void SpectrumTab::revertChanges()
{
    // The captured numbers go straight to the settings, so the sliders' steps do not round them.
    settings->setDbRange (capturedMinDb, capturedMaxDb);
    settings->setFrequencyRange (capturedMinHz, capturedMaxHz);
    settings->setFollowNyquist (capturedFollowNyquist);
    nyquistToggle.setToggleState (capturedFollowNyquist, juce::dontSendNotification);
    fireFollowNyquist (capturedFollowNyquist);
    maxHzSlider.setEnabled (! capturedFollowNyquist);
    settings->setFrequencyScale (capturedFrequencyScale);
    frequencyScaleBox.setSelectedId (scaleToId (capturedFrequencyScale), juce::dontSendNotification);
    settings->setInterpolation (capturedInterpolation);
    interpolationToggle.setToggleState (capturedInterpolation, juce::dontSendNotification);
    settings->setCurveSimplify (capturedSimplify);
    simplifyToggle.setToggleState (capturedSimplify, juce::dontSendNotification);

    // The host is notified only if the length really changed. The comparison allows for small
    // float differences from the conversion, and a missing parameter returns the captured value
    // itself, so nothing is written.
    if (! approximatelyEqual (currentTransientLength (capturedTransientLength), capturedTransientLength))
        writeTransientLength (capturedTransientLength);
}

void SpectrumTab::applyTheme()
{
    // The fonts are fetched on each call so that they follow the current text scale.
    const auto regular = rowFont();
    for (auto* label : { &minDbLabel, &maxDbLabel, &minHzLabel, &maxHzLabel, &frequencyScaleLabel, &transientLabel,
                         &interpolationLabel, &simplifyLabel, &nyquistLabel })
        styleLabel (*label, regular, ThemePalette::textBright);

    const auto bold = titleFont();
    for (auto* title : { &frequencyTitle, &levelTitle })
        styleLabel (*title, bold, titleColour());

    styleComboBox (frequencyScaleBox, ThemePalette::textBright, ThemePalette::surface);
    for (auto* slider : { &minDbSlider, &maxDbSlider, &minHzSlider, &maxHzSlider, &transientSlider })
        styleSliderTextBox (*slider);
}

// The three cards need 148 + 148 + 114 pixels and two gaps of 8, 426 in all. On a shorter page the
// lower cards and rows shrink, down to nothing.
void SpectrumTab::resized()
{
    clearCards();
    auto area = getLocalBounds();

    auto card = addCard (area, kFirstCardHeight);
    // Computed once from the first card; all cards have the same width, so the controls line up
    // across them.
    const int labelWidth = labelWidthFor (card, kLabelWidth);
    placeRow (card, interpolationLabel, interpolationToggle, labelWidth);
    placeRow (card, simplifyLabel, simplifyToggle, labelWidth);
    placeRow (card, frequencyScaleLabel, frequencyScaleBox, labelWidth);
    placeRow (card, transientLabel, transientSlider, labelWidth);

    area.removeFromTop (juce::jmin (kCardGap, area.getHeight()));
    card = addCard (area, kSecondCardHeight);
    // The title takes a full row and its gap, so it counts towards the card's height like any
    // control.
    frequencyTitle.setBounds (takeRow (card));
    placeRow (card, nyquistLabel, nyquistToggle, labelWidth);
    placeRow (card, minHzLabel, minHzSlider, labelWidth);
    placeRow (card, maxHzLabel, maxHzSlider, labelWidth);

    area.removeFromTop (juce::jmin (kCardGap, area.getHeight()));
    card = addCard (area, kThirdCardHeight);
    levelTitle.setBounds (takeRow (card));
    placeRow (card, minDbLabel, minDbSlider, labelWidth);
    placeRow (card, maxDbLabel, maxDbSlider, labelWidth);
}

} // namespace orvanta
