// The spectrum view's paint: background, the cached grid image, the sub-bass
// glow, the cached curve image and the overlays drawn fresh on every paint.

#include "visualizers/SpectrumAnalyzer.h"

#include "ui/PixelAlignedCachedImage.h"
#include "ui/ThemePalette.h"
#include "visualizers/SpectrumDrawing.h"

#include <cmath>

namespace orvanta
{

namespace
{
constexpr float kMinGlow = 0.001f;
constexpr float kGlowWidthShare = 0.18f;
constexpr float kGlowAlpha = 0.45f;
constexpr juce::uint8 kGlowRed = 0xFF;
constexpr juce::uint8 kGlowGreen = 0x44;
constexpr juce::uint8 kGlowBlue = 0x00;
/** JUCE's linear gradient divides by its length: shorter ones are not drawn. */
constexpr float kMinGradientLength = 0.01f;
} // namespace

void SpectrumAnalyzer::paintContent (juce::Graphics& g)
{
    // The grid image follows the physical raster: a new scale or sub-pixel
    // position (another monitor, another UI scale) renders it anew.
    if (gridImage.isNull() || refreshPixelScale (*this, gridPixelScale)
        || refreshSubpixelOffset (*this, gridPixelOffset) || imageContentLost (gridImage))
    {
        rebuildGridImage();
        curveImageDirty = true;
    }

    // The grid image carries the background and covers the whole component;
    // only when it is missing or shifted by a sub-pixel offset (its edges are
    // then resampled) is the background filled here as well.
    const bool gridCoversAll = gridImage.isValid() && gridPixelOffset.isOrigin();
    if (! gridCoversAll)
        g.fillAll (backgroundColour);

    if (gridImage.isValid())
    {
        g.setOpacity (1.0f);
        drawPhysicalImage (g, gridImage, gridPixelScale, gridPixelOffset);
    }

    drawSubBassGlow (g);

    // The guide-line labels follow the text scale, which the palette owns.
    if (curveImageDirty || curveImage.isNull() || imageContentLost (curveImage)
        || curveImageTextScale != ThemePalette::textScale)
        renderCurveImage();

    if (curveImage.isValid() && ! curveContent.isEmpty())
    {
        // Only what the last render drew is composited: the rest of the image is
        // transparent, and blending it would cost as much as blending the traces.
        // curveContent already lies inside the (whole-pixel) plot of that render,
        // and every change of the plot marks the curve image dirty.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (curveContent.getSmallestIntegerContainer().expanded (1));
        g.setOpacity (1.0f);
        g.drawImageTransformed (curveImage,
                                juce::AffineTransform::scale ((float) getWidth() / (float) curveImage.getWidth(),
                                                              (float) getHeight() / (float) curveImage.getHeight()));
    }

    drawFrequencyAudition (g);
    drawHoveredBand (g);
    drawBandAudition (g);
    drawHoverReadout (g);
    drawPianoHighlight (g);
    hoverPaintedArea = hoverOverlayArea();
}

float SpectrumAnalyzer::subBassGlowWidth() const noexcept
{
    if (! (subBassGlow > kMinGlow) || ! (plotArea.getHeight() > 0.0f))
        return 0.0f;

    const float width = plotArea.getWidth() * kGlowWidthShare * subBassGlow;
    return width >= kMinGradientLength ? width : 0.0f;
}

juce::Rectangle<int> SpectrumAnalyzer::subBassGlowArea() const
{
    const float width = subBassGlowWidth();
    return width > 0.0f ? plotArea.withWidth (width).getSmallestIntegerContainer() : juce::Rectangle<int>();
}

void SpectrumAnalyzer::drawSubBassGlow (juce::Graphics& g)
{
    const float width = subBassGlowWidth();
    if (! (width > 0.0f))
        return;

    const auto colour = juce::Colour (kGlowRed, kGlowGreen, kGlowBlue, spectrum::alphaByte (kGlowAlpha * subBassGlow));
    const float x = plotArea.getX();
    g.setGradientFill (juce::ColourGradient (colour, x, 0.0f, colour.withAlpha ((juce::uint8) 0), x + width, 0.0f,
                                             false));
    g.fillRect (plotArea.withWidth (width));
}

float SpectrumAnalyzer::curveRenderScale() const
{
    // The physical scale (the component's transform times the display scale),
    // not capped at 1.5: on Linux a plug-in's display scale is always 1, so a
    // cap would blur every HiDPI or UI-scaled editor.
    float physical = physicalPixelScale (*this);
    if (! (std::isfinite (physical) && physical > 0.0f))
        physical = 1.0f;
    return highDpiRendering ? physical : std::min (1.0f, physical);
}

bool SpectrumAnalyzer::renderCurveImage()
{
    const int width = getWidth();
    const int height = getHeight();
    if (width <= 0 || height <= 0)
    {
        curveImage = {};
        curveContent = {};
        curveImageUsed = {};
        return false;
    }

    const float s = curveRenderScale();
    const int imageWidth = std::max (1, juce::roundToInt ((float) width * s));
    const int imageHeight = std::max (1, juce::roundToInt ((float) height * s));

    // Reused while its size stays: cleared, not reallocated. Only the pixels the
    // previous render drew can hold anything, so only they are cleared.
    if (curveImage.isValid() && curveImage.getWidth() == imageWidth && curveImage.getHeight() == imageHeight)
    {
        if (! curveImageUsed.isEmpty())
            curveImage.clear (curveImageUsed);
    }
    else
    {
        curveImage = juce::Image (juce::Image::ARGB, imageWidth, imageHeight, true, juce::NativeImageType());
    }

    curveContent = {};
    {
        juce::Graphics g (curveImage);
        g.addTransform (juce::AffineTransform::scale (s));
        if (g.reduceClipRegion (plotArea.toNearestInt()))
            for (int layer : curveDrawOrder.order)
                drawCurveLayer (g, layer);
    }

    curveContent = curveContent.getIntersection (plotArea.toNearestInt().toFloat());
    curveImageUsed = curveContent.transformedBy (juce::AffineTransform::scale (s))
                         .getSmallestIntegerContainer()
                         .expanded (1)
                         .getIntersection (curveImage.getBounds());

    curveImageDirty = false;
    curveImageTextScale = ThemePalette::textScale;
    ++curveRenders;
    return true;
}

void SpectrumAnalyzer::setFullscreenButtonState (bool on)
{
    fullscreenButton.setToggleState (on, juce::dontSendNotification);
}

void SpectrumAnalyzer::setListening (bool isListening)
{
    if (listening == isListening)
        return;
    listening = isListening;
    markDirtyAndRepaint();
}

} // namespace orvanta
