// The oscilloscope's mouse gestures, driven with synthetic events on an
// 800 x 400 plot at (40, 24).

#include "views/OscilloscopeTestRig.h"

#include "support/UiTestHelpers.h"
#include "ui/HintManager.h"

#include <gtest/gtest.h>

#include <memory>

namespace orvanta::test
{

namespace
{
constexpr float kPlotX = 40.0f;
constexpr float kPlotW = 800.0f;
constexpr float kMidY = 200.0f;
// One notch of a mouse wheel on X11.
constexpr float kX11Notch = 50.0f / 256.0f;

const auto alt = juce::ModifierKeys (juce::ModifierKeys::altModifier);

void wheel (OscilloscopeView& view, juce::Point<float> at, float deltaY, float deltaX = 0.0f)
{
    juce::MouseWheelDetails details {};
    details.deltaX = deltaX;
    details.deltaY = deltaY;
    view.mouseWheelMove (makeMouseEvent (view, at), details);
}

/** A press at `from`, drags through the points and a release at the last one. */
void drag (OscilloscopeView& view, juce::Point<float> from, std::initializer_list<juce::Point<float>> path,
           juce::ModifierKeys modifiers = {})
{
    const auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto downTime = juce::Time::getCurrentTime();
    const auto event = [&] (juce::Point<float> p, juce::ModifierKeys mods)
    {
        return juce::MouseEvent (source, p, mods, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &view, &view, downTime, from, downTime, 1, p != from);
    };
    const auto held = modifiers.withFlags (juce::ModifierKeys::leftButtonModifier);
    view.mouseDown (event (from, held));
    auto last = from;
    for (const auto p : path)
    {
        view.mouseDrag (event (p, held));
        last = p;
    }
    view.mouseUp (event (last, modifiers));
}

/** The time (as a fraction of the window) under a plot x. */
float fractionUnder (const OscilloscopeView& view, float x)
{
    return view.getScroll() + (x - kPlotX) / kPlotW / view.getZoom();
}
} // namespace

TEST (OscilloscopeGesturesTest, WheelZoomKeepsTheMomentUnderTheMouse)
{
    OscilloscopeRig rig;
    auto& view = rig.view;
    for (const float x : { 100.0f, 640.0f, 300.0f, 839.0f })
    {
        const float before = fractionUnder (view, x);
        wheel (view, { x, kMidY }, kX11Notch);
        EXPECT_NEAR (fractionUnder (view, x), before, 1.0e-5f) << x;
    }
    EXPECT_GT (view.getZoom(), 1.0f);

    // X11 notches reach both ends of the zoom range in a sensible number of steps.
    int notches = 0;
    while (view.getZoom() < OscilloscopeView::kMaxZoom && notches < 30)
    {
        wheel (view, { 400.0f, kMidY }, kX11Notch);
        ++notches;
    }
    EXPECT_EQ (view.getZoom(), OscilloscopeView::kMaxZoom);
    EXPECT_LE (notches, 12);
    wheel (view, { 400.0f, kMidY }, kX11Notch);
    EXPECT_EQ (view.getZoom(), OscilloscopeView::kMaxZoom);

    notches = 0;
    while (view.getZoom() > OscilloscopeView::kMinZoom && notches < 30)
    {
        const float before = fractionUnder (view, 500.0f);
        wheel (view, { 500.0f, kMidY }, -kX11Notch);
        if (view.getZoom() > 1.0f)
            EXPECT_NEAR (fractionUnder (view, 500.0f), before, 1.0e-4f);
        ++notches;
    }
    EXPECT_EQ (view.getZoom(), OscilloscopeView::kMinZoom);
    EXPECT_LE (notches, 12);
    EXPECT_EQ (view.getScroll(), 0.0f);

    // Sideways: nothing at zoom 1, a scroll when zoomed.
    wheel (view, { 500.0f, kMidY }, 0.0f, -0.1f);
    EXPECT_EQ (view.getScroll(), 0.0f);
    wheel (view, { 500.0f, kMidY }, 0.5f); // zoom 2
    wheel (view, { 500.0f, kMidY }, 0.0f, -0.1f);
    EXPECT_GT (view.getScroll(), 0.0f);

    // Outside the plot the wheel does nothing.
    const float zoom = view.getZoom();
    wheel (view, { 10.0f, kMidY }, 0.5f);
    EXPECT_EQ (view.getZoom(), zoom);
}

TEST (OscilloscopeGesturesTest, AltGesturesSetSlideAndResetTheOffset)
{
    OscilloscopeRig rig;
    auto& view = rig.view;
    ASSERT_EQ (view.getTimeDivision(), 2); // "1/4": one beat

    // Alt click at the middle: the clicked moment becomes the window start.
    click (view, { kPlotX + kPlotW / 2.0f, kMidY }, alt);
    EXPECT_DOUBLE_EQ (view.getTimeOffset(), 0.5);

    // Alt double click resets it.
    view.mouseDoubleClick (makeMouseEvent (view, { 300.0f, kMidY }, alt));
    EXPECT_DOUBLE_EQ (view.getTimeOffset(), 0.0);
    // A double click without Alt does nothing.
    view.setTimeOffset (0.25);
    view.mouseDoubleClick (makeMouseEvent (view, { 300.0f, kMidY }));
    EXPECT_DOUBLE_EQ (view.getTimeOffset(), 0.25);

    // Dragging right by a quarter of the plot moves the start a quarter beat earlier.
    drag (view, { 200.0f, kMidY }, { { 300.0f, kMidY }, { 400.0f, kMidY } }, alt);
    EXPECT_DOUBLE_EQ (view.getTimeOffset(), 0.0);
    drag (view, { 400.0f, kMidY }, { { 200.0f, kMidY } }, alt);
    EXPECT_DOUBLE_EQ (view.getTimeOffset(), 0.25);
    drag (view, { 200.0f, kMidY }, { { 600.0f, kMidY } }, alt);
    EXPECT_DOUBLE_EQ (view.getTimeOffset(), 31.75); // wrapped into [0, 32)

    // Zoomed 2x and scrolled to the second half, a click at the plot's start
    // sets the start to the middle of the window.
    view.setTimeOffset (0.0);
    wheel (view, { kPlotX + kPlotW - 0.01f, kMidY }, 0.5f);
    ASSERT_NEAR (view.getScroll(), 0.5f, 1.0e-4f);
    click (view, { kPlotX, kMidY }, alt);
    EXPECT_NEAR (view.getTimeOffset(), 0.5, 1.0e-4);
}

TEST (OscilloscopeGesturesTest, ScrollbarJumpsAndDragsAndPlainDragsPan)
{
    OscilloscopeRig rig;
    auto& view = rig.view;
    EXPECT_TRUE (view.getScrollbarTrack().isEmpty()); // only when zoomed

    wheel (view, { kPlotX + kPlotW - 0.01f, kMidY }, 0.5f); // zoom 2, scroll 0.5
    wheel (view, { kPlotX + kPlotW - 0.01f, kMidY }, 0.5f); // zoom 4, scroll 0.75
    const auto track = view.getScrollbarTrack();
    ASSERT_FALSE (track.isEmpty());
    EXPECT_EQ (track, juce::Rectangle<float> (41.0f, 24.0f + 400.0f - 7.0f, 798.0f, 6.0f));
    auto thumb = view.getScrollbarThumb();
    EXPECT_FLOAT_EQ (thumb.getWidth(), 798.0f / 4.0f);
    EXPECT_NEAR (thumb.getRight(), track.getRight(), 0.05f);

    // A press left of the thumb puts the thumb's centre under the mouse.
    const float pressX = 300.0f;
    view.mouseDown (makeMouseEvent (view, { pressX, track.getCentreY() },
                                    juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)));
    thumb = view.getScrollbarThumb();
    EXPECT_NEAR (thumb.getCentreX(), pressX, 0.01f);
    view.mouseUp (makeMouseEvent (view, { pressX, track.getCentreY() }));

