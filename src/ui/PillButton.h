#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace orvanta
{

/** A flat rounded pill with a monospace label or an icon. A click flips its
    toggle state (so a radio group keeps exactly one on); owners that want a
    plain push button call `setClickingTogglesState (false)`. Owners react
    through `juce::Button`'s click notification. Paints through a
    pixel-aligned cached image. */
class PillButton : public juce::Button
{
public:
    PillButton (const juce::String& text, juce::Colour textColour, float fontHeight);

    /** Shows the parsed icon instead of the label; text that does not parse
        keeps the previous icon. */
    void setIcon (const juce::String& svgText);

    /** With an icon the height (a square pill), else the bold label width
        plus 16, rounded up. */
    int getIdealWidth() const;

    /** Label and icon colour; owners may overwrite it and repaint. */
    juce::Colour textColour;
    /** Nominal label height, scaled by the text scale when drawn. */
    float fontHeight;
    /** Draws a 1-pixel outline in the theme's border colour: for pills on a
        surface that their fill (the control background) does not stand out
        from, as on the settings panel in the Light theme. */
    bool outlined = false;

protected:
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    std::unique_ptr<juce::Drawable> icon;
    juce::Colour iconColour { juce::Colours::black };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PillButton)
};

} // namespace orvanta
