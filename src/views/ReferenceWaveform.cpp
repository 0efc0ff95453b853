/*
 * Draws a waveform strip with a loop band and a play head, and turns mouse gestures into loop
 * edits. The duration decides the mode: at 0 there is no time scale, so presses go to onClickEmpty
 * and paint shows the message. With a file, mouseDown picks a drag mode through hitZone, mouseDrag
 * turns x into seconds, and both pass their proposals to setLoop, which clamps, stores, repaints
 * and reports them. mouseUp ends the gesture with a finished report. setLoopDirect writes the same
 * loop fields without clamping or reporting.
 */
#include "views/ReferenceWaveform.h"

#include "ui/MonoTypefaces.h"
#include "ui/ThemePalette.h"

#include <algorithm>
#include <cmath>

namespace orvanta
{

namespace
{
constexpr float kCornerSize = 4.0f;
constexpr float kMessageFontHeight = 12.0f;
/** The loop band stays visible (4 px) however short the loop. */
constexpr float kMinBandPixels = 4.0f;
/** Peaks stop 2 px short of the top and bottom edges. */
constexpr float kPeakMargin = 2.0f;
// Alphas out of 255: about 10 percent for the band, 85 for columns inside the loop and 35 for
// those outside.
constexpr juce::uint8 kBandAlpha = 26;
constexpr juce::uint8 kLoopColumnAlpha = 217;
constexpr juce::uint8 kOuterColumnAlpha = 89;
/** Loop edits closer than this to the current loop change nothing. */
constexpr double kLoopTolerance = 1.0e-6;
/** A start edge dragged past the end stops this far before it. */
constexpr double kStartEdgeGap = 0.001;
} // namespace

ReferenceWaveform::ReferenceWaveform() = default;

ReferenceWaveform::~ReferenceWaveform() = default;

//==============================================================================
void ReferenceWaveform::setData (juce::Array<float> newMinPeaks, juce::Array<float> newMaxPeaks, double duration)
{
    minPeaks = std::move (newMinPeaks);
    maxPeaks = std::move (newMaxPeaks);
    // The duration alone switches the strip to file mode. With a duration but no peaks, paint
    // still shows the message while the gestures already edit the loop.
    durationSeconds = duration;
    repaint();
}

void ReferenceWaveform::setMessage (const juce::String& text)
{
    message = text;
    repaint();
}

void ReferenceWaveform::setPlayheadSeconds (double seconds)
{
    // The comparison is with the stored position, so steps too small to count add up until their
    // sum passes the tolerance.
    if (std::abs (seconds - playheadSeconds) < kPlayheadTolerance)
        return;

    // Only the two play-head columns change: the peaks beneath are redrawn
    // there and nowhere else.
    const auto oldArea = playheadArea (playheadSeconds);
    playheadSeconds = seconds;
    // Empty when no play head was shown; likewise the new area is empty when it is being hidden,
    // so only the old bar is erased.
    if (! oldArea.isEmpty())
        repaint (oldArea);
    const auto newArea = playheadArea (playheadSeconds);
    if (! newArea.isEmpty())
        repaint (newArea);
}

juce::Rectangle<int> ReferenceWaveform::playheadArea (double seconds) const
{
    if (seconds < 0.0 || ! isShowingFile())
        return {};

    // The 1 px bar at a fractional x covers two pixels; one more on the left
    // keeps the area whole after rounding.
    const auto x = (int) std::floor (secondsToX (seconds));
    return juce::Rectangle<int> (x - 1, 0, 3, getHeight()).getIntersection (getLocalBounds());
}

void ReferenceWaveform::setLoop (double start, double end, bool finished)
{
    const double d = durationSeconds;
    if (d <= 0.0)
        return;

    // A file shorter than a second lowers the minimum to its own length: at 0.4 s the only
    // possible loop is 0 to 0.4.
    const double minimum = std::min (d, kMinLoopSeconds);
    // The start is held back far enough for a minimum loop to fit before the end of the file.
    const double s = start < 0.0 ? 0.0 : std::min (d - minimum, start);
    // In a 10 s file, a request for 9.5 to 9.8 gives s = 9, and since 9.8 is below s + 1, e
    // becomes 10. A request for 9 to 12 is cut to 9 to 10.
    const double e = end < s + minimum ? s + minimum : std::min ({ s + std::min (d, kMaxLoopSeconds), d, end });

    // Drag steps that leave the loop where it is cause no repaint or callback; a finished edit
    // passes even when unchanged, so the owner hears the end of each gesture.
    if (! finished && std::abs (s - loopStart) < kLoopTolerance && std::abs (e - loopEnd) < kLoopTolerance)
        return;

    loopStart = s;
    loopEnd = e;
    repaint();
    // Called last, so a handler that reads the loop back gets the new values.
    if (onLoopChanged != nullptr)
        onLoopChanged (s, e, finished);
}

void ReferenceWaveform::setLoopDirect (double start, double end)
{
    // Works without a file too, whereas setLoop drops its edit while the duration is 0.
    loopStart = start;
    loopEnd = end;
    repaint();
}

int ReferenceWaveform::hitZone (float x) const
{
    const auto xs = (float) secondsToX (loopStart);
    const auto xe = (float) secondsToX (loopEnd);
    // The edges are tested before the inside, so they also catch presses up to 6 px outside the
    // loop. A loop with edges at x = 20 and 24 has no inside zone: 22 takes the start edge, 28 the
    // end edge.
    if (std::abs (x - xs) <= kEdgeGrabPixels)
        return dragStartEdge;
    if (std::abs (x - xe) <= kEdgeGrabPixels)
        return dragEndEdge;
    if (xs < x && x < xe)
        return dragMove;
    return dragNone;
}

double ReferenceWaveform::secondsToX (double seconds) const noexcept
{
    if (durationSeconds <= 0.0)
        return 0.0;
    return seconds / durationSeconds * getWidth();
}

double ReferenceWaveform::xToSeconds (double x) const noexcept
{
    const auto width = getWidth();
    if (width <= 0 || durationSeconds <= 0.0)
        return 0.0;
    // The clamp keeps a drag that leaves the component within the file.
    return juce::jlimit (0.0, durationSeconds, x / width * durationSeconds);
}

//==============================================================================
void ReferenceWaveform::mouseMove (const juce::MouseEvent& e)
{
    if (! isShowingFile())
    {
        setMouseCursor (onClickEmpty != nullptr ? juce::MouseCursor::PointingHandCursor
                                                : juce::MouseCursor::NormalCursor);
        return;
    }

    switch (hitZone (e.position.x))
    {
        case dragMove:
            setMouseCursor (juce::MouseCursor::DraggingHandCursor);
            break;
        case dragStartEdge:
        case dragEndEdge:
            setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
            break;
        default:
            setMouseCursor (juce::MouseCursor());
            break;
    }
}

void ReferenceWaveform::mouseDown (const juce::MouseEvent& e)
{
    if (! isShowingFile())
    {
        if (onClickEmpty != nullptr)
            onClickEmpty();
        return;
    }

    const auto t = xToSeconds (e.position.x);
    dragMode = hitZone (e.position.x);
    if (dragMode == dragNone)
    {
        // The loop jumps to the click, keeping its length where it fits; a
        // drag that follows moves it by its start.
        setLoop (t, t + (loopEnd - loopStart), true);
        dragMode = dragMove;
        dragOffsetSeconds = 0.0;
        return;
    }
    // The grab point's distance from the loop start keeps the loop from jumping to the pointer:
    // with a loop of 5 to 8 pressed at 6, the offset is 1, and dragging to 7 gives 6 to 9.
    dragOffsetSeconds = t - loopStart;
}

void ReferenceWaveform::mouseDrag (const juce::MouseEvent& e)
{
    if (dragMode == dragNone || ! isShowingFile())
        return;

    const auto t = xToSeconds (e.position.x);
    switch (dragMode)
    {
        case dragMove:
            setLoop (t - dragOffsetSeconds, t - dragOffsetSeconds + (loopEnd - loopStart), false);
            break;
        case dragStartEdge:
            // Near the end edge setLoop pushes the end along to keep the minimum length: dragging
            // the start of 5 to 8 to 7.5 gives 7.5 to 8.5.
            setLoop (std::min (loopEnd - kStartEdgeGap, t), loopEnd, false);
            break;
        case dragEndEdge:
            // The end edge never pushes the start; it stops at the minimum length after it.
            setLoop (loopStart, t, false);
            break;
        default:
            break;
    }
}

void ReferenceWaveform::mouseUp (const juce::MouseEvent&)
{
    if (dragMode == dragNone)
        return;

    // Reset before setLoop, so the drag is already over when onLoopChanged runs.
    dragMode = dragNone;
    setLoop (loopStart, loopEnd, true);
}

//==============================================================================
void ReferenceWaveform::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (ThemePalette::controlBackground);
    g.fillRoundedRectangle (bounds, kCornerSize);

