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

/** Where the system has the keyboard, seen from the editor: the windows of
    the editor, of its menus and of its dialogs count as its own (each as the
    top-level window that holds it). All false where that cannot be known
    (no X display). */
struct KeyboardGlance
{
    // The keyboard is in a window outside them (nobody and the root window
    // are no window)...
    bool elsewhere = false;
    // ...which is the top-level window under the pointer,
    bool underPointer = false;
    // ...and names this process as its maker (a plug-in host's window).
    bool inThisProcess = false;
    // ...which is the window of another editor's dialog.
    bool inAnotherEditorsDialog = false;
};

/** `ending`: a menu or dialog whose modal state has just ended, while its
    window is still there. `isAnotherEditorsModal` tells the dialogs of
    other editors of the process, whose windows are elsewhere; until given,
    every menu and dialog that is up counts as the editor's. */
KeyboardGlance glanceAtKeyboard (const juce::Component& editor, const juce::Component* ending = nullptr,
                                 const std::function<bool (const juce::Component&)>& isAnotherEditorsModal = nullptr);

/** Gives the keyboard back to the editor when a menu or a dialog of its own
    ends from within: an item picked, one of its buttons, Return, Escape.
    Which menus and dialogs are the editor's, `EditorModals` tells; each is
    handed over through `follow` as it comes up.

    A click into a popup menu or a dialog moves the system's keyboard focus to
    that window. When it closes, a window manager hands the focus back to some
    window (in a plug-in host often not the editor's), and a bare X server
    leaves it on the root window, where JUCE's own return to the last focused
    component finds nothing: keys then stop at the main window and never reach
    the editor. So as the last of the editor's menus and dialogs ends (while
    its window is still there: JUCE deletes it once the modal callbacks have
    run), this gives the editor's window the system focus and the editor the
    keyboard focus, unless a component inside the editor has it already or
    another program has taken the keyboard meanwhile. The keys typed next,
    however fast, then reach the editor (those the X server delivered to the
    ending window meanwhile the keyboard router hands to it too), and a window
    manager sees the keyboard come into the editor's top-level window before
    the other window goes, with nothing to fall back from. It does so
    whichever window held the keyboard when the menu opened: the click that
    opened it was a click into the editor.

    A menu also ends when the user clicks another window (the host's, another
    plug-in's, another program's): a window manager gives that window the
    keyboard, and JUCE closes the menu once its process no longer holds it.
    The keyboard then stays where that click put it. JUCE's result cannot
    tell (a click elsewhere and Escape both end a menu with 0), nor can the
    focus change (a window manager also hands the keyboard over when the
    menu's window goes): the pointer can. A click elsewhere leaves the
    keyboard in the window under the pointer; a menu or dialog ended from
    within leaves the pointer over the editor, the menu or the dialog,
    wherever the keyboard went. On a bare X server a click on another
    window moves no keyboard, and the menu stays open.

    In a plug-in host the window manager hands the keyboard to a window of
    the host's when the dialog closes (openbox: the host's main window, not
    the plug-in's), and may do so after the editor has taken it back. The
    host's windows belong to this process, so the editor takes the keyboard
    back from them as from the root window, and for a short while after its
    return takes it back once more when it goes to another window of this
    process that the user did not click: one of the host's that the pointer
    is not over, or another editor's dialog that took no click.

    Another editor's dialog left open is that editor's: the return goes
    ahead while other editors' dialogs are up. A window manager offers the
    keyboard to such a dialog when a menu or a dialog of this editor's closes
    (openbox: the most recent window but the one that closed), and the
    dialog turns the offer down (`EditorModals`); where a window manager sets
    the keyboard on it all the same, the return takes it back from there as
    from a host's window, before the keys the user meant for this editor
    replace the name typed there.

    Any other loss of the keyboard is left alone: the user who clicks the
    desktop, or another program that moves the focus (to itself, to the root
    window, to nobody), keeps it where it went. Nothing is given to an editor
    whose window is hidden. Message thread only. */
class KeyboardFocusReturn : private juce::Timer
{
public:
    KeyboardFocusReturn (juce::Component& editorToServe, bool isActive);
    ~KeyboardFocusReturn() override;

    const bool active;

    /** Asked before the editor takes the keyboard back; tests replace it. */
    std::function<bool()> isKeyboardInAnotherProgram = isKeyboardFocusInAnotherProgram;

    /** Called once the editor has the keyboard back after a menu or dialog
        that ended from within (and again when it takes it back from the
        window manager): in a plug-in host the user's click into the editor
        still counts. Never called after a click elsewhere ended it. */
    std::function<void()> onReturned;

    /** Whether a menu or dialog that is up is the editor's own, and whether
        it is another editor's (neither: nobody has claimed it yet, and it
        may still become the editor's); until set, every one is the
        editor's. */
    std::function<bool (const juce::Component&)> isOwnModal;
    std::function<bool (const juce::Component&)> isAnotherEditorsModal;

    /** Returns when this menu or dialog of the editor's closes (once per
        component). */
    void follow (juce::Component& modal);

    /** Gives the editor the keyboard back, unless a menu or dialog of its
        own is still up (then it follows that one) or another program has
        the keyboard. */
    void returnNow();

private:
    /** Gives the editor's window the system focus and the editor the
        keyboard, then reports the return. */
    void takeKeyboardBack (juce::ComponentPeer& peer, bool evenIfWindowFocused);
    void modalEnded (const juce::Component* modal);
    /** The front menu or dialog that is not another editor's, or null. */
    juce::Component* findModalToWaitFor() const;
    /** Watches the keyboard for a while after a return. */
    void timerCallback() override;

    juce::Component& editor;
    juce::Component::SafePointer<juce::Component> followedModal;
    // Until when a window manager's late hand-over to a window of the host's
    // is undone, and when the return took the keyboard back.
    juce::uint32 holdUntil = 0;
    juce::Time returnedAt;

    JUCE_DECLARE_WEAK_REFERENCEABLE (KeyboardFocusReturn)
    JUCE_DECLARE_NON_COPYABLE (KeyboardFocusReturn)
};

} // namespace orvanta
