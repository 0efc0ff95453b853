#pragma once

#include "ui/ThemePalette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace orvanta::test
{

/** A mouse event on `c` at a local position, from the main mouse source. */
inline juce::MouseEvent makeMouseEvent (juce::Component& c, juce::Point<float> position,
                                        juce::ModifierKeys modifiers = {})
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, position,
                             now, 1, false);
}

/** A press and release at the same point, as a plain click. */
inline void click (juce::Component& c, juce::Point<float> position, juce::ModifierKeys modifiers = {})
{
    const auto down = makeMouseEvent (c, position, modifiers.withFlags (juce::ModifierKeys::leftButtonModifier));
    c.mouseDown (down);
    c.mouseUp (makeMouseEvent (c, position, modifiers));
}

/** The button among `window`'s children that shows `text` (a dialog's
    "Save", "Cancel", "Delete"), or null. */
inline juce::Button* buttonNamed (juce::Component& window, const juce::String& text)
{
    for (auto* child : window.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text)
            return button;
    return nullptr;
}

/** Renders a component the way its parent would, so its cached image (if
    any) is used: it is placed at (0, 0) in a transparent holder. */
inline juce::Image renderThroughParent (juce::Component& c, juce::Colour backdrop = juce::Colours::transparentBlack)
{
    juce::Component holder;
    holder.setSize (c.getWidth(), c.getHeight());
    const auto oldBounds = c.getBounds();
    holder.addAndMakeVisible (c);
    c.setTopLeftPosition (0, 0);

    juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);
    {
        juce::Graphics g (image);
        g.fillAll (backdrop);
        holder.paintEntireComponent (g, false);
    }
    holder.removeChildComponent (&c);
    c.setBounds (oldBounds);
    return image;
}

/** Channels equal within a small tolerance (anti-aliasing, rounding). */
inline ::testing::AssertionResult coloursNear (juce::Colour actual, juce::Colour expected, int tolerance = 3)
{
    const auto near = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };
    if (near (actual.getAlpha(), expected.getAlpha()) && near (actual.getRed(), expected.getRed())
        && near (actual.getGreen(), expected.getGreen()) && near (actual.getBlue(), expected.getBlue()))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "colour " << actual.toDisplayString (true) << " is not near "
                                         << expected.toDisplayString (true);
}

/** Leaves the palette as the program starts with it after each test. */
class PaletteRestoringTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        setTheme (ThemePalette::kBalanced);
        setTextScale (1.0f);
    }
};

} // namespace orvanta::test
