/*
 * Lets the user set up a test signal and predicts in text what the meters should show for it. A
 * change of type, stereo mode, frequency, level or DC offset runs updateExpectedReading, which
 * passes the control values to the static expectedReadingText. That function asks spectrumShare
 * how the stereo arrangement and channel mode affect the traces. The channel mode has no control
 * here, so a timer polls it and refreshes the text when it differs from the one last used.
 */
#include "views/CalibrationPanel.h"

#include "engine/ParameterIDs.h"
#include "ui/MonoTypefaces.h"
#include "ui/ThemePalette.h"
#include "views/ParameterAttachments.h"

#include <cmath>

namespace orvanta
{

namespace
{
// A smaller offset prints as 0.00 with two decimals, so it counts as no DC at all.
constexpr float kNoDcPercent = 0.005f;
constexpr float kSilenceDb = -100.0f;
/** A channel alone appears in the mid or the side at half its amplitude. */
constexpr float kHalfAmplitudeDb = -6.0206f;

// Layout, logical pixels.
constexpr int kMargin = 8;
constexpr int kRowHeight = 30;
constexpr int kRowGap = 4;
constexpr int kToggleIndent = 112;
constexpr int kLabelWidth = 120;
constexpr int kSectionGap = 12;
constexpr int kReadingHeight = 90;
constexpr int kCloseWidth = 74;
constexpr int kStripeHeight = 3;

// Compared with the combo's item index, so the type choices have to stand in the order of
// TestSignalType.
constexpr int kSweepIndex = (int) TestSignalType::Sweep;

juce::String oneDecimal (float v) { return juce::String (v, 1); }

/** Where the sine or sweep shows up in the spectrum for a stereo arrangement
    and a channel mode: the level offset of the traces that show it and which
    of them do, or nothing when the channels cancel. */
struct SpectrumShare
{
    bool visible = true;
    float offsetDb = 0.0f;
    juce::String traces; // empty when both traces show it (or the arrangement says nothing about it)
};

// Follows from mid = (L+R)/2 and side = (L-R)/2. When L = -R the mid is zero and the side has the
// full level, so mode 0 shows the side alone and modes 2 and 3 show nothing. With one channel
// silent, mid and side each hold half of the other: 20 * log10(0.5) = -6.02 dB.
SpectrumShare spectrumShare (int stereoMode, int channelMode)
{
    const bool leftRight = channelMode == 1;
    const bool midOnly = channelMode == 2 || channelMode == 3; // both traces come from L+R
    switch (stereoMode)
    {
        case (int) TestStereoMode::AntiPhase:
            // The empty initialiser takes the member defaults: visible, no level offset, no trace
            // note. It does not mean that nothing is shown.
            if (leftRight)
                return {};
            if (midOnly)
                return { false, 0.0f, {} };
            return { true, 0.0f, "SIDE; MID empty" };
        case (int) TestStereoMode::LOnly:
            return leftRight ? SpectrumShare { true, 0.0f, "LEFT; RIGHT empty" }
                             : SpectrumShare { true, kHalfAmplitudeDb, {} };
        case (int) TestStereoMode::ROnly:
            return leftRight ? SpectrumShare { true, 0.0f, "RIGHT; LEFT empty" }
                             : SpectrumShare { true, kHalfAmplitudeDb, {} };
        default:
            return {};
    }
}

juce::String withTraces (const juce::String& line, const SpectrumShare& share)
{
    return share.traces.isEmpty() ? line : line + "  (" + share.traces + ")";
}
} // namespace

//==============================================================================
CalibrationPanel::CalibrationPanel (juce::AudioProcessorValueTreeState& parameters)
    : tree (parameters), closeButton ("Close", ThemePalette::textMuted, 14.0f)
{
    // Promises JUCE that paint covers the whole area. The fillAll there keeps that promise;
    // without it, stale pixels could show.
    setOpaque (true);

    addAndMakeVisible (enableToggle);
    enableToggle.setClickingTogglesState (true);
    enableToggle.onClick = [this]
    {
        updateExpectedReading();
        repaint();
    };
    enableAttachment = makeButtonAttachment (tree, ParameterIDs::testSignalEnable, enableToggle);

    // Has to run before the combo's attachment is made, since the attachment selects among the
    // items present. Ids start at 1 because JUCE keeps 0 for no selection. If the parameter is
    // missing or is not a choice, the cast gives null and the combo stays empty.
    const auto fillChoices = [this] (juce::ComboBox& combo, const char* id)
    {
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter (id)))
            for (int i = 0; i < choice->choices.size(); ++i)
                if (choice->choices[i].isNotEmpty())
                    combo.addItem (choice->choices[i], i + 1);
    };

    addAndMakeVisible (typeCombo);
    fillChoices (typeCombo, ParameterIDs::testSignalType);
    typeCombo.onChange = [this]
    {
        updateSweepEnablement();
        updateExpectedReading();
    };
    typeAttachment = makeComboAttachment (tree, ParameterIDs::testSignalType, typeCombo);

    addAndMakeVisible (stereoCombo);
    fillChoices (stereoCombo, ParameterIDs::testSignalStereoMode);
    stereoCombo.onChange = [this] { updateExpectedReading(); };
    stereoAttachment = makeComboAttachment (tree, ParameterIDs::testSignalStereoMode, stereoCombo);

    // One line of the table below. The references let the loop set up the member controls in place
    // and store each attachment in its own member. updatesReading is off for the sweep rate, which
    // the reading text does not use.
    struct SliderRow
    {
        juce::Slider& slider;
        juce::Label& label;
        const char* text;
        const char* suffix;
        int decimals;
        const char* id;
        std::unique_ptr<juce::SliderParameterAttachment>& attachment;
        bool updatesReading;
    };
    SliderRow rows[] = {
        { frequencySlider, frequencyLabel, "Freq", " Hz", 1, ParameterIDs::testSignalFreq, frequencyAttachment, true },
        { levelSlider, levelLabel, "Level", " dBFS", 1, ParameterIDs::testSignalLevelDb, levelAttachment, true },
        { sweepSlider, sweepLabel, "Sweep", " s/dec", 1, ParameterIDs::testSignalSweepRate, sweepAttachment, false },
        { dcSlider, dcLabel, "DC", " %", 2, ParameterIDs::testSignalDcOffset, dcAttachment, true },
    };
    for (auto& row : rows)
    {
        addAndMakeVisible (row.slider);
        row.slider.setSliderStyle (juce::Slider::LinearHorizontal);
        row.slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 90, 24);
        row.slider.setTextBoxIsEditable (true);
        row.slider.setTextValueSuffix (row.suffix);
        row.slider.setNumDecimalPlacesToDisplay (row.decimals);
        if (row.updatesReading)
            row.slider.onValueChange = [this] { updateExpectedReading(); };
        row.attachment = makeSliderAttachment (tree, row.id, row.slider);
        // The attachment installs the parameter's own text, which prints a
        // continuous parameter with seven decimals: show the panel's precision.
        row.slider.textFromValueFunction = nullptr;
        // Clearing the function leaves the old text in the box; this rebuilds it from the decimals
        // and suffix, such as "1000.0 Hz".
        row.slider.updateText();
        row.label.setText (row.text, juce::dontSendNotification);
        row.label.setJustificationType (juce::Justification::centredRight);
        addAndMakeVisible (row.label);
    }

    typeLabel.setText ("Type", juce::dontSendNotification);
    stereoLabel.setText ("Stereo", juce::dontSendNotification);
    for (auto* label : { &typeLabel, &stereoLabel })
    {
        label->setJustificationType (juce::Justification::centredRight);
        addAndMakeVisible (*label);
    }

    captionLabel.setText ("Expected meter reading", juce::dontSendNotification);
    captionLabel.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (captionLabel);
    readingLabel.setJustificationType (juce::Justification::centredLeft);
    readingLabel.setMinimumHorizontalScale (1.0f);
    addAndMakeVisible (readingLabel);

    closeButton.setClickingTogglesState (false);
    closeButton.onClick = [this]
    {
        if (onClose)
            onClose();
    };
    addAndMakeVisible (closeButton);

    applyStyle();
    // Callbacks may already have run during setup, while later controls were still unbound. These
    // two calls come after the last binding, so they work from the final values.
    updateSweepEnablement();
    updateExpectedReading();
    startTimer (kTimerIntervalMs);
}

