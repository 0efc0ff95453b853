// The Guidelines page: adding, editing and deleting guide lines, the limits,
// what the spectrum draws afterwards, revert, reset and the layout.

#include "preferences/RefLinesTab.h"

#include "preferences/PreferenceTestSupport.h"
#include "support/UiTestHelpers.h"

#include <gtest/gtest.h>

namespace orvanta::test
{

namespace
{
// Reads the labels from the spectrum in line order. Tests compare them with rowLabels to show that
// the page and the spectrum agree.
std::vector<juce::String> lineLabels (const SpectrumAnalyzer& s)
{
    std::vector<juce::String> labels;
    for (int i = 0; i < s.getLineCount(); ++i)
        labels.push_back (s.getLineLabel (i));
    return labels;
}

// Walks all kMaxReferenceLines rows, since unused rows still exist and are only hidden.
std::vector<juce::String> rowLabels (RefLinesTab& tab)
{
    std::vector<juce::String> labels;
    for (int i = 0; i < kMaxReferenceLines; ++i)
        if (tab.getRow (i).isVisible())
            labels.push_back (tab.getRow (i).labelEditor.getText());
    return labels;
}

// Runs the message loop for 20 ms. JUCE posts a text editor's change notification as a message, so
// without this the expectations would run before the page has heard of the edit.
void pump()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}
} // namespace

// Tests here act on the page's controls and then read the fixture's spectrum, or the other way
// round, so each side is checked against the other.
class RefLinesTabTest : public PreferencesTest
{
protected:
    // Prepare the spectrum before calling this when the test depends on its opening state: the
    // rows are filled from it, and a revert goes back to it. Call it once per test, because
    // openPanel replaces the panel and would leave an earlier page reference dangling.
    RefLinesTab& guidelinesPage()
    {
        auto& p = openPanel();
        p.showTab (PreferencePanel::guidelinesTab);
        return p.getGuidelinesTab();
    }

    /** The spectrum at 862 x 450 (an 800 x 400 plot at (40, 24)), rendered. */
    juce::Image renderSpectrum()
    {
        // The image takes the spectrum's size, so the test must set its bounds first. It starts
        // out cleared to transparent.
        juce::Image image (juce::Image::ARGB, spectrum.getWidth(), spectrum.getHeight(), true);
        juce::Graphics g (image);
        spectrum.paintEntireComponent (g, false);
        return image;
    }
};

TEST_F (RefLinesTabTest, TheRowsShowTheSpectrumsLinesWithoutTouchingThem)
{
    // One line enabled, so that filling its row switches a toggle on too.
    spectrum.setLineEnabled (1, true);
    spectrum.setBounds (0, 0, 862, 450);
    renderSpectrum(); // from here only a setter marks the curve image dirty

    auto& tab = guidelinesPage();
    pump(); // a change message sent while the rows were filled arrives now
    EXPECT_FALSE (spectrum.isCurveImageDirty()) << "filling the rows set nothing on the spectrum";

    EXPECT_EQ (rowLabels (tab), (std::vector<juce::String> { "Flat", "Pink", "Beige", "Red" }));
    for (int i = 0; i < 4; ++i)
    {
        auto& row = tab.getRow (i);
        EXPECT_EQ (row.getComponentID(), "orvanta.guidelineRow");
        EXPECT_EQ (row.enabledToggle.getToggleState(), i == 1) << i;
        EXPECT_DOUBLE_EQ (row.slopeSlider.getValue(), referenceLinePresets()[(size_t) i].slopeDbPerOct);
        EXPECT_DOUBLE_EQ (row.anchorSlider.getValue(), -30.0);
        EXPECT_EQ (row.swatch.colour, referenceLinePresets()[(size_t) i].colour);
    }
    // Row 4 is the first one without a line behind it.
    EXPECT_FALSE (tab.getRow (4).isVisible());
    EXPECT_FALSE (spectrum.isLineEnabled (0));
    EXPECT_TRUE (spectrum.isLineEnabled (1));
    EXPECT_EQ (tab.getRow (2).slopeSlider.getTextFromValue (-4.5), "-4.5");
    EXPECT_EQ (tab.getRow (2).anchorSlider.getTextFromValue (-30.0), "-30dB");
}

