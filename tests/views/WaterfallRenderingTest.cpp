// Headless renders of the waterfall, probed at positions computed from its
// layout: plot at (40, 24), 62 pixels narrower and 50 shorter than the view;
// in split view the input's pane on top, a 4-pixel gap, the comparison pane.

#include "views/WaterfallColourMaps.h"
#include "views/WaterfallTestSupport.h"
#include "support/RenderHelpers.h"
#include "support/SnapshotFiles.h"
#include "support/UiTestHelpers.h"
#include "ui/ThemePalette.h"
#include "visualizers/FrequencyAxis.h"

#include <gtest/gtest.h>

#include <set>

namespace orvanta::test
{

namespace
{
constexpr int kPlotX = 40;
constexpr int kPlotY = 24;
constexpr int kPlotW = 800;
constexpr int kPlotH = 300;

/** An alpha blend of src over an opaque dst. */
juce::Colour overOpaque (juce::Colour dst, juce::Colour src) { return dst.interpolatedWith (src.withAlpha (1.0f), src.getFloatAlpha()); }

// One level across the whole width lets a test probe whichever column is free of grid lines and
// still know what to expect.
std::vector<float> levelRow (int width, float db) { return std::vector<float> ((size_t) width, db); }

// Holds one view at 48 kHz, laid out and ticked once before each test, and the helpers that turn
// frequencies into columns of the rendered image. Tests push rows straight into the panes where
// exact levels matter, and feed audio where the analysis has to take part.
class WaterfallRenderingTest : public PaletteRestoringTest
{
protected:
    void SetUp() override { place (view, kPlotW + 62, kPlotH + 50, 48000.0); }

    // The tick comes last so that it runs with the size and the rate already set. Tests read the
    // frequency range right after this call: 96000 must give a top of 48 kHz.
    static void place (WaterfallView& v, int w, int h, double rate)
    {
        v.setBounds (0, 0, w, h);
        v.setVisible (true);
        v.setSampleRate (rate);
        v.timerCallback();
    }

    // The range maps a frequency to a position within the plot, so the plot's left edge is added
    // before rounding. The top of the range lands on column 840, one past the plot's last column
    // of pixels.
    int lineColumn (float hz) const
    {
        return (int) std::lroundf (view.getRange().frequencyToX (hz, (float) kPlotW) + (float) kPlotX);
    }

    /** Every column on which the grid draws a line. */
    std::set<int> gridColumns() const
    {
        // A set, because the labelled and unlabelled frequencies overlap, 1 kHz being in both.
        std::set<int> columns;
        const auto add = [&] (float f)
        {
            // Both ends count: a line exactly at the top of the range is drawn on the plot's right
            // edge.
            if (f >= view.getRange().minFreq && f <= view.getRange().maxFreq)
                columns.insert (lineColumn (f));
        };
        frequencyaxis::forEachMinorFrequency (false, frequencyaxis::minorGridTop (view.getRange().maxFreq), add);
        for (float f : frequencyaxis::kLogFrequencies)
            add (f);
        return columns;
    }

    /** A plot column at least two pixels from every grid line. */
    int clearColumn() const
    {
        // The grid is drawn over the rows, so exact colour comparisons need a column that no line
        // touches, not even with a blended edge. The result is a column of the view, not of the
        // plot, and -1 if no column qualifies.
        const auto lines = gridColumns();
        for (int x = kPlotX + 10; x < kPlotX + kPlotW; ++x)
            if (! lines.count (x - 2) && ! lines.count (x - 1) && ! lines.count (x) && ! lines.count (x + 1)
                && ! lines.count (x + 2))
                return x;
        return -1;
    }

    // The alpha of 92 replaces the grid colour's own alpha instead of multiplying it, so an
    // unlabelled line covers about 36 percent (92 / 255) of the background.
    juce::Colour minorLine() const { return overOpaque (view.getBackgroundColour(), view.getGridColour().withAlpha ((juce::uint8) 92)); }

