/*
 * Edits the spectrum's guide lines through a fixed set of rows that are built and bound once, then
 * shown or hidden to match the line count. Input goes from a control's callback straight into the
 * settings; in the other direction `refreshRows` loads the settings into the controls with
 * notifications off, so the two paths do not feed each other. Adding, deleting, reverting and
 * resetting change the settings first and call `refreshRows` afterwards. That ends in `resized`,
 * because the card's height depends on the line count.
 */
#include "preferences/RefLinesTab.h"

#include "services/SpectrumLimits.h"
#include "ui/ThemePalette.h"

namespace orvanta
{

namespace
{
constexpr float kButtonFontHeight = 14.0f;
constexpr int kTextBoxWidth = 46;
constexpr int kTextBoxHeight = 20;
constexpr double kSlopeLimit = 12.0;
constexpr double kSlopeStep = 0.1;
// The settings file is read through the same range.
constexpr double kMinAnchor = SpectrumLimits::kLowestGuideAnchorDb;
constexpr double kMaxAnchor = SpectrumLimits::kHighestGuideAnchorDb;
constexpr double kAnchorStep = 1.0;

void setUpSlider (juce::Slider& slider)
{
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, kTextBoxWidth, kTextBoxHeight);
}

/** Takes width pixels (at most what is left) off the left of area. */
juce::Rectangle<int> takeLeft (juce::Rectangle<int>& area, int width)
{
    return area.removeFromLeft (juce::jmin (area.getWidth(), width));
}
} // namespace

// The rows are default-constructed as array elements and do not know their index, so no callbacks
// are set here; `bindRow` adds them.
RefLinesTab::Row::Row() : deleteButton ("x", ThemePalette::textBright, kButtonFontHeight)
{
    setComponentID (kComponentId);

    setUpSlider (slopeSlider);
    slopeSlider.setRange (-kSlopeLimit, kSlopeLimit, kSlopeStep);
    slopeSlider.setNumDecimalPlacesToDisplay (1);
    setUpSlider (anchorSlider);
    anchorSlider.setRange (kMinAnchor, kMaxAnchor, kAnchorStep);
    anchorSlider.setTextValueSuffix ("dB");

    labelEditor.setMultiLine (false);
    labelEditor.setReturnKeyStartsNewLine (false);
    deleteButton.setClickingTogglesState (false);

    // The element type is spelled out because the pointers have different classes and no common
    // type would be deduced.
    for (juce::Component* child : std::initializer_list<juce::Component*> {
             &enabledToggle, &swatch, &slopeSlider, &anchorSlider, &labelEditor, &deleteButton })
        addAndMakeVisible (child);
}

// Cuts the controls off from left to right. In a row 500 wide, the toggle, swatch, two sliders and
// their gaps use 60 + 288 = 348, leaving 152: 128 for the label, 4 for the gap and 20 for the
// button.
void RefLinesTab::Row::resized()
{
    auto area = getLocalBounds();
    enabledToggle.setBounds (takeLeft (area, kToggleWidth));
    takeLeft (area, kGap);
    swatch.setBounds (takeLeft (area, kSwatchWidth));
    takeLeft (area, kGap);
    slopeSlider.setBounds (takeLeft (area, kSliderWidth));
    takeLeft (area, kGap);
    anchorSlider.setBounds (takeLeft (area, kSliderWidth));
    takeLeft (area, kGap);
    labelEditor.setBounds (takeLeft (area, area.getWidth() - kDeleteColumn));
    takeLeft (area, kGap);
    const auto column = takeLeft (area, kDeleteSize);
    // Centred vertically: in a row 30 high the 20-pixel button starts at y = 5.
    deleteButton.setBounds (column.getX(), (getHeight() - kDeleteSize) / 2, column.getWidth(), kDeleteSize);
}

