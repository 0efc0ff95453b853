#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace orvanta
{

/** Drawing rules shared by the pills, the toggle pills and the dropdown pill. */
namespace PillStyle
{
    inline constexpr float kCornerSize = 4.0f;
    inline constexpr float kGap = 8.0f;
    inline constexpr float kHoverBrighten = 0.1f;
    inline constexpr juce::uint8 kDisabledAlpha = 0x4c;
    /** An icon of unset size is this much smaller than the pill's height. */
    inline constexpr float kIconHeightMargin = 8.0f;

    /** The pill outline: (0.5, 0.5) sized (width - 1, height - 1), never negative. */
    juce::Rectangle<float> bounds (const juce::Component& c) noexcept;

    /** The vertical hover ramp from the top to max(0, height - 1). */
    juce::ColourGradient verticalRamp (juce::Colour top, juce::Colour bottom, int height);

    /** `colour` with each colour channel halved, alpha kept. */
    juce::Colour halved (juce::Colour colour) noexcept;

    /** The hover ramp of the toggle and dropdown pills: the control background
        brightened at the top, that colour halved at the bottom. */
    juce::ColourGradient hoverRamp (int height);

    /** Parses SVG text into a drawable; null when the text is not XML or not SVG. */
    std::unique_ptr<juce::Drawable> parseIcon (const juce::String& svgText);

    /** Shows the parsed SVG text in `icon`: text that does not parse keeps
        the icon it had, and with it the colour tracked for it. New artwork's
        tracked colour starts again from the black it is drawn in. `owner`
        repaints. */
    void replaceIcon (juce::Component& owner, std::unique_ptr<juce::Drawable>& icon, juce::Colour& trackedColour,
                      const juce::String& svgText);

    /** The side of a pill's icon: `size` when above 0, else the height less 8. */
    float iconSide (float size, int height) noexcept;

    /** Replaces the artwork's current colour by `wanted` and remembers it. */
    void recolour (juce::Drawable& icon, juce::Colour& current, juce::Colour wanted);

    /** Width of a text in a font. */
    float textWidth (const juce::Font& font, const juce::String& text);
} // namespace PillStyle

} // namespace orvanta
