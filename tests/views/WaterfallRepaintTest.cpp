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

    /** Ticks of the input (and the comparison signal when given); after each
        frame the picture on screen must equal a full paint, and what the tick
        repainted must lie within the panes. */
    void run (int ticks, const std::function<float()>& input, const std::function<float()>& ghost = {})
    {
        for (int t = 0; t < ticks; ++t)
        {
            feedTick (view, kTickSamples, input, ghost);
            wholeRepaints += window->wholeRepaints;
            window->wholeRepaints = 0;
            if (! window->dirty.isEmpty())
            {
                ++framesRepainted;
                for (const auto& r : window->dirty)
                    ASSERT_TRUE (view.getMainPane().bounds.contains (r) || view.getGhostPane().bounds.contains (r))
                        << r.toString() << ", tick " << t;
            }
            window->present();
            ASSERT_TRUE (samePicture (window->screen, paintInFull (view))) << "tick " << t;
        }
    }

    /** Shows a setting's repaint and forgets the counts. */
    void settle()
    {
        window->present();
        window->forget();
        wholeRepaints = framesRepainted = 0;
    }

    std::function<float()> sine (double hz, double amplitude)
    {
        auto source = std::make_shared<ToneSource>();
        source->rate = kRate;
        source->hz = hz;
        source->amplitude = amplitude;
        return [source] { return source->next(); };
    }
    static float zero() { return 0.0f; }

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
