/*
 * Checks the icon handling that the pill widgets share, at two levels. The first tests call
 * PillStyle directly and follow the pair it works on, an owned drawable and the colour that
 * drawable now has, through successful and failed replacements. A table-driven test then takes the
 * widgets' icon setters through a failed call and a colour change, and compares one pixel with a
 * fresh widget that never saw the failure. The last test fixes the rule for the icon's side
 * length.
 */
#include "ui/PillStyle.h"

#include "support/UiTestHelpers.h"
#include "ui/DropdownPill.h"
#include "ui/OrvantaLookAndFeel.h"
#include "ui/PillButton.h"
#include "ui/ToggleButton.h"

#include <gtest/gtest.h>

#include <functional>

namespace orvanta::test
{

namespace
{
const char* const kSquareIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><rect x="0" y="0" width="10" height="10" fill="#000000"/></svg>)";
// Covers only a 3 by 3 corner of the same view box, so its drawable bounds differ from the
// square's and tell which artwork is held.
const char* const kSmallIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><rect x="0" y="0" width="3" height="3" fill="#000000"/></svg>)";
} // namespace

TEST (PillStyleTest, ReplaceIconKeepsTheOldArtworkWhenTheTextDoesNotParse)
{
    juce::Component owner;
    std::unique_ptr<juce::Drawable> icon;
    // Starts as a colour other than black, so that the reset checked in the loop is visible.
    auto tracked = juce::Colours::red;

    for (const auto* text : { "", "not svg at all", "<broken" })
    {
        PillStyle::replaceIcon (owner, icon, tracked, text);
        EXPECT_EQ (icon, nullptr) << text;
        // With no artwork held, even a failed call resets the tracked colour to black. A failed
        // call with artwork held leaves it alone, as the next test checks.
        EXPECT_EQ (tracked, juce::Colours::black) << text;
    }

    PillStyle::replaceIcon (owner, icon, tracked, kSquareIcon);
    ASSERT_NE (icon, nullptr);
    const auto squareBounds = icon->getDrawableBounds();

    // Moves both the artwork and the tracked colour to green, so the black expected at the end can
    // only come from the last, successful replacement.
    PillStyle::recolour (*icon, tracked, juce::Colours::green);
    PillStyle::replaceIcon (owner, icon, tracked, "not svg at all");
    ASSERT_NE (icon, nullptr);
    EXPECT_EQ (icon->getDrawableBounds(), squareBounds);

    PillStyle::replaceIcon (owner, icon, tracked, kSmallIcon);
    ASSERT_NE (icon, nullptr);
    EXPECT_NE (icon->getDrawableBounds(), squareBounds);
    EXPECT_EQ (tracked, juce::Colours::black);
}

