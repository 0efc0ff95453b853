#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cmath>

namespace orvanta::spectrum
{

// Layout of the spectrum view, in logical pixels.
inline constexpr float kPlotLeft = 40.0f;
inline constexpr float kPlotTop = 24.0f;
inline constexpr float kPlotRightMargin = 22.0f;
inline constexpr float kPlotBottomMargin = 50.0f;
inline constexpr float kPianoStripHeight = 16.0f;
/** The band strip above the plot: rows 3 to 19, its baseline at the bottom. */
inline constexpr int kBandStripTop = 3;
inline constexpr int kBandStripHeight = 16;
inline constexpr float kBandStripBottom = (float) (kBandStripTop + kBandStripHeight);

/** The alpha byte of a fraction: round (255 x), 0 for x <= 0 (and NaN), 255 for x >= 1. */
inline juce::uint8 alphaByte (float x) noexcept
{
    if (! (x > 0.0f))
        return 0;
    return (juce::uint8) juce::roundToInt (255.0f * std::min (x, 1.0f));
}

/** A colour's alpha multiplied by a factor, rounded, at most 255. */
inline juce::Colour withScaledAlpha (juce::Colour c, float factor) noexcept
{
    return c.withAlpha ((juce::uint8) juce::jlimit (0, 255, juce::roundToInt ((float) c.getAlpha() * factor)));
}

/** The trace colour lifted by the brightness: its HSV value multiplied by
    max (brightness, 1), capped at full value; hue, saturation and alpha kept. */
inline juce::Colour liftedColour (juce::Colour c, float brightness) noexcept
{
    return c.withMultipliedBrightness (std::max (brightness, 1.0f));
}

/** y of a level in a pane; the pane's top when the range has no height. */
inline float levelToPaneY (float levelDb, float minDb, float maxDb, float paneY, float paneHeight) noexcept
{
    if (maxDb == minDb)
        return paneY;
    return paneY + (1.0f - (levelDb - minDb) / (maxDb - minDb)) * paneHeight;
}

} // namespace orvanta::spectrum
