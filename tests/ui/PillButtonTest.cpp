/*
 * Exercises PillButton through its public calls and through rendered pixels: ideal width, clicks,
 * and colours while on, off, disabled or showing an icon. The colour tests render the button
 * through a parent over an opaque black backdrop and sample fixed points, so each button size and
 * its sampled coordinates belong together and must be changed together. Expected widths are worked
 * out from the same bold font, so they follow the text scale.
 */
#include "ui/PillButton.h"

#include "support/UiTestHelpers.h"
#include "ui/MonoTypefaces.h"
#include "ui/OrvantaLookAndFeel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orvanta::test
{

namespace
{
// Fills its whole view box with black, so a point inside the icon box that comes out in the text
// colour proves that the artwork was recoloured.
const char* const kSquareIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><rect x="0" y="0" width="10" height="10" fill="#000000"/></svg>)";

// Opaque, so that overlaidWith can predict the exact result of a translucent layer drawn over it.
const juce::Colour kBackdrop (0xff000000);
const juce::Colour kGreen (0xff45b97c);

/** Whether any pixel in the area has (nearly) the colour. */
bool anyPixelNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 3)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (coloursNear (image.getPixelAt (x, y), colour, tolerance))
                return true;
    // An empty area runs neither loop and ends here as false.
    return false;
}

class PillButtonTest : public PaletteRestoringTest
{
protected:
    // Held as a member so that the shared look-and-feel outlives the widgets local to a test body.
    std::shared_ptr<OrvantaLnfHolder> lookAndFeel = getSharedLookAndFeel();
};
} // namespace

TEST_F (PillButtonTest, IdealWidthIsTheBoldLabelPlusMarginsOrTheHeightWithAnIcon)
{
    PillButton pill ("SNAPSHOT", kGreen, 11.0f);
    // The width of 10 plays no part in the result, while the height of 24 is what the icon case
    // below returns.
    pill.setSize (10, 24);
    const auto labelWidth = monoFontBold (11.0f).getStringWidthFloat ("SNAPSHOT");
    EXPECT_EQ (pill.getIdealWidth(), (int) std::ceil (labelWidth + 16.0f));

    // The font is measured again after this, because labelWidth still holds the width at the
    // former scale and now serves only as the lower bound.
    setTextScale (1.3f);
    EXPECT_EQ (pill.getIdealWidth(), (int) std::ceil (monoFontBold (11.0f).getStringWidthFloat ("SNAPSHOT") + 16.0f));
    EXPECT_GT (pill.getIdealWidth(), (int) std::ceil (labelWidth + 16.0f));

    pill.setIcon (kSquareIcon);
    EXPECT_EQ (pill.getIdealWidth(), 24);
    pill.setIcon ("not svg at all");
    EXPECT_EQ (pill.getIdealWidth(), 24); // the previous icon stays
}

TEST_F (PillButtonTest, AClickTogglesItAndAPushButtonStaysOff)
{
    PillButton pill ("FREEZE", kGreen, 11.0f);
    pill.setSize (80, 24);
    pill.setVisible (true);
    int clicks = 0;
    pill.onClick = [&] { ++clicks; };

    click (pill, { 40.0f, 12.0f });
    EXPECT_TRUE (pill.getToggleState());
    click (pill, { 40.0f, 12.0f });
    EXPECT_FALSE (pill.getToggleState());
    EXPECT_EQ (clicks, 2);

    // A click still calls onClick after this, taking the count from 2 to 3, but the state stays
    // off.
    pill.setClickingTogglesState (false);
    click (pill, { 40.0f, 12.0f });
    EXPECT_FALSE (pill.getToggleState());
    EXPECT_EQ (clicks, 3);
}

TEST_F (PillButtonTest, AToggledPillIsTintedAndItsLabelBright)
{
    PillButton pill ("MMM", kGreen, 20.0f);
    pill.setSize (100, 32);
    pill.setToggleState (true, juce::dontSendNotification);

    // The tint expected at (4, 16) is kGreen at alpha 0x2e, 46 of 255 or about 18 percent, over
    // the backdrop.
    const auto image = renderThroughParent (pill, kBackdrop);
    // In the left gap, clear of the label and the rounded corners.
    EXPECT_TRUE (coloursNear (image.getPixelAt (4, 16), kBackdrop.overlaidWith (juce::Colour (0x2e45b97c))));
    // Covers x 20 to 79 and y 6 to 25, the middle of the 100 by 32 pill.
    const juce::Rectangle<int> labelArea (20, 6, 60, 20);
    EXPECT_TRUE (anyPixelNear (image, labelArea, ThemePalette::textBright));
    EXPECT_FALSE (anyPixelNear (image, labelArea, kGreen));

    pill.setToggleState (false, juce::dontSendNotification);
    const auto off = renderThroughParent (pill, kBackdrop);
    EXPECT_TRUE (coloursNear (off.getPixelAt (4, 16), ThemePalette::controlBackground));
    EXPECT_TRUE (anyPixelNear (off, labelArea, kGreen));
    EXPECT_FALSE (anyPixelNear (off, labelArea, ThemePalette::textBright));
}

TEST_F (PillButtonTest, ADisabledPillHasNoBodyAndAFadedLabel)
{
    PillButton pill ("MMM", kGreen, 20.0f);
    pill.setSize (100, 32);
    pill.setEnabled (false);

    const auto image = renderThroughParent (pill, kBackdrop);
    // Tolerance 0 demands the untouched backdrop, so even a very faint body would fail.
    EXPECT_TRUE (coloursNear (image.getPixelAt (4, 16), kBackdrop, 0));
    const juce::Rectangle<int> labelArea (20, 6, 60, 20);
    // Alpha 0x4c is 76 of 255, about 30 percent, which over black turns green (69, 185, 124) into
    // roughly (21, 55, 37).
    EXPECT_TRUE (anyPixelNear (image, labelArea, kBackdrop.overlaidWith (kGreen.withAlpha ((juce::uint8) 0x4c))));
    // The wider tolerance of 20 also rules out a label that is only slightly faded.
    EXPECT_FALSE (anyPixelNear (image, labelArea, kGreen, 20));

    // Disabled through an ancestor counts too.
    pill.setEnabled (true);
    // Declared after the pill and so destroyed before it; a juce::Component detaches its children
    // without deleting them.
    juce::Component parent;
    parent.setEnabled (false);
    parent.addAndMakeVisible (pill);
    EXPECT_FALSE (pill.isEnabled());
}

TEST_F (PillButtonTest, AnIconReplacesTheLabelInTheTextColour)
{
    PillButton pill ("LABEL", kGreen, 14.0f);
    pill.setSize (40, 40);
    pill.setIcon (kSquareIcon);

    const auto image = renderThroughParent (pill, kBackdrop);
    // The icon box is (40 - 16) square, centred.
    EXPECT_TRUE (coloursNear (image.getPixelAt (20, 20), kGreen));
    // The 24 pixel box spans 8 to 31 both ways, so (10, 10) is just inside its corner and (5, 20)
    // is left of it, on the body.
    EXPECT_TRUE (coloursNear (image.getPixelAt (10, 10), kGreen));
    EXPECT_TRUE (coloursNear (image.getPixelAt (5, 20), ThemePalette::controlBackground));

    // A new text colour recolours the artwork at the next paint.
    pill.textColour = juce::Colour (0xffcf9a3d);
    pill.repaint();
    const auto again = renderThroughParent (pill, kBackdrop);
    EXPECT_TRUE (coloursNear (again.getPixelAt (20, 20), juce::Colour (0xffcf9a3d)));
}

} // namespace orvanta::test