// Text that does not parse keeps the artwork, already recoloured: the tracked
// colour must stay the one it has, or every later recolour misses it.
TEST (PillStyleTest, AFailedReplacementKeepsTrackingTheArtworksColour)
{
    juce::Component owner;
    std::unique_ptr<juce::Drawable> icon;
    juce::Colour tracked;
    PillStyle::replaceIcon (owner, icon, tracked, kSquareIcon);
    ASSERT_NE (icon, nullptr);
    PillStyle::recolour (*icon, tracked, juce::Colour (0xff45b97c));

    PillStyle::replaceIcon (owner, icon, tracked, "not svg at all");
    EXPECT_EQ (tracked, juce::Colour (0xff45b97c));
    // Finds the parts to change by the tracked colour, so this works only if the failed call left
    // that colour equal to the one in the artwork.
    PillStyle::recolour (*icon, tracked, juce::Colour (0xffcf9a3d));

    juce::Image image (juce::Image::ARGB, 10, 10, true);
    {
        // The inner scope ends the Graphics, and with it the drawing, before the pixel is read.
        juce::Graphics g (image);
        icon->drawWithin (g, image.getBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
    }
    // Reads the colour really drawn, since the tracked value alone could be right while the
    // artwork had stayed green.
    EXPECT_EQ (image.getPixelAt (5, 5), juce::Colour (0xffcf9a3d));
}

namespace
{
/** One icon setter of one widget: how to make the widget, set its icon and
    change the colour its icon is drawn in, and where the icon lies. */
struct IconCase
{
    const char* name;
    // Called twice for each case, once for the widget under test and once for the one it is
    // compared with, so it must return a new widget with its size set.
    std::function<std::unique_ptr<juce::Component>()> make;
    std::function<void (juce::Component&, const char*)> setIcon;
    // Must visibly alter the pixel at probe, or the check of expected against before fails.
    std::function<void (juce::Component&)> changeColour;
    // In the widget's own coordinates, on a pixel the icon covers. For example, (20, 14) is the
    // middle of the 40 by 28 PillButton.
    juce::Point<int> probe;
};

template <typename Widget>
Widget& as (juce::Component& c)
{
    // A cast to a reference throws std::bad_cast on a mismatch, so a table entry that pairs a
    // setter with the wrong widget cannot go unnoticed.
    return dynamic_cast<Widget&> (c);
}

const juce::Colour kOldColour (0xff45b97c);
const juce::Colour kNewColour (0xffcf9a3d);

// The setIcon and setLeadingIcon cases ask for the pill switched on, the setInactiveLeadingIcon
// case for it switched off.
std::unique_ptr<juce::Component> makeToggle (bool on)
{
    auto pill = std::make_unique<ToggleButton> ("MID", kOldColour, 12.0f);
    pill->setToggleState (on, juce::dontSendNotification);
    pill->setSize (100, 28);
    return pill;
}

class PillIconColourTest : public PaletteRestoringTest
{
protected:
    std::shared_ptr<OrvantaLnfHolder> lookAndFeel = getSharedLookAndFeel();
};
} // namespace

// A failed setIcon on any widget keeps its artwork, and the artwork follows every
// later colour change exactly as a freshly set icon does.
TEST_F (PillIconColourTest, EveryIconSetterKeepsItsArtworkInStepWithTheColourAfterAFailedCall)
{
    // Shared by the cases of both widgets that have a textColour member: whatever is not a
    // PillButton is taken to be a ToggleButton.
    const auto newTextColour = [] (juce::Component& c)
    {
        if (auto* b = dynamic_cast<PillButton*> (&c))
            b->textColour = kNewColour;
        else
            as<ToggleButton> (c).textColour = kNewColour;
        c.repaint();
    };

    const IconCase cases[] = {
        { "PillButton::setIcon",
          [] {
              auto b = std::make_unique<PillButton> ("X", kOldColour, 12.0f);
              b->setSize (40, 28);
              return std::unique_ptr<juce::Component> (std::move (b));
          },
          [] (juce::Component& c, const char* svg) { as<PillButton> (c).setIcon (svg); }, newTextColour, { 20, 14 } },
        { "ToggleButton::setIcon", [] { return makeToggle (true); },
          [] (juce::Component& c, const char* svg) { as<ToggleButton> (c).setIcon (svg); }, newTextColour,
          { 50, 14 } },
        { "ToggleButton::setLeadingIcon", [] { return makeToggle (true); },
          [] (juce::Component& c, const char* svg) { as<ToggleButton> (c).setLeadingIcon (svg, 12.0f); },
          newTextColour, { 14, 14 } },
        { "ToggleButton::setInactiveLeadingIcon",
          [] {
              auto pill = makeToggle (false);
              // The only icon size in this case is given here, as setInactiveLeadingIcon takes
              // none. The artwork differs from the square that the loop passes later.
              as<ToggleButton> (*pill).setLeadingIcon (kSmallIcon, 12.0f);
              return pill;
          },
          [] (juce::Component& c, const char* svg) { as<ToggleButton> (c).setInactiveLeadingIcon (svg); },
          [] (juce::Component& c) // the inactive icon is drawn in the theme's dim text colour
          {
              // Changes the theme for every widget, not just this one, which is why the loop sets
              // it back before it makes a widget.
              setTheme (ThemePalette::kLight);
              c.repaint();
          },
          { 14, 14 } },
        { "DropdownPill::setIcon",
          [] {
              auto pill = std::make_unique<DropdownPill> (juce::StringArray { "A", "B" }, kOldColour);
              pill->setSize (100, 28);
              return std::unique_ptr<juce::Component> (std::move (pill));
          },
          [] (juce::Component& c, const char* svg) { as<DropdownPill> (c).setIcon (svg, 12.0f); },
          [] (juce::Component& c) { c.setEnabled (false); }, { 14, 14 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setTheme (ThemePalette::kBalanced);

        auto widget = c.make();
        c.setIcon (*widget, kSquareIcon);
        // This render is also a needed step: painting recolours the artwork, so the failed call
        // below meets artwork that is no longer black.
        const auto before = renderThroughParent (*widget).getPixelAt (c.probe.x, c.probe.y);
        c.setIcon (*widget, "not svg at all");
        c.changeColour (*widget);
        const auto after = renderThroughParent (*widget).getPixelAt (c.probe.x, c.probe.y);

        // The colour change may have switched the theme, and the fresh widget must start from the
        // same one as the first. It then takes the same steps, less the failed call.
        setTheme (ThemePalette::kBalanced);
        auto fresh = c.make();
        c.setIcon (*fresh, kSquareIcon);
        c.changeColour (*fresh);
        const auto expected = renderThroughParent (*fresh).getPixelAt (c.probe.x, c.probe.y);

        // Guards the comparison below: if the probe missed the icon, both renders could agree
        // without showing anything.
        EXPECT_NE (expected, before); // the colour change shows on the icon
        EXPECT_EQ (after, expected);
    }
}

TEST (PillStyleTest, IconSideIsTheSizeOrTheHeightLessEight)
{
    // A size above zero is returned as it is, even 0.5, and the height of 30 plays no part.
    EXPECT_FLOAT_EQ (PillStyle::iconSide (12.0f, 30), 12.0f);
    EXPECT_FLOAT_EQ (PillStyle::iconSide (0.5f, 30), 0.5f);
    // Zero or a negative size falls back to the height: 30 - 8 = 22 here, and 24 - 8 = 16 for a
    // size of -3.
    EXPECT_FLOAT_EQ (PillStyle::iconSide (0.0f, 30), 22.0f);
    EXPECT_FLOAT_EQ (PillStyle::iconSide (-3.0f, 24), 16.0f);
    // Not limited below: a pill lower than 8 pixels gets a negative side, as before.
    EXPECT_FLOAT_EQ (PillStyle::iconSide (0.0f, 4), -4.0f);
}

} // namespace orvanta::test