CalibrationPanel::~CalibrationPanel()
{
    stopTimer();
    hint.reset();
    // Released before the controls, in the reverse of their binding.
    dcAttachment.reset();
    sweepAttachment.reset();
    levelAttachment.reset();
    frequencyAttachment.reset();
    stereoAttachment.reset();
    typeAttachment.reset();
    enableAttachment.reset();
}

// resized puts label i beside control i of getRowControls, so a new row has to go into both arrays
// at the same place.
std::array<juce::Label*, 6> CalibrationPanel::getRowLabels() noexcept
{
    return { &typeLabel, &stereoLabel, &frequencyLabel, &levelLabel, &sweepLabel, &dcLabel };
}

std::array<juce::Component*, 6> CalibrationPanel::getRowControls() noexcept
{
    return { &typeCombo, &stereoCombo, &frequencySlider, &levelSlider, &sweepSlider, &dcSlider };
}

int CalibrationPanel::getNumAttachments() const noexcept
{
    return (enableAttachment != nullptr) + (typeAttachment != nullptr) + (stereoAttachment != nullptr)
           + (frequencyAttachment != nullptr) + (levelAttachment != nullptr) + (sweepAttachment != nullptr)
           + (dcAttachment != nullptr);
}

void CalibrationPanel::applyStyle()
{
    const auto font = monoFont (14.0f * ThemePalette::textScale);
    for (auto* label : getRowLabels())
    {
        label->setFont (font);
        label->setMinimumHorizontalScale (1.0f);
        label->setColour (juce::Label::textColourId, ThemePalette::textBright);
    }
    captionLabel.setFont (font.boldened());
    captionLabel.setColour (juce::Label::textColourId, ThemePalette::textMuted);
    readingLabel.setFont (font);
    readingLabel.setColour (juce::Label::textColourId, ThemePalette::textBright);

    for (auto* combo : { &typeCombo, &stereoCombo })
    {
        combo->setColour (juce::ComboBox::textColourId, ThemePalette::textBright);
        combo->setColour (juce::ComboBox::arrowColourId, ThemePalette::textBright);
        combo->setColour (juce::ComboBox::backgroundColourId, ThemePalette::surface);
        combo->setColour (juce::ComboBox::outlineColourId, juce::Colour (0x00000000));
    }
    for (auto* slider : { &frequencySlider, &levelSlider, &sweepSlider, &dcSlider })
    {
        slider->setColour (juce::Slider::textBoxTextColourId, ThemePalette::textBright);
        slider->setColour (juce::Slider::textBoxBackgroundColourId, ThemePalette::surface);
        slider->setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000));
    }
    enableToggle.setColour (juce::ToggleButton::textColourId, ThemePalette::textBright);
    enableToggle.setColour (juce::ToggleButton::tickColourId, juce::Colour (kSignalOnColour));
}

