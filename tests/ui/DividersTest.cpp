/*
 * Drives a draggable panel divider with synthetic mouse events and checks the steps it reports and
 * the colours it paints, then checks a plain vertical divider's drawing and its transparency to
 * clicks. Drag tests send a press first, since it sets the position that the first step is
 * measured from; each later step is measured from the drag before it. Paint tests render the
 * component and compare single pixels.
 */
#include "ui/Dividers.h"

#include "support/UiTestHelpers.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvanta::test
{

namespace
{
// Holds a divider 6 pixels wide inside a parent and collects in steps what its onDrag callback
// reports, in order.
class PanelDividerTest : public PaletteRestoringTest
{
protected:
    void SetUp() override
    {
        parent.setSize (400, 200);
        parent.addAndMakeVisible (divider);
        divider.setBounds (200, 0, 6, 200);
        divider.onDrag = [this] (float step) { steps.push_back (step); };
    }

    void TearDown() override
    {
        // The scale belongs to the process-wide Desktop, so a changed value would carry over into
        // later tests.
        juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
        PaletteRestoringTest::TearDown();
    }

    // Positions are relative to the divider, so a negative x lies to its left. The divider stays
    // at x 200 here, as the callback only records.
    void press (float x) { divider.mouseDown (makeMouseEvent (divider, { x, 50.0f })); }
    void drag (float x) { divider.mouseDrag (makeMouseEvent (divider, { x, 50.0f })); }

    juce::Component parent;
    PanelDivider divider;
    std::vector<float> steps;
};
} // namespace

TEST_F (PanelDividerTest, DragStepsArePreviousMinusCurrentInLogicalPixels)
{
    press (3.0f);
    drag (-7.0f);  // 10 to the left
    drag (3.0f);   // back
    drag (-20.5f); // further left
    drag (-18.0f);
    ASSERT_EQ (steps.size(), 4u);
    EXPECT_FLOAT_EQ (steps[0], 10.0f);
    EXPECT_FLOAT_EQ (steps[1], -10.0f);
    EXPECT_FLOAT_EQ (steps[2], 23.5f);
    EXPECT_FLOAT_EQ (steps[3], -2.5f);

    // The steps telescope: 10 - 10 + 23.5 - 2.5 = 21, the press position 3 minus the last position
    // -18. An owner adding them up therefore ends where the mouse is.
    float sum = 0.0f;
    for (auto s : steps)
        sum += s;
    EXPECT_FLOAT_EQ (sum, 3.0f - -18.0f);
}

TEST_F (PanelDividerTest, TheGlobalScaleIsNotRemovedTwice)
{
    // JUCE 7 reports screen positions in logical pixels already: a logical
    // move of 10 stays a step of 10 at a global scale of 2 (dividing again
    // would halve it).
    juce::Desktop::getInstance().setGlobalScaleFactor (2.0f);
    press (3.0f);
    drag (-7.0f);
    ASSERT_EQ (steps.size(), 1u);
    EXPECT_FLOAT_EQ (steps[0], 10.0f);
}

TEST_F (PanelDividerTest, StaysLitWhileDraggingUntilReleased)
{
    const auto lit = ThemePalette::primary.withAlpha ((juce::uint8) 0x73);
    const juce::Colour backdrop (0xff000000);
    // Renders afresh on each call, so every check sees the current hover and drag state. Pixel (3,
    // 100) lies inside the 6 by 200 divider.
    const auto colourAt = [&] { return renderThroughParent (divider, backdrop).getPixelAt (3, 100); };

    EXPECT_TRUE (coloursNear (colourAt(), ThemePalette::border));

    divider.mouseEnter (makeMouseEvent (divider, { 3.0f, 50.0f }));
    EXPECT_TRUE (coloursNear (colourAt(), backdrop.overlaidWith (lit)));

    // Leaving the divider in mid-drag must not clear the highlight; only the release, here outside
    // its bounds at x 40, does.
    press (3.0f);
    divider.mouseExit (makeMouseEvent (divider, { 40.0f, 50.0f }));
    EXPECT_TRUE (divider.isDragging());
    EXPECT_TRUE (coloursNear (colourAt(), backdrop.overlaidWith (lit)));

    divider.mouseUp (makeMouseEvent (divider, { 40.0f, 50.0f }));
    EXPECT_TRUE (coloursNear (colourAt(), ThemePalette::border));
    EXPECT_EQ (divider.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::LeftRightResizeCursor));
}

using VerticalDividerTest = PaletteRestoringTest;

TEST_F (VerticalDividerTest, DrawsOneCentredPixelBetweenItsInsets)
{
    VerticalDivider divider;
    divider.setSize (9, 30);
    const auto image = renderThroughParent (divider);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 9; ++x)
        {
            // The line has an inset of 8 at both ends: at height 30 it covers rows 8 to 21, in the
            // middle column of 9.
            const auto expectLine = x == 4 && y >= 8 && y < 22;
            EXPECT_EQ (image.getPixelAt (x, y), expectLine ? ThemePalette::border : juce::Colour())
                << x << ", " << y;
        }

    // The two insets use up 16 pixels, so heights of 16 and less leave no line.
    for (int height : { 16, 10, 0 })
    {
        divider.setSize (9, height);
        // Height 0 has no pixels to read; only the resize is exercised.
        if (height == 0)
            continue;
        const auto empty = renderThroughParent (divider);
        for (int y = 0; y < height; ++y)
            EXPECT_TRUE (empty.getPixelAt (4, y).isTransparent()) << height;
    }
}

TEST_F (VerticalDividerTest, ClicksReachTheComponentBeneath)
{
    juce::Component parent, beneath;
    VerticalDivider divider;
    parent.setSize (100, 40);
    parent.setVisible (true);
    parent.addAndMakeVisible (beneath);
    parent.addAndMakeVisible (divider);
    beneath.setBounds (0, 0, 100, 40);
    divider.setBounds (40, 0, 9, 40);

    EXPECT_EQ (parent.getComponentAt (44, 20), &beneath);
    // Turning click interception on makes the divider the hit at the same point, which shows that
    // the earlier result came from its click setting and not from its bounds or stacking order.
    divider.setInterceptsMouseClicks (true, true);
    EXPECT_EQ (parent.getComponentAt (44, 20), &divider);
}

} // namespace orvanta::test
