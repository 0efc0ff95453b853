/*
 * Measures how well one colour reads on another and, where the contrast is too low, blends the
 * first towards a third until it is enough. readableOn tests each blend with contrastRatio, which
 * compares the relative luminances of its two colours.
 */
#include "ui/Contrast.h"

#include <cmath>

namespace orvanta
{

namespace
{
float linearChannel (juce::uint8 channel) noexcept
{
    const auto c = (float) channel / 255.0f;
    return c <= 0.04045f ? c / 12.92f : std::pow ((c + 0.055f) / 1.055f, 2.4f);
}

// Enough for a change below what a screen shows, few enough to stay cheap at paint time.
constexpr int kReadableSteps = 32;
} // namespace

float relativeLuminance (juce::Colour colour) noexcept
{
    return 0.2126f * linearChannel (colour.getRed()) + 0.7152f * linearChannel (colour.getGreen())
           + 0.0722f * linearChannel (colour.getBlue());
}

float contrastRatio (juce::Colour a, juce::Colour b) noexcept
{
    const auto la = relativeLuminance (a), lb = relativeLuminance (b);
    return (juce::jmax (la, lb) + 0.05f) / (juce::jmin (la, lb) + 0.05f);
}

juce::Colour readableOn (juce::Colour colour, juce::Colour backdrop, juce::Colour towards, float minRatio) noexcept
{
    // Step 0 is the colour itself, so one that already reads comes back unchanged; step 8 is a
    // quarter of the way to `towards`.
    for (int step = 0; step <= kReadableSteps; ++step)
    {
        const auto candidate = colour.interpolatedWith (towards, (float) step / (float) kReadableSteps);
        if (contrastRatio (candidate, backdrop) >= minRatio)
            return candidate;
    }
    return towards;
}

} // namespace orvanta