void CalibrationPanel::updateSweepEnablement()
{
    // With nothing selected the index is -1, which also disables the row.
    const bool sweep = typeCombo.getSelectedItemIndex() == kSweepIndex;
    sweepSlider.setEnabled (sweep);
    sweepLabel.setEnabled (sweep);
}

int CalibrationPanel::currentChannelMode() const { return getChannelMode ? getChannelMode() : 0; }

void CalibrationPanel::updateExpectedReading()
{
    // Remembers the mode this text is built for; timerCallback compares against it to notice a
    // change.
    readingChannelMode = currentChannelMode();
    const auto text = expectedReadingText (typeCombo.getSelectedItemIndex(), (float) levelSlider.getValue(),
                                           (float) frequencySlider.getValue(), (float) dcSlider.getValue(),
                                           stereoCombo.getSelectedItemIndex(), readingChannelMode);
    readingLabel.setText (text, juce::dontSendNotification);
}

juce::String CalibrationPanel::expectedReadingText (int type, float level, float frequency, float d, int stereoMode,
                                                    int channelMode)
{
    const bool hasDc = std::abs (d) >= kNoDcPercent;
    // The sign is dropped because a sine swings both ways: -10 % raises the negative peak as much
    // as +10 % raises the positive one. As a linear gain, 10 % is 0.1.
    const float g = hasDc ? std::abs (d) / 100.0f : 0.0f;

    juce::String peakText = oneDecimal (level);
    if (hasDc)
    {
        // Peaks add as linear amplitudes, not as decibels. For -20 dBFS with 10 % DC, a = 0.1 and
        // g = 0.1, so s = 0.2 and the text reads -14.0. A level at or below -100 dB counts as
        // zero, which leaves the offset alone.
        const float a = level > kSilenceDb ? std::pow (10.0f, level / 20.0f) : 0.0f;
        const float s = a + g;
        peakText = oneDecimal (s > 0.0f ? std::max (20.0f * std::log10 (s), kSilenceDb) : kSilenceDb);
    }

    const auto share = spectrumShare (stereoMode, channelMode);
    // The DC offset stays out of this figure, as it adds energy at 0 Hz and not at the tone's
    // frequency. The left channel alone at -20 dBFS in Mid/Side mode gives -20 - 6.02, shown as
    // -26.0.
    const auto shownLevel = oneDecimal (level + share.offsetDb);
    juce::String first, second;
    switch (type)
    {
        case (int) TestSignalType::Sine:
            first = "Peak:  " + peakText + " dBFS";
            second = share.visible ? withTraces ("FFT bin (bin-aligned):  " + shownLevel + " dB  at  "
                                                     + oneDecimal (frequency) + " Hz",
                                                 share)
                                   : "FFT:  nothing at " + oneDecimal (frequency)
                                         + " Hz (the channels cancel in L+R)";
            break;
        case (int) TestSignalType::Sweep:
            first = "Peak:  " + peakText + " dBFS";
            second = share.visible
                         ? withTraces ("FFT:  flat line at " + shownLevel + " dB over 20 Hz-20 kHz", share)
                         : juce::String ("FFT:  no line (the channels cancel in L+R)");
            break;
        // The noise texts are fixed: level, stereo mode and channel mode play no part in them, and
        // a DC offset appears only in the line added at the end.
        case (int) TestSignalType::WhiteNoise:
            first = "Peak:  bursts up to ~0 dBFS (random)";
            second = "FFT:  flat spectrum (white); noise floor depends on bin width";
            break;
        case (int) TestSignalType::PinkNoise:
            first = "Peak:  bursts (random)";
            second = "FFT:  -3 dB per octave slope";
            break;
        // The level slider is ignored here: the peak is that of the DC offset alone, or minus
        // infinity without one.
        case (int) TestSignalType::Silence:
            first = hasDc ? "Peak:  " + oneDecimal (gainToDbWithFloor (g, kSilenceDb)) + " dBFS"
                          : juce::String ("Peak:  -inf dBFS");
            second = "FFT:  noise floor only";
            break;
        // An unselected type leaves both strings empty, so the result is a bare line break, plus
        // the DC line if there is an offset.
        default:
            break;
    }

    auto text = first + "\n" + second;
    // A negative number brings its own sign, so only the plus is added: 10 gives "+10.00 %" and
    // -10 gives "-10.00 %".
    if (hasDc)
        text << "\nDC meter:  " << oneDecimal (gainToDbWithFloor (g, kSilenceDb)) << " dB  ("
             << (d > 0.0f ? "+" : "") << juce::String (d, 2) << " %)";
    return text;
}

