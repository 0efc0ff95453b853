#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvanta
{

/** The native window of `component`'s own peer: 0 where it has none. */
unsigned long ownWindowOf (const juce::Component& component);

/** Tells the window manager whose dialog `dialog` is: its X window names the
    top-level window that holds `owner` (in a plug-in host, the host's window
    around the editor) as the window it belongs to (ICCCM's WM_TRANSIENT_FOR).
    An X11 window manager then keeps the dialog above that window, and
    minimises and restores the two together. It does not ask to be modal to
    it: a window manager would then hand the dialog the keyboard whenever any
    window of the host that holds that one is activated, and the host's main
    window could take no key while the dialog is open. Best told before the
    dialog is first shown; a window manager also follows it later. Does
    nothing where either has no window of its own, or without X. Message
    thread. */
void declareDialogOwner (const juce::Component& dialog, const juce::Component& owner);

/** Tells the window manager that `dialog`'s window takes the keyboard only
    when offered it (ICCCM's globally active input: WM_HINTS input False,
    with the WM_TAKE_FOCUS protocol JUCE names for every window). A window
    manager then never sets the keyboard on it itself but offers it, and the
    window may turn the offer down (the "windowManagerFocusOffer" property
    JUCE asks, as patched). The program's own requests, as at a click into
    the window, still give it the keyboard. Does nothing where the dialog has
    no window of its own, or without X, or where JUCE's X connection knows no
    WM_TAKE_FOCUS (no window manager had named it): such a window would never
    take the keyboard from a window manager at all. Message thread. */
void takeKeyboardOnlyWhenOffered (const juce::Component& dialog);

/** Whether `dialog`'s window takes the keyboard only when offered it. */
bool takesKeyboardOnlyWhenOffered (const juce::Component& dialog);

/** The window `dialog`'s X window names as the one it belongs to, and the
    top-level window that holds `component`'s: 0 where there is none. */
unsigned long dialogOwnerWindow (const juce::Component& dialog);
unsigned long topLevelWindowOf (const juce::Component& component);

/** The window that the top-level window holding `component`'s names as the
    one it belongs to (WM_TRANSIENT_FOR): in a plug-in host, the host's
    window the editor's window was opened from (Ardour: its main window). 0
    where there is none, or without X. */
unsigned long windowOpenedFrom (const juce::Component& component);

/** Whether the X server has the keyboard with nobody: no window, the root
    window, PointerRoot, or a window manager's own window, where a window
    that had it has just gone. False without X. */
bool isKeyboardWithNobody();

/** Gives `window` the keyboard where it is on the screen, as of `time` (an X
    timestamp; 0 for now). */
void giveKeyboardTo (unsigned long window, long time);

/** Whether the X server has the keyboard in the top-level window that holds
    `component`'s window (the window itself or any window of the host's in it).
    False without X, or where it has no window. */
bool isKeyboardInTopLevelWindowOf (const juce::Component& component);

/** Whether the top-level window that holds `component`'s window is given
    over to it, as a host's window for one plug-in editor is: no other window
    of this process lies in it, and `component`'s window covers at least half
    of it (the host's bar or frame around it at most). A host that docks
    editors into its main window, or several into one window, holds more.
    False without X, or where it has no window. */
bool isTopLevelWindowGivenOverTo (const juce::Component& component);

} // namespace orvanta
