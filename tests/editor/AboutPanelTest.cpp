// The about panel: its layout rows, the keys that close it, the Close pill,
// the link going through the desktop opener, and its picture in each theme
// (written to tests/panel-snapshots/about-panel-<theme>.png for a look).

#include "editor/AboutPanel.h"

#include "editor/DesktopLauncher.h"
#include "support/RenderHelpers.h"
#include "support/SnapshotFiles.h"
#include "support/UiTestHelpers.h"
#include "ui/OrvantaLookAndFeel.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvanta::test
{

namespace
{
// Swaps the launcher's process starter for one that records its arguments, so a click on the link
// starts no program, and counts the panel's onClose calls. Both callbacks capture the fixture, so
// neither may outlive it.
class AboutPanelTest : public PaletteRestoringTest
{
protected:
    void SetUp() override
    {
        savedStarter = DesktopLauncher::processStarter();
        DesktopLauncher::processStarter() = [this] (const juce::StringArray& arguments) {
            started.push_back (arguments);
            return true;
        };
    }
    void TearDown() override
    {
        // The recording starter holds a pointer to this fixture, which is destroyed after the
        // test, so the saved one goes back before anything else is torn down.
        DesktopLauncher::processStarter() = savedStarter;
        PaletteRestoringTest::TearDown();
    }

    std::unique_ptr<AboutPanel> makePanel()
    {
        auto panel = std::make_unique<AboutPanel> ("Version 1.3.3");
        // Each test keeps its panel in a local variable, so the panel and this callback are gone
        // before the counter is.
        panel->onClose = [this] { ++closes; };
        panel->setVisible (true);
        return panel;
    }

    // Held as a member so the shared look and feel stays alive while a test's panel uses it.
    std::shared_ptr<OrvantaLnfHolder> lookAndFeel = getSharedLookAndFeel();
    DesktopLauncher::ProcessStarter savedStarter;
    std::vector<juce::StringArray> started;
    int closes = 0;
};

} // namespace

TEST_F (AboutPanelTest, LaysOutItsRowsAndKeepsCloseAtTheBottomOfAShortPanel)
{
    auto panel = makePanel();
    // Read before any setSize call, so this is the size the panel gives itself.
    EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (0, 0, 360, 300));
    EXPECT_TRUE (panel->isOpaque());
    EXPECT_TRUE (panel->getWantsKeyboardFocus());

    // Rows stack downwards from y = 98 inside a margin of 12. At height 300 the title takes 28
    // rows and ends at 126, the subtitle 20 and ends at 146, the version 18 and ends at 164; a gap
    // of 12 puts the separator at 176. Close is placed from the bottom instead, at height - 12 -
    // 28, which gives 260, 200 and 140, and is centred at (360 - 74) / 2 = 143.
    const struct
    {
        int height;
        juce::Rectangle<int> title, subtitle, version, separator, link, credit1, credit2, close;
    } cases[] = {
        { 300,
          { 12, 98, 336, 28 },
          { 12, 126, 336, 20 },
          { 12, 146, 336, 18 },
          { 32, 176, 296, 1 },
          { 12, 189, 336, 20 },
          { 12, 213, 336, 16 },
          { 12, 229, 336, 16 },
          { 143, 260, 74, 28 } },
        // 216 rows inside: the second credit loses its last six, the Close pill
        // moves up.
        { 240,
          { 12, 98, 336, 28 },
          { 12, 126, 336, 20 },
          { 12, 146, 336, 18 },
          { 32, 176, 296, 1 },
          { 12, 189, 336, 20 },
          { 12, 213, 336, 15 },
          { 12, 228, 336, 0 },
          { 143, 200, 74, 28 } },
        // Nothing left below the version row.
        { 180,
          { 12, 98, 336, 28 },
          { 12, 126, 336, 20 },
          { 12, 146, 336, 18 },
          { 32, 168, 296, 0 },
          { 12, 168, 336, 0 },
          { 12, 168, 336, 0 },
          { 12, 168, 336, 0 },
          { 143, 140, 74, 28 } },
    };
    // One panel is resized through all the heights, so every shorter case also shows that a resize
    // replaces the earlier bounds. The trace adds the height to a failure message, as the checks
    // are the same for each case.
    for (const auto& c : cases)
    {
        panel->setSize (360, c.height);
        SCOPED_TRACE (c.height);
        EXPECT_EQ (panel->titleLabel.getBounds(), c.title);
        EXPECT_EQ (panel->subtitleLabel.getBounds(), c.subtitle);
        EXPECT_EQ (panel->versionLabel.getBounds(), c.version);
        EXPECT_EQ (panel->separatorBounds, c.separator);
        EXPECT_EQ (panel->linkButton.getBounds(), c.link);
        EXPECT_EQ (panel->creditLabel1.getBounds(), c.credit1);
        EXPECT_EQ (panel->creditLabel2.getBounds(), c.credit2);
        EXPECT_EQ (panel->closeButton.getBounds(), c.close);
    }
}