    WaterfallProbe view;
};
} // namespace

TEST_F (WaterfallRenderingTest, ColourTablesHitTheAnchorsExactly)
{
    struct Case
    {
        int map, index;
        juce::uint8 r, g, b;
    };
    // Each case gives the map, the table index and the expected red, green and blue. Both ends of
    // all four maps are checked, and one inner entry of map 0.
    const Case cases[] = {
        { 0, 0, 0, 0, 0 },        { 0, 255, 255, 255, 255 }, { 0, 38, 0, 0, 159 },
        { 1, 0, 0, 0, 4 },        { 1, 255, 252, 255, 164 }, { 2, 0, 68, 1, 84 },
        { 2, 255, 253, 231, 37 }, { 3, 0, 0, 0, 0 },         { 3, 255, 255, 255, 255 },
    };
    for (const auto& c : cases)
    {
        view.setColourMap (c.map);
        EXPECT_EQ (view.getColourTable()[(size_t) c.index], juce::Colour (c.r, c.g, c.b)) << c.map << " " << c.index;
    }

    // Map 3 is a plain grey ramp, so entry i must have i in all three channels; a rounding slip
    // anywhere in the table shows up here.
    view.setColourMap (3);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (view.getColourTable()[(size_t) i], juce::Colour ((juce::uint8) i, (juce::uint8) i, (juce::uint8) i));

    // The view clamps a map number to 0..3, so 7 becomes 3 and -2 becomes 0. The free function
    // treats a number beyond the last map differently: 9 gives the colours of map 0. A ramp
    // without stops gives opaque black.
    view.setColourMap (7);
    EXPECT_EQ (view.getColourMap(), 3);
    view.setColourMap (-2);
    EXPECT_EQ (view.getColourMap(), 0);
    EXPECT_EQ (colourMapColour (9, 1.0f), colourMapColour (0, 1.0f));
    EXPECT_EQ (interpolateColourRamp (nullptr, 0, 0.5f), juce::Colour (0xff000000));
}

TEST_F (WaterfallRenderingTest, RowsFillTheRingUpwardAndKeepTheirLevels)
{
    // Five columns by three rows is small enough to follow the ring by hand. The 15 values start
    // as kEmpty, which is distinct from level 0.
    WaterfallPane pane;
    view.resizePane (pane, { 0, 0, 5, 3 });
    ASSERT_TRUE (pane.image.isValid());
    EXPECT_EQ (pane.values, std::vector<float> (15, WaterfallPane::kEmpty));

    // Levels map -100..0 dB to 0..1 and are clamped, so -50 dB becomes 0.5 and 20 dB becomes 1.
    // The first row goes into the bottom line of the image, and later rows move up from there.
    ASSERT_TRUE (view.pushRow (pane, { -100.0f, -50.0f, 0.0f, -50.0f, 20.0f }));
    EXPECT_EQ (pane.writeRow, 2);
    EXPECT_EQ (paneRow (pane, 0), (std::vector<float> { 0.0f, 0.5f, 1.0f, 0.5f, 1.0f }));
    const auto& table = view.getColourTable();
    // Level 0.5 times 255 is 127.5, which rounds up to entry 128.
    EXPECT_EQ (pane.image.getPixelAt (1, 2), table[128]);
    EXPECT_EQ (pane.image.getPixelAt (2, 2), table[255]);
    EXPECT_EQ (pane.image.getPixelAt (1, 1), view.getBackgroundColour());

    // A row of the wrong length (the plot changed size in between) changes nothing.
    const auto before = pane.image.createCopy();
    EXPECT_FALSE (view.pushRow (pane, levelRow (4, 0.0f)));
    EXPECT_EQ (pane.writeRow, 2);
    EXPECT_EQ (pane.image.getPixelAt (0, 1), before.getPixelAt (0, 1));

    // Two more rows take the write row from 2 through 1 to 0, which fills the pane.
    view.pushRow (pane, levelRow (5, -50.0f));
    view.pushRow (pane, levelRow (5, -50.0f));
    EXPECT_EQ (pane.writeRow, 0);

    // Brightness scales the levels of rows added from now on.
    view.setBrightness (2.0f);
    view.pushRow (pane, levelRow (5, -50.0f));
    EXPECT_EQ (paneRow (pane, 0), std::vector<float> (5, 1.0f));
    EXPECT_EQ (paneRow (pane, 1), std::vector<float> (5, 0.5f));

    // A pane without width gets no image. The empty row has the matching length of zero and must
    // still be refused.
    WaterfallPane empty;
    view.resizePane (empty, { 10, 10, 0, 40 });
    EXPECT_FALSE (empty.image.isValid());
    EXPECT_FALSE (view.pushRow (empty, {}));
}

TEST_F (WaterfallRenderingTest, NewestRowIsDrawnOnTopAndTheOldestAtTheBottom)
{
    const int x = clearColumn();
    ASSERT_GT (x, 0);
    const auto& table = view.getColourTable();
    // The inverse of the level mapping: row i gets the level whose colour is entry i modulo 256,
    // so a pixel's colour tells which row it shows. For i = 1 that is about -99.6 dB, or level 1 /
    // 255.
    const auto levelOf = [] (int i) { return -100.0f + 100.0f * (float) (i % 256) / 255.0f; };

    view.pushRow (view.mainPane, levelRow (kPlotW, levelOf (1)));
    auto image = render (view);
    EXPECT_EQ (image.getPixelAt (x, kPlotY), table[1]);
    EXPECT_EQ (image.getPixelAt (x, kPlotY + 1), view.getBackgroundColour());

    // kPlotH + 1 rows: the ring wrapped once, the first row is gone, and both
    // pieces of the image are drawn.
    for (int i = 2; i <= kPlotH + 1; ++i)
        view.pushRow (view.mainPane, levelRow (kPlotW, levelOf (i)));
    EXPECT_EQ (view.getMainPane().writeRow, kPlotH - 1);
    image = render (view);
    // Row 301 is on top with entry 45, row 300 below it with entry 44, and row 2 at the bottom,
    // since row 1 was overwritten.
    EXPECT_EQ (image.getPixelAt (x, kPlotY), table[(kPlotH + 1) % 256]);
    EXPECT_EQ (image.getPixelAt (x, kPlotY + 1), table[kPlotH % 256]);
    EXPECT_EQ (image.getPixelAt (x, kPlotY + kPlotH - 1), table[2]);
    EXPECT_EQ (image.getPixelAt (x, kPlotY + kPlotH), view.getBackgroundColour());
}

// On a display that scales by a fraction the ring's two pieces would meet
// inside a device pixel: a pane of equal rows must still show one colour on
// every device line it covers whole, wherever the ring's seam lies.
TEST_F (WaterfallRenderingTest, FractionalScalesShowNoSeamBetweenTheRingsPieces)
{
    const int x = clearColumn();
    ASSERT_GT (x, 0);
    // Fills the whole pane, so that no empty line can be mistaken for a seam.
    for (int i = 0; i < kPlotH; ++i)
        view.pushRow (view.mainPane, levelRow (kPlotW, -40.0f));
    const auto expected = render (view).getPixelAt (x, kPlotY);

    // The counts add up: 1, 138 and 436 rows after the fill leave the write row at 299, 162 and
    // 164. With the first, the pieces meet at y = 25, which is 31.25 device lines at scale 1.25
    // and so falls inside a device pixel.
    for (const int rowsMore : { 1, 137, 298 })
    {
        for (int i = 0; i < rowsMore; ++i)
            view.pushRow (view.mainPane, levelRow (kPlotW, -40.0f));
        for (const float scale : { 1.25f, 1.5f, 1.75f })
        {
            const auto image = render (view, scale);
            // The middle of the scaled column, which stays clear of the neighbouring grid lines.
            const int column = (int) ((float) x * scale + 0.5f * scale);
            // Rounding inwards leaves out device lines that the pane covers only in part, as those
            // blend with the background.
            const int top = (int) std::ceil ((float) kPlotY * scale);
            const int bottom = (int) std::floor ((float) (kPlotY + kPlotH) * scale);
            for (int y = top; y < bottom; ++y)
                ASSERT_EQ (image.getPixelAt (column, y), expected)
                    << "device line " << y << " at scale " << scale << ", write row " << view.getMainPane().writeRow;
        }
    }
}

TEST_F (WaterfallRenderingTest, NewColourMapRecoloursTheHistoryAndLeavesEmptyPixels)
{
    for (float db : { -90.0f, -50.0f, -10.0f })
        view.pushRow (view.mainPane, levelRow (kPlotW, db));
    // The image is recoloured from the levels stored with the pane, so the rows need no new
    // analysis.
    view.setColourMap (1);

    const auto& image = view.getMainPane().image;
    const int top = view.getMainPane().writeRow;
    // The pushed levels are 0.1, 0.5 and 0.9, which times 255 round to entries 26, 128 and 230;
    // the newest row, -10 dB, comes first.
    const auto fire = [] (int index) { return colourMapColour (1, (float) index / 255.0f); };
    EXPECT_EQ (image.getPixelAt (7, top), fire (230));
    EXPECT_EQ (image.getPixelAt (7, (top + 1) % kPlotH), fire (128));
    EXPECT_EQ (image.getPixelAt (7, (top + 2) % kPlotH), fire (26));
    // A line that never received a row keeps the background instead of taking entry 0 of the new
    // map.
    EXPECT_EQ (image.getPixelAt (7, (top + 3) % kPlotH), view.getBackgroundColour());
    EXPECT_EQ (image.getPixelAt (7, 0), view.getBackgroundColour());
}

TEST_F (WaterfallRenderingTest, SplitViewLaysOutTwoPanesWithAGap)
{
    struct Case
    {
        int plotH;
        juce::Rectangle<int> main, ghost;
    };
    // The gap is taken off first and the rest is halved, with an odd pixel going to the input: 301
    // - 4 = 297 gives 149 and 148. At height 5 only one line is left, and at 3 the gap shrinks to
    // the plot's height, so both panes are empty.
    const Case cases[] = {
        { 300, { 40, 24, kPlotW, 148 }, { 40, 176, kPlotW, 148 } },
        { 301, { 40, 24, kPlotW, 149 }, { 40, 177, kPlotW, 148 } },
        { 5, { 40, 24, kPlotW, 1 }, { 40, 29, kPlotW, 0 } },
        { 3, { 40, 24, kPlotW, 0 }, { 40, 27, kPlotW, 0 } },
    };
    view.setSplitView (true);
    for (const auto& c : cases)
    {
        view.setSize (kPlotW + 62, c.plotH + 50);
        EXPECT_EQ (view.getMainPane().bounds, c.main) << c.plotH;
        EXPECT_EQ (view.getGhostPane().bounds, c.ghost) << c.plotH;
        EXPECT_EQ (view.getMainPane().image.isValid(), ! c.main.isEmpty()) << c.plotH;
        EXPECT_EQ (view.getGhostPane().image.isValid(), ! c.ghost.isEmpty()) << c.plotH;
    }

    // The plot still has the last case's height of 3, all of which goes back to the input's pane.
    view.setSplitView (false);
    EXPECT_EQ (view.getMainPane().bounds, juce::Rectangle<int> (40, 24, kPlotW, 3));
    EXPECT_FALSE (view.getGhostPane().image.isValid());
}

TEST_F (WaterfallRenderingTest, SplitViewWithoutComparisonSignalShowsTheLowestColourUnderREF)
{
    view.setSplitView (true);
    ToneSource tone;
    for (int i = 0; i < 12; ++i)
        feedTick (view, kTickSamples, [&] { return tone.next(); });

    const auto ghostRow = paneRow (view.getGhostPane(), 0);
    ASSERT_EQ ((int) ghostRow.size(), kPlotW);
    // Level 0, not kEmpty: rows do arrive in the comparison pane even though nothing was pushed
    // for it.
    EXPECT_EQ (ghostRow, std::vector<float> ((size_t) kPlotW, 0.0f));
    const auto mainRow = paneRow (view.getMainPane(), 0);
    EXPECT_GT (*std::max_element (mainRow.begin(), mainRow.end()), 0.9f);

    const auto image = render (view);
    const auto& ghost = view.getGhostPane().bounds;
    const int x = clearColumn();
    EXPECT_EQ (image.getPixelAt (x, ghost.getY()), view.getColourTable()[0]);
    // "REF" in the pane's top-left corner, in the reference colour (the grid
    // lines that cross the box are grey).
    const auto hasReferenceInk = [&] (juce::Rectangle<int> area)
    {
        for (int py = area.getY(); py < area.getBottom(); ++py)
            for (int px = area.getX(); px < area.getRight(); ++px)
                if (coloursNear (image.getPixelAt (px, py), ThemePalette::referenceMid, 40))
                    return true;
        return false;
    };
    EXPECT_TRUE (hasReferenceInk ({ ghost.getX() + 4, ghost.getY() + 2, 40, 14 }));
    // The same box 18 pixels lower must have no such colour, which shows that the ink above
    // belongs to the label.
    EXPECT_FALSE (hasReferenceInk ({ ghost.getX() + 4, ghost.getY() + 20, 40, 14 }));
}

TEST_F (WaterfallRenderingTest, GridFollowsNyquistAt96kHz)
{
    place (view, kPlotW + 62, kPlotH + 50, 96000.0);
    ASSERT_FLOAT_EQ (view.getRange().maxFreq, 48000.0f);
    auto image = render (view);
    // No rows have been pushed, so halfway down the plot only grid lines differ from the
    // background.
    const int y = kPlotY + kPlotH / 2;
    const auto background = view.getBackgroundColour();

    for (float f = 21000.0f; f <= 48000.0f; f += 1000.0f)
        if (f != 30000.0f && f != 40000.0f)
            EXPECT_TRUE (coloursNear (image.getPixelAt (lineColumn (f), y), minorLine())) << f;
    // 1 kHz is both an unlabelled and a labelled line: two blends.
    const auto labelledLine = overOpaque (minorLine(), view.getGridColour());
    EXPECT_TRUE (coloursNear (image.getPixelAt (lineColumn (1000.0f), y), labelledLine));
    EXPECT_TRUE (coloursNear (image.getPixelAt (lineColumn (1250.0f) , y), background));

    const int labelTop = kPlotY + kPlotH + 2;
    for (float f : { 30000.0f, 40000.0f, 20000.0f })
        EXPECT_TRUE (hasInk (image, { (int) view.getRange().frequencyToX (f, kPlotW) + kPlotX - 18, labelTop, 36, 14 },
                             background))
            << f;

    // Without following, the axis ends at 20 kHz: no line beyond the plot.
    view.setFollowNyquist (false);
    ASSERT_FLOAT_EQ (view.getRange().maxFreq, 20000.0f);
    image = render (view);
    EXPECT_TRUE (coloursNear (image.getPixelAt (kPlotX + kPlotW, y), labelledLine));
    // The line at 20 kHz takes column 840 itself; the box covers the 21 columns from there to the
    // view's right edge.
    EXPECT_FALSE (hasInk (image, { kPlotX + kPlotW + 1, kPlotY, 21, kPlotH }, background));
}

TEST_F (WaterfallRenderingTest, GridAt48kHzEndsAt24kHzWithoutTheHighLabels)
{
    ASSERT_FLOAT_EQ (view.getRange().maxFreq, 24000.0f);
    const auto image = render (view);
    const int y = kPlotY + kPlotH / 2;
    for (float f : { 21000.0f, 22000.0f, 23000.0f, 24000.0f })
        EXPECT_TRUE (coloursNear (image.getPixelAt (lineColumn (f), y), minorLine())) << f;
    // 24 kHz is the plot's right edge; 30k and 40k would lie beyond it.
    EXPECT_EQ (lineColumn (24000.0f), kPlotX + kPlotW);
    EXPECT_FALSE (hasInk (image, { kPlotX + kPlotW + 1, kPlotY, 21, kPlotH + 26 }, view.getBackgroundColour()));
}

TEST_F (WaterfallRenderingTest, NarrowViewHasNoPlotNoPanesAndNoGrid)
{
    // The layout needs 62 pixels beside the plot, so a view of 50 must end with a width of 0, not
    // -12. Feeding it audio must still work and draw nothing.
    view.setSize (50, kPlotH + 50);
    EXPECT_EQ (view.getPlotBounds().getWidth(), 0);
    EXPECT_FALSE (view.getMainPane().image.isValid());
    ToneSource tone;
    for (int i = 0; i < 12; ++i)
        feedTick (view, kTickSamples, [&] { return tone.next(); });
    EXPECT_FALSE (hasInk (render (view), { 0, 0, 50, kPlotH + 50 }, view.getBackgroundColour()));
}

TEST_F (WaterfallRenderingTest, ThemeChangeTakesThePaletteAndEmptiesThePanes)
{
    view.pushRow (view.mainPane, levelRow (kPlotW, 0.0f));
    // The palette changes first, because the view takes its colours from it in
    // refreshThemeColours.
    setTheme (ThemePalette::kLight);
    view.refreshThemeColours();
    EXPECT_EQ (view.getBackgroundColour(), ThemePalette::background);
    EXPECT_EQ (view.getTextColour(), ThemePalette::textDim);
    EXPECT_EQ (view.getGridColour(), ThemePalette::grid.withAlpha ((juce::uint8) 128));
    EXPECT_EQ (view.getMainPane().image.getPixelAt (3, view.getMainPane().writeRow), ThemePalette::background);
    EXPECT_TRUE (coloursNear (render (view).getPixelAt (clearColumn(), kPlotY), ThemePalette::background));
}

// A logarithmic sweep from 30 Hz to 18 kHz in the input and the same sweep
// downward in the comparison signal draw two diagonals: each newer row of the
// input peaks further right. The picture is written to the build tree
// (waterfall/waterfall-sweep.png) for a look.
TEST_F (WaterfallRenderingTest, SweepDrawsADiagonal)
{
    constexpr int kW = 1100, kH = 600;
    WaterfallProbe sweepView;
    place (sweepView, kW, kH, 48000.0);
    sweepView.setSplitView (true);

    // As long as the input's pane fills in rows at 120 rows per second.
    constexpr double kRate = 48000.0, kSeconds = 2.2, kLow = 30.0, kHigh = 18000.0;
    // The exponent per sample that takes kLow to kHigh in exactly kSeconds. The plot is 550 high,
    // so the input's pane has 273 rows, and 2.2 seconds fill 264 of them.
    const double k = std::log (kHigh / kLow) / (kSeconds * kRate);
    double phase = 0.0, reversePhase = 0.0;
    long n = 0, m = 0;
    const auto total = (long) (kSeconds * kRate);
    const auto up = [&] {
        // The last tick may run past the end of the sweep; the limit then holds the final
        // frequency.
        const double hz = kLow * std::exp (k * (double) std::min (n, total));
        // The phase is summed sample by sample, since multiplying a changing frequency by the time
        // would give the wrong pitch.
        phase += 2.0 * 3.141592653589793 * hz / kRate;
        ++n;
        return (float) (0.5 * std::sin (phase));
    };
    const auto down = [&] {
        const double hz = kHigh * std::exp (-k * (double) std::min (m, total));
        reversePhase += 2.0 * 3.141592653589793 * hz / kRate;
        ++m;
        return (float) (0.5 * std::sin (reversePhase));
    };
    while (n < total)
        feedTick (sweepView, kTickSamples, up, down);

    const auto& pane = sweepView.getMainPane();
    // 264 rows less 12 for the warm-up leaves 252, so no empty row is probed.
    const int rows = (int) (kSeconds * 120.0) - 12;
    // Starts beyond the last column, so the newest row passes the first comparison and counts as a
    // step.
    int previous = kW;
    int rising = 0;
    for (int age = 0; age < rows; age += 8)
    {
        const int column = loudestColumn (paneRow (pane, age));
        // Age grows from new to old, so the peak must move left; one column of jitter is allowed.
        EXPECT_LE (column, previous + 1) << age;
        rising += column < previous ? 1 : 0;
        previous = column;
    }
    // There are 32 probes, and at least 29 of them must move, so a peak that stands still fails.
    EXPECT_GT (rising, rows / 8 - 3);
    EXPECT_GT (loudestColumn (paneRow (pane, 0)) - loudestColumn (paneRow (pane, rows - 1)), (kW - 62) * 3 / 4);
    EXPECT_LT (loudestColumn (paneRow (sweepView.getGhostPane(), 0)), loudestColumn (paneRow (sweepView.getGhostPane(), rows - 1)));

    const auto file = snapshotOutputFolder ("waterfall").getChildFile ("waterfall-sweep.png");
    writePngFile (render (sweepView), file);
    EXPECT_GT (file.getSize(), 0);
}

} // namespace orvanta::test
