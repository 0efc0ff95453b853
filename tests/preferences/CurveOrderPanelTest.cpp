// The stacking list: rows from the spectrum's order, drags that swap rows, and
// what a release writes into the spectrum, the settings file and the scope.

#include "preferences/CurveOrderPanel.h"

#include "preferences/PreferenceTestSupport.h"
#include "support/UiTestHelpers.h"

#include <gtest/gtest.h>

namespace orvanta::test
{

namespace
{
// Goes through the panel's getRows(), so the names come out in the order of the rows, topmost
// first. Comparing names instead of layer numbers keeps an expected list readable next to the
// numbers of the draw order, which run the other way round.
std::vector<juce::String> names (const CurveOrderPanel& panel)
{
    std::vector<juce::String> result;
    for (int layer : panel.getRows())
        result.push_back (CurveOrderPanel::layerName (layer));
    return result;
}

/** The pointer y in the middle of a row. */
float rowY (int row)
{
    // A row that does not exist still gives a usable height: rowY (4) lies below a list of three
    // rows, and the tests use it to press outside the list.
    return (float) (CurveOrderPanel::kMargin + CurveOrderPanel::kRowPitch * row + CurveOrderPanel::kRowHeight / 2);
}
} // namespace

class CurveOrderPanelTest : public PreferencesTest
{
protected:
    void SetUp() override
    {
        PreferencesTest::SetUp();
        auto& drawOrder = spectrum.getCurveDrawOrder();
        // The capture copies the spectrum's handler before the assignment replaces it, so the
        // wrapper counts and then passes the call on. Reading onChange inside the body would make
        // the wrapper call itself without end. The copy is called unchecked, so the spectrum must
        // have set a handler by now.
        drawOrder.onChange = [this, spectrumsOwn = drawOrder.onChange]
        {
            ++orderChanges;
            spectrumsOwn();
        };
    }

    // With withScope false the panel gets a null scope. The panel keeps the order it read when
    // shown, so a test sets the spectrum's order before calling this.
    std::unique_ptr<CurveOrderPanel> makePanel (bool withScope = true)
    {
        auto p = std::make_unique<CurveOrderPanel> (&spectrum, withScope ? &scope : nullptr);
        p->setBounds (0, 0, 300, 120);
        p->setVisible (true); // reads the order, as when the Traces page adds it
        return p;
    }

    // The x stays at 50 in all three helpers, so a test varies the height alone.
    void press (CurveOrderPanel& p, float y) { p.mouseDown (makeMouseEvent (p, { 50.0f, y })); }
    void drag (CurveOrderPanel& p, float y) { p.mouseDrag (makeMouseEvent (p, { 50.0f, y })); }
    void release (CurveOrderPanel& p, float y) { p.mouseUp (makeMouseEvent (p, { 50.0f, y })); }

