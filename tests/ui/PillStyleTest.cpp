#include "ui/PillStyle.h"

#include <gtest/gtest.h>

namespace orvanta::test
{

namespace
{
const char* const kSquareIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><rect x="0" y="0" width="10" height="10" fill="#000000"/></svg>)";
const char* const kSmallIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><rect x="0" y="0" width="3" height="3" fill="#000000"/></svg>)";
} // namespace

TEST (PillStyleTest, ReplaceIconKeepsTheOldArtworkWhenTheTextDoesNotParse)
{
    juce::Component owner;
    std::unique_ptr<juce::Drawable> icon;
    auto tracked = juce::Colours::red;

    for (const auto* text : { "", "not svg at all", "<broken" })
    {
        PillStyle::replaceIcon (owner, icon, tracked, text);
        EXPECT_EQ (icon, nullptr) << text;
        EXPECT_EQ (tracked, juce::Colours::black) << text;
    }

    PillStyle::replaceIcon (owner, icon, tracked, kSquareIcon);
    ASSERT_NE (icon, nullptr);
    const auto squareBounds = icon->getDrawableBounds();

    PillStyle::recolour (*icon, tracked, juce::Colours::green);
    PillStyle::replaceIcon (owner, icon, tracked, "not svg at all");
    ASSERT_NE (icon, nullptr);
    EXPECT_EQ (icon->getDrawableBounds(), squareBounds);

    PillStyle::replaceIcon (owner, icon, tracked, kSmallIcon);
    ASSERT_NE (icon, nullptr);
    EXPECT_NE (icon->getDrawableBounds(), squareBounds);
    EXPECT_EQ (tracked, juce::Colours::black);
}

TEST (PillStyleTest, IconSideIsTheSizeOrTheHeightLessEight)
{
    EXPECT_FLOAT_EQ (PillStyle::iconSide (12.0f, 30), 12.0f);
    EXPECT_FLOAT_EQ (PillStyle::iconSide (0.5f, 30), 0.5f);
    EXPECT_FLOAT_EQ (PillStyle::iconSide (0.0f, 30), 22.0f);
    EXPECT_FLOAT_EQ (PillStyle::iconSide (-3.0f, 24), 16.0f);
    // Not limited below: a pill lower than 8 pixels gets a negative side, as before.
    EXPECT_FLOAT_EQ (PillStyle::iconSide (0.0f, 4), -4.0f);
}

} // namespace orvanta::test
