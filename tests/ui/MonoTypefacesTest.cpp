/*
 * Checks how the monospaced font is chosen, loaded and used. A family is picked from a list of
 * candidates by what is installed, three embedded faces are loaded from resources, and helpers
 * build fonts from them, with or without the text scale. While the shared look-and-feel is held,
 * fonts of other families resolve to the embedded faces too. The last test draws text to show that
 * the faces contain usable outlines.
 */
#include "ui/MonoTypefaces.h"

#include "support/UiTestHelpers.h"
#include "ui/OrvantaLookAndFeel.h"

#include <gtest/gtest.h>

namespace orvanta::test
{

// The candidates' order decides, not the order of the installed list: JetBrains Mono wins although
// Monaco is listed first. Names match whatever their case but only as a whole, so "Consolas Nerd
// Font" is no match for "Consolas". With no match, JUCE's default monospaced name is returned.
TEST (MonoFontFamilyTest, ChoosesTheFirstInstalledCandidateInItsOwnSpelling)
{
    const auto fallback = juce::Font::getDefaultMonospacedFontName();
    const struct
    {
        juce::StringArray installed;
        juce::String expected;
    } cases[] = {
        { { "Arial", "Consolas", "Courier New" }, "Consolas" },
        { { "arial", "consolas" }, "Consolas" },
        { { "Courier New", "DEJAVU SANS MONO", "Liberation Mono" }, "DejaVu Sans Mono" },
        { { "Monaco", "jetbrains mono" }, "JetBrains Mono" },
        { { "Arial", "Noto Sans" }, fallback },
        { {}, fallback },
        { { "Consolas Nerd Font" }, fallback },
    };

    for (const auto& c : cases)
        EXPECT_EQ (chooseMonoFontFamily (c.installed), c.expected) << c.installed.joinIntoString (", ");
}

TEST (MonoFontFamilyTest, TheEmbeddedFamilyComesFirst)
{
    EXPECT_EQ (monoFontCandidates()[0], "JetBrains Mono");
    // Fixes the length of the list; adding or removing a candidate means changing this number too.
    EXPECT_EQ (monoFontCandidates().size(), 8);
}

TEST (EmbeddedTypefacesTest, TheThreeFacesLoadAsJetBrainsMono)
{
    const struct
    {
        juce::Typeface::Ptr face;
        const char* style;
    } cases[] = { { getRegularTypeface(), "Regular" }, { getBoldTypeface(), "Bold" }, { getLightTypeface(), "Light" } };

    for (const auto& c : cases)
    {
        // Stops the test here, because the next lines dereference the face.
        ASSERT_NE (c.face, nullptr) << c.style;
        EXPECT_EQ (c.face->getName(), "JetBrains Mono");
        EXPECT_EQ (c.face->getStyle(), c.style);
    }
}

TEST (EmbeddedTypefacesTest, AMissingResourceGivesANullFace)
{
    // An unknown or empty resource name is reported by a null face, which callers have to check
    // for.
    EXPECT_EQ (EmbeddedTypefaces::load ("NoSuchFace_ttf"), nullptr);
    EXPECT_EQ (EmbeddedTypefaces::load (""), nullptr);
}

TEST (EmbeddedTypefacesTest, OneSetIsSharedWhileHeld)
{
    // Both handles point to the same set, and the getter returns a face from that set while it is
    // held.
    const auto first = acquireEmbeddedTypefaces();
    const auto second = acquireEmbeddedTypefaces();
    EXPECT_EQ (first, second);
    EXPECT_EQ (getRegularTypeface(), first->regular);
}

using MonoFontTest = PaletteRestoringTest;

TEST_F (MonoFontTest, OnlyTheBoldAndLightHelpersApplyTheTextScale)
{
    // Any scale other than 1 tells the helpers apart: the bold 14 becomes 18.2 and the light 10
    // becomes 13, while the plain 14 stays.
    setTextScale (1.3f);

    const auto plain = monoFont (14.0f);
    EXPECT_FLOAT_EQ (plain.getHeight(), 14.0f);
    EXPECT_FALSE (plain.isBold());
    EXPECT_FALSE (plain.isItalic());
    EXPECT_EQ (plain.getTypefaceName(), monoFontFamily());

    const auto bold = monoFontBold (14.0f);
    EXPECT_NEAR (bold.getHeight(), 18.2f, 1.0e-4f);
    EXPECT_TRUE (bold.isBold());
    EXPECT_EQ (bold.getTypefaceName(), monoFontFamily());

    const auto light = monoFontLight (10.0f);
    EXPECT_NEAR (light.getHeight(), 13.0f, 1.0e-4f);
    // Light is a named style and not a JUCE style flag, so it is checked by name.
    EXPECT_EQ (light.getTypefaceStyle(), "Light");
    EXPECT_FALSE (light.isBold());
}

TEST_F (MonoFontTest, WithTheSharedLookAndFeelEveryFontResolvesToAnEmbeddedFace)
{
    // Has to stay in scope for the whole test: the fonts resolve through the look-and-feel that it
    // keeps installed.
    const auto holder = getSharedLookAndFeel();

    // The family plays no part, whether it is missing or a real one such as "DejaVu Sans"; the
    // style picks the face. Light is recognised in any case and inside longer names such as
    // "ExtraLight".
    const struct
    {
        juce::Font font;
        const char* style;
    } cases[] = {
        { juce::Font ("No Such Family", 14.0f, juce::Font::plain), "Regular" },
        { juce::Font ("No Such Family", 14.0f, juce::Font::bold), "Bold" },
        { juce::Font ("DejaVu Sans", 14.0f, juce::Font::bold), "Bold" },
        { juce::Font (12.0f), "Regular" },
        { monoFont (12.0f), "Regular" },
        { monoFontBold (12.0f), "Bold" },
        { monoFontLight (12.0f), "Light" },
        { juce::Font ("No Such Family", "light", 14.0f), "Light" },
        { juce::Font ("No Such Family", "ExtraLight", 14.0f), "Light" },
    };

    for (const auto& c : cases)
    {
        const auto face = c.font.getTypefacePtr();
        ASSERT_NE (face, nullptr);
        EXPECT_EQ (face->getName(), "JetBrains Mono") << c.font.toString();
        EXPECT_EQ (face->getStyle(), c.style) << c.font.toString();
    }
}

TEST_F (MonoFontTest, TheFacesRenderText)
{
    const auto holder = getSharedLookAndFeel();
    juce::Image image (juce::Image::ARGB, 80, 30, true);
    {
        // The inner block ends the Graphics object before the pixels are read, so that the drawing
        // is complete.
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        g.setFont (monoFontBold (20.0f));
        g.drawText ("Orv", image.getBounds(), juce::Justification::centred, false);
    }

    // The image starts out transparent, so pixels more than half opaque can only come from the
    // glyphs.
    int lit = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            lit += image.getPixelAt (x, y).getAlpha() > 128 ? 1 : 0;
    EXPECT_GT (lit, 40);
}

} // namespace orvanta::test