TEST_F (AboutPanelTest, EscapeAndReturnCloseOnlyWithoutModifiers)
{
    auto panel = makePanel();
    // The first two keys close the panel. The next three are the same keys with a modifier, and
    // the last two are keys that never close it.
    const struct
    {
        juce::KeyPress key;
        bool closes;
    } cases[] = {
        { juce::KeyPress (juce::KeyPress::escapeKey), true },
        { juce::KeyPress (juce::KeyPress::returnKey), true },
        { juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0), false },
        { juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::ctrlModifier, 0), false },
        { juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::altModifier, 0), false },
        { juce::KeyPress ('e'), false },
        { juce::KeyPress (juce::KeyPress::spaceKey), false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key.getTextDescription());
        // The counter runs on through the loop, so each case compares its growth: 1 for a closing
        // key, 0 otherwise. c.closes is the expectation, while plain closes is the fixture's
        // counter.
        const auto before = closes;
        EXPECT_EQ (panel->keyPressed (c.key), c.closes);
        EXPECT_EQ (closes - before, c.closes ? 1 : 0);
    }

    // Without a callback the closing keys are still consumed.
    panel->onClose = nullptr;
    // The return value tells the caller whether the key was consumed, which must not depend on a
    // callback being set.
    EXPECT_TRUE (panel->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (panel->keyPressed (juce::KeyPress ('x')));
}

TEST_F (AboutPanelTest, ClosePillFiresOnCloseAndStaysAPushButton)
{
    auto panel = makePanel();
    // The pill is 74 by 28, so this point lies within it, halfway down. Two clicks show that it
    // fires every time, not only on the first.
    click (panel->closeButton, { 30.0f, 14.0f });
    click (panel->closeButton, { 30.0f, 14.0f });
    EXPECT_EQ (closes, 2);
    EXPECT_FALSE (panel->closeButton.getToggleState());

    panel->onClose = nullptr;
    // A click with no callback set must do nothing: the count stays at the 2 from before.
    click (panel->closeButton, { 30.0f, 14.0f });
    EXPECT_EQ (closes, 2);
}

TEST_F (AboutPanelTest, LinkOpensTheHomePageThroughTheDesktopOpener)
{
    auto panel = makePanel();
    EXPECT_EQ (panel->linkButton.getURL().getScheme(), "https");
    // The link's text is the domain of its own address, so a changed address that leaves the text
    // behind fails here.
    EXPECT_EQ (panel->linkButton.getButtonText(), panel->linkButton.getURL().getDomain());

    click (panel->linkButton, { 100.0f, 10.0f });
    // Stops the test if nothing was recorded, because the next line reads the first entry.
    ASSERT_EQ (started.size(), 1u);
    EXPECT_EQ (started[0], (juce::StringArray { "xdg-open", AboutPanel::kHomePage }));
    // Following the link leaves the panel open.
    EXPECT_EQ (closes, 0);
}

