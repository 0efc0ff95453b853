/*
 * Draws and operates a button that can work as a two-part pill. The mouse handlers keep the
 * hovered zone and the x of the last press; clicked uses the press to choose a callback, and
 * paintButton uses the zone to choose which part to light. getZoneWidth is the common boundary for
 * hovering, clicking, the highlight and the separator line, so a change there moves them together.
 */
#include "ui/ToggleButton.h"

#include "ui/MonoTypefaces.h"
#include "ui/PillStyle.h"
#include "ui/PixelAlignedCachedImage.h"
#include "ui/ThemePalette.h"

#include <cmath>

namespace orvanta
{

namespace
{
// Share of the height, less one pixel, kept free on each side of a lone icon. At 26 pixels that is
// 0.28 * 25 = 7, which leaves 12 pixels for the artwork.
constexpr float kIconOnlyInset = 0.28f;
constexpr float kSeparatorWidth = 1.0f;
constexpr int kSeparatorMargin = 8;
} // namespace

ToggleButton::ToggleButton (const juce::String& text, juce::Colour colour, float height)
    : juce::Button (text), textColour (colour), fontHeight (height)
{
    setClickingTogglesState (true);
    setPixelAlignedCaching (*this, true);
}

void ToggleButton::setIcon (const juce::String& svgText)
{
    PillStyle::replaceIcon (*this, icon, iconColour, svgText);
}

void ToggleButton::setLeadingIcon (const juce::String& svgText, float size)
{
    leadingIconSize = size;
    PillStyle::replaceIcon (*this, leadingIcon, leadingIconColour, svgText);
}

// Once this icon is removed, paintButton uses the leading icon in both states.
void ToggleButton::setInactiveLeadingIcon (const juce::String& svgText)
{
    // Empty text removes the icon; empty text never parses, so nothing replaces it.
    if (svgText.isEmpty())
        inactiveLeadingIcon.reset();
    PillStyle::replaceIcon (*this, inactiveLeadingIcon, inactiveLeadingIconColour, svgText);
}

void ToggleButton::setActive (bool shouldBeActive)
{
    if (active != shouldBeActive)
    {
        active = shouldBeActive;
        repaint();
    }
}

float ToggleButton::leadingSide() const noexcept
{
    return PillStyle::iconSide (leadingIconSize, getHeight());
}

// The -1 stands for no boundary; callers test for a width above zero before they use it.
float ToggleButton::getZoneWidth() const noexcept
{
    return splitZone ? leadingSide() + 2 * PillStyle::kGap : -1.0f;
}

// In paintButton this decides the icon's look only. The label reads the toggle state directly, so
// a split pill can show a lit label beside a dim icon.
bool ToggleButton::activeState() const noexcept
{
    return (splitZone || externalActive) ? active : getToggleState();
}

// Adds up the pieces paintButton lays out from left to right: gap, icon, gap, separator and its
// gap when split, label, gap. Change both together, or a pill at its ideal width cuts its label
// short. Rounding up has the same purpose: 56.2 needs 57 pixels.
int ToggleButton::getIdealWidth() const
{
    if (icon != nullptr)
        return getHeight();

    const auto labelWidth = PillStyle::textWidth (monoFontBold (fontHeight), getButtonText());
    if (leadingIcon != nullptr)
    {
        const auto separator = splitZone ? kSeparatorWidth + PillStyle::kGap : 0.0f;
        return (int) std::ceil (leadingSide() + 2 * PillStyle::kGap + separator + labelWidth + PillStyle::kGap);
    }
    return (int) std::ceil (labelWidth + 2 * PillStyle::kGap);
}

void ToggleButton::updateHoverZone (float x)
{
    const auto zoneWidth = getZoneWidth();
    if (! splitZone || zoneWidth <= 0.0f)
        return;

    // The boundary itself belongs to the main zone, as in clicked: with a width of 40, x = 39.9
    // gives 0 and x = 40 gives 1.
    const auto zone = x >= zoneWidth ? 1 : 0;
    if (zone != hoverZone)
    {
        hoverZone = zone;
        repaint();
    }
}

void ToggleButton::mouseMove (const juce::MouseEvent& e)
{
    updateHoverZone (e.position.x);
}

void ToggleButton::mouseEnter (const juce::MouseEvent& e)
{
    updateHoverZone (e.position.x);
    juce::Button::mouseEnter (e);
}

void ToggleButton::mouseExit (const juce::MouseEvent& e)
{
    if (hoverZone != -1)
    {
        hoverZone = -1;
        repaint();
    }
    juce::Button::mouseExit (e);
}

void ToggleButton::mouseDown (const juce::MouseEvent& e)
{
    // clicked receives only the modifier keys, so the press position is kept for it. The zone is
    // that of the press, even if the mouse is released over the other one.
    lastMouseDownX = e.x;
    juce::Button::mouseDown (e);
}

void ToggleButton::clicked (const juce::ModifierKeys& modifiers)
{
    if (! pillMode)
    {
        juce::Button::clicked (modifiers);
        return;
    }

    // Modifiers are tested before the zone, so Shift or Alt over the leading zone calls
    // onModifiedClick, not onArrowClick. The return applies even with no callback set, so a
    // modified click does not flip the state here.
    if (modifiers.isShiftDown() || modifiers.isAltDown())
    {
        if (onModifiedClick != nullptr)
            onModifiedClick (modifiers);
        return;
    }

    const auto zoneWidth = getZoneWidth();
    if (splitZone && zoneWidth > 0.0f && (float) lastMouseDownX < zoneWidth)
    {
        if (onArrowClick != nullptr)
            onArrowClick (modifiers);
        return;
    }

    // With a notification this call would send another click message and re-enter this method.
    // onToggle runs after the flip and so sees the new state.
    setToggleState (! getToggleState(), juce::dontSendNotification);
    if (onToggle != nullptr)
        onToggle();
}

void ToggleButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool)
{
    const auto bounds = PillStyle::bounds (*this);
    const auto zoneWidth = getZoneWidth();

    if (outlined)
    {
        g.setColour (ThemePalette::fieldBackground);
        g.fillRoundedRectangle (bounds, PillStyle::kCornerSize);
    }

    if (shouldDrawButtonAsHighlighted)
    {
        {
            // The whole pill is filled through a clip, which keeps its outer corners rounded and
            // the inner edge straight. The saved state ends with this block, so the border below
            // is drawn unclipped.
            juce::Graphics::ScopedSaveState state (g);
            if (splitZone && hoverZone >= 0 && zoneWidth > 0.0f)
            {
                const auto edge = juce::roundToInt (zoneWidth);
                g.reduceClipRegion (hoverZone == 0 ? juce::Rectangle<int> (0, 0, edge, getHeight())
                                                   : juce::Rectangle<int> (edge, 0, juce::jmax (0, getWidth() - edge), getHeight()));
            }
            g.setGradientFill (PillStyle::hoverRamp (getHeight()));
            g.fillRoundedRectangle (bounds, PillStyle::kCornerSize);
        }

        if (splitZone)
        {
            g.setColour (ThemePalette::border);
            g.drawRoundedRectangle (bounds, PillStyle::kCornerSize, 1.0f);
        }
    }

    if (outlined)
    {
        g.setColour (ThemePalette::border);
        g.drawRoundedRectangle (bounds, PillStyle::kCornerSize, 1.0f);
    }

    juce::Colour labelColour, contentColour;
    if (! isEnabled())
    {
        labelColour = contentColour = ThemePalette::textDim.withAlpha (PillStyle::kDisabledAlpha);
    }
    else
    {
        const auto idle = shouldDrawButtonAsHighlighted ? ThemePalette::textMuted : ThemePalette::textDim;
        labelColour = getToggleState() ? ThemePalette::text : idle;
        contentColour = activeState() ? textColour : idle;
    }

    if (icon != nullptr)
    {
        PillStyle::recolour (*icon, iconColour, contentColour);
        const auto inset = kIconOnlyInset * (float) juce::jmax (0, getHeight() - 1);
        icon->drawWithin (g, getLocalBounds().toFloat().reduced (inset), juce::RectanglePlacement::centred, 1.0f);
        return;
    }

    const auto font = monoFontBold (fontHeight);
    g.setFont (font);

    if (leadingIcon == nullptr)
    {
        g.setColour (labelColour);
        g.drawText (getButtonText(), getLocalBounds(), juce::Justification::centred, true);
        return;
    }

    const auto s = leadingSide();
    const auto height = (float) getHeight();
    auto x = PillStyle::kGap;
    const juce::Rectangle<float> iconCell (x, (height - s) * 0.5f, s, s);
    x += s + PillStyle::kGap;
    if (splitZone)
        x += kSeparatorWidth + PillStyle::kGap;
    // The label gets its text width or the space left before the right gap, whichever is smaller,
    // but not less than zero. In a cell that is too narrow, drawText ends the text with an
    // ellipsis.
    const auto labelWidth = juce::jmax (0.0f, juce::jmin (PillStyle::textWidth (font, getButtonText()),
                                                          (float) getWidth() - x - PillStyle::kGap));
    const juce::Rectangle<float> labelCell (x, 0.0f, labelWidth, height);

    const auto useInactive = ! activeState() && inactiveLeadingIcon != nullptr;
    auto& artwork = useInactive ? *inactiveLeadingIcon : *leadingIcon;
    PillStyle::recolour (artwork, useInactive ? inactiveLeadingIconColour : leadingIconColour, contentColour);
    artwork.drawWithin (g, iconCell, juce::RectanglePlacement::centred, 1.0f);

    g.setColour (labelColour);
    g.drawText (getButtonText(), labelCell, juce::Justification::centredLeft, true);

    if (splitZone && zoneWidth > 0.0f)
    {
        g.setColour (ThemePalette::border);
        const auto lineX = juce::roundToInt (zoneWidth);
        // A height of 30 gives a line of 30 - 16 = 14 pixels; at 16 or less nothing is drawn.
        g.fillRect (lineX, kSeparatorMargin, 1, juce::jmax (0, getHeight() - 2 * kSeparatorMargin));
    }
}

} // namespace orvanta
