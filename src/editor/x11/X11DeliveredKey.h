#pragma once

// For files that take in JUCE's X headers (JUCE_GUI_BASICS_INCLUDE_XHEADERS).
#include <juce_gui_basics/juce_gui_basics.h>

namespace orvanta
{
#if JUCE_LINUX
/** The X key event JUCE is delivering now, as the keyboard router read it
    (a key typed into a dialog that had ended already carries its editor's
    window), or null when the last event read was no key event or no router
    reads JUCE's events. Valid while JUCE delivers it: from a component's
    key callbacks. */
const XKeyEvent* deliveredKeyEvent();
#endif
} // namespace orvanta