TEST_F (RefLinesTabTest, EachControlEditsItsLineOnTheSpectrumAtOnce)
{
    auto& tab = guidelinesPage();
    auto& row = tab.getRow (2);
    toggle (row.enabledToggle);
    EXPECT_TRUE (spectrum.isLineEnabled (2));
    move (row.slopeSlider, 7.3);
    EXPECT_FLOAT_EQ (spectrum.getLineSlope (2), 7.3f);
    // The slider clamps 40 to its upper limit before it notifies, so the spectrum receives 12.
    move (row.slopeSlider, 40.0); // the slider's range holds
    EXPECT_FLOAT_EQ (spectrum.getLineSlope (2), 12.0f);
    move (row.anchorSlider, -12.0);
    EXPECT_FLOAT_EQ (spectrum.getLineAnchorDb (2), -12.0f);
    // Calls the swatch's callback directly, so no colour picker has to be opened.
    row.swatch.onColourChanged (juce::Colour (0xff102030));
    EXPECT_EQ (spectrum.getLineColour (2), juce::Colour (0xff102030));

    // Each keystroke renames the line.
    row.labelEditor.setText ({}, false);
    // The clearing above sent no notification, so the line keeps its old name until the first
    // letter arrives. After that the name must follow each step: R, Ro, Roo, Room.
    for (auto* typed : { "R", "o", "o", "m" })
    {
        row.labelEditor.insertTextAtCaret (typed);
        pump();
        EXPECT_EQ (spectrum.getLineLabel (2), row.labelEditor.getText());
    }
    EXPECT_EQ (spectrum.getLineLabel (2), "Room");
    EXPECT_EQ (spectrum.getLineLabel (1), "Pink");
    EXPECT_EQ (storedText ("refLine2Label"), "<absent>") << "the page stores nothing itself";
}

TEST_F (RefLinesTabTest, AddUpToSixAndDeleteShiftsTheLaterLinesUp)
{
    auto& tab = guidelinesPage();
    // The baseline for the height checks below, which expect each added row to make the card 38
    // pixels taller.
    const int fourRowsCard = tab.getCards()[0].getHeight();
    click (tab.getAddButton(), { 5.0f, 5.0f });
    click (tab.getAddButton(), { 5.0f, 5.0f });
    EXPECT_EQ (rowLabels (tab), (std::vector<juce::String> { "Flat", "Pink", "Beige", "Red", "Line 5", "Line 6" }));
    EXPECT_TRUE (tab.getRow (5).enabledToggle.getToggleState());
    EXPECT_FALSE (tab.getAddButton().isEnabled());
    EXPECT_EQ (tab.getCards()[0].getHeight(), fourRowsCard + 2 * 38);
    click (tab.getAddButton(), { 5.0f, 5.0f }); // disabled: ignored
    EXPECT_EQ (spectrum.getLineCount(), 6);

    // Delete row 1 while its label is being edited: the focus is taken away first.
    tab.getRow (1).labelEditor.setWantsKeyboardFocus (true);
    click (tab.getRow (1).deleteButton, { 5.0f, 5.0f });
    EXPECT_EQ (lineLabels (spectrum), (std::vector<juce::String> { "Flat", "Beige", "Red", "Line 5", "Line 6" }));
    EXPECT_EQ (rowLabels (tab), lineLabels (spectrum));
    // Row 1 now shows the line that was in row 2, so its controls must be refilled too, not just
    // its label. The slope of -4.5 belongs to Beige.
    EXPECT_DOUBLE_EQ (tab.getRow (1).slopeSlider.getValue(), -4.5);
    EXPECT_TRUE (tab.getAddButton().isEnabled());
    EXPECT_EQ (tab.getCards()[0].getHeight(), fourRowsCard + 38);

    // Deletes from the last row to the first, so that each index still names a visible row. Going
    // upwards, the rows would shift under the loop and it would soon reach hidden ones.
    for (int i = 4; i >= 0; --i)
        click (tab.getRow (i).deleteButton, { 5.0f, 5.0f });
    EXPECT_EQ (spectrum.getLineCount(), 0);
    EXPECT_EQ (tab.getCards()[0].getHeight(), 52 + 16);
    for (int i = 0; i < kMaxReferenceLines; ++i)
        EXPECT_FALSE (tab.getRow (i).isVisible());
    EXPECT_TRUE (tab.getAddButton().isVisible());
}

