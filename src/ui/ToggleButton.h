#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace orvanta
{

/** The richer pill of the footer, the spectrum view and the reference strip:
    an icon alone or a leading icon before the label, optionally split into a
    leading zone and a main zone, reporting plain, zone and modified clicks
    through three callbacks (in pill mode). Paints through a pixel-aligned
    cached image. Not `juce::ToggleButton`. */
class ToggleButton : public juce::Button
{
public:
    ToggleButton (const juce::String& text, juce::Colour textColour, float fontHeight);

    /** A plain click in pill mode, after the button flipped its own state. */
    std::function<void()> onToggle;
    /** A click in the leading zone of a split pill. */
    std::function<void (const juce::ModifierKeys&)> onArrowClick;
    /** A click with Shift or Alt held, in pill mode. */
    std::function<void (const juce::ModifierKeys&)> onModifiedClick;

    /** Icon-only mode; text that does not parse keeps the previous icon. */
    void setIcon (const juce::String& svgText);
    /** An icon before the label; `size` 0 or less means height - 8. */
    void setLeadingIcon (const juce::String& svgText, float size);
    /** The leading icon shown while the button is not active; empty text
        removes it. */
    void setInactiveLeadingIcon (const juce::String& svgText);

    /** The owner-set active state, used when `splitZone` or `externalActive`
        is set; repaints when it changes. */
    void setActive (bool shouldBeActive);
    bool isActive() const noexcept { return active; }

    /** Width that fits the content, rounded up. */
    int getIdealWidth() const;

    /** Width of the leading zone: s + 16 with a split zone, else -1. */
    float getZoneWidth() const noexcept;
    /** -1 while the mouse is not over the button, else 0 (leading zone) or 1. */
    int getHoverZone() const noexcept { return hoverZone; }

    juce::Colour textColour;
    float fontHeight;

    /** The button manages its toggle state itself and reports clicks through
        its callbacks; owners also call `setClickingTogglesState (false)`. */
    bool pillMode = false;
    /** The leading part is a zone of its own whose clicks call `onArrowClick`. */
    bool splitZone = false;
    /** The lit look follows `setActive` instead of the toggle state. */
    bool externalActive = false;
    /** A field-coloured body with a border. */
    bool outlined = false;

private:
    int lastMouseDownX = 0;
    std::unique_ptr<juce::Drawable> icon;
    juce::Colour iconColour { juce::Colours::black };
    std::unique_ptr<juce::Drawable> leadingIcon;
    std::unique_ptr<juce::Drawable> inactiveLeadingIcon;
    float leadingIconSize = 0.0f;
    juce::Colour leadingIconColour { juce::Colours::black };
    juce::Colour inactiveLeadingIconColour { juce::Colours::black };
    bool active = false;
    int hoverZone = -1;

public:
    // The names under which the editor's code knows the flags; references, so
    // they always read and write the flags themselves.
    bool& splitClicks { pillMode };
    bool& iconZone { splitZone };
    bool& litByMark { externalActive };
    bool& mark { active };

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;

protected:
    void clicked (const juce::ModifierKeys& modifiers) override;
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    float leadingSide() const noexcept;
    bool activeState() const noexcept;
    void updateHoverZone (float x);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToggleButton)
};

} // namespace orvanta
