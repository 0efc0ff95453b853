/*
 * Checks that switching the theme or text scale leaves the static palette in exactly the expected
 * state. A table pairs a pointer to each palette colour with one expected value per theme, and it
 * is walked after a switch to compare the live palette. That palette is shared by the whole
 * process, so tests set the theme or scale they need before looking, except the first, which reads
 * the start-up state.
 */
#include "ui/ThemePalette.h"

#include "support/UiTestHelpers.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace orvanta::test
{

namespace
{
struct Role
{
    const char* name;
    // Points at the static palette colour itself, so a row reads whatever the palette holds at the
    // moment of the check.
    juce::Colour* colour;
    // Packed as 0xAARRGGBB. Alpha is compared too: 0xcc is 204 of 255, or 0.8, and 0xb3 is 179 of
    // 255, about 0.7.
    juce::uint32 dark, light, balanced;
};

// The theme table, role by role.
std::vector<Role> themeTable()
{
    return {
        { "textDim", &ThemePalette::textDim, 0xff556055, 0xff5c626d, 0xff8893a0 },
        { "textBrightSoft", &ThemePalette::textBrightSoft, 0xccffffff, 0xcc15181d, 0xccf4f7fa },
        { "primary", &ThemePalette::primary, 0xff3dcc6e, 0xff165b33, 0xff45b97c },
        { "scaleMarker", &ThemePalette::scaleMarker, 0xff807820, 0xff6e747f, 0xff807820 },
        { "border", &ThemePalette::border, 0xff2a2d2b, 0xff9c988f, 0xff474e58 },
        { "textBright", &ThemePalette::textBright, 0xffffffff, 0xff15181d, 0xfff4f7fa },
        { "controlBackground", &ThemePalette::controlBackground, 0xff0d0f0d, 0xffffffff, 0xff1a1c24 },
        { "referenceMid", &ThemePalette::referenceMid, 0xff4499ff, 0xff236f9e, 0xff5ea9f2 },
        { "text", &ThemePalette::text, 0xffe0e0e0, 0xff2c313a, 0xffd2dae4 },
        { "background", &ThemePalette::background, 0xff0d0f0d, 0xffffffff, 0xff1a1c24 },
        { "textSoft", &ThemePalette::textSoft, 0xb3ffffff, 0xb32c313a, 0xb3f4f7fa },
        { "textMuted", &ThemePalette::textMuted, 0xff666666, 0xff888e99, 0xff93a0af },
        { "grid", &ThemePalette::grid, 0xff1a1f1a, 0xffb6b3ac, 0xff363c46 },
        { "pinkAccent", &ThemePalette::pinkAccent, 0xb3ffb6c1, 0xb3d47896, 0xb3ffb3c7 },
        { "secondary", &ThemePalette::secondary, 0xffffff00, 0xff885810, 0xffcf9a3d },
        { "gridStrong", &ThemePalette::gridStrong, 0xff1e221e, 0xffaaa69e, 0xff3c4450 },
        { "fieldBackground", &ThemePalette::fieldBackground, 0xff111411, 0xffffffff, 0xff2c3038 },
        { "referenceSide", &ThemePalette::referenceSide, 0xffff66aa, 0xffa53c80, 0xffe075ac },
        { "accent", &ThemePalette::accent, 0xff1e6ecc, 0xff1e5a8e, 0xff4c8bd8 },
    };
}

// Any index but 1 and 2 falls to the dark column, so 0, 5 and -1 expect the same colours.
juce::uint32 expectedFor (const Role& role, int theme)
{
    return theme == 1 ? role.light : theme == 2 ? role.balanced : role.dark;
}

// Column and stored index are separate because an unknown theme keeps its raw number: setTheme (5)
// must leave theme at 5 while the colours are those of column 0.
void expectTheme (int column, int storedIndex)
{
    EXPECT_EQ (ThemePalette::theme, storedIndex);
    for (const auto& role : themeTable())
        EXPECT_EQ (role.colour->getARGB(), expectedFor (role, column))
            << role.name << " in column " << column << ": " << role.colour->toDisplayString (true);
}
} // namespace

using ThemePaletteTest = PaletteRestoringTest;

// Runs first in its own process (ctest runs each test alone): nothing has
// touched the palette yet.
TEST_F (ThemePaletteTest, StartsBalancedWithTextScaleOne)
{
    expectTheme (ThemePalette::kBalanced, 2);
    EXPECT_EQ (ThemePalette::textScale, 1.0f);
}

TEST_F (ThemePaletteTest, EveryThemeRewritesEveryColour)
{
    // Each index after another, so a colour a theme forgot to write would
    // keep the previous theme's value and show here.
    const struct
    {
        // The index goes to setTheme, the column names the colours that must appear. 5 follows the
        // light theme, so its fall to dark has to change colours; -1 follows 5, so there only the
        // stored index changes.
        int index, column;
    } cases[] = { { 1, 1 }, { 2, 2 }, { 0, 0 }, { 2, 2 }, { 1, 1 }, { 5, 0 }, { -1, 0 }, { 2, 2 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.index);
        setTheme (c.index);
        expectTheme (c.column, c.index);
    }
}

TEST_F (ThemePaletteTest, TraceColoursAreTheThemesOwnAndChangeNothing)
{
    for (int theme : { 0, 1, 2, 5, -1 })
    {
        SCOPED_TRACE (theme);
        // Starting from light makes a lookup that switched the palette to another theme fail the
        // next check.
        setTheme (ThemePalette::kLight);
        const auto trace = getThemeTraceColours (theme);
        expectTheme (ThemePalette::kLight, ThemePalette::kLight);

        // The palette after a real switch is the reference for the colours fetched before it.
        setTheme (theme);
        EXPECT_EQ (trace[0], ThemePalette::primary);
        EXPECT_EQ (trace[1], ThemePalette::secondary);
        EXPECT_EQ (trace[2], ThemePalette::referenceMid);
        EXPECT_EQ (trace[3], ThemePalette::referenceSide);
    }
}

TEST_F (ThemePaletteTest, RelationsHoldInEveryTheme)
{
    for (int theme : { 0, 1, 2 })
    {
        setTheme (theme);
        EXPECT_EQ (ThemePalette::background, ThemePalette::controlBackground);
        EXPECT_EQ (ThemePalette::textBrightSoft.getAlpha(), 0xcc);
        // The cast picks the 8-bit overload of withAlpha; a plain int would be ambiguous between
        // that and the float one.
        EXPECT_EQ (ThemePalette::textBrightSoft.withAlpha ((juce::uint8) 0xff), ThemePalette::textBright);
        EXPECT_EQ (ThemePalette::textSoft.getAlpha(), 0xb3);
    }
}

TEST_F (ThemePaletteTest, SecondNamesFollowTheRolesBothWays)
{
    for (int theme : { 0, 1, 2, 7 })
    {
        setTheme (theme);
        EXPECT_EQ (ThemePalette::panelBackground, ThemePalette::background);
        EXPECT_EQ (ThemePalette::surface, ThemePalette::fieldBackground);
        EXPECT_EQ (ThemePalette::scaleLabel, ThemePalette::scaleMarker);
        EXPECT_EQ (ThemePalette::textTranslucent, ThemePalette::textSoft);
        EXPECT_EQ (ThemePalette::themeIndex, theme);
    }

    // Writes through the second name and reads through the first: they must be one object, not two
    // that setTheme keeps equal.
    ThemePalette::surface = juce::Colour (0xff123456);
    EXPECT_EQ (ThemePalette::fieldBackground, juce::Colour (0xff123456));
    EXPECT_EQ (&ThemePalette::panelBackground, &ThemePalette::background);
}

TEST_F (ThemePaletteTest, TextScaleIsClampedAndNonFiniteGivesOne)
{
    const auto inf = std::numeric_limits<float>::infinity();
    const struct
    {
        float in, out;
    } cases[] = { { 0.5f, 1.0f },  { 1.0f, 1.0f }, { 1.15f, 1.15f }, { 1.3f, 1.3f },  { 2.0f, 1.3f },
                  { -3.0f, 1.0f }, { inf, 1.0f },  { -inf, 1.0f },   { std::numeric_limits<float>::quiet_NaN(), 1.0f } };

    for (const auto& c : cases)
    {
        // 1.2 is no row's expected result, so an input that was simply ignored would show.
        // Infinity must give 1.0 and not the upper limit 1.3, so clamping alone does not satisfy
        // the table.
        setTextScale (1.2f);
        setTextScale (c.in);
        EXPECT_EQ (ThemePalette::textScale, c.out) << "in " << c.in;
    }
}

} // namespace orvanta::test
