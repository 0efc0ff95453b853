/*
 * Checks EditorLayout::compute, which turns an area, the panel switches and a side panel width
 * into a slot (bounds plus a shown flag) for each main part of the editor. The first test runs a
 * table of inputs and compares eight slots per row. The second checks the overlay rectangles,
 * which carry no flag and must be the same in and out of full screen. No component is created, so
 * a failure points at the layout arithmetic.
 */
#include "editor/EditorLayout.h"

#include <gtest/gtest.h>

namespace orvanta::test
{

namespace
{
using R = juce::Rectangle<int>;

// Puts the flag before the bounds in failure messages, so a hidden slot that still carries bounds
// can be told from a shown one.
std::string describe (const EditorLayout::Slot& slot)
{
    return (slot.shown ? "shown " : "hidden ") + slot.bounds.toString().toStdString();
}
} // namespace

// Each row: the inputs, then where the main parts go. An empty rectangle means
// the part is hidden.
TEST (EditorLayoutTest, PlacesEveryPartForEachCombinationOfPanels)
{
    struct Case
    {
        const char* name;
        EditorLayout::Input input;
        R header, view, strip, footer, hintBar, divider, lufs, stereo;
    };
    const R area (0, 0, 1100, 600);
    // Heights add up from the edges: of 600, the header takes 40, the footer 52 and the hint bar
    // 24, which leaves the view 484, or 428 with the 56 high strip. A side panel takes its width
    // and a 5 wide divider from the view: 1076 - 180 - 5 = 891.
    const Case cases[] = {
        { "plain 1100 x 600", { area, false, false, false, false, 180 },
          { 12, 0, 1076, 40 }, { 12, 40, 1076, 484 }, {}, { 12, 524, 1076, 52 }, { 0, 576, 1100, 24 }, {}, {}, {} },
        { "reference strip", { area, false, false, false, true, 180 },
          { 12, 0, 1076, 40 }, { 12, 40, 1076, 428 }, { 12, 468, 1076, 56 }, { 12, 524, 1076, 52 },
          { 0, 576, 1100, 24 }, {}, {}, {} },
        { "stereo panel", { area, false, true, false, false, 180 },
          { 12, 0, 1076, 40 }, { 12, 40, 891, 484 }, {}, { 12, 524, 1076, 52 }, { 0, 576, 1100, 24 },
          { 903, 40, 5, 484 }, {}, { 908, 40, 180, 484 } },
        { "loudness panel, 320 wide, with strip", { area, false, false, true, true, 320 },
          { 12, 0, 1076, 40 }, { 12, 40, 751, 428 }, { 12, 468, 1076, 56 }, { 12, 524, 1076, 52 },
          { 0, 576, 1100, 24 }, { 763, 40, 5, 428 }, { 768, 40, 320, 428 }, {} },
        { "both panels: loudness 240 high above stereo", { area, false, true, true, false, 180 },
          { 12, 0, 1076, 40 }, { 12, 40, 891, 484 }, {}, { 12, 524, 1076, 52 }, { 0, 576, 1100, 24 },
          { 903, 40, 5, 484 }, { 908, 40, 180, 240 }, { 908, 280, 180, 244 } },
        { "full screen hides everything but the view and the hint bar", { area, true, true, true, true, 180 },
          {}, { 0, 0, 1100, 576 }, {}, {}, { 0, 576, 1100, 24 }, {}, {}, {} },
        { "full screen at 1920 x 1080", { { 0, 0, 1920, 1080 }, true, false, false, false, 180 },
          {}, { 0, 0, 1920, 1056 }, {}, {}, { 0, 1056, 1920, 24 }, {}, {}, {} },
        { "full screen, content root 20 high", { { 0, 0, 1100, 20 }, true, false, false, false, 180 },
          {}, { 0, 0, 1100, 0 }, {}, {}, { 0, -4, 1100, 24 }, {}, {}, {} },
        { "2200 x 1200 with strip and stereo", { { 0, 0, 2200, 1200 }, false, true, false, true, 200 },
          { 12, 0, 2176, 40 }, { 12, 40, 1971, 1028 }, { 12, 1068, 2176, 56 }, { 12, 1124, 2176, 52 },
          { 0, 1176, 2200, 24 }, { 1983, 40, 5, 1028 }, {}, { 1988, 40, 200, 1028 } },
    };

    for (const auto& c : cases)
    {
        const auto layout = EditorLayout::compute (c.input);
        const auto check = [&c] (const EditorLayout::Slot& slot, R expected, const char* part, bool zeroSized = false) {
            // An empty rectangle normally means hidden, and then the bounds are not compared.
            // zeroSized is for the full screen row with a 20 high root: the 24 high hint bar
            // starts at -4 and the view is left 0 high, yet it must still count as shown.
            const bool shouldShow = ! expected.isEmpty() || zeroSized;
            EXPECT_EQ (slot.shown, shouldShow) << c.name << ": " << part << " " << describe (slot);
            if (shouldShow)
                EXPECT_EQ (slot.bounds, expected) << c.name << ": " << part << " " << describe (slot);
        };
        check (layout.header, c.header, "header");
        check (layout.view, c.view, "view", c.input.fullscreen);
        check (layout.referenceStrip, c.strip, "reference strip");
        check (layout.footer, c.footer, "footer");
        check (layout.hintBar, c.hintBar, "hint bar");
        check (layout.divider, c.divider, "divider");
        check (layout.lufsPanel, c.lufs, "loudness panel");
        check (layout.stereoPanel, c.stereo, "stereo panel");
    }
}

TEST (EditorLayoutTest, OverlaysFollowTheAreaInBothModes)
{
    for (const bool fullscreen : { false, true })
    {
        const auto layout = EditorLayout::compute ({ { 0, 0, 1101, 601 }, fullscreen, false, false, false, 180 });
        EXPECT_EQ (layout.backdrop, R (0, 0, 1101, 601));
        EXPECT_EQ (layout.gameOverlay, R (0, 0, 1101, 601));
        // The 620 wide panel ends 8 short of the right edge: 1101 - 8 - 620 = 473.
        EXPECT_EQ (layout.preferencesPanel, R (473, 36, 620, 550));
        EXPECT_EQ (layout.calibrationPanel, R (473, 36, 620, 450));
        EXPECT_EQ (layout.aboutPanel, R (370, 150, 360, 300)); // integer halves of 1101 and 601
        EXPECT_EQ (layout.performanceDisplay, R (2, 2, 210, 178));
    }
}

} // namespace orvanta::test