    // Far left: limited to the track.
    click (view, { 45.0f, track.getCentreY() });
    EXPECT_EQ (view.getScroll(), 0.0f);

    // Dragging the thumb moves it by the same distance.
    thumb = view.getScrollbarThumb();
    drag (view, thumb.getCentre(), { thumb.getCentre().translated (100.0f, 0.0f) });
    EXPECT_NEAR (view.getScrollbarThumb().getX(), thumb.getX() + 100.0f, 0.01f);

    // A plain drag in the plot pans: the content follows the mouse.
    const float before = view.getScroll();
    drag (view, { 400.0f, kMidY }, { { 600.0f, kMidY } });
    EXPECT_NEAR (view.getScroll(), before - 200.0f / kPlotW / 4.0f, 1.0e-5f);
}

TEST (OscilloscopeGesturesTest, DbCursorFollowsTheMouseInsideThePlot)
{
    OscilloscopeRig rig;
    auto& view = rig.view;
    view.mouseEnter (makeMouseEvent (view, { 300.0f, 100.0f }));
    EXPECT_TRUE (view.isDbCursorVisible());

    view.mouseMove (makeMouseEvent (view, { 20.0f, 100.0f })); // over the labels, outside the plot
    EXPECT_FALSE (view.isDbCursorVisible());
    view.mouseMove (makeMouseEvent (view, { 320.0f, 124.0f }));
    EXPECT_TRUE (view.isDbCursorVisible());
    EXPECT_NEAR (view.getDbCursorValue(), 1.0f / 0.75f * 0.5f, 1.0e-5f);

    // The right and bottom edges are outside.
    view.mouseMove (makeMouseEvent (view, { kPlotX + kPlotW, 124.0f }));
    EXPECT_FALSE (view.isDbCursorVisible());

    view.mouseMove (makeMouseEvent (view, { 320.0f, 124.0f }));
    view.setDbCursorEnabled (false);
    EXPECT_FALSE (view.isDbCursorVisible());
    view.mouseMove (makeMouseEvent (view, { 330.0f, 130.0f }));
    EXPECT_FALSE (view.isDbCursorVisible());

    view.setDbCursorEnabled (true);
    view.mouseMove (makeMouseEvent (view, { 330.0f, 130.0f }));
    view.mouseExit (makeMouseEvent (view, { 330.0f, 130.0f }));
    EXPECT_FALSE (view.isDbCursorVisible());
}

