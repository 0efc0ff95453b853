/*
 * Drives the pill button with made-up mouse events and checks which callback fires, which zone is
 * hovered and which pixels are drawn. The fixture sets up a split pill whose callbacks append a
 * word to a shared list, so a test can see both what was called and how often. Drawing tests
 * render the pill over a plain backdrop and sample single pixels chosen to lie inside or outside
 * the icon, the separator and the zones.
 */
#include "ui/ToggleButton.h"

#include "support/UiTestHelpers.h"
#include "ui/MonoTypefaces.h"
#include "ui/OrvantaLookAndFeel.h"
#include "ui/PillStyle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace orvanta::test
{

namespace
{
// Fills its whole view box, so any pixel of the icon cell shows the icon's colour. The black fill
// is replaced when drawn: the tests expect the pill's own colours there.
const char* const kSquareIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><rect x="0" y="0" width="10" height="10" fill="#000000"/></svg>)";
// Only the top-left quarter is drawn.
const char* const kCornerIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><rect x="0" y="0" width="10" height="10" fill="none"/><rect x="0" y="0" width="3" height="3" fill="#000000"/></svg>)";

const juce::Colour kBackdrop (0xff000000);
const juce::Colour kBlue (0xff5ea9f2);

class ToggleButtonTest : public PaletteRestoringTest
{
protected:
    /** A footer-style split pill: leading icon of 12, 28-pixel leading zone. */
    void makeSplitPill()
    {
        pill.setLeadingIcon (kSquareIcon, 12.0f);
        pill.pillMode = true;
        pill.splitZone = true;
        // With JUCE's own toggling off, a change of toggle state in the split-pill tests has to
        // come from the pill's handling of the click.
        pill.setClickingTogglesState (false);
        pill.setSize (120, 28);
        pill.setVisible (true);
        pill.onToggle = [this] { calls.push_back ("toggle"); };
        pill.onArrowClick = [this] (const juce::ModifierKeys&) { calls.push_back ("arrow"); };
        pill.onModifiedClick = [this] (const juce::ModifierKeys& m) {
            // Shift is asked first, so a click with Shift and Ctrl is recorded as "shift".
            calls.push_back (m.isShiftDown() ? "shift" : m.isAltDown() ? "alt" : "modified");
        };
    }

    // Declared before the pill and therefore destroyed after it, so the look-and-feel is still
    // there while the pill is torn down.
    std::shared_ptr<OrvantaLnfHolder> lookAndFeel = getSharedLookAndFeel();
    ToggleButton pill { "MID", kBlue, 12.0f };
    std::vector<juce::String> calls;
};
} // namespace

TEST_F (ToggleButtonTest, SplitPillDispatchesClicksByZoneAndModifier)
{
    makeSplitPill();
    EXPECT_FLOAT_EQ (pill.getZoneWidth(), 28.0f);

    const struct
    {
        float x;
        juce::ModifierKeys mods;
        const char* expected;
        // The state carries over from row to row, so the order matters: the click at 28 turns the
        // pill on, the one at 40 turns it off, and arrow or modified clicks must leave it as it
        // was. The zone edge belongs to the toggle side: 27 is still arrow, 28 is toggle.
        bool toggledAfter;
    } cases[] = {
        { 10.0f, {}, "arrow", false },
        { 27.0f, {}, "arrow", false },
        { 28.0f, {}, "toggle", true },
        { 40.0f, {}, "toggle", false },
        { 10.0f, juce::ModifierKeys::shiftModifier, "shift", false },
        { 40.0f, juce::ModifierKeys::altModifier, "alt", false },
        { 40.0f, juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier, "shift", false },
    };

    for (const auto& c : cases)
    {
        calls.clear();
        click (pill, { c.x, 14.0f }, c.mods);
        // Stops the test here if nothing was recorded, since the next line reads the first entry.
        // It also catches a click that fires two callbacks.
        ASSERT_EQ (calls.size(), 1u) << "x " << c.x;
        EXPECT_EQ (calls[0], c.expected) << "x " << c.x;
        EXPECT_EQ (pill.getToggleState(), c.toggledAfter) << "x " << c.x;
    }
}