TEST_F (RefLinesTabTest, TheSpectrumDrawsWhatThePageLeavesIt)
{
    // 4 px per dB with -30 dB on the middle of pixel row 143: 24 + 0.29875 x 400 = 143.5.
    spectrum.setBounds (0, 0, 862, 450);
    spectrum.setVisible (true);
    // The odd 0.125 puts the line on a pixel centre. With a range of -100 to 0, -30 dB would fall
    // at 24 + 120 = 144, on the border between rows 143 and 144, and the colour would be spread
    // over both.
    spectrum.setDbRange (-100.125f, -0.125f);
    // The pixel positions below rest on this plot area, so the test stops here if it differs.
    ASSERT_EQ (spectrum.getPlotArea(), juce::Rectangle<float> (40.0f, 24.0f, 800.0f, 400.0f));
    const int row = 143;
    // frequencyToX counts from the left edge of the plot, hence the added 40.
    const int x = 40 + (int) spectrum.getRange().frequencyToX (1250.0f, 800.0f);
    // Taken while no line is enabled, as the background that later pixels are compared with.
    const auto before = renderSpectrum();

    auto& tab = guidelinesPage();
    auto& flat = tab.getRow (0);
    // Without a slope the line has the same height at each frequency, so the anchor alone decides
    // its pixel row.
    move (flat.slopeSlider, 0.0);
    toggle (flat.enabledToggle);
    flat.swatch.onColourChanged (juce::Colour (0xffff0000));
    auto image = renderSpectrum();
    // The line is drawn at alpha 0xD9, 217 of 255 or about 85 %, so the expected pixel is a blend
    // with the background and not pure red.
    const auto red = juce::Colour (0xffff0000).withAlpha ((juce::uint8) 0xD9);
    EXPECT_TRUE (coloursNear (image.getPixelAt (x, row), before.getPixelAt (x, row).overlaidWith (red), 6));
    // Three pixels lower the background is unchanged, which shows that the line stays thin.
    EXPECT_TRUE (coloursNear (image.getPixelAt (x, row + 3), before.getPixelAt (x, row + 3), 2));

    // Moved 10 dB up: 40 pixels higher.
    move (flat.anchorSlider, -20.0);
    image = renderSpectrum();
    EXPECT_TRUE (coloursNear (image.getPixelAt (x, row - 40), before.getPixelAt (x, row - 40).overlaidWith (red), 6));
    EXPECT_TRUE (coloursNear (image.getPixelAt (x, row), before.getPixelAt (x, row), 2));

    // Deleted: nothing is drawn there any more.
    click (flat.deleteButton, { 5.0f, 5.0f });
    image = renderSpectrum();
    EXPECT_TRUE (coloursNear (image.getPixelAt (x, row - 40), before.getPixelAt (x, row - 40), 2));
}

