/*
 * Tests a pill-shaped selector that opens a popup menu on mouse-up and reports the user's choice
 * as a zero-based index. The fixture replaces the pill's clock and menu launcher, so no real menu
 * opens and time moves only when a test changes now. A typical test calls release() to open the
 * menu, then calls pending with a menu result, as JUCE would when the menu closes. The remaining
 * tests cover the mapping of factors to positions and the painted separator.
 */
#include "ui/DropdownPill.h"

#include "support/UiTestHelpers.h"
#include "ui/MonoTypefaces.h"
#include "ui/OrvantaLookAndFeel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace orvanta::test
{

namespace
{
const juce::Colour kBackdrop (0xff000000);
const juce::Colour kText (0xffd2dae4);

/** A pill whose menu and clock are in the test's hands. */
class DropdownPillTest : public PaletteRestoringTest
{
protected:
    void SetUp() override
    {
        pill = std::make_unique<DropdownPill> (juce::StringArray { "2k", "4k", "8k" }, kText);
        pill->setSize (120, 28);
        pill->setVisible (true);
        // Reads the fixture's now at each call, so a test moves time by assigning to it.
        pill->clock = [this] { return now; };
        // Stands in for showing the menu: it records what would have been shown and keeps the
        // result handler for the test to call.
        pill->launchMenu = [this] (juce::PopupMenu menu, const juce::PopupMenu::Options& options,
                                   std::function<void (int)> handler) {
            menus.push_back (std::move (menu));
            minimumWidths.push_back (options.getMinimumWidth());
            targets.push_back (options.getTargetComponent());
            pending = std::move (handler);
        };
        pill->onChange = [this] (int index) { changes.push_back (index); };
    }

    // Sends only the mouse-up, which is the event that opens the menu.
    void release() { pill->mouseUp (makeMouseEvent (*pill, { 60.0f, 14.0f })); }

    struct MenuItem
    {
        int id;
        juce::String text;
        bool ticked;
    };

    // Copies the fields out of the menu, as the iterator steps through the items one at a time.
    static std::vector<MenuItem> itemsOf (const juce::PopupMenu& menu)
    {
        std::vector<MenuItem> items;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            items.push_back ({ it.getItem().itemID, it.getItem().text, it.getItem().isTicked });
        return items;
    }

    // Declared before the pill and so destroyed after it, which keeps the look-and-feel installed
    // for the pill's whole life.
    std::shared_ptr<OrvantaLnfHolder> lookAndFeel = getSharedLookAndFeel();
    std::unique_ptr<DropdownPill> pill;
    juce::uint32 now = 100000;
    std::vector<juce::PopupMenu> menus;
    std::vector<int> minimumWidths;
    std::vector<juce::Component*> targets;
    // Takes the menu result: 0 for a dismissal, otherwise an item id, which is the index plus one.
    std::function<void (int)> pending;
    std::vector<int> changes;
};
} // namespace

TEST_F (DropdownPillTest, MenuListsTheItemsWithTheCurrentOneTicked)
{
    pill->setSelectedIndex (1);
    release();
    ASSERT_EQ (menus.size(), 1u);
    const auto items = itemsOf (menus[0]);
    ASSERT_EQ (items.size(), 3u);
    // Ids start at 1 because JUCE reports 0 when a menu is dismissed without a choice.
    EXPECT_EQ (items[0].id, 1);
    EXPECT_EQ (items[2].id, 3);
    EXPECT_EQ (items[1].text, "4k");
    EXPECT_FALSE (items[0].ticked);
    EXPECT_TRUE (items[1].ticked);
    EXPECT_FALSE (items[2].ticked);
    // The menu is at least as wide as the pill, 120 pixels here.
    EXPECT_EQ (minimumWidths[0], 120);
    EXPECT_EQ (targets[0], pill.get());
}

TEST_F (DropdownPillTest, ChoosingAnItemSelectsItAndCallsBackOnce)
{
    pill->setSelectedIndex (1);
    EXPECT_TRUE (changes.empty()); // the owner's own change is silent

    release();
    // Id 3 is index 2, the third item, "8k".
    pending (3);
    EXPECT_EQ (pill->getSelectedIndex(), 2);
    EXPECT_EQ (pill->getSelectedText(), "8k");
    EXPECT_EQ (changes, std::vector<int> { 2 });

    // Moves well past the 200 ms guard that follows a closing menu; otherwise this release would
    // open nothing and there would be no new handler to call.
    now += 1000;
    release();
    pending (0); // dismissed
    EXPECT_EQ (pill->getSelectedIndex(), 2);
    EXPECT_EQ (changes.size(), 1u);
}

TEST_F (DropdownPillTest, TheClickThatDismissedTheMenuDoesNotReopenIt)
{
    release();
    ASSERT_EQ (menus.size(), 1u);
    now += 50;
    pending (0); // dismissed by a click on the pill itself...
    const auto dismissedAt = now;

    // The guard covers 0 to 199 ms after the menu closes. At exactly 200 ms, checked below, a
    // click opens it again.
    for (juce::uint32 later : { 0u, 1u, 150u, 199u })
    {
        now = dismissedAt + later;
        release(); // ...whose mouse-up follows at once
        EXPECT_EQ (menus.size(), 1u) << later << " ms after";
    }

    now = dismissedAt + 200;
    release();
    EXPECT_EQ (menus.size(), 2u);

    // A choice also counts as the menu closing.
    pending (2);
    now += 10;
    release();
    EXPECT_EQ (menus.size(), 2u);
}

TEST_F (DropdownPillTest, TheGuardSurvivesTheCounterWrapping)
{
    // The elapsed time has to come from unsigned subtraction: 0x10 - 0xffffff00 wraps to 0x110, or
    // 272 ms, which is past the guard. Comparing now with the closing time plus 200, 0xffffffc8,
    // would still block the click.
    now = 0xffffff00u;
    release();
    pending (0);
    now = 0x00000010u; // 0x110 ms later, after the counter wrapped
    release();
    EXPECT_EQ (menus.size(), 2u);
}

TEST_F (DropdownPillTest, ADisabledPillIgnoresClicks)
{
    pill->setEnabled (false);
    release();
    EXPECT_TRUE (menus.empty());
}

TEST_F (DropdownPillTest, AResultAfterThePillIsGoneIsIgnored)
{
    release();
    // The handler outlives its pill here, so it has to find out that the pill is gone before it
    // uses it or calls onChange.
    auto handler = pending;
    pill.reset();
    handler (2);
    EXPECT_TRUE (changes.empty());
}

TEST_F (DropdownPillTest, AnIndexOutsideTheListShowsNothingAndTicksNothing)
{
    pill->setSelectedIndex (7);
    EXPECT_EQ (pill->getSelectedText(), "");
    for (const auto& item : itemsOf (pill->buildMenu()))
        EXPECT_FALSE (item.ticked);
}

TEST_F (DropdownPillTest, OverlapFactorsMapToTheirPositions)
{
    // Powers of two from 2 to 64 map to positions 0 to 5. Other values, such as 5, 0, -4 and 128,
    // fall back to position 1, the one for factor 4.
    const struct
    {
        int factor, index;
    } cases[] = { { 2, 0 }, { 4, 1 }, { 8, 2 }, { 16, 3 }, { 32, 4 }, { 64, 5 }, { 5, 1 }, { 0, 1 }, { -4, 1 }, { 128, 1 } };
    for (const auto& c : cases)
        EXPECT_EQ (DropdownPill::overlapFactorToIndex (c.factor), c.index) << c.factor;
}

TEST_F (DropdownPillTest, SeparatorAndTriangleSitAtTheRightEnd)
{
    const auto font = monoFontBold (14.0f);
    // Measured with the bold font at 14, since the separator's position depends on the width of
    // the triangle glyph.
    const auto triangleWidth = font.getStringWidthFloat (juce::String::charToString ((juce::juce_wchar) 0x25be));
    // The 1-pixel separator cell ends 8 + triangle + 8 from the right; the
    // line sits at the integer part of its centre.
    const auto separatorX = (int) std::floor (120.0f - 8.0f - triangleWidth - 8.0f - 0.5f);

    const auto image = renderThroughParent (*pill, kBackdrop);
    const auto expected = ThemePalette::controlBackground.overlaidWith (kText.withAlpha ((juce::uint8) 0x40));
    // Rows 14 and 9 lie on the separator and row 5 above it; two columns to the left there is only
    // the background.
    EXPECT_TRUE (coloursNear (image.getPixelAt (separatorX, 14), expected));
    EXPECT_TRUE (coloursNear (image.getPixelAt (separatorX, 9), expected));
    EXPECT_TRUE (coloursNear (image.getPixelAt (separatorX, 5), ThemePalette::controlBackground));
    EXPECT_TRUE (coloursNear (image.getPixelAt (separatorX - 2, 14), ThemePalette::controlBackground));

    pill->setEnabled (false);
    const auto disabled = renderThroughParent (*pill, kBackdrop);
    // The separator takes the dim content colour with its own alpha.
    EXPECT_TRUE (coloursNear (disabled.getPixelAt (separatorX, 14),
                              ThemePalette::controlBackground.overlaidWith (ThemePalette::textDim.withAlpha ((juce::uint8) 0x40))));
}

} // namespace orvanta::test
