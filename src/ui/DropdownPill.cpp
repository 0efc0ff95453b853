/*
 * Draws a pill-shaped choice control and runs the popup menu behind it. A click builds the menu
 * from the item list and passes it to launchMenu with a handler; the result comes back through
 * handleMenuResult, which stores the choice, repaints and tells the owner. The stored index
 * decides both the label and the ticked menu entry. paint lays out a row of cells first, then
 * draws the background, separator, icon and text.
 */
#include "ui/DropdownPill.h"

#include "ui/MonoTypefaces.h"
#include "ui/PillStyle.h"
#include "ui/PixelAlignedCachedImage.h"
#include "ui/ThemePalette.h"

namespace orvanta
{

namespace
{
constexpr float kFontHeight = 14.0f;
constexpr juce::uint8 kSeparatorAlpha = 0x40;
constexpr float kSeparatorMargin = 8.0f;
constexpr juce::juce_wchar kTriangleGlyph = 0x25be; // black down-pointing small triangle
} // namespace

DropdownPill::DropdownPill (juce::StringArray itemsToShow, juce::Colour colour)
    : launchMenu ([] (juce::PopupMenu menu, const juce::PopupMenu::Options& options,
                      std::function<void (int)> handler) { menu.showMenuAsync (options, std::move (handler)); }),
      clock ([] { return juce::Time::getMillisecondCounter(); }),
      items (std::move (itemsToShow)),
      textColour (colour)
{
    setPixelAlignedCaching (*this, true);
}

void DropdownPill::setSelectedIndex (int index)
{
    selectedIndex = index;
    repaint();
}

void DropdownPill::setIcon (const juce::String& svgText, float size)
{
    iconSize = size;
    PillStyle::replaceIcon (*this, icon, iconColour, svgText);
}

void DropdownPill::setTextColour (juce::Colour colour)
{
    if (colour != textColour)
    {
        textColour = colour;
        repaint();
    }
}

juce::String DropdownPill::getSelectedText() const
{
    return juce::isPositiveAndBelow (selectedIndex, items.size()) ? items[selectedIndex] : juce::String();
}

juce::PopupMenu DropdownPill::buildMenu() const
{
    juce::PopupMenu menu;
    // Ids start at 1 because a popup menu reports 0 when it closes without a choice;
    // handleMenuResult takes the 1 off again.
    for (int i = 0; i < items.size(); ++i)
        menu.addItem (i + 1, items[i], true, i == selectedIndex);
    return menu;
}

void DropdownPill::handleMenuResult (juce::Component::SafePointer<DropdownPill> pill, int result)
{
    auto* self = pill.getComponent();
    if (self == nullptr)
        return;

    // Recorded before the early return, so a dismissal without a choice also arms the guard in
    // mouseUp. With a dismissal at 1000, a click at 1150 is ignored and one at 1200 opens the
    // menu. The difference is unsigned, so it stays right when the millisecond counter wraps.
    self->lastDismissTime = self->clock();
    if (result <= 0)
        return;

    // Id 3 selects index 2. The index is stored before onChange runs, so a callback that asks the
    // pill sees the new choice. Picking the current item again calls it too.
    self->selectedIndex = result - 1;
    self->repaint();
    if (self->onChange != nullptr)
        self->onChange (self->selectedIndex);
}

int DropdownPill::overlapFactorToIndex (int factor) noexcept
{
    // The index is the factor's power of two less one: 8 is 2 to the power 3 and gives 2. An
    // unlisted factor shares the index of 4.
    switch (factor)
    {
        case 2: return 0;
        case 4: return 1;
        case 8: return 2;
        case 16: return 3;
        case 32: return 4;
        case 64: return 5;
        default: return 1;
    }
}

// No hover flag is kept here: paint asks isMouseOver itself, so entering and leaving only need to
// trigger a repaint.
void DropdownPill::mouseEnter (const juce::MouseEvent&)
{
    repaint();
}

void DropdownPill::mouseExit (const juce::MouseEvent&)
{
    repaint();
}

void DropdownPill::mouseUp (const juce::MouseEvent&)
{
    if (! isEnabled())
        return;

    // The click that dismissed the menu must not reopen it.
    if (clock() - lastDismissTime < kReopenGuardMs)
        return;

    if (launchMenu == nullptr)
        return;

    const auto options = juce::PopupMenu::Options().withTargetComponent (this).withMinimumWidth (getWidth());
    // The menu can outlast this call and even the pill, so the handler holds a safe pointer
    // instead of `this`.
    launchMenu (buildMenu(), options,
                [safe = juce::Component::SafePointer<DropdownPill> (this)] (int result)
                { handleMenuResult (safe, result); });
}

void DropdownPill::paint (juce::Graphics& g)
{
    const auto font = monoFontBold (kFontHeight);
    const auto triangle = juce::String::charToString (kTriangleGlyph);
    const auto label = getSelectedText();
    const auto height = (float) getHeight();
    const auto bounds = PillStyle::bounds (*this);
    const auto enabled = isEnabled();

    juce::FlexBox row;
    row.flexDirection = juce::FlexBox::Direction::row;
    row.alignItems = juce::FlexBox::AlignItems::center;
    row.justifyContent = juce::FlexBox::JustifyContent::flexStart;

    // Zero grow and shrink keep these cells at their given size, which leaves any spare or missing
    // width to the label.
    const auto fixed = [] (float w, float h) { return juce::FlexItem (w, h).withFlex (0.0f, 0.0f); };
    const auto s = PillStyle::iconSide (iconSize, getHeight());

    row.items.add (fixed (PillStyle::kGap, height));
    int iconIndex = -1;
    if (icon != nullptr)
    {
        // Positions are noted while the row is built because an icon shifts all later cells by
        // two. They are kept as indices since adding items can move the array's storage.
        iconIndex = row.items.size();
        row.items.add (fixed (s, s));
        row.items.add (fixed (PillStyle::kGap, height));
    }
    const auto labelIndex = row.items.size();
    const auto labelWidth = PillStyle::textWidth (font, label);
    // The one flexible cell: it starts at the width of its text, pushes the separator and triangle
    // to the right edge when there is room, and shrinks in a narrow pill, where drawText ends the
    // label with an ellipsis.
    row.items.add (juce::FlexItem (labelWidth, height).withFlex (1.0f, 1.0f, labelWidth));
    row.items.add (fixed (PillStyle::kGap, height));
    const auto separatorIndex = row.items.size();
    row.items.add (fixed (1.0f, height));
    row.items.add (fixed (PillStyle::kGap, height));
    const auto triangleIndex = row.items.size();
    row.items.add (fixed (PillStyle::textWidth (font, triangle), height));
    row.items.add (fixed (PillStyle::kGap, height));
    // The cells' currentBounds, used for all the drawing below, are set only by this call.
    row.performLayout (getLocalBounds().toFloat());

    if (! enabled)
    {
        g.setColour (ThemePalette::controlBackground);
        g.fillRoundedRectangle (bounds, PillStyle::kCornerSize);
        g.setColour (ThemePalette::textDim.withAlpha (PillStyle::kDisabledAlpha));
        g.drawRoundedRectangle (bounds, PillStyle::kCornerSize, 1.0f);
    }
    else
    {
        if (isMouseOver (false))
            g.setGradientFill (PillStyle::hoverRamp (getHeight()));
        else
            g.setColour (ThemePalette::controlBackground);
        g.fillRoundedRectangle (bounds, PillStyle::kCornerSize);
    }

    const auto content = enabled ? textColour : ThemePalette::textDim.withAlpha (PillStyle::kDisabledAlpha);

    const auto separatorCell = row.items[separatorIndex].currentBounds;
    g.setColour (content.withAlpha (kSeparatorAlpha));
    // Rounding down puts the line on a whole column. In a pill 24 high it runs from 8 to 16; below
    // a height of 16 the length is held at zero instead of going negative.
    g.fillRect (juce::Rectangle<float> (std::floor (separatorCell.getCentreX()), kSeparatorMargin, 1.0f,
                                        juce::jmax (0.0f, height - 2 * kSeparatorMargin)));

    if (icon != nullptr && iconIndex >= 0)
    {
        PillStyle::recolour (*icon, iconColour, content);
        icon->drawWithin (g, row.items[iconIndex].currentBounds, juce::RectanglePlacement::centred, 1.0f);
    }

    g.setFont (font);
    g.setColour (content);
    g.drawText (label, row.items[labelIndex].currentBounds, juce::Justification::centredLeft, true);
    g.drawText (triangle, row.items[triangleIndex].currentBounds, juce::Justification::centred, false);
}

} // namespace orvanta
