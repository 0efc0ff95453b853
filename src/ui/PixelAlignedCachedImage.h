#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvanta
{

/** The scale of the display that shows the component; 1.0 when there is no
    display (headless) or none contains it. */
float getDisplayScale (const juce::Component& c);

/** Physical pixels per logical pixel of the component: its approximate scale
    factor (the transforms above it) times its display scale. Not checked for
    finiteness. */
float physicalPixelScale (const juce::Component& c);

/** The sub-pixel part of a screen position at a display scale; each
    coordinate lies in [0, 1). */
juce::Point<float> fractionalPixelOffset (juce::Point<float> screenPosition, float displayScale) noexcept;

/** The sub-pixel part of the component's origin on its display. */
juce::Point<float> getFractionalPixelOffset (const juce::Component& c);

/** True when a device-resident image lost its pixels. Software images, the
    only kind here, never do: always false. */
bool imageContentLost (const juce::Image& image) noexcept;

/** Stores `newScale` and returns true when it differs from `stored` by more
    than 0.01; otherwise leaves `stored` and returns false. */
bool updateStoredScale (float newScale, float& stored) noexcept;

/** Stores `newOffset` and returns true when it lies more than 0.01 from
    `stored`; otherwise leaves `stored` and returns false. */
bool updateStoredOffset (juce::Point<float> newOffset, juce::Point<float>& stored) noexcept;

/** The component's physical pixel scale (its approximate scale factor times
    its display scale), stored when it changed by more than 0.01. Returns true
    when the caller must re-render its device-resolution images. */
bool refreshPixelScale (juce::Component& c, float& stored);

/** The component's sub-pixel offset, stored when it moved by more than 0.01.
    Returns true when the caller must re-render. */
bool refreshSubpixelOffset (juce::Component& c, juce::Point<float>& stored);

/** The transform from the owner's logical coordinates to the image's device
    pixels: scale, then translate by the sub-pixel offset. */
juce::AffineTransform physicalImageTransform (float scale, juce::Point<float> offset) noexcept;

/** Draws an image rendered at device resolution back onto the owner's logical
    area through the exact inverse transform, at the opacity of the current
    colour. Draws nothing for an invalid image or an empty clip. */
void drawPhysicalImage (juce::Graphics& g, const juce::Image& image, float scale, juce::Point<float> offset);

/** Installs a new pixel-aligned cache on the component (on) or removes its
    cached image (off); repaints when that changes anything. */
void setPixelAlignedCaching (juce::Component& c, bool on);

/** Keeps a component's rendering in a device-resolution image aligned to its
    sub-pixel screen position, and re-renders only the invalidated parts. */
class PixelAlignedCachedImage : public juce::CachedComponentImage
{
public:
    explicit PixelAlignedCachedImage (juce::Component& owner);
    ~PixelAlignedCachedImage() override = default;

    void paint (juce::Graphics&) override;
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>& area) override;
    void releaseResources() override;

    const juce::Image& getImage() const noexcept { return image; }
    const juce::RectangleList<int>& getValidArea() const noexcept { return validArea; }
    float getScale() const noexcept { return scale; }
    juce::Point<float> getOffset() const noexcept { return offset; }

private:
    juce::Image image;
    juce::RectangleList<int> validArea;
    juce::Component& owner;
    float scale = 0.0f;
    juce::Point<float> offset;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PixelAlignedCachedImage)
};

} // namespace orvanta
