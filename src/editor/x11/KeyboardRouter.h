#pragma once

#include "editor/x11/KeyRoutes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace orvanta
{

/** Where a key goes in this process, decided in one place from the window
    the X server delivered it to (the rules are `routeKey`'s table).

    JUCE reads every X event through its table of Xlib functions; the router
    reads each one in front of JUCE, in the order the X server made them. A
    key delivered to an editor's window is that editor's (JUCE, as patched,
    moves its one focused component into the window a key is delivered to,
    without moving the X keyboard). A key delivered to a dialog is the
    dialog's. A key delivered to the window of a dialog that has ended (the
    user finished it and typed on at once, before its window went) is its
    editor's: it is handed to JUCE as delivered to the editor's window.

    When a dialog or menu of an editor's ends from within while its window
    holds the keyboard, the editor's window takes the keyboard by the
    program's hand, before that window goes: the window manager then sees the
    keyboard come into the editor's top-level window and has nothing to fall
    back from, so the keys typed next, however fast, reach the editor.

    One router serves the whole process: `acquire` hands out the same one to
    every editor; it reads JUCE's events while any editor holds it. Message
    thread only. */
class KeyboardRouter
{
public:
    /** The router of this process, reading JUCE's X events from now on where
        there is an X display (opened here when it is not open yet). */
    static std::shared_ptr<KeyboardRouter> acquire();

    ~KeyboardRouter();

    /** `dialog`, with a window of its own, is up for `editor`: keys delivered
        to its window once it has ended go to the editor's window. */
    void addDialog (const juce::Component& dialog, const juce::Component& editor);

    /** Why a window manager offers a window the keyboard now: nobody holds
        it (its fallback after the window that had it went), or a window still
        does (the user switches away from it). Without X: the user's switch. */
    static KeyboardOffer readOffer();

    /** Where a key delivered to `window` goes, as the router routes it: the
        place the window is, and the window JUCE is handed the key as
        delivered to (the editor's for a dialog that has ended). */
    struct Delivery
    {
        KeyboardPlace place = KeyboardPlace::elsewhere;
        unsigned long window = 0;
    };
    Delivery deliver (unsigned long window) const;

    KeyboardRouter (const KeyboardRouter&) = delete;
    KeyboardRouter& operator= (const KeyboardRouter&) = delete;

private:
    KeyboardRouter();

    struct DialogWindow
    {
        unsigned long window = 0;
        juce::Component::SafePointer<juce::Component> dialog, editor;
    };
    friend struct KeyboardRouterTap;
    void windowGone (unsigned long window);

    // The dialogs whose windows may still receive keys: entries go with
    // their windows.
    std::vector<DialogWindow> dialogs;
    const bool reading;
};

} // namespace orvanta