TEST_F (ToggleButtonTest, WithoutPillModeItIsAPlainJuceButton)
{
    pill.setSize (80, 24);
    pill.setVisible (true);
    pill.onToggle = [this] { calls.push_back ("toggle"); };
    pill.onModifiedClick = [this] (const juce::ModifierKeys&) { calls.push_back ("modified"); };
    int clicks = 0;
    pill.onClick = [&] { ++clicks; };

    // Three clicks from off give on, off, on. The Shift click counts like the others, and neither
    // pill callback may run.
    click (pill, { 40.0f, 12.0f });
    click (pill, { 40.0f, 12.0f }, juce::ModifierKeys::shiftModifier);
    click (pill, { 40.0f, 12.0f });
    EXPECT_TRUE (pill.getToggleState());
    EXPECT_EQ (clicks, 3);
    EXPECT_TRUE (calls.empty());
}

TEST_F (ToggleButtonTest, SecondFlagNamesFollowTheFlags)
{
    // Writes through one set of names and reads through the other, then the reverse below, so a
    // flag that is only copied one way would be caught.
    pill.splitClicks = true;
    pill.iconZone = true;
    pill.litByMark = true;
    EXPECT_TRUE (pill.pillMode);
    EXPECT_TRUE (pill.splitZone);
    EXPECT_TRUE (pill.externalActive);

    pill.setActive (true);
    EXPECT_TRUE (pill.mark);
    pill.mark = false;
    EXPECT_FALSE (pill.isActive());
    pill.pillMode = false;
    EXPECT_FALSE (pill.splitClicks);
}

TEST_F (ToggleButtonTest, HoverZoneFollowsTheMouseAcrossTheZoneEdge)
{
    makeSplitPill();
    EXPECT_EQ (pill.getHoverZone(), -1);
    pill.mouseEnter (makeMouseEvent (pill, { 5.0f, 10.0f }));
    EXPECT_EQ (pill.getHoverZone(), 0);
    // 27.9 would become 28 if the position were rounded first, so this pins the comparison to the
    // fractional position.
    pill.mouseMove (makeMouseEvent (pill, { 27.9f, 10.0f }));
    EXPECT_EQ (pill.getHoverZone(), 0);
    pill.mouseMove (makeMouseEvent (pill, { 28.0f, 10.0f }));
    EXPECT_EQ (pill.getHoverZone(), 1);
    pill.mouseExit (makeMouseEvent (pill, { 200.0f, 10.0f }));
    EXPECT_EQ (pill.getHoverZone(), -1);

    // Without a split zone nothing is tracked.
    ToggleButton plain ("X", kBlue, 12.0f);
    plain.setSize (50, 20);
    plain.mouseEnter (makeMouseEvent (plain, { 40.0f, 10.0f }));
    EXPECT_EQ (plain.getHoverZone(), -1);
}

TEST_F (ToggleButtonTest, HoveringASplitPillLightsOnlyTheZoneUnderTheMouse)
{
    makeSplitPill();
    const auto top = ThemePalette::controlBackground.brighter (0.1f);

    pill.mouseEnter (makeMouseEvent (pill, { 60.0f, 14.0f }));
    auto image = renderThroughParent (pill, kBackdrop);
    // Both samples sit at y 2, above the 8..20 icon cell, so they show only the body. With the
    // zone edge at 28, x 80 lies in the main zone and x 14 in the leading one.
    EXPECT_TRUE (coloursNear (image.getPixelAt (80, 2), top, 6));
    EXPECT_TRUE (coloursNear (image.getPixelAt (14, 2), kBackdrop));

    pill.mouseMove (makeMouseEvent (pill, { 10.0f, 14.0f }));
    image = renderThroughParent (pill, kBackdrop);
    EXPECT_TRUE (coloursNear (image.getPixelAt (14, 2), top, 6));
    EXPECT_TRUE (coloursNear (image.getPixelAt (80, 2), kBackdrop));
    // The ramp ends at the top colour halved.
    EXPECT_TRUE (coloursNear (image.getPixelAt (14, 26), PillStyle::halved (top), 6));
}

