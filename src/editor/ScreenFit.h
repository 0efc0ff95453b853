#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvanta
{

/** How much of a screen the editor may take. The UI scale the user chose is
    kept as chosen; what the editor applies is that scale lowered until its
    smallest window fits the part of the screen it may use, so a large scale on
    a small screen never puts the editor's edges out of reach.

    The computations are pure, so the rule can be checked without a display. */
struct ScreenFit
{
    /** The largest scale not above `requested` at which `minimumLogical`
        (logical pixels) fits `area`, rounded down to a hundredth and never
        below `smallestScale`. An empty area (no display known) leaves the
        scale as requested. */
    static float capScale (float requested, juce::Point<int> minimumLogical, juce::Rectangle<int> area,
                           float smallestScale);

    /** `logical` shrunk, where it must be, to fit `area` at `scale`, but never
        below `minimumLogical`. An empty area leaves it unchanged. */
    static juce::Point<int> logicalSizeWithin (juce::Point<int> logical, juce::Point<int> minimumLogical, float scale,
                                               juce::Rectangle<int> area);

    /** The user area (the screen less panels and docks) of the display that
        shows `component`, or of the main display while the component is not on
        screen, less `allowance`. Empty when no display is known (a process
        without a display). */
    static juce::Rectangle<int> usableArea (const juce::Component& component, juce::BorderSize<int> allowance);
};

} // namespace orvanta
