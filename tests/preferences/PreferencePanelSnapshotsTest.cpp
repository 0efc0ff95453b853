// Each of the seven tabs rendered at the editor's panel size to PNG files in
// the build tree (tests/preference-snapshots), for a look; the checks here
// only make sure each page draws itself and the frame around it.

#include "preferences/PreferencePanel.h"

#include "preferences/PreferenceTestSupport.h"
#include "support/RenderHelpers.h"
#include "support/SnapshotFiles.h"

#include <gtest/gtest.h>

namespace orvanta::test
{

namespace
{
/** Twice the logical size, as on a high-density display. */
constexpr float kSnapshotScale = 2.0f;

void writePng (const juce::Image& image, const juce::String& name)
{
    writePngFile (image, snapshotOutputFolder ("preference-snapshots").getChildFile (name + ".png"));
}
} // namespace

class PreferencePanelSnapshotsTest : public PreferencesTest
{
};

TEST_F (PreferencePanelSnapshotsTest, EveryTabInTwoThemes)
{
    scope.setSplitView (true);
    spectrum.setFollowNyquist (false);
    for (int theme : { ThemePalette::kBalanced, ThemePalette::kLight })
    {
        setTheme (theme);
        lookAndFeel->lookAndFeel.applyPalette();
        auto& p = openPanel();
        for (int tab = 0; tab < PreferencePanel::kNumTabs; ++tab)
        {
            p.showTab (tab);
            const auto image = render (p, kSnapshotScale);
            writePng (image, juce::String (tab) + "-" + PreferencePanel::getTabNames()[(size_t) tab] + "-theme"
                                 + juce::String (theme));

            // The frame: the panel's surface at a corner, the page's first card
            // (or, on a bare page, the surface) just inside the page area.
            EXPECT_TRUE (coloursNear (image.getPixelAt (2, 2), ThemePalette::surface)) << tab;
            const auto insidePage = image.getPixelAt (2 * (8 + 4), 2 * (78 + 4));
            const bool hasCards = ! p.getTab (tab).getCards().isEmpty();
            EXPECT_EQ (! coloursNear (insidePage, ThemePalette::surface), hasCards) << tab;
        }
        panel.reset();
    }
    lookAndFeel->lookAndFeel.applyPalette();
}

TEST_F (PreferencePanelSnapshotsTest, KeysPageCapturingWithAConflict)
{
    KeyboardShortcuts table;
    auto& p = openPanel();
    p.setKeyboardShortcuts (&table);
    p.loadKeyMap();
    p.showTab (PreferencePanel::keysTab);
    auto& keys = p.getKeysTab();
    keys.beginCapture (KeyboardShortcuts::primary);
    table.handleKeyPress (juce::KeyPress ('r', {}, 'r'), nullptr);
    keys.beginCapture (KeyboardShortcuts::ghost);

    const auto image = render (p, kSnapshotScale);
    writePng (image, "6-Keys-capturing");

    // A point on each button's face, clear of its centred text.
    const auto face = [&] (int row)
    {
        auto& button = keys.getKeyButton (row);
        const auto area = p.getLocalArea (&button, button.getLocalBounds());
        return image.getPixelAt (2 * (area.getX() + 8), 2 * area.getCentreY());
    };
    EXPECT_TRUE (coloursNear (face (KeyboardShortcuts::ghost), juce::Colour (KeysTab::kCaptureColour), 12));
    EXPECT_TRUE (coloursNear (face (KeyboardShortcuts::primary), juce::Colour (KeysTab::kConflictColour), 12));
    EXPECT_TRUE (coloursNear (face (KeyboardShortcuts::reference), juce::Colour (KeysTab::kConflictColour), 12));
    EXPECT_FALSE (coloursNear (face (KeyboardShortcuts::secondary), juce::Colour (KeysTab::kConflictColour), 60));
    panel.reset();
}

} // namespace orvanta::test

namespace orvanta::test
{

// The two pages in the states a user reaches: six guide lines with the add
// button disabled, and a row of the stacking list being dragged.
TEST_F (PreferencePanelSnapshotsTest, GuidelinesFullAndTracesMidDrag)
{
    auto& p = openPanel();
    auto& guidelines = p.getGuidelinesTab();
    p.showTab (PreferencePanel::guidelinesTab);
    click (guidelines.getAddButton(), { 5.0f, 5.0f });
    click (guidelines.getAddButton(), { 5.0f, 5.0f });
    toggle (guidelines.getRow (1).enabledToggle);
    EXPECT_FALSE (guidelines.getAddButton().isEnabled());
    const auto full = render (p, kSnapshotScale);
    writePng (full, "2-Guidelines-six-lines");
    // The card reaches below the sixth row: 78 + 8 + 18 + 4 + 6 x 38 + 30 + 8.
    EXPECT_FALSE (coloursNear (full.getPixelAt (2 * 300, 2 * (78 + 8 + 18 + 4 + 6 * 38 + 20)), ThemePalette::surface));

    p.showTab (PreferencePanel::tracesTab);
    auto& list = *p.getTracesTab().getCurveOrderPanel();
    list.mouseDown (makeMouseEvent (list, { 50.0f, 8.0f + 72.0f + 16.0f }));
    list.mouseDrag (makeMouseEvent (list, { 50.0f, 8.0f + 36.0f + 16.0f }));
    writePng (render (p), "1-Traces-dragging");
    EXPECT_EQ (list.getDragIndex(), 1);
    list.mouseUp (makeMouseEvent (list, { 50.0f, 8.0f + 36.0f + 16.0f }));
}

} // namespace orvanta::test
