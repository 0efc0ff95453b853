#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orvanta
{

/** Whether another program holds the system's keyboard focus: the focus is
    in none of this process's windows (JUCE's, or in a plug-in host the
    host's own, which name this process as theirs), and is neither nobody
    nor the root window. False where that cannot be known (no X display). */
bool isKeyboardFocusInAnotherProgram();

/** Gives the keyboard back to the editor when a menu or a dialog of its own
    closes.

    A click into a popup menu or a dialog moves the system's keyboard focus to
    that window. When it closes, a window manager hands the focus back to the
    main window, but a bare X server leaves it on the root window, where JUCE's
    own return to the last focused component finds nothing: keys then stop at
    the main window and never reach the editor. So when the keyboard leaves
    the editor's window (or moves inside it) while one of the program's menus
    or dialogs is up, and that window held it until then, this follows the
    menu or dialog; once the last of them has closed, it gives the editor's
    window the system focus and the editor the keyboard focus, unless a
    component inside the editor has it already or another program has taken
    the keyboard meanwhile.

    In a plug-in host the window manager hands the keyboard to a window of
    the host's when the dialog closes (openbox: the host's main window, not
    the plug-in's): the host's windows belong to this process, so the editor
    takes the keyboard back from them as from the root window.

    Any other loss of the keyboard is left alone: the user who clicks the
    desktop, or another program that moves the focus (to itself, to the root
    window, to nobody), keeps it where it went. Message thread only. */
class KeyboardFocusReturn : private juce::FocusChangeListener
{
public:
    KeyboardFocusReturn (juce::Component& editorToServe, bool isActive);
    ~KeyboardFocusReturn() override;

    const bool active;

    /** Asked before the editor takes the keyboard back; tests replace it. */
    std::function<bool()> isKeyboardInAnotherProgram = isKeyboardFocusInAnotherProgram;

    /** Called once the editor has the keyboard back after a menu or dialog:
        in a plug-in host the user's click into the editor still counts. */
    std::function<void()> onReturned;

    /** Posts the return: it runs from the message loop, once the window that
        had the focus is gone. */
    void returnLater();

    void globalFocusChanged (juce::Component* focused) override;

private:
    void returnNow();
    /** Returns again when this modal component closes (once per component). */
    void followModal (juce::Component& modal);
    bool isInEditorWindow (const juce::Component* component) const;

    juce::Component& editor;
    juce::Component::SafePointer<juce::Component> followedModal;
    // Whether a component of the editor's window had the keyboard focus at
    // the last focus change.
    bool keyboardInEditorWindow = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (KeyboardFocusReturn)
    JUCE_DECLARE_NON_COPYABLE (KeyboardFocusReturn)
};

} // namespace orvanta