//==============================================================================
void CalibrationPanel::timerCallback()
{
    // A sweep's reading does not move, but the channel mode may have.
    if (typeCombo.getSelectedItemIndex() == kSweepIndex || currentChannelMode() != readingChannelMode)
        updateExpectedReading();
}

// The true flag also brings in mouse events from nested children, such as a slider's text box.
// Removing the listener first means a repeated call still leaves a single registration.
void CalibrationPanel::setHintManager (HintManager* manager)
{
    hintManager = manager;
    removeMouseListener (this);
    addMouseListener (this, true);
}

void CalibrationPanel::mouseEnter (const juce::MouseEvent& e)
{
    // The panel's own mouse events arrive here too; the test on eventComponent limits the hint to
    // the controls.
    if (hintManager != nullptr && e.eventComponent != this)
        hint = hintManager->addHint ("CLICK | DRAG", "Test signal  |  Verify meters read expected levels",
                                     HintManager::kHoverPriority);
}

void CalibrationPanel::mouseExit (const juce::MouseEvent& e)
{
    if (hintManager != nullptr && e.eventComponent != this)
        hint.reset();
}

void CalibrationPanel::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::surface);
    g.setFont (monoFont (14.0f * ThemePalette::textScale).boldened());
    g.setColour (ThemePalette::textBrightSoft);
    g.drawText ("Calibration", juce::Rectangle<int> (0, 0, getWidth(), std::min (getHeight(), kRowHeight)),
                juce::Justification::centred, true);
    if (enableToggle.getToggleState())
    {
        g.setColour (juce::Colour (kSignalOnColour));
        g.fillRect (0, 0, getWidth(), kStripeHeight);
    }
}