TEST_F (RefLinesTabTest, RevertRestoresTheOpeningLinesAndResetThePresets)
{
    // These changes come before the page opens, so they belong to the state that a revert must
    // bring back.
    spectrum.setLineCount (3);
    spectrum.setLineEnabled (1, true);
    spectrum.setLineLabel (2, "Mine");
    auto& tab = guidelinesPage();
    click (tab.getAddButton(), { 5.0f, 5.0f });
    click (tab.getAddButton(), { 5.0f, 5.0f });
    move (tab.getRow (0).anchorSlider, 0.0);
    toggle (tab.getRow (1).enabledToggle);
    // This removes "Mine" and leaves Flat, Pink and the two added lines. The revert therefore has
    // to recreate a deleted line as well as drop new ones.
    click (tab.getRow (2).deleteButton, { 5.0f, 5.0f });

    tab.revertChanges();
    EXPECT_EQ (lineLabels (spectrum), (std::vector<juce::String> { "Flat", "Pink", "Mine" }));
    EXPECT_EQ (rowLabels (tab), lineLabels (spectrum));
    EXPECT_FLOAT_EQ (spectrum.getLineAnchorDb (0), -30.0f);
    EXPECT_TRUE (spectrum.isLineEnabled (1));
    EXPECT_TRUE (tab.getRow (1).enabledToggle.getToggleState());

    // Reset ignores the opening state: the count goes from three to four, "Mine" gives way to
    // Beige, and Pink is switched off although it was on at opening.
    tab.resetToDefaults();
    EXPECT_EQ (lineLabels (spectrum), (std::vector<juce::String> { "Flat", "Pink", "Beige", "Red" }));
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FALSE (spectrum.isLineEnabled (i));
        EXPECT_FALSE (tab.getRow (i).enabledToggle.getToggleState());
        EXPECT_FLOAT_EQ (spectrum.getLineAnchorDb (i), -30.0f);
        EXPECT_EQ (spectrum.getLineColour (i), referenceLinePresets()[(size_t) i].colour);
    }
}

TEST_F (RefLinesTabTest, ACardOfTitledColumnsAndRows)
{
    auto& tab = guidelinesPage();
    ASSERT_EQ (tab.getCards().size(), 1);
    // 220 pixels in total: 8 of padding, 22 for the titles, four rows of 30 with a gap of 8 after
    // each, 30 for the add button and 8 of padding.
    EXPECT_EQ (tab.getCards()[0], juce::Rectangle<int> (0, 0, 596, 38 * 4 + 52 + 16));
    // Titles are placed in the page and controls in their row, which starts at x = 8. The title at
    // 68 thus stands over the slope slider at 60, 212 over 204 and 356 over 348.
    EXPECT_EQ (tab.getColumnTitle (0).getBounds(), juce::Rectangle<int> (68, 8, 140, 18));
    EXPECT_EQ (tab.getColumnTitle (1).getBounds(), juce::Rectangle<int> (212, 8, 140, 18));
    EXPECT_EQ (tab.getColumnTitle (2).getBounds(), juce::Rectangle<int> (356, 8, 580 + 8 - 356, 18));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (tab.getRow (i).getBounds(), juce::Rectangle<int> (8, 30 + 38 * i, 580, 30)) << i;
    // The add button sits where a fifth row would begin, at 30 + 152 = 182.
    EXPECT_EQ (tab.getAddButton().getBounds(), juce::Rectangle<int> (8, 30 + 38 * 4, 74, 30));

    auto& row = tab.getRow (0);
    EXPECT_EQ (row.enabledToggle.getBounds(), juce::Rectangle<int> (0, 0, 26, 30));
    EXPECT_EQ (row.swatch.getBounds(), juce::Rectangle<int> (30, 0, 26, 30));
    EXPECT_EQ (row.slopeSlider.getBounds(), juce::Rectangle<int> (60, 0, 140, 30));
    EXPECT_EQ (row.anchorSlider.getBounds(), juce::Rectangle<int> (204, 0, 140, 30));
    // The label takes the width left over, 208 pixels, and ends at 556, 4 short of the delete
    // button.
    EXPECT_EQ (row.labelEditor.getBounds(), juce::Rectangle<int> (348, 0, 580 - 348 - 24, 30));
    // The 20 pixel button is centred in the 30 pixel row, hence y = 5.
    EXPECT_EQ (row.deleteButton.getBounds(), juce::Rectangle<int> (560, 5, 20, 20));

    EXPECT_EQ (tab.getColumnTitle (0).findColour (juce::Label::textColourId), ThemePalette::textMuted);
    EXPECT_EQ (row.labelEditor.findColour (juce::TextEditor::backgroundColourId), ThemePalette::surface);
    EXPECT_EQ (row.slopeSlider.findColour (juce::Slider::textBoxTextColourId), ThemePalette::textBright);
    EXPECT_EQ (row.deleteButton.textColour, ThemePalette::textMuted);
}

} // namespace orvanta::test