    // Counts calls of the draw order's onChange. Assigning to the order directly does not count.
    int orderChanges = 0;
};

TEST_F (CurveOrderPanelTest, DragsSwapRowsAndTheReleaseWritesSavesAndReachesTheScope)
{
    using Names = std::vector<juce::String>;
    struct Case
    {
        const char* name;
        // Draw orders run from the bottom layer up, rows from the top down: { 1, 2, 0, 3, 4 } has
        // the traces 1, 2, 0 and so shows 0, 2, 1, which is Ghost, Secondary, Primary.
        std::vector<int> opening;
        float pressY;
        // Empty for a click; the release then happens at the press height.
        std::vector<float> dragYs;
        // The rows after the last drag but before the release.
        Names rows;
        std::vector<int> written;
        // The trace layers of the written order, without 3 and 4.
        std::vector<int> scopeOrder;
    };
    // First case traced: the rows Ghost, Secondary, Primary become Ghost, Primary, Secondary at
    // row 1 and Primary, Ghost, Secondary at row 0. Those are layers 1, 0, 2; reversed and
    // followed by 3 and 4 they give { 2, 0, 1, 3, 4 }. The second case skips row 1, so just the
    // two end rows trade places.
    const Case cases[] = {
        { "Primary up one row at a time", { 1, 2, 0, 3, 4 }, rowY (2), { rowY (1), rowY (0) },
          { "Primary", "Ghost", "Secondary" }, { 2, 0, 1, 3, 4 }, { 2, 0, 1 } },
        { "one jump from the bottom to the top swaps the two", { 1, 2, 0, 3, 4 }, rowY (2), { rowY (0) },
          { "Primary", "Secondary", "Ghost" }, { 0, 2, 1, 3, 4 }, { 0, 2, 1 } },
        { "a click rewrites the traces first, then the rest in order", { 3, 1, 2, 0, 4 }, rowY (0), {},
          { "Ghost", "Secondary", "Primary" }, { 1, 2, 0, 3, 4 }, { 1, 2, 0 } },
        // 18 px or less since the press is no swap, whatever row is under the pointer.
        { "too short a movement", { 1, 2, 0, 3, 4 }, 40.0f, { 58.0f },
          { "Ghost", "Secondary", "Primary" }, { 1, 2, 0, 3, 4 }, { 1, 2, 0 } },
        { "a press above the first row takes the first", { 1, 2, 0, 3, 4 }, -20.0f, { rowY (2) },
          { "Primary", "Secondary", "Ghost" }, { 0, 2, 1, 3, 4 }, { 0, 2, 1 } },
        { "a press below the last row takes the last", { 1, 2, 0, 3, 4 }, 500.0f, { rowY (0) },
          { "Primary", "Secondary", "Ghost" }, { 0, 2, 1, 3, 4 }, { 0, 2, 1 } },
    };
    for (const auto& c : cases)
    {
        spectrum.getCurveDrawOrder().order = c.opening;
        // No case expects { 0, 1, 2 }, so a scope that the release did not reach fails the check
        // below. The dirty flag is cleared for the same reason.
        scope.drawOrder = { 0, 1, 2 };
        scope.tracesDirty = false;
        orderChanges = 0;
        auto p = makePanel();

        press (*p, c.pressY);
        for (float y : c.dragYs)
            drag (*p, y);
        // Checked before the release: the swaps show in the list while the button is still down.
        EXPECT_EQ (names (*p), c.rows) << c.name;
        release (*p, c.dragYs.empty() ? c.pressY : c.dragYs.back());

        EXPECT_EQ (spectrum.getCurveDrawOrder().order, c.written) << c.name;
        EXPECT_EQ (storedText ("curveDrawOrder"), CurveDrawOrder::format (c.written)) << c.name;
        // One change for each gesture, however many rows it swapped: the first case swaps twice
        // and still counts 1, and a click without a swap counts 1 as well.
        EXPECT_EQ (orderChanges, 1) << c.name;
        EXPECT_EQ (scope.drawOrder, c.scopeOrder) << c.name;
        EXPECT_TRUE (scope.tracesDirty) << c.name;
        // -1 stands for no row, so the release has ended both the drag and the hover.
        EXPECT_EQ (p->getDragIndex(), -1);
        EXPECT_EQ (p->getHoverIndex(), -1);
    }
}

TEST_F (CurveOrderPanelTest, RowsShowTheTopmostTraceFirstAndTheNamesOfEveryLayer)
{
    auto p = makePanel();
    EXPECT_EQ (names (*p), (std::vector<juce::String> { "Ghost", "Secondary", "Primary" }));
    EXPECT_EQ (CurveOrderPanel::layerName (3), "Peak Hold");
    EXPECT_EQ (CurveOrderPanel::layerName (4), "Reference Lines");
    // 5 and -1 are the nearest numbers outside the known layers 0 to 4.
    EXPECT_EQ (CurveOrderPanel::layerName (5), "Unknown");
    EXPECT_EQ (CurveOrderPanel::layerName (-1), "Unknown");
}

TEST_F (CurveOrderPanelTest, DegenerateStoredOrdersNeverIndexOutOfRange)
{
    // Repeated numbers are accepted by the loader; an order without any trace
    // layer leaves the list empty.
    for (const auto& stored : { "3,3,3,3,3", "4,4,3,3,4", "1,1,1,1,1", "0,3,3,3,3" })
    {
        writeCurveDrawOrderSetting (stored);
        // Start from the default, so that the check after load() can pass only if the loader
        // really took the stored text.
        spectrum.getCurveDrawOrder().order = CurveDrawOrder::defaultOrder();
        spectrum.getCurveDrawOrder().load();
        ASSERT_EQ (CurveDrawOrder::format (spectrum.getCurveDrawOrder().order), stored);

        auto p = makePanel();
        // Above the list, at its top edge, on the first row, on a row that does not exist and far
        // below. The order is not reset between these presses, so each one works on what the
        // previous release wrote.
        for (float y : { -50.0f, 0.0f, rowY (0), rowY (4), 900.0f })
        {
            press (*p, y);
            drag (*p, rowY (2));
            drag (*p, 900.0f);
            drag (*p, -900.0f);
            release (*p, 0.0f);
        }
        // Nothing was lost or invented: the same layers, as often as before.
        auto sorted = spectrum.getCurveDrawOrder().order;
        // Sorting removes the order but keeps repeats, so a lost or doubled layer still shows as a
        // difference.
        auto expected = CurveDrawOrder::parse (stored);
        std::sort (sorted.begin(), sorted.end());
        std::sort (expected.begin(), expected.end());
        EXPECT_EQ (sorted, expected) << stored;

        juce::Image image (juce::Image::ARGB, 300, 120, true);
        juce::Graphics g (image);
        // There is no picture to compare; painting just has to get through an empty list or
        // repeated layers.
        p->paintEntireComponent (g, false);
    }
}

TEST_F (CurveOrderPanelTest, AnOrderThatChangedLengthIsNotWrittenButTheScopeStillFollows)
{
    auto p = makePanel();
    press (*p, rowY (2));
    // The panel now holds Primary, Secondary, Ghost, which is { 0, 2, 1 } from the bottom up. The
    // scope is expected to get exactly this below.
    drag (*p, rowY (0));
    // Something else replaced the spectrum's order in between, by one with a
    // single trace layer: three rows and four other layers make seven.
    spectrum.getCurveDrawOrder().order = { 3, 3, 1, 4, 4 };
    release (*p, rowY (0));
    EXPECT_EQ (spectrum.getCurveDrawOrder().order, (std::vector<int> { 3, 3, 1, 4, 4 }));
    // The text storedText gives for a key that is not in the file, so the refused order was not
    // saved either.
    EXPECT_EQ (storedText ("curveDrawOrder"), "<absent>");
    EXPECT_EQ (orderChanges, 0);
    EXPECT_EQ (scope.drawOrder, (std::vector<int> { 0, 2, 1 }));

    // Without a scope the release only writes the spectrum.
    spectrum.getCurveDrawOrder().order = CurveDrawOrder::defaultOrder();
    auto q = makePanel (false);
    press (*q, rowY (0));
    release (*q, rowY (0));
    // The count was still 0 after the refused write, so this one change comes from the second
    // panel's click.
    EXPECT_EQ (orderChanges, 1);
}

TEST_F (CurveOrderPanelTest, PaintsTheDraggedAndHoveredRowsInTheAccent)
{
    auto p = makePanel();
    // Paints into a fresh, cleared image each time, so nothing of an earlier state shows through.
    const auto paint = [&p]
    {
        juce::Image image (juce::Image::ARGB, 300, 120, true);
        juce::Graphics g (image);
        p->paintEntireComponent (g, false);
        return image;
    };
    // A point inside row r, clear of its text and grip.
    const auto probe = [] (const juce::Image& image, int row) { return image.getPixelAt (200, 8 + 36 * row + 3); };

    auto idle = paint();
    EXPECT_TRUE (coloursNear (probe (idle, 0), ThemePalette::surface));
    EXPECT_TRUE (coloursNear (idle.getPixelAt (2, 2), ThemePalette::surface));

    press (*p, rowY (2));
    // 10 px is within the 18 px that do not count as a drag, so the row stays at index 2 but is
    // both pressed and hovered.
    drag (*p, rowY (2) - 10.0f); // hover over the dragged row, no swap
    auto dragging = paint();
    const auto accent = ThemePalette::accent;
    // Two translucent accent layers over the surface, 0x26 (38 of 255, about 15 %) and 0x4c (76 of
    // 255, about 30 %), because the row is hovered and dragged at once. Either layer alone would
    // give a weaker colour.
    const auto both = ThemePalette::surface.overlaidWith (accent.withAlpha ((juce::uint8) 0x26))
                          .overlaidWith (accent.withAlpha ((juce::uint8) 0x4c));
    EXPECT_TRUE (coloursNear (probe (dragging, 2), both));
    EXPECT_TRUE (coloursNear (probe (dragging, 0), ThemePalette::surface));

    drag (*p, rowY (1));
    auto swapped = paint();
    // The accent follows the dragged trace to its new row, and the row it left goes back to the
    // plain surface.
    EXPECT_TRUE (coloursNear (probe (swapped, 1), both));
    EXPECT_TRUE (coloursNear (probe (swapped, 2), ThemePalette::surface));
}

} // namespace orvanta::test
