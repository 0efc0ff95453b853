// What the waterfall repaints as rows arrive: only the pane the rows moved,
// while the picture a window keeps (repainting only those areas) stays equal
// to a full paint after every frame, with a signal and in silence, with one
// pane and in split view. A silence that repeats a row already analysed under
// the same settings is not analysed again, and every row still equals the
// analysis of the audio as it stands.

#include "views/WaterfallTestSupport.h"
#include "support/RenderHelpers.h"
#include "support/SimulatedWindow.h"
#include "support/UiTestHelpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace orvanta::test
{

namespace
{
constexpr int kPlotW = 800;
constexpr int kPlotH = 300;
constexpr double kRate = 48000.0;

/** What the frames of some ticks repainted. */
struct FrameCounts
{
    int wholeRepaints = 0;
    int framesRepainted = 0;
};

/** Ticks of the input (and the comparison signal when given); after each
    frame the picture on screen must equal a full paint, and what the tick
    repainted must lie within the panes. */
void runFrames (WaterfallProbe& view, SimulatedWindow& window, FrameCounts& counts, int ticks,
                const std::function<float()>& input, const std::function<float()>& ghost = {})
{
    for (int t = 0; t < ticks; ++t)
    {
        feedTick (view, kTickSamples, input, ghost);
        counts.wholeRepaints += window.wholeRepaints;
        window.wholeRepaints = 0;
        if (! window.dirty.isEmpty())
        {
            ++counts.framesRepainted;
            for (const auto& r : window.dirty)
                ASSERT_TRUE (view.getMainPane().bounds.contains (r) || view.getGhostPane().bounds.contains (r))
                    << r.toString() << ", tick " << t;
        }
        window.present();
        ASSERT_TRUE (samePicture (window.screen, paintInFull (view, window.scale))) << "tick " << t;
    }
}

std::function<float()> sine (double hz, double amplitude)
{
    auto source = std::make_shared<ToneSource>();
    source->rate = kRate;
    source->hz = hz;
    source->amplitude = amplitude;
    return [source] { return source->next(); };
}

float zero()
{
    return 0.0f;
}

class WaterfallRepaintTest : public PaletteRestoringTest
{
protected:
    void SetUp() override
    {
        view.setBounds (0, 0, kPlotW + 62, kPlotH + 50);
        view.setVisible (true);
        view.setSampleRate (kRate);
        view.timerCallback();
        window = &SimulatedWindow::attachTo (view); // owned by the view from here on
    }

    void run (int ticks, const std::function<float()>& input, const std::function<float()>& ghost = {})
    {
        FrameCounts counts;
        runFrames (view, *window, counts, ticks, input, ghost);
        wholeRepaints += counts.wholeRepaints;
        framesRepainted += counts.framesRepainted;
    }

    /** Shows a setting's repaint and forgets the counts. */
    void settle()
    {
        window->present();
        window->forget();
        wholeRepaints = framesRepainted = 0;
    }

    WaterfallProbe view;
    SimulatedWindow* window = nullptr;
    int wholeRepaints = 0;
    int framesRepainted = 0;
};
} // namespace

TEST_F (WaterfallRepaintTest, RowsRepaintOnlyTheirPaneAndTheScreenStaysExact)
{
    run (40, sine (1000.0, 0.5));
    EXPECT_GT (framesRepainted, 30);
    EXPECT_EQ (wholeRepaints, 0);

    // A silence scrolls the tone away, then rests once the pane holds only its
    // floor (at least one row a tick: the pane's height in ticks fills it).
    run (kPlotH + 10, zero);
    settle();
    run (20, zero);
    EXPECT_EQ (framesRepainted, 0);

    view.setSplitView (true);
    settle();
    run (30, sine (2000.0, 0.3), sine (500.0, 0.5));
    run (30, zero, sine (500.0, 0.5));
    run (30, sine (2000.0, 0.3), zero);
    EXPECT_GT (framesRepainted, 60);
    EXPECT_EQ (wholeRepaints, 0);
}

// The rows are opaque and the background is painted only around them: the
// gap between the panes, and on a display whose scale puts a pane's edge or
// the seam between the ring's two pieces across a device pixel, those pixels,
// are still painted in full.
TEST_F (WaterfallRepaintTest, FractionalScalesLeaveNoPixelUnpainted)
{
    view.setSplitView (true);
    for (int written = 0; written < 7; ++written)
    {
        feedTick (view, kTickSamples, sine (1000.0, 0.5), sine (300.0, 0.5));
        for (const float scale : { 1.25f, 1.5f, 1.75f, 0.75f })
        {
            const auto image = render (view, scale);
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 255)
                        << "pixel " << x << ", " << y << " at scale " << scale << ", write row "
                        << view.getMainPane().writeRow;
        }
    }
}

