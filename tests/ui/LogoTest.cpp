/*
 * Tests the logo's click handling, animation and painting. A click toggles the animation, except
 * on the letter area, which fires a separate callback once a paint has measured it and such a
 * callback is set. While the logo stands still it paints through a cached image; starting the
 * animation drops the cache and starts a timer. Tests call the timer callback directly, so the
 * phase moves by a known amount, and they read single pixels to locate the bars.
 */
#include "ui/Logo.h"

#include "support/UiTestHelpers.h"
#include "ui/MonoTypefaces.h"
#include "ui/OrvantaLookAndFeel.h"
#include "ui/PixelAlignedCachedImage.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvanta::test
{

namespace
{
const juce::Colour kBackdrop (0xff000000);

class LogoTest : public PaletteRestoringTest
{
protected:
    void SetUp() override
    {
        logo.setSize (220, 60);
        logo.setVisible (true);
        logo.onAnimationToggled = [this] (bool on) { toggles.push_back (on); };
    }

    // Tells a cache of the expected class from both no cache and another kind of cached image.
    bool isCached() { return dynamic_cast<PixelAlignedCachedImage*> (logo.getCachedComponentImage()) != nullptr; }

    // Declared before the logo, so it is destroyed after the logo that draws with it.
    std::shared_ptr<OrvantaLnfHolder> lookAndFeel = getSharedLookAndFeel();
    Logo logo;
    std::vector<bool> toggles;
};
} // namespace

TEST_F (LogoTest, AcceptsClicksOnlyWithinTheDesignWidth)
{
    // The clickable width is 220 at height 60 and scales with the height: 110 at 30 and 330 at 90.
    // The limit itself still counts as a hit.
    const struct
    {
        int height, x;
        bool hit;
    } cases[] = { { 60, 0, true }, { 60, 220, true }, { 60, 221, false }, { 60, -1, false },
                  { 30, 110, true }, { 30, 111, false }, { 90, 330, true }, { 90, 331, false } };

    for (const auto& c : cases)
    {
        // A width of 400 exceeds each limit in the table, so a miss comes from the design width
        // and not from the component's edge.
        logo.setSize (400, c.height);
        EXPECT_EQ (logo.hitTest (c.x, 5), c.hit) << "height " << c.height << " x " << c.x;
    }
}

TEST_F (LogoTest, ClicksToggleTheAnimationAndItsCache)
{
    EXPECT_TRUE (isCached());
    EXPECT_FALSE (logo.isAnimationTimerRunning());

    // An animated logo changes from frame to frame, so a cached image would freeze it; the cache
    // comes back when the animation stops.
    click (logo, { 20.0f, 30.0f });
    EXPECT_TRUE (logo.isAnimating());
    EXPECT_TRUE (logo.isAnimationTimerRunning());
    EXPECT_FALSE (isCached());

    click (logo, { 20.0f, 30.0f });
    EXPECT_FALSE (logo.isAnimating());
    EXPECT_FALSE (logo.isAnimationTimerRunning());
    EXPECT_TRUE (isCached());

    EXPECT_EQ (toggles, (std::vector<bool> { true, false }));
}

TEST_F (LogoTest, TheLetterMarkFiresOnlyTheSecretCallbackOnceKnown)
{
    // Before the first paint the "g" is unknown: every click toggles.
    int secrets = 0;
    logo.onSecretClick = [&] { ++secrets; };
    click (logo, { 110.0f, 30.0f });
    EXPECT_EQ (secrets, 0);
    EXPECT_EQ (toggles.size(), 1u);
    // Switches the animation off again, so that the check below can show that letter clicks leave
    // it alone. This is the second toggle.
    click (logo, { 110.0f, 30.0f });

    // Painting is what measures the letter, so the area can be read only after it.
    renderThroughParent (logo, kBackdrop);
    const auto area = logo.getSecretArea();
    EXPECT_FLOAT_EQ (area.getX(), 102.0f);
    EXPECT_FLOAT_EQ (area.getHeight(), 60.0f);
    EXPECT_GT (area.getWidth(), 4.0f);

    click (logo, area.getCentre());
    click (logo, area.getTopLeft()); // left and top edges belong to it
    EXPECT_EQ (secrets, 2);
    EXPECT_EQ (toggles.size(), 2u);
    EXPECT_FALSE (logo.isAnimating());

    // The area is half open like a JUCE rectangle: x equal to its right edge is already outside
    // and toggles.
    click (logo, { area.getRight(), 30.0f }); // the right edge does not
    EXPECT_EQ (secrets, 2);
    EXPECT_EQ (toggles.size(), 3u);

    // Without a secret callback the "g" toggles like anything else.
    logo.onSecretClick = nullptr;
    click (logo, area.getCentre());
    EXPECT_EQ (toggles.size(), 4u);
}

TEST_F (LogoTest, PhaseAdvancesAndWrapsAt200Pi)
{
    click (logo, { 20.0f, 30.0f });
    EXPECT_EQ (logo.getPhase(), 0.0f);
    logo.timerCallback();
    EXPECT_FLOAT_EQ (logo.getPhase(), 0.15f);

    float previous = logo.getPhase();
    bool wrapped = false;
    // With the tick above this makes 4189 ticks of 0.15, or 628.35, just past 200 pi (628.32). The
    // phase therefore wraps once, close to the end, and stays below 1 even with some float
    // rounding.
    for (int tick = 1; tick < 4189; ++tick)
    {
        logo.timerCallback();
        wrapped = wrapped || logo.getPhase() < previous;
        previous = logo.getPhase();
    }
    EXPECT_TRUE (wrapped);
    EXPECT_GE (logo.getPhase(), 0.0f);
    EXPECT_LT (logo.getPhase(), Logo::kPhaseWrap);
    EXPECT_LT (logo.getPhase(), 1.0f); // only just wrapped

    // A new start begins at phase 0.
    click (logo, { 20.0f, 30.0f });
    // The click before this one stopped the animation; this one starts it again and resets the
    // phase.
    click (logo, { 20.0f, 30.0f });
    EXPECT_EQ (logo.getPhase(), 0.0f);
}

TEST_F (LogoTest, BarsScaleWithTheHeightButTheWordMarkKeepsItsSize)
{
    auto image = renderThroughParent (logo, kBackdrop);
    // Bar 1 (15, 7, 9, 48) at f = 1, still: bright text colour.
    EXPECT_TRUE (coloursNear (image.getPixelAt (19, 30), ThemePalette::textBright));
    // Between bars 0 and 1.
    EXPECT_TRUE (coloursNear (image.getPixelAt (12, 30), kBackdrop));
    // The divider: bright text at alpha 0x26 over (85, 10, 2, 38).
    EXPECT_TRUE (coloursNear (image.getPixelAt (85, 30), kBackdrop.overlaidWith (ThemePalette::textBright.withAlpha ((juce::uint8) 0x26))));
    const auto letterWidth60 = logo.getSecretArea().getWidth();

    logo.setSize (110, 30);
    image = renderThroughParent (logo, kBackdrop);
    // At half size bar 1 spans x 7.5 to 12, so column 9 is fully covered.
    EXPECT_TRUE (coloursNear (image.getPixelAt (9, 15), ThemePalette::textBright)); // bar 1 at f = 0.5
    // The letter's left edge scales with the height, 102 * 0.5 = 51, while its width comes from a
    // font of fixed size and stays the same.
    EXPECT_FLOAT_EQ (logo.getSecretArea().getX(), 51.0f);
    EXPECT_FLOAT_EQ (logo.getSecretArea().getWidth(), letterWidth60);
}

TEST_F (LogoTest, LetterMarkIsTheGlyphWidthOfGInTheFixedFontPlusTwo)
{
    const auto plain = monoFont (Logo::kWordMarkHeight);
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (plain.withStyle (plain.getStyleFlags() | juce::Font::bold), "g", 0.0f, 0.0f);
    // Measures the glyph's own bounding box (-1 takes all glyphs) and not its advance width, then
    // adds the 2 pixels.
    const auto expected = glyphs.getBoundingBox (0, -1, false).getWidth() + 2.0f;
    // A glyph without an outline would give a width of 0 and make the comparisons below
    // meaningless.
    ASSERT_GT (expected, 2.0f);

    // Every paint, whatever the height or the text scale, gives the same area width.
    const struct
    {
        int height;
        float textScale;
    } cases[] = { { 60, 1.0f }, { 30, 1.3f }, { 90, 1.0f } };
    for (const auto& c : cases)
    {
        // The scale must not matter, as the plain font helper used for the word mark ignores it.
        setTextScale (c.textScale);
        logo.setSize (220, c.height);
        renderThroughParent (logo, kBackdrop);
        EXPECT_FLOAT_EQ (logo.getSecretArea().getWidth(), expected) << c.height;
        EXPECT_FLOAT_EQ (logo.getSecretArea().getHeight(), (float) c.height);
    }
}

TEST_F (LogoTest, AnimatedBarsTakeThePrimaryColour)
{
    // Starting resets the phase to 0, and the render follows without a tick, so the bars'
    // positions are known.
    click (logo, { 20.0f, 30.0f });
    const auto image = renderThroughParent (logo, kBackdrop);
    // At phase 0 bar 1 moves by sin (1.2) * 6 = 5.6 down: its middle stays lit.
    EXPECT_TRUE (coloursNear (image.getPixelAt (19, 33), ThemePalette::primary));
}

} // namespace orvanta::test