// Stacks fixed-height strips from the top. Everything fits from a height of 454 pixels: 438 for
// the strips and gaps plus two margins of 8. In a lower panel the bottom strips shrink first,
// Close before the reading.
void CalibrationPanel::resized()
{
    const int outer = std::max (getWidth() - 2 * kMargin, 0);
    // Keeps a second margin free on the right: a width of 400 gives outer = 384 and cw = 376, so
    // the content runs from 8 to 384.
    const int cw = outer - std::min (outer, kMargin);
    int remaining = std::max (getHeight() - 2 * kMargin, 0);
    int y = kMargin;

    // Rows from the top, each limited by what is left.
    const auto take = [&] (int height)
    {
        // Each call uses up space, so the calls must stay in top-to-bottom order. With 10 pixels
        // left, a request for 30 gets 10 and later ones get zero height, which keeps them from
        // running past the bottom margin.
        const int h = std::min (height, remaining);
        const int top = y;
        y += h;
        remaining -= h;
        return std::pair<int, int> { top, h };
    };

    take (kRowHeight); // the title, painted
    const int toggleIndent = std::min (cw, kToggleIndent);
    const auto [toggleY, toggleH] = take (kRowHeight);
    enableToggle.setBounds (kMargin + toggleIndent, toggleY, cw - toggleIndent, toggleH);

    // Shared by the labels, the controls and Close, so the button lines up with the left edge of
    // the controls. At cw = 376 the controls start at 128 and are 256 wide.
    const int lw = std::min (cw, kLabelWidth);
    const auto labels = getRowLabels();
    const auto controls = getRowControls();
    for (size_t i = 0; i < labels.size(); ++i)
    {
        take (kRowGap);
        const auto [rowY, rowH] = take (kRowHeight);
        labels[i]->setBounds (kMargin, rowY, lw, rowH);
        controls[i]->setBounds (kMargin + lw, rowY, cw - lw, rowH);
    }

    take (kSectionGap);
    const auto [captionY, captionH] = take (kRowHeight);
    captionLabel.setBounds (kMargin, captionY, cw, captionH);
    const auto [readingY, readingH] = take (kReadingHeight);
    readingLabel.setBounds (kMargin, readingY, cw, readingH);

    take (kSectionGap);
    const auto [closeY, closeH] = take (kRowHeight);
    closeButton.setBounds (kMargin + lw, closeY, std::min (cw - lw, kCloseWidth), closeH);
}

} // namespace orvanta