TEST_F (AboutPanelTest, PaintsSurfaceAccentBarIconAndSeparatorInEachTheme)
{
    const char* names[] = { "dark", "light", "balanced" };
    for (int theme = 0; theme < 3; ++theme)
    {
        SCOPED_TRACE (names[theme]);
        // The theme is set before the panel is built, and the palette colours below are read
        // afterwards, so each pass compares the picture with the current theme's own values.
        setTheme (theme);
        auto panel = makePanel();
        ASSERT_NE (panel->icon, nullptr);
        const auto image = render (*panel);

        // Rows 0 and 1 carry the primary colour and row 2 is already surface, so the accent bar is
        // two rows high. The points at x = 0 and x = 359 show that it reaches both edges.
        EXPECT_TRUE (coloursNear (image.getPixelAt (0, 0), ThemePalette::primary));
        EXPECT_TRUE (coloursNear (image.getPixelAt (359, 1), ThemePalette::primary));
        EXPECT_TRUE (coloursNear (image.getPixelAt (1, 2), ThemePalette::surface));
        EXPECT_TRUE (coloursNear (image.getPixelAt (5, 295), ThemePalette::surface));
        // The separator is 296 wide from x = 32, so its last column is 327. Columns 31 and 328,
        // just outside it, must still show the surface.
        EXPECT_TRUE (coloursNear (image.getPixelAt (180, 176), ThemePalette::border));
        EXPECT_TRUE (coloursNear (image.getPixelAt (31, 176), ThemePalette::surface));
        EXPECT_TRUE (coloursNear (image.getPixelAt (328, 176), ThemePalette::surface));

        // The icon's bars, tinted with the brand colour, centred in (0, 30, 360,
        // 60).
        EXPECT_TRUE (anyPixelNear (image, { 130, 30, 100, 60 }, ThemePalette::primary, 8));
        // The strip left of the icon has to stay plain, which catches an icon drawn too wide or
        // off to the left.
        EXPECT_FALSE (anyPixelAwayFrom (image, { 0, 30, 80, 60 }, ThemePalette::surface, 40));
        // Heading, title, version and link text are there.
        EXPECT_TRUE (anyPixelAwayFrom (image, { 140, 4, 80, 22 }, ThemePalette::surface, 40));
        EXPECT_TRUE (anyPixelNear (image, panel->titleLabel.getBounds(), ThemePalette::textBright, 8));
        EXPECT_TRUE (anyPixelAwayFrom (image, panel->versionLabel.getBounds(), ThemePalette::surface, 40));
        EXPECT_TRUE (anyPixelNear (image, panel->linkButton.getBounds(), ThemePalette::accent, 8));

        // This picture is only written out for a person to look at; no check reads it back.
        writePngFile (render (*panel, 2.0f),
                      snapshotOutputFolder ("panel-snapshots").getChildFile (juce::String ("about-panel-") + names[theme] + ".png"));
    }
}

TEST_F (AboutPanelTest, TextScaleGrowsTheFontsWithoutRelayout)
{
    // Set before the panel is built, so the labels pick up the scale when they are created.
    setTextScale (1.3f);
    auto panel = makePanel();
    // 26 is 20 * 1.3. It still fits the title's 28 rows, and the subtitle's 18.2 fits its 20, so
    // the bounds checked below can stay those of the unscaled panel.
    EXPECT_FLOAT_EQ (panel->titleLabel.getFont().getHeight(), 26.0f);
    EXPECT_FLOAT_EQ (panel->subtitleLabel.getFont().getHeight(), 14.0f * 1.3f);
    EXPECT_EQ (panel->titleLabel.getBounds(), juce::Rectangle<int> (12, 98, 336, 28));
}

} // namespace orvanta::test
