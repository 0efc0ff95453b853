#include "ui/Contrast.h"

#include <gtest/gtest.h>

namespace orvanta::test
{

TEST (Contrast, RatiosFollowTheWcagFormula)
{
    struct Case
    {
        juce::uint32 a, b;
        float ratio;
    };
    // Reference values: black on white is 21:1, equal colours 1:1, and the
    // greys either side of 4.5:1 on white are #767676 (4.54) and #777777 (4.48).
    const Case cases[] = { { 0xff000000, 0xffffffff, 21.0f }, { 0xffffffff, 0xff000000, 21.0f },
                           { 0xff3c8c5a, 0xff3c8c5a, 1.0f },   { 0xff767676, 0xffffffff, 4.54f },
                           { 0xff777777, 0xffffffff, 4.48f },  { 0xffff0000, 0xffffffff, 4.0f },
                           { 0xff0000ff, 0xff000000, 2.44f } };
    for (const auto& c : cases)
        EXPECT_NEAR (contrastRatio (juce::Colour (c.a), juce::Colour (c.b)), c.ratio, 0.01f)
            << juce::String::toHexString (c.a) << " on " << juce::String::toHexString (c.b);
}

TEST (Contrast, ReadableOnShadesOnlyWhatDoesNotReadAndNoFurtherThanNeeded)
{
    const juce::Colour white (0xffffffff), ink (0xff2c313a);

    // Already legible: unchanged.
    EXPECT_EQ (readableOn (juce::Colour (0xff1e5a8e), white, ink), juce::Colour (0xff1e5a8e));

    // Light green on white reads at about 3:1: darkened just past 4.5:1,
    // still green rather than the ink it is shaded towards.
    const juce::Colour green (0xff2ea862);
    const auto shaded = readableOn (green, white, ink);
    EXPECT_GE (contrastRatio (shaded, white), kMinTextContrast);
    EXPECT_LT (contrastRatio (shaded, white), 5.2f);
    EXPECT_GT (shaded.getGreen(), shaded.getRed() + 40);

    // Nothing between reads (the target is as pale as the backdrop): the target.
    EXPECT_EQ (readableOn (green, white, juce::Colour (0xfff0f0f0)), juce::Colour (0xfff0f0f0));
}

} // namespace orvanta::test
