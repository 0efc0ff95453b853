#pragma once

#include "editor/x11/KeyboardRouter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orvanta
{

/** Whether `editor`'s window is on the screen: shown, or minimised with its
    top-level window. False once its window is gone or hidden (a plug-in host
    hides the window it put the editor in when the user closes it, and tells
    the plug-in nothing). Without a window system: whether it is showing. */
bool isEditorWindowOnScreen (const juce::Component& editor);

/** The keyboard side of an editor's dialogs: which editor of the process the
    user works in, which offers of the keyboard a window manager makes the
    editor's dialogs take, and the front dialog brought forward with the
    keyboard when the keyboard comes into the editor's own window.

    The keyboard goes to a dialog's window only by the user's hand: a click
    into the dialog, the editor opening it, the keyboard coming into its
    editor's own window, or the user switching to it with the window manager
    (Alt+Tab, its title bar). A window manager never sets it there itself:
    the dialog's window takes the keyboard only when offered it, and takes an
    offer while its editor is the one the user works in (the editor of the
    process whose window, menus or dialogs last had the keyboard, or that was
    last clicked into; one that has gone still counts, until the user turns
    to another) and its window is on the screen, or when the offer is the
    user's switch (`takesKeyboardOffer`). A window manager's own fallback,
    once a window that had the keyboard went and nobody holds it, is turned
    down by another editor's dialog, and the editor in use takes the
    keyboard: into its own window, or, where that window has gone, into the
    host's window it was opened from.

    Message thread only. */
class DialogKeyboard
{
public:
    explicit DialogKeyboard (juce::Component& editorToServe);

    /** Whether the editor's window is on the screen, whether the system's
        keyboard is in the top-level window that holds it while that window
        is given over to the editor, and why a window manager offers the
        keyboard now; tests replace them. */
    std::function<bool()> isEditorWindowShown;
    std::function<bool()> isKeyboardInEditorsOwnWindow;
    std::function<KeyboardOffer()> readOffer = KeyboardRouter::readOffer;

    /** The editor's front dialog with a window of its own, or null; the
        editor's modals tell. */
    std::function<juce::Component*()> findFrontDialog;

    /** This editor is the one the user works in, from now on. */
    void becomeEditorInUse();

    /** Whether one of the editor's dialogs takes the keyboard a window
        manager offers it, at the offer's X time; where it turns down the
        fallback, the editor in use takes the keyboard. */
    bool takesOfferedKeyboard (long offerTime);

    /** `dialog`, a window of its own, becomes the editor's: it belongs to
        the editor's top-level window and takes the keyboard only when
        offered it, asking `takesOfferedKeyboard`. */
    void prepare (juce::Component& dialog);

    /** `dialog` has ended: it asks no more. */
    static void release (juce::Component& dialog);

    /** Something of the editor's came up: the keyboard is where the user
        left it, and only its coming into the editor's own window later hands
        it to a dialog. */
    void startWatching();

    /** Looked at while something of the editor's is open: a window manager
        activates the host's window when the user turns to it, not the dialog
        in front of it, so the front dialog comes forward and takes the
        keyboard when it comes into the editor's own window. */
    void watch();

private:
    /** Gives the keyboard to the editor's front dialog or its own window
        where that is on the screen, else to the host's window it was opened
        from. */
    void takeKeyboard (long time);

    juce::Component& editor;
    // Whether the system's keyboard was in the editor's own window at the
    // last look.
    bool keyboardInOwnWindow = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (DialogKeyboard)
    JUCE_DECLARE_NON_COPYABLE (DialogKeyboard)
};

} // namespace orvanta
