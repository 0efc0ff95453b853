// Headless renders of the oscilloscope, probed at positions computed from its
// layout: plot at (40, 24), 62 pixels narrower and 50 shorter than the view.

#include "views/OscilloscopeTestRig.h"

#include "support/RenderHelpers.h"
#include "support/SnapshotFiles.h"
#include "support/UiTestHelpers.h"
#include "ui/ThemePalette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace orvanta::test
{

namespace
{
constexpr float kPlotX = 40.0f;
constexpr float kPlotY = 24.0f;
constexpr float kPlotW = 800.0f;
constexpr float kPlotH = 400.0f;

/** Bounding box of the pixels that differ between two renders. */
juce::Rectangle<int> differingArea (const juce::Image& a, const juce::Image& b, int skipRow = -1)
{
    juce::Rectangle<int> area;
    bool any = false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (y != skipRow && ! coloursNear (a.getPixelAt (x, y), b.getPixelAt (x, y), 2))
            {
                const juce::Rectangle<int> pixel (x, y, 1, 1);
                area = any ? area.getUnion (pixel) : pixel;
                any = true;
            }
    return area;
}

bool columnIsEmpty (const juce::Image& image, int x)
{
    for (int y = 0; y < image.getHeight(); ++y)
        if (image.getPixelAt (x, y).getAlpha() != 0)
            return false;
    return true;
}

/** A sine of `hz` on both channels (and the ghost) at 48 kHz. */
void pushSine (OscilloscopeView& view, juce::int64& next, int count, double hz, float amplitude, bool ghost = false)
{
    juce::AudioBuffer<float> block (2, count);
    for (int i = 0; i < count; ++i)
    {
        const auto v = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * (double) (next + i)
                                                     / OscilloscopeRig::kRate);
        block.setSample (0, i, v);
        block.setSample (1, i, 0.6f * v);
    }
    if (ghost)
    {
        juce::AudioBuffer<float> g (2, count);
        for (int i = 0; i < count; ++i)
        {
            const auto v = 0.8f * amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 3.0 * hz
                                                                 * (double) (next + i) / OscilloscopeRig::kRate);
            g.setSample (0, i, v);
            g.setSample (1, i, 0.5f * v);
        }
        view.pushGhostSamples (g);
    }
    view.pushSamples (block);
    next += count;
}

void pushConstant (OscilloscopeView& view, int count, float left, float right)
{
    juce::AudioBuffer<float> block (2, count);
    juce::FloatVectorOperations::fill (block.getWritePointer (0), left, count);
    juce::FloatVectorOperations::fill (block.getWritePointer (1), right, count);
    view.pushGhostSamples (block);
    view.pushSamples (block);
}

void wheel (OscilloscopeView& view, juce::Point<float> at, float deltaY)
{
    juce::MouseWheelDetails details {};
    details.deltaY = deltaY;
    view.mouseWheelMove (makeMouseEvent (view, at), details);
}

class OscilloscopeDrawingTest : public PaletteRestoringTest
{
protected:
    OscilloscopeRig rig;
    OscilloscopeView& view = rig.view;
    juce::Colour background = ThemePalette::background;
};
} // namespace

