/*
 * Paints a pill-shaped button whose look follows its enabled, hover and toggle state. Each paint
 * picks a fill and a content colour, draws the optional outline, then has a flex row place one
 * centred box for either the icon or the label. The result stays in a cached image, so a change to
 * a public field shows only after a repaint.
 */
#include "ui/PillButton.h"

#include "ui/MonoTypefaces.h"
#include "ui/PillStyle.h"
#include "ui/PixelAlignedCachedImage.h"
#include "ui/ThemePalette.h"

#include <cmath>

namespace orvanta
{

namespace
{
constexpr juce::uint8 kToggledTintAlpha = 0x2e;
constexpr float kRampTopBrighten = 0.06f;
constexpr float kRampBottomDarken = 0.14f;
constexpr float kIconInset = 16.0f;
} // namespace

PillButton::PillButton (const juce::String& text, juce::Colour colour, float height)
    : juce::Button (text), textColour (colour), fontHeight (height)
{
    setClickingTogglesState (true);
    setPixelAlignedCaching (*this, true);
}

void PillButton::setIcon (const juce::String& svgText)
{
    PillStyle::replaceIcon (*this, icon, iconColour, svgText);
}

int PillButton::getIdealWidth() const
{
    if (icon != nullptr)
        return getHeight();
    // A label 41.3 wide gives 57.3, rounded up to 58 so the text keeps its full width.
    return (int) std::ceil (PillStyle::textWidth (monoFontBold (fontHeight), getButtonText()) + 2 * PillStyle::kGap);
}

void PillButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool)
{
    const auto bounds = PillStyle::bounds (*this);
    const auto toggled = getToggleState();
    // The toggled fill is the pill's own text colour at alpha 46 of 255, about 18%, so the surface
    // behind shows through.
    const auto fill = toggled ? textColour.withAlpha (kToggledTintAlpha) : ThemePalette::controlBackground;

    juce::Colour content;
    if (! isEnabled())
    {
        content = textColour.withAlpha (PillStyle::kDisabledAlpha);
    }
    else
    {
        if (shouldDrawButtonAsHighlighted)
        {
            const auto lit = fill.brighter (PillStyle::kHoverBrighten);
            g.setGradientFill (PillStyle::verticalRamp (lit.brighter (kRampTopBrighten), lit.darker (kRampBottomDarken),
                                                        getHeight()));
        }
        else
        {
            g.setColour (fill);
        }
        // Only an enabled pill is filled; a disabled one leaves the surface behind visible.
        g.fillRoundedRectangle (bounds, PillStyle::kCornerSize);
        content = textColour;
    }

    if (outlined)
    {
        g.setColour (ThemePalette::border);
        g.drawRoundedRectangle (bounds, PillStyle::kCornerSize, 1.0f);
    }

    const auto font = monoFontBold (fontHeight);
    // The icon's side is the height less 16, which leaves 8 above and below: a pill 28 high gets a
    // 12 by 12 icon, and one of 16 or less gets a side of 0.
    const auto contentWidth = icon != nullptr ? juce::jmax (0.0f, (float) getHeight() - kIconInset)
                                              : PillStyle::textWidth (font, getButtonText());
    const auto contentHeight = icon != nullptr ? contentWidth : (float) getHeight();

    juce::FlexBox row;
    row.flexDirection = juce::FlexBox::Direction::row;
    row.justifyContent = juce::FlexBox::JustifyContent::center;
    row.alignItems = juce::FlexBox::AlignItems::center;
    row.items.add (juce::FlexItem (PillStyle::kGap, (float) getHeight()));
    row.items.add (juce::FlexItem (contentWidth, contentHeight));
    row.items.add (juce::FlexItem (PillStyle::kGap, (float) getHeight()));
    row.performLayout (getLocalBounds().toFloat());
    const auto contentBox = row.items[1].currentBounds;

    if (icon != nullptr)
    {
        // iconColour must match the colour now in the artwork, because the replacement looks for
        // exactly that colour; a stale value would leave the icon unchanged.
        PillStyle::recolour (*icon, iconColour, content);
        icon->drawWithin (g, contentBox, juce::RectanglePlacement::centred, 1.0f);
        return;
    }

    g.setFont (font);
    g.setColour (toggled ? ThemePalette::textBright : content);
    g.drawText (getButtonText(), contentBox, juce::Justification::centred, true);
}

} // namespace orvanta
