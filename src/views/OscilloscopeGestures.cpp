// How the oscilloscope answers the mouse: wheel zoom about the mouse, panning
// and the scroll bar, the Alt gestures on the time offset, the dB cursor and
// the hover help.

#include "views/OscilloscopeView.h"

#include "ui/ApproximatelyEqual.h"

namespace orvanta
{

namespace
{
constexpr float kMinWheelDelta = 0.001f;
constexpr float kWheelZoomRate = 2.0f;
constexpr float kWheelScrollRate = 2.0f;

/** Left and top edges inside, right and bottom edges outside. */
bool isInside (juce::Rectangle<float> r, juce::Point<float> p) noexcept
{
    return p.x >= r.getX() && p.y >= r.getY() && p.x < r.getRight() && p.y < r.getBottom();
}
} // namespace

// Largest scroll that still fills the view: at zoom 4 a quarter of the window shows, so the limit
// is 0.75. The inner max keeps jlimit's upper bound from falling below 0. The stored scroll is
// left as it is.
float OscilloscopeView::clampedScroll() const noexcept
{
    return juce::jlimit (0.0f, std::max (0.0f, 1.0f - 1.0f / zoom), scroll);
}

// Callers store the new scroll, and on a zoom the new zoom, before calling this, since the grid is
// rebuilt at once.
void OscilloscopeView::scrollChanged()
{
    tracesDirty = true;
    rebuildGrid();
    repaint();
}

void OscilloscopeView::updateDbCursor (juce::Point<float> p)
{
    if (dbCursorEnabled && isInside (plotBounds, p))
    {
        // A repeated position costs no repaint.
        if (dbCursorVisible && approximatelyEqual (p.x, dbCursorPosition.x)
            && approximatelyEqual (p.y, dbCursorPosition.y))
            return;
        dbCursorPosition = p;
        dbCursorVisible = true;
        repaint();
    }
    else if (dbCursorVisible)
    {
        dbCursorVisible = false;
        repaint();
    }
}

void OscilloscopeView::postHint (bool altDown)
{
    if (hintManager == nullptr)
        return;
    if (altDown)
        hintHandle = hintManager->addHint ("CLICK | DRAG", "Click: Set start  |  Drag: Slide  |  Dbl: Reset",
                                           HintManager::kHoverPriority);
    else
        hintHandle = hintManager->addHint ("KEY | SCROLL", "X: Split  |  Wheel: Zoom  |  Alt: Offset",
                                           HintManager::kHoverPriority);
}

void OscilloscopeView::mouseEnter (const juce::MouseEvent& e)
{
    postHint (e.mods.isAltDown());
    updateDbCursor (e.position);
}

void OscilloscopeView::mouseMove (const juce::MouseEvent& e)
{
    updateDbCursor (e.position);
}

void OscilloscopeView::mouseExit (const juce::MouseEvent&)
{
    hintHandle.reset();
    if (dbCursorVisible)
    {
        dbCursorVisible = false;
        repaint();
    }
}

void OscilloscopeView::modifierKeysChanged (const juce::ModifierKeys& modifiers)
{
    // Pressing or releasing Alt swaps the hint without a mouse move, but only while the mouse is
    // over the view itself.
    if (isMouseOver (false))
        postHint (modifiers.isAltDown());
}

// Starts at most one gesture per press: the scroll bar is tested first, then Alt, then panning,
// which needs a zoom above 1.
void OscilloscopeView::mouseDown (const juce::MouseEvent& e)
{
    const float z = zoom;
    const auto track = getScrollbarTrack();
    if (! track.isEmpty() && isInside (track, e.position))
    {
        scrollbarDragging = true;
        setMouseCursor (juce::MouseCursor::DraggingHandCursor);
        const auto thumb = getScrollbarThumb();
        if (! isInside (thumb, e.position))
        {
            const float travel = track.getWidth() - thumb.getWidth();
            // A press beside the thumb centres it on the mouse. With 300 px of travel and zoom 4,
            // a thumb edge at 150 px gives 0.5 * 0.75 = 0.375.
            scroll = travel > 0.0f ? juce::jlimit (0.0f, travel, e.position.x - track.getX() - thumb.getWidth() / 2.0f)
                                         / travel * (1.0f - 1.0f / z)
                                   : 0.0f;
            scrollChanged();
        }
        // Taken after the jump, so a drag goes on from where the thumb now stands.
        scrollbarStartScroll = scroll;
        scrollbarStartX = (float) e.x;
        return;
    }

    if (! isInside (plotBounds, e.position))
        return;

    if (e.mods.isAltDown())
    {
        offsetSliding = true;
        slideStartOffset = timeOffsetBeats;
        slideStartX = e.x;
        setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    }
    else if (z > 1.0f)
    {
        panning = true;
        panStartScroll = scroll;
        panStartX = e.x;
        setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    }
}

void OscilloscopeView::mouseDrag (const juce::MouseEvent& e)
{
    const float z = zoom;
    const float w = plotBounds.getWidth();
    const float maxScroll = std::max (0.0f, 1.0f - 1.0f / z);

    if (offsetSliding)
    {
        // The same test in mouseUp tells a click from a slide, so a click's slight movement must
        // not shift the offset here.
        if (e.mouseWasDraggedSinceMouseDown())
        {
            // Beats per pixel: 4 beats at zoom 2 over 800 px give 0.0025, so dragging 100 px right
            // lowers the offset by 0.25 beats.
            const double k = w > 0.0f ? scopeDivisionBeats (timeDivision) / z / w : 0.0;
            setTimeOffset (slideStartOffset - k * (double) (e.x - slideStartX));
        }
    }
    else if (scrollbarDragging)
    {
        const auto track = getScrollbarTrack();
        if (z > 1.0f && ! track.isEmpty())
        {
            const float travel = track.getWidth() - getScrollbarThumb().getWidth();
            if (travel > 0.0f)
                scroll = juce::jlimit (0.0f, maxScroll,
                                       scrollbarStartScroll + ((float) e.x - scrollbarStartX) / travel * maxScroll);
            scrollChanged();
        }
    }
    else if (panning && w > 0.0f)
    {
        // One pixel is 1 / (w * z) of the window, which keeps the trace under the mouse: 80 px
        // right at width 800 and zoom 4 lowers scroll by 0.025.
        scroll = juce::jlimit (0.0f, maxScroll, panStartScroll - (float) (e.x - panStartX) / w * (1.0f / z));
        scrollChanged();
    }
}

void OscilloscopeView::mouseUp (const juce::MouseEvent& e)
{
    if (offsetSliding)
    {
        offsetSliding = false;
        setMouseCursor (juce::MouseCursor::NormalCursor);
        const float w = plotBounds.getWidth();
        // The second release of a double click is left out; mouseDoubleClick resets the offset
        // instead.
        if (! e.mouseWasDraggedSinceMouseDown() && e.getNumberOfClicks() < 2 && w > 0.0f)
        {
            const float f = juce::jlimit (0.0f, 1.0f, (e.position.x - plotBounds.getX()) / w);
            // The clicked point becomes the window's start: halfway across at zoom 2 and scroll
            // 0.25 is 0.5 of the window, so a 4-beat window adds 2 beats.
            setTimeOffset (timeOffsetBeats
                           + (double) (f / zoom + clampedScroll()) * scopeDivisionBeats (timeDivision));
        }
        return;
    }

    if (scrollbarDragging)
    {
        scrollbarDragging = false;
        setMouseCursor (juce::MouseCursor::NormalCursor);
        repaint();
    }
    if (panning)
    {
        panning = false;
        setMouseCursor (juce::MouseCursor::NormalCursor);
    }
}

void OscilloscopeView::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (e.mods.isAltDown() && isInside (plotBounds, e.position))
        setTimeOffset (0.0);
}

