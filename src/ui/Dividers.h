#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orvanta
{

/** The draggable one-pixel handle between the main view and the side panels.
    It lights up while hovered or dragged and reports each horizontal drag
    step to its owner. */
class PanelDivider : public juce::Component
{
public:
    PanelDivider();

    /** Each drag step in logical pixels: previous minus current x, so moving
        to the left gives positive values. */
    std::function<void (float)> onDrag;

    /** The event's screen x in logical pixels. JUCE 7 already removes the
        global scale from screen positions, so it is not divided again. */
    static float logicalScreenX (const juce::MouseEvent& event);

    bool isHovered() const noexcept { return hovered; }
    bool isDragging() const noexcept { return dragging; }

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    float lastScreenX = 0.0f;
    bool hovered = false;
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelDivider)
};

/** A decorative vertical line between groups of pills; clicks pass through
    to what lies beneath. */
class VerticalDivider : public juce::Component
{
public:
    VerticalDivider();

    void paint (juce::Graphics&) override;

    float verticalInset = 8.0f;
    float horizontalInset = 4.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VerticalDivider)
};

} // namespace orvanta