TEST (OscilloscopeGesturesTest, HoverHintNamesTheGesturesAndLeavesWithTheView)
{
    HintManager hints;
    auto view = std::make_unique<OscilloscopeView>();
    view->setBounds (0, 0, 862, 450);
    view->hintManager = &hints;

    view->mouseEnter (makeMouseEvent (*view, { 300.0f, 100.0f }));
    ASSERT_EQ (hints.getNumHints(), 1);
    EXPECT_EQ (hints.getTopContent().label, "KEY | SCROLL");
    EXPECT_EQ (hints.getTopContent().text, "X: Split  |  Wheel: Zoom  |  Alt: Offset");

    view->mouseExit (makeMouseEvent (*view, { 300.0f, 100.0f }));
    EXPECT_EQ (hints.getNumHints(), 0);

    view->mouseEnter (makeMouseEvent (*view, { 300.0f, 100.0f }, alt));
    ASSERT_EQ (hints.getNumHints(), 1);
    EXPECT_EQ (hints.getTopContent().label, "CLICK | DRAG");
    EXPECT_EQ (hints.getTopContent().text, "Click: Set start  |  Drag: Slide  |  Dbl: Reset");

    view.reset();
    EXPECT_EQ (hints.getNumHints(), 0);
}

} // namespace orvanta::test
