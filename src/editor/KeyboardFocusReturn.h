#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orvanta
{

/** Whether another program holds the system's keyboard focus: the focus is
    in a window of none of this process's windows, and is neither nobody nor
    the root window. False where that cannot be known (no X display). */
bool isKeyboardFocusInAnotherProgram();

/** Gives the keyboard back to the standalone program's editor when a menu or
    a dialog of the program closes.

    A click into a popup menu or a dialog moves the system's keyboard focus to
    that window. When it closes, a window manager hands the focus back to the
    main window, but a bare X server leaves it on the root window, where JUCE's
    own return to the last focused component finds nothing: keys then stop at
    the main window and never reach the editor. So whenever the focus leaves
    the editor, this waits until no modal component (menu, dialog) is left and
    then gives the editor's window the system focus and the editor the
    keyboard focus, unless a component inside the editor has it already or
    another program has taken the keyboard meanwhile.

    Inactive in a plug-in host, where the keys stay the host's until the user
    clicks into the editor. Message thread only. */
class KeyboardFocusReturn : private juce::FocusChangeListener
{
public:
    KeyboardFocusReturn (juce::Component& editorToServe, bool isActive);
    ~KeyboardFocusReturn() override;

    const bool active;

    /** Asked before the editor takes the keyboard back; tests replace it. */
    std::function<bool()> isKeyboardInAnotherProgram = isKeyboardFocusInAnotherProgram;

    /** Posts the return: it runs from the message loop, once the window that
        had the focus is gone. */
    void returnLater();

    void globalFocusChanged (juce::Component* focused) override;

private:
    void returnNow();
    /** Returns again when this modal component closes (once per component). */
    void followModal (juce::Component& modal);

    juce::Component& editor;
    juce::Component::SafePointer<juce::Component> followedModal;

    JUCE_DECLARE_WEAK_REFERENCEABLE (KeyboardFocusReturn)
    JUCE_DECLARE_NON_COPYABLE (KeyboardFocusReturn)
};

} // namespace orvanta
