/*
 * Fits a component to a display: `usableArea` finds the room, `capScale` lowers a scale towards
 * what the minimum size allows, and `logicalSizeWithin` trims a size at a given scale. Both
 * calculations return their input unchanged for an empty area, which `usableArea` yields when no
 * display is found.
 */
#include "editor/ScreenFit.h"

#include <cmath>

namespace orvanta
{

namespace
{
/** A capped scale is rounded down to a hundredth: a plain number, and never
    above the exact fit. */
constexpr double kScaleSteps = 100.0;
/** An exact fit such as 1008 / 600 must not lose a step to the division's
    rounding error. */
constexpr double kDivisionSlack = 1e-9;
} // namespace

float ScreenFit::capScale (float requested, juce::Point<int> minimumLogical, juce::Rectangle<int> area,
                           float smallestScale)
{
    if (area.isEmpty() || minimumLogical.x <= 0 || minimumLogical.y <= 0)
        return requested;
    const double fitting = juce::jmin ((double) area.getWidth() / minimumLogical.x,
                                       (double) area.getHeight() / minimumLogical.y);
    if ((double) requested <= fitting)
        return requested;
    // Room of 1000 x 700 for a minimum of 600 x 400 fits at 1.666..., which becomes 1.66.
    // `smallestScale` wins even when it doesn't fit.
    return juce::jmax (smallestScale, (float) (std::floor (fitting * kScaleSteps + kDivisionSlack) / kScaleSteps));
}

juce::Point<int> ScreenFit::logicalSizeWithin (juce::Point<int> logical, juce::Point<int> minimumLogical, float scale,
                                               juce::Rectangle<int> area)
{
    if (area.isEmpty() || ! (scale > 0.0f))
        return logical;
    const auto largest = [scale] (int screenPixels) { return (int) std::floor ((double) screenPixels / scale); };
    // The minimum is applied last, so it wins when the area is too small for it.
    return { juce::jmax (minimumLogical.x, juce::jmin (logical.x, largest (area.getWidth()))),
             juce::jmax (minimumLogical.y, juce::jmin (logical.y, largest (area.getHeight()))) };
}

juce::Rectangle<int> ScreenFit::usableArea (const juce::Component& component, juce::BorderSize<int> allowance)
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    // Without a peer the component has no window to locate, so the primary display is tried first.
    const auto* display = component.getPeer() != nullptr ? nullptr : displays.getPrimaryDisplay();
    if (display == nullptr)
        display = displays.getDisplayForRect (component.getScreenBounds());
    if (display == nullptr)
        return {};
    return allowance.subtractedFrom (display->userArea);
}

} // namespace orvanta
