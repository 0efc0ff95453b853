/*
 * Checks the shared building blocks of the settings pages: how a tab cuts card rectangles from its
 * area, paints them and starts over on a new layout, and how a combo box is coloured. The geometry
 * and painting tests use a bare PreferenceTab, while the repeated layout runs through a real
 * SystemTab. Painting is judged by sampling single pixels of a rendered image.
 */
#include "preferences/PreferenceTab.h"

#include "preferences/SystemTab.h"
#include "support/UiTestHelpers.h"
#include "ui/ThemePalette.h"

#include <gtest/gtest.h>

namespace orvanta::test
{

class PreferenceTabTest : public PaletteRestoringTest
{
};

TEST_F (PreferenceTabTest, ACardIsCutFromTheTopAndReturnsItsPaddedInside)
{
    struct Case
    {
        juce::Rectangle<int> area;
        int contentHeight;
        juce::Rectangle<int> card, inside, areaLeft;
    };
    // A card is the content height plus 8 pixels of padding above and below: 30 gives 46 and
    // leaves 54 of the 100. The inside is also 16 narrower, so 200 becomes 184.
    const Case cases[] = {
        { { 0, 0, 200, 100 }, 30, { 0, 0, 200, 46 }, { 8, 8, 184, 30 }, { 0, 46, 200, 54 } },
        // More than is left: the card takes the rest.
        { { 0, 20, 200, 100 }, 200, { 0, 20, 200, 100 }, { 8, 28, 184, 84 }, { 0, 120, 200, 0 } },
        // 16 pixels or less: an empty inside, but still a card.
        { { 0, 0, 200, 100 }, 0, { 0, 0, 200, 16 }, { 8, 8, 184, 0 }, { 0, 16, 200, 84 } },
        { { 5, 0, 10, 12 }, 30, { 5, 0, 10, 12 }, { 13, 8, 0, 0 }, { 5, 12, 10, 0 } },
    };
    for (const auto& c : cases)
    {
        // A fresh tab for each case, because cards pile up in a tab and exactly one is expected.
        PreferenceTab tab;
        auto area = c.area;
        EXPECT_EQ (tab.addCard (area, c.contentHeight), c.inside) << c.contentHeight;
        EXPECT_EQ (area, c.areaLeft) << c.contentHeight;
        ASSERT_EQ (tab.getCards().size(), 1);
        EXPECT_EQ (tab.getCards()[0], c.card) << c.contentHeight;
    }
}

TEST_F (PreferenceTabTest, PaintsCardsInTheBorderColourAndSkipsEmptyOnes)
{
    PreferenceTab tab;
    tab.setSize (120, 60);
    tab.addCard (juce::Rectangle<int> (10, 10, 50, 40));
    tab.addCard (juce::Rectangle<int> (70, 10, 0, 40));
    tab.addCard (juce::Rectangle<int> (80, 10, 30, 1));

    const auto image = renderThroughParent (tab, juce::Colours::black);
    // The fill is the border colour at alpha 56 of 255, about 22 %, so the parent's black shows
    // through.
    const auto fill = juce::Colours::black.overlaidWith (ThemePalette::border.withAlpha ((juce::uint8) 56));
    EXPECT_TRUE (coloursNear (image.getPixelAt (35, 30), fill));
    EXPECT_TRUE (coloursNear (image.getPixelAt (35, 10), ThemePalette::border, 40)); // the outline
    EXPECT_TRUE (coloursNear (image.getPixelAt (5, 5), juce::Colours::black));
    // This is the left edge of the zero-width card, where a stray outline would show.
    EXPECT_TRUE (coloursNear (image.getPixelAt (70, 30), juce::Colours::black));
    // One pixel high is still drawn.
    EXPECT_FALSE (coloursNear (image.getPixelAt (95, 10), juce::Colours::black));
}

TEST_F (PreferenceTabTest, APageLaidOutTwiceShowsEachCardOnce)
{
    SystemTab page (nullptr, nullptr);
    page.setSize (596, 464);
    // setSize has already run one layout, so cards from earlier passes must be dropped, not added
    // to.
    page.resized();
    page.resized();
    ASSERT_EQ (page.getCards().size(), 1);
    EXPECT_EQ (page.getCards()[0], juce::Rectangle<int> (0, 0, 596, 114));
}

TEST_F (PreferenceTabTest, StyleComboBoxColoursTextArrowAndBackgroundWithoutOutline)
{
    juce::ComboBox box;
    styleComboBox (box, juce::Colours::red, juce::Colours::blue);
    EXPECT_EQ (box.findColour (juce::ComboBox::textColourId), juce::Colours::red);
    EXPECT_EQ (box.findColour (juce::ComboBox::arrowColourId), juce::Colours::red);
    EXPECT_EQ (box.findColour (juce::ComboBox::backgroundColourId), juce::Colours::blue);
    // An ARGB of 0 is fully transparent, so the box draws no visible outline.
    EXPECT_EQ (box.findColour (juce::ComboBox::outlineColourId).getARGB(), 0u);
}

} // namespace orvanta::test