    const int numBuckets = std::min (minPeaks.size(), maxPeaks.size());
    if (! isShowingFile() || numBuckets == 0)
    {
        if (message.isNotEmpty())
        {
            g.setColour (ThemePalette::textDim);
            g.setFont (monoFont (kMessageFontHeight * ThemePalette::textScale));
            g.drawText (message, getLocalBounds(), juce::Justification::centred, true);
        }
        return;
    }

    const int width = getWidth();
    const auto height = (float) getHeight();
    const auto xs = (float) secondsToX (loopStart);
    const auto xl = std::max (xs + kMinBandPixels, (float) secondsToX (loopEnd));

    g.setColour (ThemePalette::referenceMid.withAlpha (kBandAlpha));
    g.fillRect (juce::Rectangle<float> (xs, 0.0f, xl - xs, height));

    // Only the columns inside the clip: a play-head repaint touches three.
    const auto clip = g.getClipBounds();
    const int firstColumn = std::max (0, clip.getX());
    const int endColumn = std::min (width, clip.getRight());
    const auto centre = height * 0.5f;
    const auto scale = centre - kPeakMargin;
    const auto inLoop = ThemePalette::referenceMid.withAlpha (kLoopColumnAlpha);
    const auto outside = ThemePalette::textDim.withAlpha (kOuterColumnAlpha);
    const auto* lows = minPeaks.getRawDataPointer();
    const auto* highs = maxPeaks.getRawDataPointer();
    const auto columns = (juce::int64) std::max (width, 1);

