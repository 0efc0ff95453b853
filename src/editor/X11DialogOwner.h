#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvanta
{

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

/** The window `dialog`'s X window names as the one it belongs to, and the
    top-level window that holds `component`'s: 0 where there is none. */
unsigned long dialogOwnerWindow (const juce::Component& dialog);
unsigned long topLevelWindowOf (const juce::Component& component);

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