TEST_F (ToggleButtonTest, IdealWidthCountsIconGapsSeparatorAndLabel)
{
    // The width of 10 must not influence the result. The height of 28 does, in the two cases below
    // that derive a size from it.
    pill.setSize (10, 28);
    const auto label = monoFontBold (12.0f).getStringWidthFloat ("MID");
    EXPECT_EQ (pill.getIdealWidth(), (int) std::ceil (label + 16.0f));

    pill.setLeadingIcon (kSquareIcon, 12.0f);
    EXPECT_EQ (pill.getIdealWidth(), (int) std::ceil (12.0f + 16.0f + label + 8.0f));
    pill.splitZone = true;
    // The split zone adds 9 for the separator: 12 + 16 + 9 + 8 is 45 plus the label. The sum is
    // rounded up once, not part by part.
    EXPECT_EQ (pill.getIdealWidth(), (int) std::ceil (12.0f + 16.0f + 9.0f + label + 8.0f));
    pill.setLeadingIcon (kSquareIcon, 0.0f); // 0 means height - 8
    EXPECT_EQ (pill.getIdealWidth(), (int) std::ceil (20.0f + 16.0f + 9.0f + label + 8.0f));

    // A main icon overrides label, leading icon and split zone: the ideal shape is a square as
    // wide as the pill is high.
    pill.setIcon (kSquareIcon);
    EXPECT_EQ (pill.getIdealWidth(), 28);
}

TEST_F (ToggleButtonTest, SplitPillDrawsItsSeparatorAndColoursByActiveState)
{
    makeSplitPill();
    pill.setActive (true);
    auto image = renderThroughParent (pill, kBackdrop);

    // Separator at x 28 from y 8 to y 20 in the border colour.
    EXPECT_TRUE (coloursNear (image.getPixelAt (28, 14), ThemePalette::border));
    // y 9 is just inside the separator and y 4 is above it; the line stops 8 pixels short of the
    // top and bottom edges of the 28-pixel pill.
    EXPECT_TRUE (coloursNear (image.getPixelAt (28, 9), ThemePalette::border));
    EXPECT_FALSE (coloursNear (image.getPixelAt (28, 4), ThemePalette::border));
    // The leading icon (8..20 square) in the text colour while active.
    EXPECT_TRUE (coloursNear (image.getPixelAt (14, 14), kBlue));

    pill.setActive (false);
    image = renderThroughParent (pill, kBackdrop);
    EXPECT_TRUE (coloursNear (image.getPixelAt (14, 14), ThemePalette::textDim));
}

TEST_F (ToggleButtonTest, InactiveLeadingIconIsUsedUntilRemoved)
{
    makeSplitPill();
    pill.setInactiveLeadingIcon (kCornerIcon);
    // Inactive: only the corner of the 8..20 cell is drawn.
    auto image = renderThroughParent (pill, kBackdrop);
    // The drawn corner covers 3 of 10 units, so 3.6 of the cell's 12 pixels, from 8 to 11.6. (9,
    // 9) is inside it and (17, 17) well outside.
    EXPECT_TRUE (coloursNear (image.getPixelAt (9, 9), ThemePalette::textDim));
    EXPECT_FALSE (coloursNear (image.getPixelAt (17, 17), ThemePalette::textDim));

    pill.setInactiveLeadingIcon ("");
    image = renderThroughParent (pill, kBackdrop);
    // This pixel was blank with the corner icon, so its colour now shows that the ordinary leading
    // icon is back.
    EXPECT_TRUE (coloursNear (image.getPixelAt (17, 17), ThemePalette::textDim));
}

TEST_F (ToggleButtonTest, DisabledContentIsDimAndOutlinedPillsHaveAFieldBody)
{
    pill.setIcon (kSquareIcon);
    pill.setSize (40, 40);
    pill.outlined = true;
    pill.setToggleState (true, juce::dontSendNotification);
    auto image = renderThroughParent (pill, kBackdrop);
    EXPECT_TRUE (coloursNear (image.getPixelAt (20, 20), kBlue));
    // x 5 is inside the outline but left of the icon, so the body colour shows.
    EXPECT_TRUE (coloursNear (image.getPixelAt (5, 20), ThemePalette::fieldBackground));
    EXPECT_TRUE (coloursNear (image.getPixelAt (0, 20), kBackdrop.overlaidWith (ThemePalette::border), 60));

    pill.setEnabled (false);
    image = renderThroughParent (pill, kBackdrop);
    // 0x4c is 76 of 255, so disabled content is about 30 percent textDim laid over the field body.
    const auto dim = ThemePalette::fieldBackground.overlaidWith (ThemePalette::textDim.withAlpha ((juce::uint8) 0x4c));
    EXPECT_TRUE (coloursNear (image.getPixelAt (20, 20), dim));

    pill.setIcon ("<broken");
    // In icon mode the ideal width equals the height, here 40.
    EXPECT_EQ (pill.getIdealWidth(), 40); // the previous icon stays
}

} // namespace orvanta::test
