#pragma once

// For files that take in JUCE's X headers (JUCE_GUI_BASICS_INCLUDE_XHEADERS).
#include <juce_gui_basics/juce_gui_basics.h>

namespace orvanta
{
#if JUCE_LINUX
/** The parent of `window` and the root of its screen, through JUCE's table of
    Xlib functions; false when the window is gone (the host may destroy its
    windows at any moment). */
bool queryParent (::Display* display, ::Window window, ::Window& parent, ::Window& root);

/** Whether the window manager keeps the top-level window that holds `window`
    minimised (its client window's WM_STATE is Iconic). False without a
    window manager, or once the window is gone. */
bool isInMinimisedWindow (::Display* display, ::Window window);
#endif
} // namespace orvanta