//==============================================================================
RefLinesTab::RefLinesTab (ISpectrumDisplaySettings* spectrumSettings)
    : settings (spectrumSettings), addButton ("+ Add", ThemePalette::textBright, kButtonFontHeight)
{
    // The assertion acts in debug builds only, and the next statement already uses the pointer, so
    // callers must pass a valid one.
    jassert (settings != nullptr);
    // The copy is taken before any control is bound, so it holds the lines as they were when the
    // page was built. The count must not exceed `kMaxReferenceLines`, the size of the array.
    savedCount = settings->getLineCount();
    for (int i = 0; i < savedCount; ++i)
    {
        auto& line = savedLines[(size_t) i];
        line.slopeDbPerOct = settings->getLineSlope (i);
        line.anchorDb = settings->getLineAnchorDb (i);
        line.colour = settings->getLineColour (i);
        line.label = settings->getLineLabel (i);
        line.enabled = settings->isLineEnabled (i);
    }

    for (auto [title, text] : { std::pair { &slopeTitle, "Slope dB/oct" }, std::pair { &anchorTitle, "Anchor dB" },
                                std::pair { &labelTitle, "Label" } })
    {
        title->setText (text, juce::dontSendNotification);
        addAndMakeVisible (*title);
    }

    // Rows for the largest possible count are made up front, so adding or deleting a line later
    // creates and destroys no components.
    for (int i = 0; i < kMaxReferenceLines; ++i)
    {
        addAndMakeVisible (rows[(size_t) i]);
        bindRow (i);
    }

    addButton.setClickingTogglesState (false);
    addButton.onClick = [this]
    {
        // A negative result means there is no new line to show, so the rows stay as they are.
        if (settings->addLine() >= 0)
            refreshRows();
    };
    addAndMakeVisible (addButton);

    refreshRows();
}

RefLinesTab::~RefLinesTab() = default;

// The callbacks capture the index, not a line, so row i keeps writing to line i whatever line is
// there after a deletion. Each must therefore be followed by a reload whenever lines change
// places.
void RefLinesTab::bindRow (int i)
{
    auto& row = rows[(size_t) i];
    row.enabledToggle.onClick = [this, i]
    { settings->setLineEnabled (i, rows[(size_t) i].enabledToggle.getToggleState()); };
    row.swatch.onColourChanged = [this, i] (juce::Colour colour) { settings->setLineColour (i, colour); };
    row.slopeSlider.onValueChange = [this, i]
    { settings->setLineSlope (i, (float) rows[(size_t) i].slopeSlider.getValue()); };
    row.anchorSlider.onValueChange = [this, i]
    { settings->setLineAnchorDb (i, (float) rows[(size_t) i].anchorSlider.getValue()); };
    row.labelEditor.onTextChange = [this, i] { settings->setLineLabel (i, rows[(size_t) i].labelEditor.getText()); };
    row.deleteButton.onClick = [this, i] { deleteRow (i); };
}

void RefLinesTab::deleteRow (int i)
{
    // After the removal this row either shows a different line or is hidden, so its editor must
    // not keep the keyboard focus. The row itself lives on, including the button whose click led
    // here.
    auto& editor = rows[(size_t) i].labelEditor;
    if (editor.hasKeyboardFocus (true))
        editor.giveAwayKeyboardFocus();
    settings->removeLine (i);
    refreshRows();
}

void RefLinesTab::refreshRows()
{
    const int count = settings->getLineCount();
    for (int i = 0; i < kMaxReferenceLines; ++i)
    {
        auto& row = rows[(size_t) i];
        row.setVisible (i < count);
        // A hidden row keeps its old contents, which are replaced when the row is shown again.
        if (i >= count)
            continue;
        // Loading must not run the callbacks, which would write the controls' values back. A
        // stored slope of 3.04 shows as 3.0 because of the 0.1 step, but stays 3.04 in the
        // settings until the user moves the slider.
        row.enabledToggle.setToggleState (settings->isLineEnabled (i), juce::dontSendNotification);
        row.slopeSlider.setValue (settings->getLineSlope (i), juce::dontSendNotification);
        row.anchorSlider.setValue (settings->getLineAnchorDb (i), juce::dontSendNotification);
        row.labelEditor.setText (settings->getLineLabel (i), false);
        row.swatch.colour = settings->getLineColour (i);
        row.swatch.repaint();
        row.deleteButton.setEnabled (true);
    }
    addButton.setEnabled (count < kMaxReferenceLines);
    // Called directly because the page's own bounds have not changed, so JUCE would not call it,
    // while the card and the add button depend on the count.
    resized();
}

