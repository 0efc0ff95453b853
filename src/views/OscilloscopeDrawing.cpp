// How the oscilloscope paints: a cached grid image, a cached trace image that
// the tick extends column by column, and the overlays drawn on every paint.

#include "views/OscilloscopeView.h"

#include "ui/MonoTypefaces.h"
#include "ui/PixelAlignedCachedImage.h"
#include "ui/ThemePalette.h"

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace orvanta
{

namespace
{
constexpr float kLabelFontHeight = 12.0f;
constexpr float kReadoutFontHeight = 14.0f;
constexpr juce::uint8 kCentreLineAlpha = 204;
constexpr juce::uint8 kClipLineAlpha = 191;
constexpr juce::uint8 kMinorTimeAlpha = 76;
constexpr juce::uint8 kMajorTimeAlpha = 128;
// With the theme grid's alpha of 128, the fine lines come out at 128 * 0.6 = 76.8, rounded to 77.
constexpr float kFineLineAlphaShare = 0.6f;
constexpr juce::uint8 kWriteHeadAlpha = 204;
constexpr juce::uint8 kFadeAlpha = 178;
// The fade behind the write head is a share of the plot's width: 16 logical pixels on a plot 800
// wide. writeHeadArea must use the same share, or a moving head would leave part of its old fade
// on screen.
constexpr float kFadeWidthShare = 0.02f;
constexpr juce::uint8 kTrackAlpha = 89;
constexpr juce::uint8 kThumbDragAlpha = 242;
constexpr juce::uint8 kThumbAlpha = 153;
constexpr juce::uint8 kCursorLineAlpha = 115;
constexpr juce::uint8 kReadoutBoxAlpha = 230;
constexpr juce::uint8 kReadoutBorderAlpha = 128;
constexpr float kGhostSaturation = 0.15f;
constexpr float kBarSaturation = 0.85f;
constexpr float kBarBrightness = 0.95f;
constexpr float kSecondaryAlphaFactor = 0.7f;
constexpr float kGhostPrimaryAlphaFactor = 0.45f;
constexpr float kGhostSecondaryAlphaFactor = 0.3f;
// Time grid: eight major lines per window, four minor steps per major one.
constexpr float kMajorLinesPerWindow = 8.0f;
constexpr float kMinorPerMajor = 4.0f;
// Equals -100 dB. Below it the readout prints "-inf dB", which also keeps zero away from the
// logarithm.
constexpr float kSilentValue = 0.00001f;
constexpr double kMinOffsetLabelMs = 0.5;
// In beats. An offset this close below a whole number of divisions counts as whole, so a rounding
// error in the remainder does not show up as an offset of nearly one full division.
constexpr double kWholeDivisionTolerance = 0.000001;
// JUCE cuts a mitred corner off beyond three stroke widths; with the half
// width of the line that stays within four columns of the vertex.
constexpr int kStrokeReachColumns = 4;

// Truncates y to a whole row, so that the one-pixel line fills a single logical row instead of
// being smeared over two: y = 10.7 fills row 10.
void fillHorizontalLine (juce::Graphics& g, juce::Rectangle<float> plot, float y, juce::Colour colour)
{
    g.setColour (colour);
    g.fillRect (juce::Rectangle<float> (plot.getX(), (float) (int) y, plot.getWidth(), 1.0f));
}
} // namespace

// Both forms are short enough for the axis: 1500 gives "1.5s". Below a second the fraction is cut
// off, not rounded, so 999.9 gives "999ms".
juce::String OscilloscopeView::formatScopeTime (float ms)
{
    if (ms >= 1000.0f)
        return juce::String (ms / 1000.0f, 1) + "s";
    return juce::String ((int) ms) + "ms";
}

//==============================================================================
OscilloscopeView::VisibleRange OscilloscopeView::getVisibleRange() const noexcept
{
    // Turns scroll, a share of the whole trace, and zoom into a half-open range of trace
    // positions. With 1000 positions, scroll 0.5 and zoom 4, the range is 500 to 750. The end is
    // held to the trace length, so rounding cannot take it past the last position.
    const int n = traceLength;
    const float sc = clampedScroll();
    const float z = zoom;
    return { (int) ((float) n * sc), std::min ((int) ((sc + 1.0f / z) * (float) n), n) };
}

// Empty when the whole window is visible or the plot is too narrow for a bar. Callers treat the
// empty rectangle as "no scroll bar", so drawing, repainting and the thumb agree on when there is
// one.
juce::Rectangle<float> OscilloscopeView::getScrollbarTrack() const noexcept
{
    const auto p = plotBounds;
    if (zoom <= 1.0f || p.getWidth() - 2.0f <= 0.0f)
        return {};
    return { p.getX() + 1.0f, p.getBottom() - 7.0f, p.getWidth() - 2.0f, 6.0f };
}

juce::Rectangle<float> OscilloscopeView::getScrollbarThumb() const noexcept
{
    const auto track = getScrollbarTrack();
    if (track.isEmpty())
        return {};
    // The thumb is the visible share of the track but at least 16 pixels wide, so its position is
    // scaled by the room left over rather than by the track width. On a track 100 wide at zoom 10,
    // the thumb is 16 instead of 10, and the largest scroll, 0.9, puts it at 84, flush with the
    // right end.
    const float z = zoom;
    const float thumbWidth = std::max (16.0f, track.getWidth() / z);
    const float travel = 1.0f - 1.0f / z;
    const float left = travel > 0.0f ? track.getX() + (track.getWidth() - thumbWidth) * clampedScroll() / travel
                                     : track.getX();
    return { left, track.getY(), thumbWidth, track.getHeight() };
}

// The centre is measured from the plot's top and the half height is the distance from the zero
// line to full deflection. At height 200, the split view gives centre 50 and half 50; otherwise
// both traces share centre 100 and half 100. The unit is the caller's: image pixels when
// rendering, logical pixels for the cursor.
OscilloscopeView::Area OscilloscopeView::primaryArea (float height) const noexcept
{
    return splitView ? Area { height / 4.0f, height / 4.0f } : Area { height / 2.0f, height / 2.0f };
}

OscilloscopeView::Area OscilloscopeView::secondaryArea (float height) const noexcept
{
    return splitView ? Area { 3.0f * height / 4.0f, height / 4.0f } : Area { height / 2.0f, height / 2.0f };
}

// Only the upper end needs a limit here, as brightness is not negative. Above 1 it can no longer
// make a primary trace more opaque, so drawEnvelope and drawSpectralBars also use it to lift the
// colour itself.
float OscilloscopeView::traceAlpha (float alphaFactor) const noexcept
{
    return std::min (1.0f, alphaFactor * brightness);
}

void OscilloscopeView::refreshThemeColours()
{
    ghostBaseColour = ThemePalette::textDim;
    backgroundColour = ThemePalette::background;
    gridColour = ThemePalette::grid.withAlpha ((juce::uint8) 128);
    labelColour = ThemePalette::textDim;
    // The ghost colour is baked into the trace image and the grid colours into the grid image, so
    // both must be drawn again. The traces wait for the next paint; the grid is rebuilt here,
    // after the new colours are stored, because it reads them.
    tracesDirty = true;
    rebuildGrid();
    repaint();
}

//==============================================================================
void OscilloscopeView::paintContent (juce::Graphics& g)
{
    g.fillAll (backgroundColour);

    // Both calls are made before the test below. Written inside the || chain, a changed scale
    // would skip the offset's check.
    const bool scaleChanged = refreshPixelScale (*this, gridPixelScale);
    const bool offsetChanged = refreshSubpixelOffset (*this, gridPixelOffset);
    if (gridImage.isNull() || scaleChanged || offsetChanged || imageContentLost (gridImage))
    {
        rebuildGrid();
        // The trace image is sized in physical pixels, so a new scale makes it the wrong size as
        // well.
        tracesDirty = true;
        // This paint may cover only what a tick changed: the rest of the view
        // must follow the new images too.
        repaint();
    }
    drawPhysicalImage (g, gridImage, gridPixelScale, gridPixelOffset);

    const auto plot = plotBounds;
    if (! primaryTrace.empty())
    {
        // The full redraw: ensureTraceImage blanks the image and forgets what its columns showed,
        // renderTraces fills it, and clearOutsideLoop then removes what lies outside the loop.
        // That order matters, since renderTraces knows nothing of the loop. If there is no valid
        // image, the flag stays set and the next paint tries again.
        if (tracesDirty || imageContentLost (traceImage))
        {
            ensureTraceImage();
            if (traceImage.isValid())
            {
                renderTraces (0, renderedExtent);
                clearOutsideLoop();
                tracesDirty = false;
            }
        }

        const auto plotArea = plot.toNearestInt();
        {
            // Limits the clip and the moved origin to the image and the write head; the scroll bar
            // and the offset label below use the view's own coordinates again.
            juce::Graphics::ScopedSaveState saved (g);
            // The clip must come before the new origin, because plotArea is given in the view's
            // coordinates.
            g.reduceClipRegion (plotArea);
            g.setOrigin (plotArea.getTopLeft());
            if (traceImage.isValid())
                g.drawImage (traceImage, 0, 0, (int) plot.getWidth(), (int) plot.getHeight(), 0, 0,
                             traceImage.getWidth(), traceImage.getHeight());

            // The head is painted over the image and not into it, so moving it needs no trace
            // columns drawn again, only a repaint of its old and new areas.
            if (const auto head = writeHeadX())
            {
                const float x = *head;
                g.setColour (juce::Colours::white.withAlpha (kWriteHeadAlpha));
                g.fillRect (juce::Rectangle<float> ((float) (int) x, 0.0f, 1.0f, plot.getHeight()));
                const float fadeWidth = kFadeWidthShare * plot.getWidth();
                g.setGradientFill (juce::ColourGradient (backgroundColour.withAlpha (kFadeAlpha), x + 1.0f, 0.0f,
                                                         backgroundColour.withAlpha ((juce::uint8) 0), x + fadeWidth,
                                                         0.0f, false));
                g.fillRect (juce::Rectangle<float> (x + 1.0f, 0.0f, fadeWidth, plot.getHeight()));
            }
        }

        const auto track = getScrollbarTrack();
        if (! track.isEmpty())
        {
            g.setColour (gridColour.withAlpha (kTrackAlpha));
            g.fillRoundedRectangle (track, 3.0f);
            g.setColour (labelColour.withAlpha (scrollbarDragging ? kThumbDragAlpha : kThumbAlpha));
            g.fillRoundedRectangle (getScrollbarThumb(), 3.0f);
        }

        const double beats = scopeDivisionBeats (timeDivision);
        // Shows only what is left after whole divisions. An offset of 5 beats with a division of 4
        // beats leaves 1 beat, which at 120 bpm is 500 ms. A remainder under half a millisecond,
        // or one within the tolerance of a full division, shows no label.
        const double within = std::fmod (timeOffsetBeats, beats);
        const double ms = within * 60000.0 / bpm;
        if (ms >= kMinOffsetLabelMs && beats - within >= kWholeDivisionTolerance)
        {
            const auto number = ms < 100.0 ? juce::String (ms, 1) : juce::String (ms);
            g.setFont (monoFontLight (kLabelFontHeight));
            g.setColour (labelColour);
            g.drawText ("Offset " + number + " ms",
                        juce::Rectangle<float> (plot.getX() + 6.0f, plot.getY() + 4.0f, 120.0f, 14.0f),
                        juce::Justification::centredLeft, true);
        }
    }

    drawDbReadout (g);
}

std::optional<float> OscilloscopeView::writeHeadX() const noexcept
{
    const int n = traceLength;
    const int wp = writePosition;
    const auto range = getVisibleRange();
    // No head at the very start or end of the trace, or when it is scrolled out of view. A
    // position equal to the visible end still counts, and gives x at the plot's right edge.
    if (primaryTrace.empty() || wp <= 0 || wp >= n || range.s1 <= range.s0 || wp < range.s0 || wp > range.s1)
        return std::nullopt;
    // Relative to the plot's left edge, not the view's. With 500 to 750 visible, position 625 on a
    // plot 800 wide gives 400.
    return (float) (wp - range.s0) / (float) (range.s1 - range.s0) * plotBounds.getWidth();
}

juce::Rectangle<int> OscilloscopeView::writeHeadArea() const
{
    const auto head = writeHeadX();
    if (! head)
        return {};
    // The head line at the whole pixel under x, the fade from x + 1 onward.
    const auto plotArea = plotBounds.toNearestInt();
    const float fadeEnd = *head + 1.0f + kFadeWidthShare * plotBounds.getWidth();
    // One pixel is added on either side for rounding. With the head at 400 on a plot 800 wide, the
    // fade ends at 417 and the area runs from 399 to 418, counted from the plot's left edge, then
    // is cut to the plot.
    const int left = plotArea.getX() + (int) *head - 1;
    const int right = plotArea.getX() + (int) std::ceil (fadeEnd) + 1;
    return juce::Rectangle<int>::leftTopRightBottom (left, plotArea.getY(), right, plotArea.getBottom())
        .getIntersection (plotArea);
}

void OscilloscopeView::noteChangedColumns (int c0, int c1)
{
    if (c0 >= c1)
        return;
    for (auto& span : changedColumns)
    {
        // Spans are half-open, and ones that merely touch are joined too: 10 to 20 and 20 to 25
        // become 10 to 25. Only the first match is extended. If it grows into a later span, both
        // stay in the list, which costs a second repaint of the shared part but loses nothing.
        if (c0 <= span.to && c1 >= span.from)
        {
            span.from = std::min (span.from, c0);
            span.to = std::max (span.to, c1);
            return;
        }
    }
    changedColumns.push_back ({ c0, c1 });
}

juce::Rectangle<int> OscilloscopeView::areaOfColumns (int c0, int c1) const
{
    const int imageWidth = traceImage.getWidth();
    if (imageWidth <= 0 || c0 >= c1)
        return {};
    // The image is drawn stretched over the plot's whole pixels. JUCE's
    // software renderer keeps a changed column within the device pixels of its
    // span rounded out to whole logical pixels; a renderer that filters wider
    // may take a little of the neighbours on either side.
    constexpr int kResamplingReach = 2;
    // Maps image columns to the view's logical pixels. With an image 1600 wide over a plot of 800,
    // columns 100 to 110 cover 50 to 55 and, with the reach added, 48 to 57 from the plot's left
    // edge.
    const auto plotArea = plotBounds.toNearestInt();
    const double logicalPerColumn = (double) (int) plotBounds.getWidth() / (double) imageWidth;
    const int left = plotArea.getX() + (int) std::floor (c0 * logicalPerColumn) - kResamplingReach;
    const int right = plotArea.getX() + (int) std::ceil (c1 * logicalPerColumn) + kResamplingReach;
    return juce::Rectangle<int>::leftTopRightBottom (left, plotArea.getY(), right, plotArea.getBottom())
        .getIntersection (plotArea);
}

void OscilloscopeView::repaintTickChanges (juce::Rectangle<int> headBefore)
{
    // A whole repaint is coming anyway (a new window length, a new setting).
    if (repaintRequested || tracesDirty)
    {
        // Marks the whole repaint as wanted even if only tracesDirty was set, since the image is
        // stale then and the recorded column spans do not describe what has to change on screen.
        repaintRequested = true;
        return;
    }
    // JUCE rasterises a rounded shape with the clip's bounds as its limits:
    // one cut by the repainted area's right edge comes out a shade different
    // there. The shapes over the traces (the scroll bar, the dB readout's box)
    // are repainted whole whenever an area reaches them.
    std::array<juce::Rectangle<int>, 2> shapes {};
    // An empty entry intersects nothing, so a shape that is not shown needs no further test below.
    // The extra pixel takes in the soft edges of the rounded outline.
    if (! getScrollbarTrack().isEmpty())
        shapes[0] = getScrollbarTrack().getSmallestIntegerContainer().expanded (1);
    // The text and font must be those drawDbReadout uses, or the box computed here would differ
    // from the one on screen.
    if (isDbReadoutShown())
        shapes[1] = dbReadoutBox (formatDbReadout (getDbCursorValue()),
                                  monoFont (kReadoutFontHeight * ThemePalette::textScale))
                        .getSmallestIntegerContainer()
                        .expanded (1);

    const auto repaintWithShapes = [&] (juce::Rectangle<int> area)
    {
        if (area.isEmpty())
            return;
        repaint (area);
        for (const auto& shape : shapes)
            if (shape.intersects (area))
                repaint (shape);
    };
    for (const auto& span : changedColumns)
        repaintWithShapes (areaOfColumns (span.from, span.to));
    // The old head has to be erased as well as the new one drawn. Either area may be empty, for
    // instance when the head was or is scrolled out of view, and is then skipped.
    repaintWithShapes (headBefore);
    repaintWithShapes (writeHeadArea());
}

void OscilloscopeView::ensureTraceImage()
{
    const int w = juce::roundToInt (plotBounds.getWidth());
    const int h = juce::roundToInt (plotBounds.getHeight());
    if (w <= 0 || h <= 0)
        return;
    const float s = physicalPixelScale (*this);
    // The image holds one column per physical pixel: a plot of 400 by 200 at scale 1.5 gets 600 by
    // 300. At least one pixel each way is kept for very small scales.
    const int pw = std::max (1, juce::roundToInt ((float) w * s));
    const int ph = std::max (1, juce::roundToInt ((float) h * s));
    if (traceImage.isValid() && traceImage.getWidth() == pw && traceImage.getHeight() == ph)
        traceImage.clear (traceImage.getBounds());
    else
        traceImage = juce::Image (juce::Image::ARGB, pw, ph, true);
    // Reserved for one entry per image column, so drawEnvelope can fill its buffer without
    // allocating for each trace.
    columns.reserve ((size_t) pw);
    drawnColumns.resize ((size_t) pw);
    // The image is blank now. Had the old records been kept, recordColumnInputs would find
    // unchanged values equal to them and leave those columns empty.
    forgetDrawnColumns (0, pw);
}

//==============================================================================
void OscilloscopeView::rebuildGrid()
{
    const int width = getWidth();
    const int height = getHeight();
    if (width <= 0 || height <= 0)
        return;

    // Stores the scale and offset this image is built for. paintContent compares against them
    // later to tell whether the image still fits the screen.
    gridPixelScale = physicalPixelScale (*this);
    gridPixelOffset = getFractionalPixelOffset (*this);
    // Rounded up with the offset included, so the last pixels are not cut off: width 101 at scale
    // 1.5 with an offset of 0.5 needs 152.
    gridImage = juce::Image (juce::Image::ARGB,
                             std::max (1, (int) std::ceil ((float) width * gridPixelScale + gridPixelOffset.x)),
                             std::max (1, (int) std::ceil ((float) height * gridPixelScale + gridPixelOffset.y)),
                             true);
    juce::Graphics g (gridImage);
    g.addTransform (physicalImageTransform (gridPixelScale, gridPixelOffset));

    const auto plot = plotBounds;
    // The empty image is kept, so paintContent finds a valid one and does not rebuild it on each
    // paint while the plot has no area.
    if (plot.getWidth() <= 0.0f || plot.getHeight() <= 0.0f)
        return;

    const float z = zoom;
    const float sc = clampedScroll();
    const float windowMs = windowLengthMs;
    // The visible time span in milliseconds. A window of 2000 ms at scroll 0.5 and zoom 4 runs
    // from 1000 to 1500.
    const float u = sc * windowMs;
    const float v = (sc + 1.0f / z) * windowMs;
    const float h = plot.getHeight();

    if (! splitView)
    {
        drawAmplitudeGrid (g, plot.getCentreY(), h / 2.0f, true);
    }
    else
    {
        drawAmplitudeGrid (g, plot.getY() + h / 4.0f, h / 4.0f, false);
        drawAmplitudeGrid (g, plot.getY() + 3.0f * h / 4.0f, h / 4.0f, false);
        fillHorizontalLine (g, plot, plot.getY() + h / 2.0f, gridColour.withAlpha (kCentreLineAlpha));
    }

    // Marks where a value of 1 or -1 falls. At scale 0.5 on a plot 200 high, that is 50 pixels
    // from the centre. From scale 1 upward these lines would lie on the plot's edges or beyond, so
    // they are left out.
    if (! splitView && verticalScale < 1.0f)
    {
        const float offset = h / 2.0f * verticalScale;
        const auto colour = ThemePalette::scaleMarker.withAlpha (kClipLineAlpha);
        fillHorizontalLine (g, plot, plot.getCentreY() - offset, colour);
        fillHorizontalLine (g, plot, plot.getCentreY() + offset, colour);
    }

    const float major = windowMs / kMajorLinesPerWindow;
    const float minor = major / kMinorPerMajor;
    // A window of no length (an absurd tempo) has no time axis to divide.
    const bool timeAxis = v > u && major > 0.0f && std::isfinite (major);
    // Truncated to a whole pixel so that the grid lines stay one pixel wide. The labels below use
    // the exact position instead.
    const auto xOf = [&] (float t) { return (float) (int) (plot.getWidth() * (t - u) / (v - u) + plot.getX()); };
    if (timeAxis)
    {
        g.setColour (ThemePalette::scaleMarker.withAlpha (kMinorTimeAlpha));
        // Line times are multiplied from an index and not added up, so rounding errors do not
        // build up across the window. For 1000 to 1500 ms of a 2000 ms window, the minor step is
        // 62.5 ms and i runs from 16 to 24. Indices divisible by 4 are skipped: a major line
        // stands there, and two translucent lines on one pixel would come out too strong.
        for (auto i = (juce::int64) std::ceil (u / minor); i <= (juce::int64) std::floor (v / minor); ++i)
            if (i % 4 != 0)
                g.fillRect (juce::Rectangle<float> (xOf ((float) i * minor), plot.getY(), 1.0f, h));
        g.setColour (ThemePalette::scaleMarker.withAlpha (kMajorTimeAlpha));
        for (auto j = (juce::int64) std::ceil (u / major); j <= (juce::int64) std::floor (v / major); ++j)
            g.fillRect (juce::Rectangle<float> (xOf ((float) j * major), plot.getY(), 1.0f, h));
    }

    g.setFont (monoFontLight (kLabelFontHeight));
    g.setColour (ThemePalette::scaleMarker);
    if (! splitView)
    {
        // The positions stay fixed and only the numbers follow the vertical scale: the value given
        // is a share of the half height, which drawAmplitudeLabel converts into the signal value
        // that reaches that line.
        drawAmplitudeLabel (g, 0.0f, plot.getCentreY());
        drawAmplitudeLabel (g, 1.0f, plot.getY());
        drawAmplitudeLabel (g, -1.0f, plot.getBottom());
        drawAmplitudeLabel (g, 0.5f, plot.getY() + h / 4.0f);
        drawAmplitudeLabel (g, -0.5f, plot.getY() + 3.0f * h / 4.0f);
    }
    else
    {
        // The upper area's -1 and the lower area's 1 stand on the divider: each
        // keeps to its own side of the divider's pixel row.
        const float divider = (float) (int) (plot.getY() + h / 2.0f);
        const float anywhere = std::numeric_limits<float>::max();
        const juce::Range<float> upper (-anywhere, divider), lower (divider + 1.0f, anywhere);
        // Each half is h / 2 tall with its zero line in the middle, matching primaryArea and
        // secondaryArea, so the labels line up with the traces.
        for (const auto& [top, rows] :
             { std::pair { plot.getY(), upper }, std::pair { plot.getY() + h / 2.0f, lower } })
        {
            drawAmplitudeLabel (g, 1.0f, top, rows);
            drawAmplitudeLabel (g, 0.0f, top + h / 4.0f, rows);
            drawAmplitudeLabel (g, -1.0f, top + h / 2.0f, rows);
        }
    }

    if (timeAxis)
    {
        // Thins the labels when zoomed out: every second major line at zoom 1, each one at zoom 2.
        // Higher zooms would round to 0, as with 2 / 8, and a step of 0 would never end the loop,
        // hence the minimum of 1.
        const int step = std::max (1, (int) std::round (2.0f / z));
        for (auto j = (juce::int64) std::ceil (u / major); j <= (juce::int64) std::floor (v / major); j += step)
        {
            const float t = (float) j * major;
            g.drawText (formatScopeTime (t),
                        juce::Rectangle<float> (plot.getWidth() * (t - u) / (v - u) + plot.getX() - 24.0f,
                                                plot.getBottom() + 2.0f, 48.0f, 14.0f),
                        juce::Justification::centred, true);
        }
    }
}

// c is the y of the zero line and h the distance to full deflection, both in the view's
// coordinates. With h = 100, the detailed form puts lines at 25, 50, 75 and 100 on both sides and
// fainter ones at 12.5, 37.5, 62.5 and 87.5. The plain form draws just the centre and the two
// edges.
void OscilloscopeView::drawAmplitudeGrid (juce::Graphics& g, float c, float h, bool detailed)
{
    const auto plot = plotBounds;
    fillHorizontalLine (g, plot, c, gridColour.withAlpha (kCentreLineAlpha));
    if (! detailed)
    {
        fillHorizontalLine (g, plot, c - h, gridColour);
        fillHorizontalLine (g, plot, c + h, gridColour);
        return;
    }
    for (const float share : { 0.25f, 0.5f, 0.75f, 1.0f })
    {
        fillHorizontalLine (g, plot, c - share * h, gridColour);
        fillHorizontalLine (g, plot, c + share * h, gridColour);
    }
    const auto fine = gridColour.withAlpha ((juce::uint8) juce::roundToInt (gridColour.getAlpha() * kFineLineAlphaShare));
    for (const float share : { 0.125f, 0.375f, 0.625f, 0.875f })
    {
        fillHorizontalLine (g, plot, c - share * h, fine);
        fillHorizontalLine (g, plot, c + share * h, fine);
    }
}

void OscilloscopeView::drawAmplitudeLabel (juce::Graphics& g, float value, float y, juce::Range<float> rows)
{
    // Dividing by the scale gives the signal value found at this height: 0.5 at scale 2 reads
    // "0.25". Zero is written apart to stay a plain "0" without decimals. The scale is at least
    // 0.1, so the division is sound.
    const auto text = value == 0.0f ? juce::String ("0") : juce::String (value / verticalScale, 2);
    juce::Rectangle<float> box (plotBounds.getX() - 40.0f, y - 6.0f, 36.0f, 12.0f);
    // Shifts the box into the permitted rows without shrinking it. The inner max keeps the limits
    // in order when the rows are shorter than the box, as jlimit requires; the box then starts at
    // the first row.
    box.setY (juce::jlimit (rows.getStart(), std::max (rows.getStart(), rows.getEnd() - box.getHeight()), box.getY()));
    g.drawText (text, box, juce::Justification::centredRight, true);
}

//==============================================================================
bool OscilloscopeView::findTraceColumns (int fromPos, int toPos, bool roundEndUp, TraceColumns& out) const
{
    // On false, the caller must not use out. That covers a missing image, an empty position range
    // and a range entirely outside the visible columns.
    if (traceImage.isNull() || traceLength <= 0 || fromPos >= toPos)
        return false;
    const int wi = traceImage.getWidth();
    if (wi <= 0 || traceImage.getHeight() <= 0)
        return false;

    const auto range = getVisibleRange();
    if (range.s1 - range.s0 <= 1)
        return false;
    // Positions per image column. 250 visible positions on 100 columns give 2.5; on 1000 columns
    // they give 0.25, so most columns hold no position of their own.
    const float k = (float) (range.s1 - range.s0) / (float) wi;
    if (k <= 0.0f)
        return false;

    const float end = (float) (toPos - range.s0) / k;
    out.range = range;
    out.k = k;
    // Positions left of the visible part give a negative column, which the limit turns into 0.
    // With the view starting at 500 and k = 2.5, positions 510 to 521 start at column 4 and end at
    // 8.4: drawing rounds that up to 9 to include the partly covered column, while clearing stops
    // at 8 and leaves it alone.
    out.c0 = juce::jlimit (0, wi, (int) ((float) (fromPos - range.s0) / k));
    out.c1 = juce::jlimit (0, wi, (int) (roundEndUp ? std::ceil (end) : end));
    return out.c0 < out.c1;
}

bool OscilloscopeView::ColumnInputs::operator== (const ColumnInputs& other) const noexcept
{
    // Two unknown columns are unequal as well, so a column that was forgotten is drawn again
    // whatever its values are.
    return known && other.known && shown == other.shown && lowest == other.lowest && highest == other.highest
           && hues == other.hues;
}

void OscilloscopeView::forgetDrawnColumns (int c0, int c1)
{
    // Both ends are held to the record's size, so a call before the first image exists does
    // nothing. This must follow any change to the image's pixels that recordColumnInputs did not
    // see, or the column would later pass for up to date.
    c0 = juce::jlimit (0, (int) drawnColumns.size(), c0);
    c1 = juce::jlimit (c0, (int) drawnColumns.size(), c1);
    for (int x = c0; x < c1; ++x)
        drawnColumns[(size_t) x].known = false;
}

OscilloscopeView::ColumnSpan OscilloscopeView::recordColumnInputs (const TraceColumns& span, int toPos)
{
    // Without a record for each of these columns nothing can be compared, so the whole span is
    // reported as changed.
    if (span.c1 > (int) drawnColumns.size())
        return { span.c0, span.c1 };

    const bool spectral = spectralColoring && ! primaryHue.empty();
    const ScopeTrace* traces[] = { &primaryTrace, &secondaryTrace, &ghostPrimaryTrace, &ghostSecondaryTrace };
    // Starts inverted, so that the first changed column sets both ends. If nothing changes, from
    // stays above to, which callers test for.
    ColumnSpan changed { span.c1, span.c0 };
    for (int x = span.c0; x < span.c1; ++x)
    {
        // The pos ranges exactly as drawEnvelope and drawSpectralBars take
        // them: a column the head has passed only partly shows what it has.
        const int p0 = span.range.s0 + (int) ((float) x * span.k);
        const int p1 = std::min (span.range.s0 + (int) ((float) (x + 1) * span.k), span.range.s1);
        ColumnInputs in;
        in.known = true;
        for (size_t t = 0; t < std::size (traces); ++t)
        {
            const auto& values = *traces[t];
            const int end = spectral && t < 2 ? p1 : std::min (p1, toPos);
            if (p0 >= end || p0 < 0 || end > values.size())
                continue;
            const auto extent = values.extremes (p0, end);
            in.lowest[t] = extent.getStart();
            in.highest[t] = extent.getEnd();
            // Tells a trace with no data here apart from a silent one: both have extremes of 0,
            // yet the silent one still draws a line.
            in.shown |= 1u << t;
        }
        if (spectral && p0 < p1)
        {
            // The hue at the middle of the column, chosen exactly as drawSpectralBars does. A
            // different choice here could miss a colour change on screen.
            in.hues[0] = primaryHue[(size_t) juce::jlimit (0, (int) primaryHue.size() - 1, (p0 + p1) / 2)];
            in.hues[1] = secondaryHue[(size_t) juce::jlimit (0, (int) secondaryHue.size() - 1, (p0 + p1) / 2)];
        }

        auto& drawn = drawnColumns[(size_t) x];
        // NaN never equals itself: such a column is always drawn again.
        if (! (in == drawn))
        {
            // The result is one span from the first to the last changed column, unchanged ones
            // between them included: changes at 12 and 40 give 12 to 41.
            changed.from = std::min (changed.from, x);
            changed.to = x + 1;
        }
        // Recorded before anything is drawn, so the caller has to draw the returned span.
        // Otherwise the record would claim pixels the image does not have.
        drawn = in;
    }
    return changed;
}

void OscilloscopeView::renderTraces (int fromPos, int toPos)
{
    TraceColumns span;
    if (! findTraceColumns (fromPos, toPos, true, span))
        return;
    if (! wasPlaying)
    {
        // Rolling: the columns ahead of the write head show what it passes
        // over next; each span draws its own columns only.
        const auto changed = recordColumnInputs (span, toPos);
        if (changed.from < changed.to)
            drawColumns (span, span.c0, span.c1, toPos);
        return;
    }

    // Locked to a host, every pos up to renderedExtent holds the newest
    // sample that played there, those after the span's end included, and a
    // tick draws again only what its changes reach. JUCE fills a path row by
    // row from the edges that cross each row, and a corner of the one-pixel
    // outline stands at most half a pixel to either side of its vertex (a
    // mitre stretches along the bisector, which leans no further; a cut-off
    // one ends at the line's own ends). So a pixel column shows only the
    // segments whose vertices lie within a column of it, each drawn with the
    // corners at its two ends, which take in one vertex more on either side:
    // the columns of the segments that meet a changed vertex are drawn again,
    // from a path that runs two vertices past them. Whatever the path's own
    // ends draw falls outside those columns, and each one comes out exactly
    // as drawing the whole window (one path over every column) draws it.
    const int limit = std::max (toPos, renderedExtent);
    const auto changed = recordColumnInputs (span, limit);
    if (changed.from >= changed.to)
        return;
    const int wi = traceImage.getWidth();
    // Worked through with k = 2, where each column has a vertex: for changed columns 100 to 103,
    // two vertices back is 98 and two ahead of 102 is 104, so 97 to 105 is drawn again. The path
    // then runs from 95 to 108, and its own ends fall outside the part that is replaced.
    const int c0 = std::max (0, posColumnAway (span, changed.from, -2) - 1);
    const int c1 = std::min (wi, posColumnAway (span, changed.to - 1, 2) + 1);
    TraceColumns path = span;
    path.c0 = posColumnAway (span, c0, -2);
    path.c1 = std::min (wi, posColumnAway (span, c1, 2) + 1);
    drawColumns (path, c0, c1, limit);
}

int OscilloscopeView::posColumnAway (const TraceColumns& columns, int c, int count) const
{
    // Zoomed in far, a pos spans several columns and only its first one
    // holds a vertex.
    const int step = count < 0 ? -1 : 1;
    // Counts only columns that hold at least one position; c itself is not counted. With k = 0.25
    // these are columns 3, 7, 11, 15 and so on, so two steps ahead of 8 gives 15 and two steps
    // back gives 3. At the image's edge the search stops and returns the edge column, even if
    // fewer were found.
    const int last = traceImage.getWidth() - 1;
    int x = c;
    for (int remaining = std::abs (count); remaining > 0 && x + step >= 0 && x + step <= last;)
    {
        x += step;
        if ((int) ((float) (x + 1) * columns.k) > (int) ((float) x * columns.k))
            --remaining;
    }
    return x;
}

// The path may start before c0 and end after c1, so that the outline joins up with its
// surroundings; only c0 to c1 is left changed in the image while wasPlaying is set.
void OscilloscopeView::drawColumns (const TraceColumns& path, int c0, int c1, int toPos)
{
    drawnColumnCount += c1 - c0;
    const auto range = path.range;
    const float k = path.k;
    const int hi = traceImage.getHeight();
    // The traces are translucent, so drawing over the old ones without clearing would make them
    // denser on each tick.
    traceImage.clear ({ c0, 0, c1 - c0, hi });
    // The outline's mitred corners (and a spectral bar's second pixel) may
    // reach a few columns past the columns drawn.
    noteChangedColumns (std::max (0, c0 - kStrokeReachColumns),
                        std::min (traceImage.getWidth(), c1 + kStrokeReachColumns));

    // JUCE fills a path from an edge table as wide as the clip, and puts the
    // edges right of the clip into the last 256th of its last pixel: there a
    // fill comes out a shade lighter. The clip's first pixel may come out a
    // shade off too where shapes overlap. Locked to a host, a column must
    // come out the same wherever a tick's columns end, so the clip takes one
    // column more on either side, and those are put back as they were.
    const int wi = traceImage.getWidth();
    const bool keep = wasPlaying;
    const int k0 = keep ? std::max (0, c0 - 1) : c0;
    const int k1 = keep ? std::min (wi, c1 + 1) : c1;
    juce::HeapBlock<juce::uint32> kept;
    const auto copyKept = [&] (bool restore)
    {
        int slot = 0;
        // -1 stands for a side with no extra column, as at the image's edge. It uses up no slots,
        // and since saving and restoring walk the same list in the same order, each pixel returns
        // to its own place.
        for (const int x : { k0 < c0 ? k0 : -1, k1 > c1 ? c1 : -1 })
        {
            if (x < 0)
                continue;
            // The image is ARGB with four bytes per pixel, so one uint32 carries a whole pixel and
            // can be copied without converting the colour.
            const juce::Image::BitmapData column (traceImage, x, 0, 1, hi,
                                                  restore ? juce::Image::BitmapData::writeOnly
                                                          : juce::Image::BitmapData::readOnly);
            for (int y = 0; y < hi; ++y, ++slot)
            {
                if (restore)
                    std::memcpy (column.getLinePointer (y), kept + slot, sizeof (juce::uint32));
                else
                    std::memcpy (kept + slot, column.getLinePointer (y), sizeof (juce::uint32));
            }
        }
    };
    if (keep)
    {
        // Room for two columns at full height, one for either side.
        kept.malloc ((size_t) (2 * hi));
        copyKept (false);
    }
    {
        // This block ends before copyKept (true), so the graphics context is closed by the time
        // the kept pixels are written back and cannot draw over them.
        juce::Graphics g (traceImage);
        g.reduceClipRegion ({ k0, 0, k1 - k0, hi });
        const auto ghostColour = juce::Colour::fromHSV (ghostBaseColour.getHue(), kGhostSaturation,
                                                        ghostBaseColour.getBrightness(),
                                                        ghostBaseColour.getFloatAlpha());
        const bool spectral = spectralColoring && ! primaryHue.empty();
        const float height = (float) hi;
        const int p0 = path.c0;
        const int p1 = path.c1;

        // Later codes are painted over earlier ones. 1 is the primary, 2 the secondary and 0 both
        // ghosts; another value would draw nothing.
        for (const int code : drawOrder)
        {
            if (code == 1 && primaryVisible)
            {
                if (spectral)
                    drawSpectralBars (g, primaryTrace, primaryHue, primaryArea (height), p0, p1, true, k, range);
                else
                    drawEnvelope (g, primaryTrace, primaryArea (height), primaryColour, 1.0f, p0, p1, toPos, k,
                                  range);
            }
            else if (code == 2 && secondaryVisible)
            {
                if (spectral)
                    drawSpectralBars (g, secondaryTrace, secondaryHue, secondaryArea (height), p0, p1, false, k,
                                      range);
                else
                    drawEnvelope (g, secondaryTrace, secondaryArea (height), secondaryColour,
                                  kSecondaryAlphaFactor, p0, p1, toPos, k, range);
            }
            else if (code == 0 && ghostVisible && ghostActive && ! ghostPrimaryTrace.empty())
            {
                // Each ghost follows the visibility of its live trace, so hiding the primary hides
                // its ghost too.
                if (primaryVisible)
                    drawEnvelope (g, ghostPrimaryTrace, primaryArea (height), ghostColour,
                                  kGhostPrimaryAlphaFactor, p0, p1, toPos, k, range);
                if (secondaryVisible)
                    drawEnvelope (g, ghostSecondaryTrace, secondaryArea (height), ghostColour,
                                  kGhostSecondaryAlphaFactor, p0, p1, toPos, k, range);
            }
        }
    }
    if (keep)
        copyKept (true);
}

void OscilloscopeView::drawEnvelope (juce::Graphics& g, const ScopeTrace& values, Area area,
                                     juce::Colour colour, float alphaFactor, int c0, int c1, int toPos, float k,
                                     VisibleRange range)
{
    const int size = values.size();
    const auto yOf = [&] (float value)
    {
        // Maps a value to a y inside the trace's area, upward for positive values. With centre 100
        // and half 100, 0.5 gives y = 50 at scale 1, while at scale 3 it would give -50 and is
        // held at 0. The limit also keeps a loud trace out of the other half in split view.
        return juce::jlimit (area.centre - area.half, area.centre + area.half,
                             area.centre - value * area.half * verticalScale);
    };

    columns.clear();
    for (int x = c0; x < c1; ++x)
    {
        const int p0 = range.s0 + (int) ((float) x * k);
        const int p1 = std::min ({ range.s0 + (int) ((float) (x + 1) * k), range.s1, toPos });
        // Skips columns without a position, which occur when zoomed in far, and those reaching
        // beyond the stored values. toPos cuts the column the write head is still inside.
        if (p0 >= p1 || p0 < 0 || p1 > size)
            continue;
        const auto extent = values.extremes (p0, p1);
        const float yA = yOf (extent.getEnd());
        const float yB = yOf (extent.getStart());
        const float top = std::min (yA, yB);
        // At least one pixel high, so a flat or silent signal still shows as a line.
        columns.push_back ({ (float) x, top, std::max ({ top + 1.0f, yA, yB }) });
    }
    if (columns.empty())
        return;

    // Brightness below 1 leaves the colour alone and only lowers the opacity through traceAlpha;
    // above 1 it lightens the colour. At 0.5 a primary trace is half opaque in its own colour, at
    // 2 fully opaque and up to twice as bright.
    const float b = std::min (1.0f, colour.getBrightness() * std::max (1.0f, brightness));
    paintScopeEnvelope (g, columns,
                        juce::Colour::fromHSV (colour.getHue(), colour.getSaturation(), b, 1.0f)
                            .withAlpha (traceAlpha (alphaFactor)));
}

void OscilloscopeView::drawSpectralBars (juce::Graphics& g, const ScopeTrace& values,
                                         const std::vector<float>& hues, Area area, int c0, int c1, bool isPrimary,
                                         float k, VisibleRange range)
{
    if (! (isPrimary ? primaryVisible : secondaryVisible) || hues.empty())
        return;

    const int size = values.size();
    const float alpha = traceAlpha (isPrimary ? 1.0f : kSecondaryAlphaFactor);
    const float gain = std::max (1.0f, brightness);
    // A hue not measured yet takes the trace's own colour, never a false red.
    const auto own = isPrimary ? primaryColour : secondaryColour;
    const auto ownColour = juce::Colour::fromHSV (own.getHue(), own.getSaturation(),
                                                  std::min (1.0f, own.getBrightness() * gain), 1.0f)
                               .withAlpha (alpha);
    const auto yOf = [&] (float value)
    {
        return juce::jlimit (area.centre - area.half, area.centre + area.half,
                             area.centre - value * area.half * verticalScale);
    };

    bool first = true;
    float previousTop = 0.0f, previousBottom = 0.0f;
    for (int x = c0; x < c1; ++x)
    {
        const int p0 = range.s0 + (int) ((float) x * k);
        const int p1 = std::min (range.s0 + (int) ((float) (x + 1) * k), range.s1);
        if (p0 >= p1 || p0 < 0 || p1 > size)
            continue;
        const auto extent = values.extremes (p0, p1);
        const float yA = yOf (extent.getEnd());
        const float yB = yOf (extent.getStart());
        float top = std::min (yA, yB);
        float bottom = std::max (yA, yB);
        // Keeps the bar's own extent before it is stretched toward its neighbour. Passing on the
        // stretched one would let a single peak widen the bars after it one by one.
        const float ownTop = top, ownBottom = bottom;
        if (! first)
        {
            // Consecutive bars always touch.
            top = std::min (top, previousBottom);
            bottom = std::max (bottom, previousTop);
        }
        first = false;
        previousTop = ownTop;
        previousBottom = ownBottom;

        // A hue below 0 means not measured. The index is limited because the hue list need not be
        // as long as the trace.
        const float hue = hues[(size_t) juce::jlimit (0, (int) hues.size() - 1, (p0 + p1) / 2)];
        const auto colour = hue < 0.0f ? ownColour
                                       : juce::Colour::fromHSV (hue, kBarSaturation,
                                                                std::min (1.0f, kBarBrightness * gain), 1.0f)
                                             .withAlpha (alpha);
        g.setColour (colour);
        // Two columns wide and at least two pixels high; the next bar is painted later and so lies
        // over this one's second column.
        g.fillRect (juce::Rectangle<float> ((float) x, top, 2.0f, std::max (2.0f, bottom - top)));
    }
}

void OscilloscopeView::clearTraceColumns (int fromPos, int toPos)
{
    TraceColumns span;
    // The end is rounded down, so a last column that also holds positions after toPos is kept.
    // Clearing, forgetting and noting belong together: without the second the columns could stay
    // blank, and without the third the screen would keep the old picture.
    if (findTraceColumns (fromPos, toPos, false, span))
    {
        traceImage.clear ({ span.c0, 0, span.c1 - span.c0, traceImage.getHeight() });
        forgetDrawnColumns (span.c0, span.c1);
        noteChangedColumns (span.c0, span.c1);
    }
}

void OscilloscopeView::clearOutsideLoop()
{
    const int n = traceLength;
    // With no loop, or one at least as long as the window, each position can belong to it and
    // nothing is cleared.
    if (loopLengthSamples <= 0 || loopLengthSamples >= n)
        return;
    // A loop running past the window's end continues at its start. With 1000 positions, start 800
    // and length 400, it fills 800 to 1000 and 0 to 200, so only 200 to 800 is cleared. Start 200
    // and length 500 fits without wrapping, so 0 to 200 and 700 to 1000 are cleared.
    const int e = loopStartPosition + loopLengthSamples;
    if (e > n)
    {
        clearTraceColumns (e - n, loopStartPosition);
    }
    else
    {
        clearTraceColumns (0, loopStartPosition);
        clearTraceColumns (e, n);
    }
}

//==============================================================================
juce::StringArray OscilloscopeView::formatDbReadout (float value)
{
    juce::String line1 = "-inf dB";
    if (std::abs (value) >= kSilentValue)
    {
        // Uses the size without the sign, which only the second line keeps: -0.5 gives "-6.0 dB"
        // and "-0.500", while 2 gives "+6.0 dB".
        const float db = 20.0f * std::log10 (std::abs (value));
        line1 = (db > 0.0f ? "+" : "") + juce::String (db, 1) + " dB";
    }
    return { line1, juce::String (value, 3) };
}

float OscilloscopeView::getDbCursorValue() const noexcept
{
    const auto plot = plotBounds;
    const float y = juce::jlimit (plot.getY(), std::max (plot.getY(), plot.getBottom()), dbCursorPosition.y);
    // A cursor exactly on the divider belongs to the lower half, where it reads as that trace's
    // top value.
    const bool lower = splitView && y >= plot.getY() + plot.getHeight() / 2.0f;
    const auto area = lower ? secondaryArea (plot.getHeight()) : primaryArea (plot.getHeight());
    const float scaleHalf = area.half * verticalScale;
    // The inverse of the mapping in drawEnvelope. With the plot's top at 0, height 200 and scale 2
    // in the single view, a cursor at y = 50 gives (100 - 50) / 200 = 0.25. A plot without height
    // would divide by zero and gives 0 instead.
    return scaleHalf > 0.0f ? (plot.getY() + area.centre - y) / scaleHalf : 0.0f;
}

juce::Rectangle<float> OscilloscopeView::dbReadoutBox (const juce::StringArray& lines, const juce::Font& font) const
{
    const auto plot = plotBounds;
    const float y = juce::jlimit (plot.getY(), plot.getBottom(), dbCursorPosition.y);
    const float fh = std::ceil (font.getHeight());
    const float textWidth = std::max (font.getStringWidthFloat (lines[0]), font.getStringWidthFloat (lines[1]));
    const float bw = std::max (64.0f, std::ceil (16.0f + textWidth));
    const float bh = 2.0f * fh + 14.0f;
    // Stands 12 pixels right of the cursor, or left of it if it would cross the plot's edge. On a
    // plot from 0 to 800 with a box 64 wide, a cursor at 760 would end the box at 836, so it
    // starts at 684 instead. The limit afterwards covers plots too narrow for either side.
    float bx = dbCursorPosition.x + 12.0f;
    if (bx + bw > plot.getRight())
        bx = dbCursorPosition.x - bw - 12.0f;
    bx = juce::jlimit (plot.getX(), std::max (plot.getX(), plot.getRight() - bw), bx);
    // Sits 6 pixels above the cursor line. Near the top of the plot it is held at the edge and may
    // then cover the line.
    const float by = juce::jlimit (plot.getY(), std::max (plot.getY(), plot.getBottom() - bh), y - bh - 6.0f);
    return { bx, by, bw, bh };
}

bool OscilloscopeView::isDbReadoutShown() const noexcept
{
    // Besides the two switches this demands a plot with an area, on which the limits in
    // dbReadoutBox and drawDbReadout rely.
    return dbCursorEnabled && dbCursorVisible && plotBounds.getWidth() > 0.0f && plotBounds.getHeight() > 0.0f;
}

void OscilloscopeView::drawDbReadout (juce::Graphics& g)
{
    const auto plot = plotBounds;
    if (! isDbReadoutShown())
        return;

    const float y = juce::jlimit (plot.getY(), plot.getBottom(), dbCursorPosition.y);
    const auto lines = formatDbReadout (getDbCursorValue());
    const auto& line1 = lines[0];
    const auto& line2 = lines[1];

    g.setColour (labelColour.withAlpha (kCursorLineAlpha));
    g.fillRect (juce::Rectangle<float> (plot.getX(), (float) (int) y, plot.getWidth(), 1.0f));

    const auto font = monoFont (kReadoutFontHeight * ThemePalette::textScale);
    const float fh = std::ceil (font.getHeight());
    const auto box = dbReadoutBox (lines, font);
    const float bx = box.getX(), by = box.getY(), bw = box.getWidth();

    g.setColour (backgroundColour.withAlpha (kReadoutBoxAlpha));
    g.fillRoundedRectangle (box, 4.0f);
    g.setColour (ThemePalette::border.withAlpha (kReadoutBorderAlpha));
    g.drawRoundedRectangle (box, 4.0f, 1.0f);

    g.setFont (font);
    g.setColour (ThemePalette::text);
    // The rows fit the height set in dbReadoutBox. With a font height of 14, the box is 42 high,
    // the first line takes 5 to 21 and the second 21 to 37, which leaves 5 pixels free at the top
    // and the bottom.
    g.drawText (line1, juce::Rectangle<float> ((float) (int) bx + 8.0f, (float) (int) by + 5.0f, bw - 16.0f, fh + 2.0f),
                juce::Justification::centredLeft, true);
    g.setColour (labelColour);
    g.drawText (line2,
                juce::Rectangle<float> ((float) (int) bx + 8.0f, (float) (int) by + fh + 7.0f, bw - 16.0f, fh + 2.0f),
                juce::Justification::centredLeft, true);
}

} // namespace orvanta
