#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace orvanta
{

/** A compact choice control in the style of the pills: the selected item,
    an optional icon, a separator and a small triangle; a click opens a popup
    menu of the items. Paints through a pixel-aligned cached image. */
class DropdownPill : public juce::Component
{
public:
    DropdownPill (juce::StringArray items, juce::Colour textColour);

    /** Called with the new index after the user picked an item. */
    std::function<void (int)> onChange;

    /** Opens the menu; the result must reach the handler given. Replaceable so
        the pill can be driven without a display. */
    using MenuLauncher =
        std::function<void (juce::PopupMenu, const juce::PopupMenu::Options&, std::function<void (int)>)>;
    MenuLauncher launchMenu;

    /** The millisecond clock for the re-open guard; replaceable in tests. */
    std::function<juce::uint32()> clock;

    /** Stores the index and repaints; no callback, no range check (an index
        outside the list shows an empty label). */
    void setSelectedIndex (int index);
    int getSelectedIndex() const noexcept { return selectedIndex; }

    /** An icon before the label; `size` 0 or less means height - 8. */
    void setIcon (const juce::String& svgText, float size);

    /** The label and icon colour; owners re-read it from the theme and set it
        here. Repaints when it changes. */
    void setTextColour (juce::Colour colour);
    juce::Colour getTextColour() const noexcept { return textColour; }

    const juce::StringArray& getItems() const noexcept { return items; }
    juce::String getSelectedText() const;

    /** The menu of the items: ids 1 to n, the current one ticked. */
    juce::PopupMenu buildMenu() const;

    /** What a menu result does: records the dismissal time, and for a chosen
        item (r > 0) selects r - 1, repaints and calls `onChange`. Nothing
        happens when the pill is gone. */
    static void handleMenuResult (juce::Component::SafePointer<DropdownPill> pill, int result);

    /** The position of an FFT overlap factor in the list 2, 4, 8, 16, 32, 64;
        any other value gives 1. */
    static int overlapFactorToIndex (int factor) noexcept;

    /** A click within this long after the menu closed does not reopen it. */
    static constexpr juce::uint32 kReopenGuardMs = 200;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    juce::StringArray items;
    juce::Colour textColour;
    int selectedIndex = 0;
    juce::uint32 lastDismissTime = 0;
    std::unique_ptr<juce::Drawable> icon;
    float iconSize = 0.0f;
    juce::Colour iconColour { juce::Colours::black };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DropdownPill)
};

} // namespace orvanta