//==============================================================================
TEST_F (OscilloscopeDrawingTest, AmplitudeGridClipLinesAndLabelsAtThreeQuartersScale)
{
    ASSERT_EQ (view.getVerticalScale(), 0.75f);
    const auto image = render (view);
    const int x = 52; // between two time lines
    const auto grid = ThemePalette::grid.withAlpha ((juce::uint8) 128);
    const int centre = (int) (kPlotY + kPlotH / 2.0f);

    EXPECT_TRUE (coloursNear (image.getPixelAt (x, centre), over (background, grid.withAlpha ((juce::uint8) 204))));
    EXPECT_TRUE (coloursNear (image.getPixelAt (x, centre - 50), over (background, grid)));
    EXPECT_TRUE (coloursNear (image.getPixelAt (x, centre + 100), over (background, grid)));
    EXPECT_TRUE (coloursNear (image.getPixelAt (x, centre - 25), over (background, grid.withAlpha ((juce::uint8) 77))));
    // Where a full-scale sample lands: three quarters of the half height.
    const auto clip = over (over (background, grid), ThemePalette::scaleMarker.withAlpha ((juce::uint8) 191));
    EXPECT_TRUE (coloursNear (image.getPixelAt (x, centre - 150), clip));
    EXPECT_TRUE (coloursNear (image.getPixelAt (x, centre + 150), clip));

    // Five labels left of the plot, at the top, quarters, centre and bottom.
    for (const float y : { kPlotY, kPlotY + 100.0f, kPlotY + 200.0f, kPlotY + 300.0f, kPlotY + 400.0f })
        EXPECT_TRUE (hasInk (image, { 0, (int) y - 6, 36, 12 }, background)) << y;
    EXPECT_FALSE (hasInk (image, { 0, (int) kPlotY + 50 - 6, 36, 12 }, background));

    // At scale 1 the labels read differently and the clip lines are gone.
    view.setVerticalScale (1.0f);
    const auto unity = render (view);
    EXPECT_TRUE (coloursNear (unity.getPixelAt (x, centre - 150), over (background, grid)));
    EXPECT_FALSE (differingArea (image.getClippedImage ({ 0, 18, 36, 12 }), unity.getClippedImage ({ 0, 18, 36, 12 }))
                      .isEmpty());
    EXPECT_TRUE (differingArea (image.getClippedImage ({ 0, 218, 36, 12 }),
                                unity.getClippedImage ({ 0, 218, 36, 12 }))
                     .isEmpty()); // "0" either way

    // Split view: no clip lines, a divider at half height.
    view.setVerticalScale (0.5f);
    view.setSplitView (true);
    const auto split = render (view);
    // The edges of both areas meet under the divider.
    EXPECT_TRUE (coloursNear (split.getPixelAt (x, centre),
                              over (over (over (background, grid), grid), grid.withAlpha ((juce::uint8) 204))));
    EXPECT_TRUE (coloursNear (split.getPixelAt (x, centre - 100), over (background, grid.withAlpha ((juce::uint8) 204))));
    EXPECT_TRUE (coloursNear (split.getPixelAt (x, centre - 150), background));
}

TEST_F (OscilloscopeDrawingTest, SplitViewLabelsKeepToTheirOwnArea)
{
    // The label column left of the plot, down to the plot's bottom edge (the
    // time labels begin 2 pixels below it): one run of inked rows per label.
    view.setSplitView (true);
    for (const int height : { 450, 250, 150 })
    {
        view.setSize (862, height);
        const auto plot = view.getPlotBounds();
        const int divider = (int) (plot.getY() + plot.getHeight() / 2.0f);
        const auto runs = inkRows (render (view), { 0, 0, 36, (int) plot.getBottom() + 1 }, background);

        // 1, 0 and -1 in each area, the upper area's -1 above the divider's
        // row and the lower area's 1 below it.
        ASSERT_EQ (runs.size(), 6u) << height;
        for (size_t i = 0; i < runs.size(); ++i)
        {
            EXPECT_LE (runs[i].getLength(), 12) << height;
            EXPECT_EQ (runs[i].getEnd() <= divider, i < 3) << height << " " << runs[i].getStart();
            EXPECT_FALSE (runs[i].contains (divider)) << height;
        }
    }
}

