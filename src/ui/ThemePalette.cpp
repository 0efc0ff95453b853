/*
 * Holds three fixed colour tables and copies one of them into the shared palette that the panels
 * paint from. setTheme picks the table by index and overwrites every colour, while
 * getThemeTraceColours reads a table directly and leaves the palette alone. Nothing here triggers
 * a repaint, so a change shows only once the caller has asked for one.
 */
#include "ui/ThemePalette.h"

#include <cmath>

namespace orvanta
{

namespace
{
// One column of the theme table, in the palette's declaration order.
struct ThemeColours
{
    // The tables below fill these fields by position, and all fields share one type, so swapping
    // two of them still compiles but swaps their colours in every theme. A new role needs a field
    // here, a value in each table, a declaration, a definition and a line in setTheme.
    juce::uint32 textDim, textBrightSoft, primary, scaleMarker, border, textBright, controlBackground,
        referenceMid, text, background, textSoft, textMuted, grid, pinkAccent, secondary, gridStrong,
        fieldBackground, referenceSide, accent;
};

// Values are 0xAARRGGBB. In each of the three tables textBrightSoft repeats the RGB of textBright
// at alpha 0xcc, and controlBackground equals background; changing one of a pair alone ends that
// match.
constexpr ThemeColours kDarkColours {
    0xff556055, 0xccffffff, 0xff3dcc6e, 0xff807820, 0xff2a2d2b, 0xffffffff, 0xff0d0f0d,
    0xff4499ff, 0xffe0e0e0, 0xff0d0f0d, 0xb3ffffff, 0xff666666, 0xff1a1f1a, 0xb3ffb6c1,
    0xffffff00, 0xff1e221e, 0xff111411, 0xffff66aa, 0xff1e6ecc,
};

constexpr ThemeColours kLightColours {
    0xff5c626d, 0xcc15181d, 0xff165b33, 0xff6e747f, 0xff9c988f, 0xff15181d, 0xffffffff,
    0xff236f9e, 0xff2c313a, 0xffffffff, 0xb32c313a, 0xff888e99, 0xffb6b3ac, 0xb3d47896,
    0xff885810, 0xffaaa69e, 0xffffffff, 0xffa53c80, 0xff1e5a8e,
};

constexpr ThemeColours kBalancedColours {
    0xff8893a0, 0xccf4f7fa, 0xff45b97c, 0xff807820, 0xff474e58, 0xfff4f7fa, 0xff1a1c24,
    0xff5ea9f2, 0xffd2dae4, 0xff1a1c24, 0xb3f4f7fa, 0xff93a0af, 0xff363c46, 0xb3ffb3c7,
    0xffcf9a3d, 0xff3c4450, 0xff2c3038, 0xffe075ac, 0xff4c8bd8,
};

/** 1 Light, 2 Balanced, any other value Dark. */
const ThemeColours& coloursOfTheme (int index) noexcept
{
    // The tables have static storage, so the returned reference stays valid.
    return index == ThemePalette::kLight      ? kLightColours
           : index == ThemePalette::kBalanced ? kBalancedColours
                                              : kDarkColours;
}
} // namespace

juce::Colour ThemePalette::textDim { kBalancedColours.textDim };
juce::Colour ThemePalette::textBrightSoft { kBalancedColours.textBrightSoft };
juce::Colour ThemePalette::primary { kBalancedColours.primary };
juce::Colour ThemePalette::scaleMarker { kBalancedColours.scaleMarker };
juce::Colour ThemePalette::border { kBalancedColours.border };
juce::Colour ThemePalette::textBright { kBalancedColours.textBright };
juce::Colour ThemePalette::controlBackground { kBalancedColours.controlBackground };
juce::Colour ThemePalette::referenceMid { kBalancedColours.referenceMid };
juce::Colour ThemePalette::text { kBalancedColours.text };
// This must name the table that the initial colours come from, or code reading the index would
// disagree with what is painted.
int ThemePalette::theme = ThemePalette::kBalanced;
juce::Colour ThemePalette::background { kBalancedColours.background };
juce::Colour ThemePalette::textSoft { kBalancedColours.textSoft };
juce::Colour ThemePalette::textMuted { kBalancedColours.textMuted };
juce::Colour ThemePalette::grid { kBalancedColours.grid };
juce::Colour ThemePalette::pinkAccent { kBalancedColours.pinkAccent };
juce::Colour ThemePalette::secondary { kBalancedColours.secondary };
juce::Colour ThemePalette::gridStrong { kBalancedColours.gridStrong };
juce::Colour ThemePalette::fieldBackground { kBalancedColours.fieldBackground };
juce::Colour ThemePalette::referenceSide { kBalancedColours.referenceSide };
juce::Colour ThemePalette::accent { kBalancedColours.accent };
float ThemePalette::textScale = 1.0f;

// These references bind to the role objects, not to their present values, so setTheme has no need
// to assign them: after setTheme (1), panelBackground reads the Light background.
juce::Colour& ThemePalette::panelBackground = ThemePalette::background;
juce::Colour& ThemePalette::surface = ThemePalette::fieldBackground;
juce::Colour& ThemePalette::scaleLabel = ThemePalette::scaleMarker;
juce::Colour& ThemePalette::textTranslucent = ThemePalette::textSoft;
int& ThemePalette::themeIndex = ThemePalette::theme;

void setTheme (int index)
{
    // An unknown index is kept unchanged: after setTheme (7) the colours are the Dark ones while
    // theme reads 7, so code that branches on the index has to treat such values as Dark too.
    ThemePalette::theme = index;

    const auto& c = coloursOfTheme (index);

    ThemePalette::textDim = juce::Colour (c.textDim);
    ThemePalette::textBrightSoft = juce::Colour (c.textBrightSoft);
    ThemePalette::primary = juce::Colour (c.primary);
    ThemePalette::scaleMarker = juce::Colour (c.scaleMarker);
    ThemePalette::border = juce::Colour (c.border);
    ThemePalette::textBright = juce::Colour (c.textBright);
    ThemePalette::controlBackground = juce::Colour (c.controlBackground);
    ThemePalette::referenceMid = juce::Colour (c.referenceMid);
    ThemePalette::text = juce::Colour (c.text);
    ThemePalette::background = juce::Colour (c.background);
    ThemePalette::textSoft = juce::Colour (c.textSoft);
    ThemePalette::textMuted = juce::Colour (c.textMuted);
    ThemePalette::grid = juce::Colour (c.grid);
    ThemePalette::pinkAccent = juce::Colour (c.pinkAccent);
    ThemePalette::secondary = juce::Colour (c.secondary);
    ThemePalette::gridStrong = juce::Colour (c.gridStrong);
    ThemePalette::fieldBackground = juce::Colour (c.fieldBackground);
    ThemePalette::referenceSide = juce::Colour (c.referenceSide);
    ThemePalette::accent = juce::Colour (c.accent);
}

std::array<juce::Colour, 4> getThemeTraceColours (int index)
{
    // Reading the table instead of the palette lets a caller show another theme's traces while the
    // current theme stays in force.
    const auto& c = coloursOfTheme (index);
    return { juce::Colour (c.primary), juce::Colour (c.secondary), juce::Colour (c.referenceMid),
             juce::Colour (c.referenceSide) };
}

void setTextScale (float scale)
{
    // A scale of 1.5 is stored as 1.3, and 0.8 as 1.0. Text already held in a cached image keeps
    // its old size until its component repaints.
    ThemePalette::textScale = sanitiseTextScale (scale);
}

} // namespace orvanta
