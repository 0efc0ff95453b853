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

/** The client window that holds `window`: the nearest of it and its
    ancestors that a window manager gave a WM_STATE, or, where none has one
    (no window manager runs), the ancestor just below the root. 0 once the
    window is gone. */
::Window topLevelWindowOf (::Display* display, ::Window window);

/** The state a window manager gives the client window that holds `window`
    (ICCCM's WM_STATE, on `window` or its nearest ancestor that has one:
    1 normal, 3 minimised), or -1 where none has one: no window manager runs,
    the window is the manager's own (a frame, its check window) or is gone. */
long clientWindowState (::Display* display, ::Window window);

/** Whether the window manager keeps the top-level window that holds `window`
    minimised. False without a window manager, or once the window is gone. */
bool isInMinimisedWindow (::Display* display, ::Window window);

/** The window that `window`'s property of type WINDOW names (such as
    WM_TRANSIENT_FOR), or 0 where it has none. */
::Window windowNamedBy (::Display* display, ::Window window, Atom property);

/** The window the X server has the keyboard in: a window, or None,
    PointerRoot or the root window where nobody has it. */
::Window keyboardHolder (::Display* display);

/** Whether `window`, as the X server names the keyboard's holder, holds it
    for nobody: no window, the root window, PointerRoot, or, where a window
    manager runs, a window of no client of it (the manager's own: its check
    window, where openbox parks the keyboard while no client has it, or the
    frame of a dialog that has just closed). */
bool holdsKeyboardForNobody (::Display* display, ::Window window, ::Window root);
#endif
} // namespace orvanta
