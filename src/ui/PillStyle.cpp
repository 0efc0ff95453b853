/*
 * Supplies the geometry, gradients and icon handling that the pill painters share. The functions
 * keep no state of their own: the caller holds the drawable and its tracked colour, replaceIcon
 * resets that pair when new artwork arrives, and recolour then moves both to the colour wanted at
 * paint time.
 */
#include "ui/PillStyle.h"

#include "ui/ThemePalette.h"

namespace orvanta::PillStyle
{

juce::Rectangle<float> bounds (const juce::Component& c) noexcept
{
    // The half-pixel inset puts a 1-wide stroke on whole pixels: at width 100 the outline runs
    // from 0.5 to 99.5 and the stroke covers 0 to 100.
    return { 0.5f, 0.5f, (float) juce::jmax (0, c.getWidth() - 1), (float) juce::jmax (0, c.getHeight() - 1) };
}

juce::ColourGradient verticalRamp (juce::Colour top, juce::Colour bottom, int height)
{
    return juce::ColourGradient (top, 0.0f, 0.0f, bottom, 0.0f, (float) juce::jmax (0, height - 1), false);
}

juce::Colour halved (juce::Colour colour) noexcept
{
    // Integer division rounds down, so 255 becomes 127.
    return juce::Colour ((juce::uint8) (colour.getRed() / 2), (juce::uint8) (colour.getGreen() / 2),
                         (juce::uint8) (colour.getBlue() / 2), colour.getAlpha());
}

juce::ColourGradient hoverRamp (int height)
{
    const auto top = ThemePalette::controlBackground.brighter (kHoverBrighten);
    return verticalRamp (top, halved (top), height);
}

std::unique_ptr<juce::Drawable> parseIcon (const juce::String& svgText)
{
    if (auto xml = juce::parseXML (svgText))
        return juce::Drawable::createFromSVG (*xml);
    return {};
}

void replaceIcon (juce::Component& owner, std::unique_ptr<juce::Drawable>& icon, juce::Colour& trackedColour,
                  const juce::String& svgText)
{
    // New artwork is drawn in black; kept artwork keeps the colour it was
    // last recoloured to, so the tracked colour changes only with the artwork.
    if (auto parsed = parseIcon (svgText))
    {
        icon = std::move (parsed);
        trackedColour = juce::Colours::black;
    }
    else if (icon == nullptr)
    {
        trackedColour = juce::Colours::black;
    }
    owner.repaint();
}

float iconSide (float size, int height) noexcept
{
    return size > 0.0f ? size : (float) height - kIconHeightMargin;
}

void recolour (juce::Drawable& icon, juce::Colour& current, juce::Colour wanted)
{
    // replaceColour edits the drawable in place, so current has to follow it for the next call to
    // find anything to replace.
    if (current != wanted)
        icon.replaceColour (current, wanted);
    current = wanted;
}

float textWidth (const juce::Font& font, const juce::String& text)
{
    return font.getStringWidthFloat (text);
}

} // namespace orvanta::PillStyle