// A window on a display scaled by a fraction repaints the device pixels
// around each pane, and a resize while silence plays gives the panes new
// sizes: every frame still equals a full paint, and the resized panes show the
// silence's rows from the next tick on instead of staying blank until sound
// returns.
TEST_F (WaterfallRepaintTest, ScaledDisplaysAndResizesDuringSilenceStayExact)
{
    struct Case
    {
        float scale;
        bool split;
    };
    for (const auto c : { Case { 1.0f, false }, Case { 1.25f, false }, Case { 1.5f, false }, Case { 1.25f, true },
                          Case { 1.5f, true } })
    {
        SCOPED_TRACE (juce::String ("scale ") + juce::String (c.scale) + (c.split ? ", split view" : ""));
        WaterfallProbe v;
        // Odd sizes put the panes' edges and the labels across device pixels.
        v.setBounds (0, 0, 363, 131);
        v.setVisible (true);
        v.setSplitView (c.split);
        v.setSampleRate (kRate);
        v.timerCallback();
        auto& w = SimulatedWindow::attachTo (v, c.scale); // owned by the view
        FrameCounts counts;
        runFrames (v, w, counts, 12, sine (1000.0, 0.5), sine (300.0, 0.5));

        // The silence scrolls the tone away, then the panes rest.
        runFrames (v, w, counts, v.getMainPane().bounds.getHeight() + 10, zero, zero);
        FrameCounts resting;
        runFrames (v, w, resting, 5, zero, zero);
        ASSERT_EQ (resting.framesRepainted, 0);

        // Larger, then smaller than at first.
        for (const auto size : { juce::Point<int> (421, 157), juce::Point<int> (301, 117) })
        {
            v.setSize (size.x, size.y);
            w.present();
            ASSERT_TRUE (samePicture (w.screen, paintInFull (v, c.scale))) << size.toString();
            w.forget();
            runFrames (v, w, counts, 3, zero, zero);

            for (const auto* pane : { &v.getMainPane(), &v.getGhostPane() })
            {
                const auto bounds = pane->bounds;
                if (pane == &v.getGhostPane() && ! c.split)
                    continue;
                ASSERT_GT (bounds.getHeight(), 4) << size.toString();
                EXPECT_EQ (paneRow (*pane, 0), std::vector<float> ((size_t) bounds.getWidth(), 0.0f))
                    << size.toString();

                // The device line through the middle of the pane's top row
                // shows the map's floor colour between the grid lines.
                const int y = (int) std::floor (((float) bounds.getY() + 0.5f) * c.scale);
                const int x0 = (int) std::ceil ((float) bounds.getX() * c.scale);
                const int x1 = (int) std::floor ((float) bounds.getRight() * c.scale);
                int floorPixels = 0;
                for (int x = x0; x < x1; ++x)
                    floorPixels += w.screen.getPixelAt (x, y) == v.getColourTable()[0] ? 1 : 0;
                EXPECT_GT (floorPixels, (x1 - x0) / 2) << size.toString() << ", pane at " << bounds.toString();
            }
        }
        runFrames (v, w, counts, 12, sine (1000.0, 0.5), sine (300.0, 0.5));
        EXPECT_EQ (counts.wholeRepaints, 0);
    }
}

TEST_F (WaterfallRepaintTest, SilenceIsAnalysedOnceAndEveryRowFollowsTheAudioAsItStands)
{
    // After each tick a row came, and the newest row is the analysis of the
    // input as the view's ring holds it now.
    ReassignedSpectrum reference;
    const auto check = [&] (int ticks, const std::function<float()>& input)
    {
        for (int t = 0; t < ticks; ++t)
        {
            const int rowBefore = view.getMainPane().writeRow;
            feedTick (view, kTickSamples, input);
            ASSERT_NE (view.getMainPane().writeRow, rowBefore) << "tick " << t;

            const auto& ring = view.fifo;
            const auto& range = view.getRange();
            std::vector<float> expected;
            reference.configure (view.getFftOrder(), kRate, range.minDb);
            reference.computeColumn (ring.getHistoryLeft(), ring.getHistoryRight(), ring.getHistorySize(),
                                     ring.getHistoryWritePos(), view.getChannelMode(), kPlotW, range, expected);
            const auto newest = paneRow (view.getMainPane(), 0);
            for (int x = 0; x < kPlotW; ++x)
            {
                const float level = juce::jlimit (0.0f, 1.0f, (expected[(size_t) x] - range.minDb)
                                                                  / (range.maxDb - range.minDb) * view.brightness);
                ASSERT_EQ (newest[(size_t) x], level) << "column " << x << ", tick " << t;
            }
        }
    };

    for (int t = 0; t < 8; ++t) // past the warm-up of one FFT (4096 samples)
        feedTick (view, kTickSamples, sine (1000.0, 0.5));
    check (30, sine (1000.0, 0.5));

    // The tone leaves the ring over one FFT's length (six ticks), whose rows
    // are analysed; then the silence's row is analysed once and repeated.
    const int toneAnalysed = view.getAnalysedRowCount();
    check (60, zero);
    EXPECT_LE (view.getAnalysedRowCount() - toneAnalysed, 8);
    const int silenceAnalysed = view.getAnalysedRowCount();
    check (40, zero);
    EXPECT_EQ (view.getAnalysedRowCount(), silenceAnalysed);

    // A signal is analysed again from its first tick on.
    check (10, sine (3000.0, 0.2));
    EXPECT_EQ (view.getAnalysedRowCount(), silenceAnalysed + 10);
    check (30, zero);

    // A setting that changes the row of a silence (here the top of the axis:
    // 20 kHz instead of half the rate) has it analysed once more.
    const int beforeAxis = view.getAnalysedRowCount();
    view.setFollowNyquist (false);
    check (10, zero);
    EXPECT_EQ (view.getAnalysedRowCount(), beforeAxis + 1);

    // In Tonal/Transient mode the engine's split keeps changing in silence:
    // every row is analysed.
    view.setChannelMode (2);
    const int beforeTransient = view.getAnalysedRowCount();
    for (int t = 0; t < 10; ++t)
        feedTick (view, kTickSamples, zero);
    EXPECT_EQ (view.getAnalysedRowCount(), beforeTransient + 10);
}

} // namespace orvanta::test
