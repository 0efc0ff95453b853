#pragma once

// Headless renders and the pixel arithmetic the rendering tests probe them with.

#include "support/UiTestHelpers.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <vector>

namespace orvanta::test
{

/** Paints a component and its children into a transparent image, `scale`
    physical pixels to a logical one. */
inline juce::Image render (juce::Component& c, float scale = 1.0f)
{
    juce::Image image (juce::Image::ARGB, std::max (1, juce::roundToInt ((float) c.getWidth() * scale)),
                       std::max (1, juce::roundToInt ((float) c.getHeight() * scale)), true);
    juce::Graphics g (image);
    if (scale != 1.0f)
        g.addTransform (juce::AffineTransform::scale (scale));
    c.paintEntireComponent (g, false);
    return image;
}

/** True when some pixel of the area (clipped to the image) is within
    `tolerance` of `colour` in every channel. */
inline bool anyPixelNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (coloursNear (image.getPixelAt (x, y), colour, tolerance))
                return true;
    return false;
}

/** True when some pixel of the area (clipped to the image) is further than
    `tolerance` from `colour` in some channel. */
inline bool anyPixelAwayFrom (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (! coloursNear (image.getPixelAt (x, y), colour, tolerance))
                return true;
    return false;
}

/** True when some pixel of the area differs clearly from the background. */
inline bool hasInk (const juce::Image& image, juce::Rectangle<int> area, juce::Colour background, int tolerance = 24)
{
    return anyPixelAwayFrom (image, area, background, tolerance);
}

/** The runs of consecutive pixel rows of `area` that hold ink, top to bottom
    (row ranges, end exclusive): separate lines of text give separate runs, and
    text printed over other text gives one run taller than a line. */
inline std::vector<juce::Range<int>> inkRows (const juce::Image& image, juce::Rectangle<int> area,
                                              juce::Colour background, int tolerance = 24)
{
    area = area.getIntersection (image.getBounds());
    std::vector<juce::Range<int>> runs;
    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        if (! hasInk (image, area.withY (y).withHeight (1), background, tolerance))
            continue;
        if (! runs.empty() && runs.back().getEnd() == y)
            runs.back().setEnd (y + 1);
        else
            runs.push_back ({ y, y + 1 });
    }
    return runs;
}

/** src over dst with src's alpha scaled by coverage, in floating point. */
inline juce::Colour over (juce::Colour dst, juce::Colour src, float coverage = 1.0f)
{
    const float a = src.getFloatAlpha() * coverage;
    const float da = dst.getFloatAlpha();
    const float outA = a + da * (1.0f - a);
    if (outA <= 0.0f)
        return juce::Colours::transparentBlack;
    const auto mix = [&] (float s, float d) { return (s * a + d * da * (1.0f - a)) / outA; };
    return juce::Colour::fromFloatRGBA (mix (src.getFloatRed(), dst.getFloatRed()),
                                        mix (src.getFloatGreen(), dst.getFloatGreen()),
                                        mix (src.getFloatBlue(), dst.getFloatBlue()), outA);
}

} // namespace orvanta::test
