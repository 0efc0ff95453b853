/*
 * Draws two thin vertical lines: one that the user drags and one that is only decoration. The
 * draggable one does not move itself; it remembers the last screen x between mouse events, hands
 * its owner the difference and repaints as its hover and drag flags change.
 */
#include "ui/Dividers.h"

#include "ui/ThemePalette.h"

namespace orvanta
{

namespace
{
constexpr juce::uint8 kHighlightAlpha = 0x73;
} // namespace

PanelDivider::PanelDivider()
{
    setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
}

float PanelDivider::logicalScreenX (const juce::MouseEvent& event)
{
    // MouseEvent::getScreenPosition rounds to whole pixels; keep fractions.
    if (event.eventComponent != nullptr)
        return event.eventComponent->localPointToGlobal (event.position).x;
    return event.position.x;
}

void PanelDivider::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void PanelDivider::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void PanelDivider::mouseDown (const juce::MouseEvent& event)
{
    dragging = true;
    // Screen rather than local x, because a component that its owner moves during the drag would
    // shift the local positions under the pointer.
    lastScreenX = logicalScreenX (event);
    repaint();
}

void PanelDivider::mouseDrag (const juce::MouseEvent& event)
{
    const auto x = logicalScreenX (event);
    if (onDrag != nullptr)
        onDrag (lastScreenX - x);
    // Each step counts from the previous event, not from the press: pressing at 500 and moving to
    // 497, then 490, reports 3, then 7.
    lastScreenX = x;
}

void PanelDivider::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
    repaint();
}

void PanelDivider::paint (juce::Graphics& g)
{
    g.setColour (hovered || dragging ? ThemePalette::primary.withAlpha (kHighlightAlpha) : ThemePalette::border);
    if (getHeight() > 0)
        g.fillRect (getWidth() / 2, 0, 1, getHeight());
}

VerticalDivider::VerticalDivider()
{
    setInterceptsMouseClicks (false, false);
}

void VerticalDivider::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat().reduced (horizontalInset, verticalInset);
    if (area.getHeight() <= 0.0f)
        return;

    g.setColour (ThemePalette::border);
    // Cutting the centre to a whole number keeps the line on one column: a centre of 4.5 draws
    // from 4 to 5.
    g.fillRect (juce::Rectangle<float> ((float) (int) area.getCentreX(), area.getY(), 1.0f, area.getHeight()));
}

} // namespace orvanta