// Writes to the settings only. Callers set the line count first so that line i exists, and refresh
// the rows once after the last line.
void RefLinesTab::applyLine (int i, const ReferenceLine& line)
{
    settings->setLineEnabled (i, line.enabled);
    settings->setLineSlope (i, line.slopeDbPerOct);
    settings->setLineAnchorDb (i, line.anchorDb);
    settings->setLineColour (i, line.colour);
    settings->setLineLabel (i, line.label);
}

void RefLinesTab::revertChanges()
{
    settings->setLineCount (savedCount);
    for (int i = 0; i < savedCount; ++i)
        applyLine (i, savedLines[(size_t) i]);
    refreshRows();
}

void RefLinesTab::resetToDefaults()
{
    const auto& presets = referenceLinePresets();
    settings->setLineCount ((int) presets.size());
    for (int i = 0; i < (int) presets.size(); ++i)
        applyLine (i, presets[(size_t) i]);
    refreshRows();
}

void RefLinesTab::applyTheme()
{
    const auto font = rowFont();
    for (auto* title : titles)
        styleLabel (*title, font, ThemePalette::textMuted);

    // Hidden rows are themed too, so a line added later appears in the right colours.
    for (auto& row : rows)
    {
        styleSliderTextBox (row.slopeSlider);
        styleSliderTextBox (row.anchorSlider);
        auto& editor = row.labelEditor;
        editor.setColour (juce::TextEditor::textColourId, ThemePalette::textBright);
        editor.setColour (juce::TextEditor::backgroundColourId, ThemePalette::surface);
        editor.setColour (juce::TextEditor::outlineColourId, juce::Colour());
        // In a JUCE text editor the font and text colour apply to text entered later; the two
        // calls that follow restyle the text already there.
        editor.setFont (font);
        editor.applyFontToAllText (font);
        editor.applyColourToAllText (ThemePalette::textBright);
        row.deleteButton.textColour = ThemePalette::textMuted;
        row.deleteButton.repaint();
    }
    addButton.textColour = ThemePalette::textBright;
    addButton.repaint();
}

void RefLinesTab::resized()
{
    clearCards();
    const int count = settings->getLineCount();
    auto area = getLocalBounds();
    // For two lines the content is 2 × 38 + 52 = 128: header 18, gap 4, two rows of 30 + 8, and 30
    // for the add button.
    auto inner = addCard (area, kRowPitch * count + kCardBaseHeight);

    auto header = inner.removeFromTop (juce::jmin (inner.getHeight(), kHeaderHeight));
    // Skips the toggle, the swatch and their gaps, 26 + 4 + 26 + 4 = 60, so that the titles stand
    // above their columns.
    takeLeft (header, kRowSkip);
    slopeTitle.setBounds (takeLeft (header, kSliderWidth));
    takeLeft (header, kColumnGap);
    anchorTitle.setBounds (takeLeft (header, kSliderWidth));
    takeLeft (header, kColumnGap);
    labelTitle.setBounds (header);

    inner.removeFromTop (juce::jmin (inner.getHeight(), kHeaderGap));
    // Only visible rows are placed. On a page that is too short, the lower ones shrink to zero
    // height.
    for (int i = 0; i < count && i < kMaxReferenceLines; ++i)
    {
        rows[(size_t) i].setBounds (inner.removeFromTop (juce::jmin (inner.getHeight(), kRowHeight)));
        inner.removeFromTop (juce::jmin (inner.getHeight(), kRowBottomGap));
    }
    addButton.setBounds (inner.getX(), inner.getY(), juce::jmin (inner.getWidth(), kAddWidth),
                         juce::jmin (inner.getHeight(), kRowHeight));
}

} // namespace orvanta