    for (int i = firstColumn; i < endColumn; ++i)
    {
        // Each column covers a run of buckets. With 1000 buckets on 400 px, column 0 takes 0 to 1
        // and column 1 takes 2 to 4; with fewer buckets than pixels, last is raised to first so
        // that neighbouring columns share a bucket. The 64-bit product cannot overflow.
        const int first = juce::jlimit (0, numBuckets - 1, (int) ((juce::int64) i * numBuckets / columns));
        const int last = juce::jlimit (first, numBuckets - 1, (int) ((juce::int64) (i + 1) * numBuckets / columns) - 1);

        // Starting from 0 makes every bar touch the centre line, even where all samples lie on one
        // side of it.
        float lo = 0.0f, hi = 0.0f;
        for (int b = first; b <= last; ++b)
        {
            lo = std::min (lo, lows[b]);
            hi = std::max (hi, highs[b]);
        }
        lo = juce::jlimit (-1.0f, 1.0f, lo);
        hi = juce::jlimit (-1.0f, 1.0f, hi);

        const auto top = centre - hi * scale;
        const auto bottom = std::max (top + 1.0f, centre - lo * scale);
        const auto column = (float) i;
        g.setColour (xs <= column && column < xl ? inLoop : outside);
        g.fillRect (juce::Rectangle<float> (column, top, 1.0f, bottom - top));
    }

    g.setColour (ThemePalette::referenceMid);
    g.fillRect (juce::Rectangle<float> (xs, 0.0f, 1.0f, height));
    g.fillRect (juce::Rectangle<float> (xl - 1.0f, 0.0f, 1.0f, height));

    if (playheadSeconds >= 0.0)
    {
        g.setColour (ThemePalette::primary);
        g.fillRect (juce::Rectangle<float> ((float) secondsToX (playheadSeconds), 0.0f, 1.0f, height));
    }

    g.setColour (ThemePalette::border);
    // The half-pixel inset puts the 1 px stroke fully inside the component.
    g.drawRoundedRectangle (0.5f, 0.5f, std::max (0.0f, (float) width - 1.0f), std::max (0.0f, height - 1.0f),
                            kCornerSize, 1.0f);
}

} // namespace orvanta
