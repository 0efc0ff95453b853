/*
 * Checks the two calculations that fit an editor window to a display area. The scale cases lower a
 * requested scale until the minimum editor size fits, a sweep over many areas checks that result
 * after pixel rounding, and the size cases shrink a logical size at a scale already chosen. An
 * empty area stands for an unknown display and leaves the input as it was.
 */
#include "editor/ScreenFit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orvanta::test
{

namespace
{
// Logical pixels, before scaling: at scale 1.68 the minimum height of 600 takes 1008 screen
// pixels.
const juce::Point<int> kMinimum { 1100, 600 };
constexpr float kSmallest = 0.5f;

// Rounds to the nearest whole pixel, so 1133 at scale 1.68 (1903.44) becomes 1903.
int screenPixels (int logical, float scale)
{
    return (int) std::nearbyint ((float) logical * scale);
}
} // namespace

TEST (ScreenFitTest, TheAppliedScaleIsTheRequestedOneLoweredUntilTheSmallestEditorFits)
{
    struct Case
    {
        const char* name;
        float requested;
        juce::Rectangle<int> area;
        float expected;
    };
    // Width and height each give a limit and the lower one wins, cut down to hundredths. For 1904
    // x 1008 these are 1.73 and 1.68; for 1900 x 2000 the width gives 1.727, hence 1.72.
    const Case cases[] = {
        { "fits: as requested", 1.25f, { 0, 0, 1904, 1008 }, 1.25f },
        { "fits exactly: as requested", 1.25f, { 0, 0, 1375, 750 }, 1.25f },
        { "200 % on a full-HD screen: the height decides", 2.0f, { 0, 0, 1904, 1008 }, 1.68f },
        { "200 % on a tall screen: the width decides", 2.0f, { 0, 0, 1900, 2000 }, 1.72f },
        { "an area away from the origin", 2.0f, { 1920, 40, 1904, 1008 }, 1.68f },
        { "a tiny screen keeps the smallest scale", 1.0f, { 0, 0, 400, 300 }, kSmallest },
        { "no display known: as requested", 2.0f, {}, 2.0f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (ScreenFit::capScale (c.requested, kMinimum, c.area, kSmallest), c.expected) << c.name;
}

// Whatever the screen, the editor's smallest window at the applied scale lies
// within it, also after the editor rounds its size to whole pixels.
TEST (ScreenFitTest, TheSmallestEditorAtTheCappedScaleNeverExceedsTheArea)
{
    // At the smallest scale the editor needs 550 x 300, so areas from 560 x 310 up can hold it and
    // the lower bound never forces an overflow.
    for (int width = 560; width <= 4000; width += 37)
        for (int height = 310; height <= 2400; height += 23)
        {
            const juce::Rectangle<int> area (0, 0, width, height);
            const float scale = ScreenFit::capScale (2.0f, kMinimum, area, kSmallest);
            ASSERT_LE (scale, 2.0f);
            ASSERT_LE (screenPixels (kMinimum.x, scale), width) << width << "x" << height;
            ASSERT_LE (screenPixels (kMinimum.y, scale), height) << width << "x" << height;
            // A hundredth more would not fit, unless the request was reached.
            if (scale < 2.0f)
                ASSERT_TRUE ((float) kMinimum.x * (scale + 0.01f) > (float) width
                             || (float) kMinimum.y * (scale + 0.01f) > (float) height)
                    << width << "x" << height;
        }
}

TEST (ScreenFitTest, TheLogicalSizeShrinksToTheAreaButNotBelowTheEditorsMinimum)
{
    struct Case
    {
        const char* name;
        juce::Point<int> logical;
        float scale;
        juce::Rectangle<int> area;
        juce::Point<int> expected;
    };
    // At scale 1.68 an area of 1904 x 1008 holds 1133 x 600 logical pixels, as 1904 / 1.68 is
    // 1133.3 and is cut down.
    const Case cases[] = {
        { "fits", { 1300, 700 }, 1.0f, { 0, 0, 1904, 1008 }, { 1300, 700 } },
        { "the largest size on a full-HD screen", { 2200, 1200 }, 1.0f, { 0, 0, 1904, 1008 }, { 1904, 1008 } },
        { "at a capped scale", { 2200, 1200 }, 1.68f, { 0, 0, 1904, 1008 }, { 1133, 600 } },
        { "never below the minimum", { 1100, 600 }, 1.0f, { 0, 0, 400, 300 }, { 1100, 600 } },
        { "no display known", { 2200, 1200 }, 2.0f, {}, { 2200, 1200 } },
    };
    for (const auto& c : cases)
    {
        const auto size = ScreenFit::logicalSizeWithin (c.logical, kMinimum, c.scale, c.area);
        EXPECT_EQ (size, c.expected) << c.name;
        // A width held at the minimum may be wider than the area, as 1100 in 400 is, so only
        // larger results are measured against it.
        if (! c.area.isEmpty() && c.expected.x > kMinimum.x)
            EXPECT_LE (screenPixels (size.x, c.scale), c.area.getWidth()) << c.name;
    }
}

} // namespace orvanta::test
