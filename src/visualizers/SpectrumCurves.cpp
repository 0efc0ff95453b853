// The trace layers of the curve image: live traces with their fills, the ghost
// traces, the peak hold, and the paths of the peak hold.

#include "visualizers/SpectrumAnalyzer.h"

#include "visualizers/SpectrumDrawing.h"

namespace orvanta
{

namespace
{
constexpr float kStrokeThickness = 1.0f;
constexpr float kSolidFillAlpha = 0.5f;
constexpr float kRampTopAlpha = 0.3f;
constexpr float kGhostFillAlpha = 0.08f;
constexpr float kGhostStrokeAlpha = 0.35f;
constexpr float kPeakWhiteMix = 0.45f;
constexpr float kPeakAlpha = 0.8f;

/** Logical pixels added around a path's bounds when clipping to them. */
constexpr int kClipMargin = 2;

constexpr int kFillNone = 0;
constexpr int kFillRamp = 1;
constexpr int kFillSolid = 2;

const juce::PathStrokeType& traceStroke()
{
    static const juce::PathStrokeType stroke (kStrokeThickness, juce::PathStrokeType::mitered,
                                              juce::PathStrokeType::butt);
    return stroke;
}
} // namespace

void SpectrumAnalyzer::drawCurveLayer (juce::Graphics& g, int layer)
{
    switch (layer)
    {
        case CurveDrawOrder::kGhost:
            if (ghostVisible && ! ghost.path[0].isEmpty())
            {
                if (secondaryVisible)
                    drawGhostCurve (g, ghost.path[1], refSideColour, kGhostFillAlpha, kGhostStrokeAlpha);
                if (primaryVisible)
                    drawGhostCurve (g, ghost.path[0], refMidColour, kGhostFillAlpha, kGhostStrokeAlpha);
            }
            break;
        case CurveDrawOrder::kPrimary:
            if (primaryVisible)
                drawCurve (g, curvePath[0], midColour);
            break;
        case CurveDrawOrder::kSecondary:
            if (secondaryVisible)
                drawCurve (g, curvePath[1], sideColour);
            break;
        case CurveDrawOrder::kPeakHold:
            if (peakHold.enabled)
                drawPeakHold (g);
            break;
        case CurveDrawOrder::kGuideLines:
        {
            const float h = splitView ? plotArea.getHeight() * 0.5f : plotArea.getHeight();
            drawReferenceLines (g, plotArea.getY(), h);
            if (splitView)
                drawReferenceLines (g, plotArea.getY() + h, h);
            drawReferenceLineLabels (g, h);
            break;
        }
        default:
            break;
    }
}

void SpectrumAnalyzer::drawCurve (juce::Graphics& g, const juce::Path& path, juce::Colour colour)
{
    if (path.isEmpty() || g.isClipEmpty())
        return;

    const float b = brightness;
    const auto lifted = spectrum::liftedColour (colour, b);
    const auto toPlot = juce::AffineTransform::translation (plotArea.getX(), plotArea.getY());

    if (fillMode == kFillSolid)
    {
        g.setColour (lifted.withAlpha (spectrum::alphaByte (kSolidFillAlpha * b)));
        fillCurvePath (g, path, toPlot);
    }
    else if (fillMode == kFillRamp)
    {
        // A vertical ramp over the whole plot, also in split view, so the lower
        // pane's trace takes the ramp's lower, fainter part. Drawn as a linear
        // gradient: stretching a 1-pixel ramp image through a transformed image
        // fill gives the same pixels at more than twice the cost.
        const auto top = lifted.withAlpha (spectrum::alphaByte (kRampTopAlpha * b));
        const auto bottom = colour.withAlpha ((juce::uint8) 0);
        if (plotArea.getHeight() > 0.0f)
        {
            g.setGradientFill (juce::ColourGradient (top, 0.0f, plotArea.getY(), bottom, 0.0f, plotArea.getBottom(),
                                                     false));
            fillCurvePath (g, path, toPlot);
        }
    }

    g.setColour (spectrum::withScaledAlpha (lifted, b));
    strokeCurvePath (g, path, toPlot);
}

void SpectrumAnalyzer::drawGhostCurve (juce::Graphics& g, const juce::Path& path, juce::Colour colour,
                                       float fillAlpha, float strokeAlpha)
{
    if (path.isEmpty() || g.isClipEmpty())
        return;

    const auto toPlot = juce::AffineTransform::translation (plotArea.getX(), plotArea.getY());
    g.setColour (colour.withAlpha (spectrum::alphaByte (fillAlpha)));
    fillCurvePath (g, path, toPlot);
    g.setColour (colour.withAlpha (spectrum::alphaByte (strokeAlpha)));
    strokeCurvePath (g, path, toPlot);
}

void SpectrumAnalyzer::drawPeakHold (juce::Graphics& g)
{
    const auto toPlot = juce::AffineTransform::translation (plotArea.getX(), plotArea.getY());
    const auto peakColour = [this] (juce::Colour c)
    {
        return spectrum::liftedColour (c.interpolatedWith (juce::Colours::white, kPeakWhiteMix), brightness)
            .withAlpha (spectrum::alphaByte (kPeakAlpha * brightness));
    };
    const auto stroke = [&] (const juce::Path& path, juce::Colour c)
    {
        if (path.isEmpty())
            return;
        g.setColour (peakColour (c));
        strokeCurvePath (g, path, toPlot);
    };

    if (ghostVisible)
    {
        if (secondaryVisible)
            stroke (ghostPeakPath[1], refSideColour);
        if (primaryVisible)
            stroke (ghostPeakPath[0], refMidColour);
    }
    if (secondaryVisible)
        stroke (peakPath[1], sideColour);
    if (primaryVisible)
        stroke (peakPath[0], midColour);
}

void SpectrumAnalyzer::fillCurvePath (juce::Graphics& g, const juce::Path& path, const juce::AffineTransform& t)
{
    const auto bounds = path.getBoundsTransformed (t);
    if (bounds.isEmpty())
        return; // nothing of it can cover a pixel

    // The renderer sizes its edge table by the clip, not by the path: clipped to
    // the path's own rows, a trace spanning a third of the plot costs a third.
    // The margin keeps every antialiased pixel inside the clip at any scale.
    juce::Graphics::ScopedSaveState state (g);
    if (g.reduceClipRegion (bounds.getSmallestIntegerContainer().expanded (kClipMargin)))
    {
        g.fillPath (path, t);
        noteCurveContent (bounds);
    }
}

void SpectrumAnalyzer::strokeCurvePath (juce::Graphics& g, const juce::Path& path, const juce::AffineTransform& t)
{
    // The outline the renderer would build for the stroke, built here so it can be
    // clipped to its own bounds like a fill. createStrokedPath clears the scratch
    // path first, keeping its storage.
    traceStroke().createStrokedPath (strokeOutline, path, t, g.getInternalContext().getPhysicalPixelScaleFactor());
    fillCurvePath (g, strokeOutline, {});
}

void SpectrumAnalyzer::noteCurveContent (juce::Rectangle<float> area)
{
    curveContent = curveContent.getUnion (area); // an empty side gives the other
}

void SpectrumAnalyzer::rebuildPeakPaths (float width, float height)
{
    buildTracePair (peakPath, peakHold.primary, width, height, false);
}

void SpectrumAnalyzer::rebuildGhostPeakPaths (float width, float height)
{
    buildTracePair (ghostPeakPath, peakHold.ghost, width, height, false);
}

} // namespace orvanta