TEST_F (OscilloscopeDrawingTest, TimeLabelsThinOutAtLowZoom)
{
    struct Case
    {
        float ms;
        const char* text;
    };
    for (const auto& c : { Case { 0.0f, "0ms" }, Case { 125.0f, "125ms" }, Case { 62.5f, "62ms" },
                           Case { 1500.0f, "1.5s" }, Case { 4000.0f, "4.0s" }, Case { 16000.0f, "16.0s" } })
        EXPECT_EQ (OscilloscopeView::formatScopeTime (c.ms), c.text);

    // 500 ms at zoom 1: a major line every 62.5 ms (100 pixels), every other one labelled.
    const auto labelBox = [] (float x) { return juce::Rectangle<int> ((int) x - 24, (int) (kPlotY + kPlotH) + 2, 48, 14); };
    auto image = render (view);
    for (int j = 0; j <= 8; ++j)
        EXPECT_EQ (hasInk (image, labelBox (kPlotX + 100.0f * (float) j).reduced (12, 0), background), j % 2 == 0)
            << "line " << j;
    const auto major = ThemePalette::scaleMarker.withAlpha ((juce::uint8) 128);
    EXPECT_TRUE (coloursNear (image.getPixelAt ((int) kPlotX + 100, 40), over (background, major)));

    // Zoom 2 from the left edge: 0..250 ms, every major line labelled.
    wheel (view, { kPlotX, 200.0f }, 0.5f);
    ASSERT_EQ (view.getZoom(), 2.0f);
    image = render (view);
    for (int j = 0; j <= 4; ++j)
        EXPECT_TRUE (hasInk (image, labelBox (kPlotX + 200.0f * (float) j).reduced (12, 0), background)) << j;
}

TEST_F (OscilloscopeDrawingTest, DbReadoutTextsAndBoxPlacement)
{
    struct Case
    {
        float value;
        const char* db;
        const char* amplitude;
    };
    for (const auto& c : { Case { 1.0f, "0.0 dB", "1.000" }, Case { 0.0f, "-inf dB", "0.000" },
                           Case { 2.0f, "+6.0 dB", "2.000" }, Case { 0.501f, "-6.0 dB", "0.501" },
                           Case { -0.25f, "-12.0 dB", "-0.250" }, Case { 1.333f, "+2.5 dB", "1.333" } })
    {
        const auto lines = OscilloscopeView::formatDbReadout (c.value);
        EXPECT_EQ (lines[0], c.db);
        EXPECT_EQ (lines[1], c.amplitude);
    }

    view.setVerticalScale (1.0f);
    view.mouseEnter (makeMouseEvent (view, { 200.0f, kPlotY }));
    EXPECT_FLOAT_EQ (view.getDbCursorValue(), 1.0f);
    view.mouseMove (makeMouseEvent (view, { 200.0f, kPlotY + kPlotH / 2.0f }));
    EXPECT_FLOAT_EQ (view.getDbCursorValue(), 0.0f);
    view.setVerticalScale (0.5f);
    view.mouseMove (makeMouseEvent (view, { 200.0f, kPlotY }));
    EXPECT_FLOAT_EQ (view.getDbCursorValue(), 2.0f);
    view.setSplitView (true); // the lower area has its own centre
    view.mouseMove (makeMouseEvent (view, { 200.0f, kPlotY + 300.0f }));
    EXPECT_FLOAT_EQ (view.getDbCursorValue(), 0.0f);
    view.setSplitView (false);

    const auto hidden = [this]
    {
        view.mouseExit (makeMouseEvent (view, { 0.0f, 0.0f }));
        return render (view);
    }();
    const auto boxFor = [&] (juce::Point<float> p)
    {
        view.mouseMove (makeMouseEvent (view, p));
        return differingArea (hidden, render (view), (int) p.y);
    };

    const auto right = boxFor ({ 200.0f, 300.0f });
    // The outline is stroked on the box's edge: half a pixel lies outside it.
    EXPECT_NEAR (right.getX(), 212, 1);
    EXPECT_LE (right.getBottom(), 300 - 6 + 1);
    EXPECT_GE (right.getWidth(), 64);

    const auto flipped = boxFor ({ 830.0f, 300.0f });
    EXPECT_LE (flipped.getRight(), 830 - 12 + 1);
    EXPECT_GE (flipped.getX(), (int) kPlotX);

    const auto corner = boxFor ({ 45.0f, 30.0f });
    EXPECT_NEAR (corner.getY(), (int) kPlotY, 1);
    EXPECT_NEAR (corner.getX(), 57, 1);
}

