#pragma once

#include "services/ThemeLimits.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace orvanta
{

/** The process-wide colours of the current UI theme, with the theme index and
    the global text scale. Every panel reads it when it paints; `setTheme` and
    `setTextScale` write it. Message thread only: the audio thread never reads
    it, so there are no locks and no atomics.

    Before any call it holds the Balanced theme (index 2) and a text scale of
    1.0, so the program paints correctly before the user's theme is applied. */
struct ThemePalette
{
    ThemePalette() = delete;

    static juce::Colour textDim;
    static juce::Colour textBrightSoft;
    static juce::Colour primary;
    static juce::Colour scaleMarker;
    static juce::Colour border;
    static juce::Colour textBright;
    static juce::Colour controlBackground;
    static juce::Colour referenceMid;
    static juce::Colour text;
    static int theme;
    static juce::Colour background;
    static juce::Colour textSoft;
    static juce::Colour textMuted;
    static juce::Colour grid;
    static juce::Colour pinkAccent;
    static juce::Colour secondary;
    static juce::Colour gridStrong;
    static juce::Colour fieldBackground;
    static juce::Colour referenceSide;
    static juce::Colour accent;
    static float textScale;

    // Second names under which the editor and the preferences know some roles.
    // They are references, so they always read and write the role itself.
    static juce::Colour& panelBackground;
    static juce::Colour& surface;
    static juce::Colour& scaleLabel;
    static juce::Colour& textTranslucent;
    static int& themeIndex;

    static constexpr int kDark = ThemeLimits::kDark;
    static constexpr int kLight = ThemeLimits::kLight;
    static constexpr int kBalanced = ThemeLimits::kBalanced;
    static constexpr float kMinTextScale = ThemeLimits::kMinTextScale;
    static constexpr float kMaxTextScale = ThemeLimits::kMaxTextScale;
};

/** Stores `index` into `ThemePalette::theme` as given and rewrites every colour:
    1 selects the Light colours, 2 the Balanced ones, any other value the Dark
    ones. Notifies nobody: the caller re-applies the look-and-feel's palette and
    repaints. */
void setTheme (int index);

/** The trace colours of a theme, chosen as `setTheme` chooses: primary,
    secondary, referenceMid and referenceSide. Changes nothing. */
std::array<juce::Colour, 4> getThemeTraceColours (int index);

/** Stores the global text scale: 1.0 when `scale` is not finite, otherwise
    `scale` clamped to 1.0..1.3. */
void setTextScale (float scale);

} // namespace orvanta
