#pragma once

#include <juce_graphics/juce_graphics.h>

namespace orvanta
{

/** The contrast below which text is hard to read: 4.5:1, the usual
    legibility threshold for body text (WCAG 2). */
inline constexpr float kMinTextContrast = 4.5f;

/** Relative luminance of the colour's opaque channels, 0 (black) to 1
    (white), after WCAG 2 (sRGB channels linearised, weighted 0.2126,
    0.7152, 0.0722). Alpha is ignored: callers composite first. */
float relativeLuminance (juce::Colour colour) noexcept;

/** Contrast ratio of two opaque colours, 1 (equal luminance) to 21 (black on
    white): (lighter + 0.05) / (darker + 0.05). */
float contrastRatio (juce::Colour a, juce::Colour b) noexcept;

/** `colour` when it reads at `minRatio` on `backdrop`; otherwise the colour
    moved towards `towards` by the smallest of 32 steps that reads, or
    `towards` itself when none does. Keeps a role's hue where the theme's
    background would wash it out; `towards` is normally the theme's text
    colour, which reads on every background of its theme. */
juce::Colour readableOn (juce::Colour colour, juce::Colour backdrop, juce::Colour towards,
                         float minRatio = kMinTextContrast) noexcept;

} // namespace orvanta