TEST_F (OscilloscopeDrawingTest, TraceLayersFollowTheDrawOrderAndBrightness)
{
    view.setTimeDivision (0);
    view.setGhostActive (true);
    view.setGhostVisible (true);
    view.setTraceColours (juce::Colours::red, juce::Colours::blue);
    view.setBrightness (2.0f); // both live traces opaque
    for (int i = 0; i < 3; ++i)
    {
        pushConstant (view, OscilloscopeRig::kBlock, 0.5f, 0.5f);
        view.timerCallback();
    }
    const int x = 50;
    // 0.5 at scale 0.75 in a 400-pixel image: 75 pixels above the centre.
    const int y = 200 - 75;

    const auto traceAt = [&] (std::vector<int> order)
    {
        view.drawOrder = std::move (order);
        view.tracesDirty = true;
        render (view);
        return view.getTraceImage().getPixelAt (x, y);
    };
    // Every order of the three layers: the live traces are opaque here, so the
    // last one drawn shows alone; a ghost drawn last tints whatever is below.
    std::vector<int> order { 0, 1, 2 };
    do
    {
        const auto pixel = traceAt (order);
        if (order.back() == 1)
            EXPECT_TRUE (coloursNear (pixel, juce::Colours::red)) << order[0] << order[1] << order[2];
        else if (order.back() == 2)
            EXPECT_TRUE (coloursNear (pixel, juce::Colours::blue)) << order[0] << order[1] << order[2];
        else
            EXPECT_GT (pixel.getGreen(), 100) << order[0] << order[1] << order[2]; // the grey ghost on top
    } while (std::next_permutation (order.begin(), order.end()));
    EXPECT_NE (traceAt ({ 1, 2, 0 }), traceAt ({ 2, 1, 0 })); // what lies under the ghost shows through

    // With the ghost's visibility off nothing of it is drawn.
    view.setGhostVisible (false);
    EXPECT_TRUE (coloursNear (traceAt ({ 1, 2, 0 }), juce::Colours::blue));

    view.setBrightness (0.0f);
    render (view);
    const auto& traces = view.getTraceImage();
    for (int cx = 0; cx < traces.getWidth(); cx += 7)
        ASSERT_TRUE (columnIsEmpty (traces, cx)) << cx;
}

TEST_F (OscilloscopeDrawingTest, HostLoopLeavesOnlyItsBeatDrawn)
{
    view.setTimeDivision (4); // 4 beats: 96000 samples over 800 columns
    juce::int64 next = 0;
    for (int i = 0; i < 130; ++i)
    {
        pushConstant (view, OscilloscopeRig::kBlock, 0.5f, 0.5f);
        next += OscilloscopeRig::kBlock;
        view.setTransportInfo (rig.ppqAt ((double) next), true, 1.0, 1.0);
        view.timerCallback();
    }
    render (view);
    const auto& traces = view.getTraceImage();
    for (const int cx : { 0, 100, 199, 400, 600, 799 })
        EXPECT_TRUE (columnIsEmpty (traces, cx)) << cx;
    for (const int cx : { 201, 300, 398 })
        EXPECT_FALSE (columnIsEmpty (traces, cx)) << cx;
}

TEST_F (OscilloscopeDrawingTest, WriteHeadOnlyWhileItsPosIsInView)
{
    juce::int64 next = 0;
    for (int i = 0; i < 2; ++i)
    {
        pushSine (view, next, OscilloscopeRig::kBlock, 220.0, 0.2f);
        view.timerCallback();
    }
    ASSERT_EQ (view.getWritePosition(), 1536);
    const int headX = (int) kPlotX + (int) (1536.0f / 24000.0f * kPlotW);
    const auto isBright = [] (juce::Colour c) { return c.getRed() > 190 && c.getGreen() > 190 && c.getBlue() > 190; };

    auto image = render (view);
    EXPECT_TRUE (isBright (image.getPixelAt (headX, (int) kPlotY + 20)));
    // Just ahead of it the oldest part is darkened toward the background.
    EXPECT_TRUE (coloursNear (image.getPixelAt (headX + 2, (int) kPlotY + 20), background, 12));

    // Zoomed 4x about the right edge: pos 18000..24000 only.
    for (int i = 0; i < 2; ++i)
        wheel (view, { kPlotX + kPlotW - 0.5f, 200.0f }, 0.5f);
    ASSERT_GT (view.getVisibleRange().s0, 1536);
    image = render (view);
    for (int x = (int) kPlotX; x < (int) (kPlotX + kPlotW); ++x)
        ASSERT_FALSE (isBright (image.getPixelAt (x, (int) kPlotY + 20))) << x;
}