void OscilloscopeView::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! isInside (plotBounds, e.position))
        return;

    const float z = zoom;
    if (z > 1.0f && std::abs (wheel.deltaX) > kMinWheelDelta)
    {
        // Dividing by zoom makes a wheel step move the same share of the visible part at any zoom.
        scroll = juce::jlimit (0.0f, 1.0f - 1.0f / z, scroll - wheel.deltaX * kWheelScrollRate / z);
        scrollChanged();
    }

    if (std::abs (wheel.deltaY) >= kMinWheelDelta)
    {
        // A delta of 0.1 multiplies zoom by 1.2; one below -0.5 turns the product negative and
        // ends at kMinZoom.
        const float newZoom = juce::jlimit (kMinZoom, kMaxZoom, zoom * (1.0f + kWheelZoomRate * wheel.deltaY));
        const float f = (e.position.x - plotBounds.getX()) / plotBounds.getWidth();
        // Keeps scroll + f / zoom, the point under the mouse, unchanged until a limit applies:
        // from zoom 1 to 2 at f 0.5, scroll goes from 0 to 0.25. The old zoom is needed here, so
        // it is replaced afterwards.
        scroll = juce::jlimit (0.0f, 1.0f - 1.0f / newZoom, scroll + f / zoom - f / newZoom);
        zoom = newZoom;
        scrollChanged();
    }
}

} // namespace orvanta
