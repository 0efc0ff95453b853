/*
 * Caches a component's painting at device resolution and draws it back so that image pixels fall
 * on screen pixels. A repaint request removes an area from validArea; the next paint renders what
 * is missing into the image, then draws the whole image. Scale and sub-pixel offset are kept with
 * the image, since its pixels are right only for the pair they were rendered with.
 */
#include "ui/PixelAlignedCachedImage.h"

#include <cmath>

namespace orvanta
{

namespace
{
constexpr float kScaleTolerance = 0.01f;
constexpr float kOffsetTolerance = 0.01f;
} // namespace

float getDisplayScale (const juce::Component& c)
{
    const auto screenArea = c.localAreaToGlobal (c.getLocalBounds());
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (screenArea))
        return (float) display->scale;
    return 1.0f;
}

float physicalPixelScale (const juce::Component& c)
{
    return juce::Component::getApproximateScaleFactorForComponent (&c) * getDisplayScale (c);
}

juce::Point<float> fractionalPixelOffset (juce::Point<float> screenPosition, float displayScale) noexcept
{
    const auto x = screenPosition.x * displayScale;
    const auto y = screenPosition.y * displayScale;
    // floor, unlike a cast to int, also keeps negative positions in range: -0.25 gives 0.75.
    return { x - std::floor (x), y - std::floor (y) };
}

juce::Point<float> getFractionalPixelOffset (const juce::Component& c)
{
    return fractionalPixelOffset (c.localPointToGlobal (juce::Point<float>()), getDisplayScale (c));
}

bool imageContentLost (const juce::Image&) noexcept
{
    return false;
}

bool updateStoredScale (float newScale, float& stored) noexcept
{
    // Comparing with the stored value, not the last measured one, lets small drifts add up: from
    // 1.0, a reading of 1.005 is ignored and a later 1.012 is stored.
    if (std::abs (newScale - stored) <= kScaleTolerance)
        return false;
    stored = newScale;
    return true;
}

bool updateStoredOffset (juce::Point<float> newOffset, juce::Point<float>& stored) noexcept
{
    if (newOffset.getDistanceFrom (stored) <= kOffsetTolerance)
        return false;
    stored = newOffset;
    return true;
}

bool refreshPixelScale (juce::Component& c, float& stored)
{
    return updateStoredScale (physicalPixelScale (c), stored);
}

bool refreshSubpixelOffset (juce::Component& c, juce::Point<float>& stored)
{
    return updateStoredOffset (getFractionalPixelOffset (c), stored);
}

juce::AffineTransform physicalImageTransform (float scale, juce::Point<float> offset) noexcept
{
    // The offset is added in device pixels, after scaling: at scale 1.5 and offset 0.45, logical x
    // 10 lands on 15.45.
    return juce::AffineTransform::scale (scale).translated (offset);
}

void drawPhysicalImage (juce::Graphics& g, const juce::Image& image, float scale, juce::Point<float> offset)
{
    if (! image.isValid() || g.isClipEmpty())
        return;

    g.drawImageTransformed (image, physicalImageTransform (scale, offset).inverted(), false);
}

void setPixelAlignedCaching (juce::Component& c, bool on)
{
    if (on)
        c.setCachedComponentImage (new PixelAlignedCachedImage (c));
    else
        c.setCachedComponentImage (nullptr);
}

//==============================================================================
PixelAlignedCachedImage::PixelAlignedCachedImage (juce::Component& o) : owner (o) {}

bool PixelAlignedCachedImage::invalidateAll()
{
    validArea.clear();
    return true;
}

bool PixelAlignedCachedImage::invalidate (const juce::Rectangle<int>& area)
{
    validArea.subtract (area);
    return true;
}

void PixelAlignedCachedImage::releaseResources()
{
    // validArea can stay as it is, because paint clears it on finding a null image.
    image = {};
}

void PixelAlignedCachedImage::paint (juce::Graphics& g)
{
    const auto newScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto newOffset = getFractionalPixelOffset (owner);

    // Rounding up keeps the last, partly covered pixel: 100 wide at scale 1.5 and offset 0.45
    // needs 150.45, so 151. The minimum of 1 keeps the image valid for an empty owner.
    const auto width = juce::jmax (1, (int) std::ceil ((float) owner.getWidth() * newScale + newOffset.x));
    const auto height = juce::jmax (1, (int) std::ceil ((float) owner.getHeight() * newScale + newOffset.y));

    if (image.isNull() || image.getWidth() != width || image.getHeight() != height
        || ! juce::approximatelyEqual (newScale, scale) || newOffset.getDistanceFrom (offset) > kOffsetTolerance)
    {
        // Software images on Linux: there is no backup to disable.
        image = juce::Image (juce::Image::ARGB, width, height, true);
        scale = newScale;
        offset = newOffset;
        validArea.clear();
    }

    if (imageContentLost (image))
        validArea.clear();

    const auto bounds = owner.getLocalBounds();
    if (! validArea.containsRectangle (bounds))
    {
        if (validArea.isEmpty())
            image.clear (image.getBounds());

        juce::Graphics imageGraphics (image);
        imageGraphics.addTransform (physicalImageTransform (scale, offset));

        // Areas still valid are clipped out, so the painting below cannot draw over them a second
        // time.
        for (const auto& r : validArea)
            imageGraphics.excludeClipRegion (r);

        if (! owner.isOpaque() && ! validArea.isEmpty())
        {
            // New painting blends over what is there, so stale pixels of a see-through owner are
            // erased first. The true argument replaces them; blending in transparent black would
            // change nothing.
            imageGraphics.getInternalContext().setFill (juce::Colours::transparentBlack);
            imageGraphics.getInternalContext().fillRect (bounds, true);
        }

        // The true argument leaves the owner's own alpha out of the image; it is applied once,
        // when the image is drawn below.
        owner.paintEntireComponent (imageGraphics, true);
    }

    validArea.clear();
    if (! bounds.isEmpty())
        validArea.add (bounds);

    g.setColour (juce::Colours::black.withAlpha (owner.getAlpha()));
    drawPhysicalImage (g, image, scale, offset);
}

} // namespace orvanta