TEST_F (OscilloscopeDrawingTest, SpectralBarsTakeTheHueOfTheirOwnSignal)
{
    // White traces: a bar drawn before its hue is known shows no hue at all.
    view.setTraceColours (juce::Colours::white, juce::Colours::white);
    juce::int64 next = 0;
    for (int i = 0; i < 34; ++i) // a full "1/4" window of a 1 kHz tone
    {
        pushSine (view, next, OscilloscopeRig::kBlock, 1000.0, 0.5f);
        view.timerCallback();
    }
    render (view);

    // Switched on afterwards: once the hues are measured (a bounded number of
    // blocks a tick, here with no new audio) the whole first pass is in the
    // tone's hue, not red.
    view.setSpectralColoring (true);
    for (int i = 0; i < 6; ++i)
        view.timerCallback();
    render (view);
    const auto& traces = view.getTraceImage();
    for (const int x : { 3, 200, 400, 600, 796 })
    {
        const auto c = traces.getPixelAt (x, 200);
        // At the window's ends the frame reaches past the capture and takes in
        // zeros, which lifts the centroid a little.
        const bool atAnEnd = x < 30 || x > 770;
        EXPECT_NEAR (c.getHue(), 0.47f, atAnEnd ? 0.05f : 0.02f) << x;
        EXPECT_GT (c.getSaturation(), 0.5f) << x;
    }

    // New samples are drawn in their own hue in the tick that writes them.
    OscilloscopeRig fresh;
    auto& live = fresh.view;
    live.setTraceColours (juce::Colours::white, juce::Colours::white);
    live.setSpectralColoring (true);
    juce::int64 position = 0;
    pushSine (live, position, OscilloscopeRig::kBlock, 1000.0, 0.5f);
    live.timerCallback();
    render (live);
    pushSine (live, position, 4 * OscilloscopeRig::kBlock, 1000.0, 0.5f);
    live.timerCallback();
    const auto& liveTraces = live.getTraceImage();
    const int newColumn = (int) (2000.0f / 24000.0f * kPlotW);
    const auto c = liveTraces.getPixelAt (newColumn, 200);
    EXPECT_NEAR (c.getHue(), 0.47f, 0.03f);
    EXPECT_GT (c.getSaturation(), 0.5f);
}

TEST_F (OscilloscopeDrawingTest, RendersATestSignalToAScreenshot)
{
    OscilloscopeView scope;
    scope.setBounds (0, 0, 1100, 600);
    scope.setVisible (true);
    scope.setSampleRate (OscilloscopeRig::kRate);
    scope.timerCallback();
    scope.setGhostActive (true);
    scope.setGhostVisible (true);
    scope.setTimeDivision (1); // "1/8": 250 ms
    juce::int64 next = 0;
    for (int i = 0; i < 20; ++i)
    {
        pushSine (scope, next, OscilloscopeRig::kBlock, 40.0, 0.6f, true);
        scope.timerCallback();
    }
    scope.mouseEnter (makeMouseEvent (scope, { 700.0f, 200.0f }));

    const auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                            .getParentDirectory()
                            .getParentDirectory()
                            .getChildFile ("screenshots");
    ASSERT_TRUE (folder.createDirectory());
    const auto save = [&] (const juce::String& name)
    {
        writePngFile (render (scope), folder.getChildFile (name));
    };
    save ("oscilloscope-envelopes.png");

    scope.setSpectralColoring (true);
    scope.setSplitView (true);
    scope.setTimeOffset (0.125);
    for (int i = 0; i < 12; ++i)
    {
        pushSine (scope, next, OscilloscopeRig::kBlock, next < 14000 ? 200.0 : 3000.0, 0.6f, true);
        scope.timerCallback();
    }
    save ("oscilloscope-spectral-split.png");
}

} // namespace orvanta::test
