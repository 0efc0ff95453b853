#pragma once

#include "editor/x11/DialogKeyboard.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace orvanta
{

/** The menus and dialogs an editor opened: which they are, and closing them,
    as cancelled, when the editor goes or its window is hidden.

    JUCE keeps one list of modal components for the whole process, and in a
    plug-in host every instance of the plug-in shares it: a menu or a dialog
    does not say which editor opened it. It is this editor's when it comes up
    from a click into the editor (the click that opened it, seen once it was
    handled, and once more from the message loop for widgets that open theirs
    later), when it comes up as one of the editor's own ends (a menu pick that
    opens a dialog), or when the keyboard leaves the editor's window for it.
    An editor never claims one that another has claimed, nor one the keyboard
    left another editor's window for.

    A dialog of the editor's is modal to the editor only: it keeps clicks and
    keys from the editor (and from the editor's other dialogs behind it), and
    every other editor of the process goes on working. Its window belongs to
    the editor's top-level window, so the window manager keeps it above that
    window; and when the keyboard comes into that window (the user activates
    it, restores it, clicks its title bar), the dialog comes to the front and
    takes the keyboard, where that window is the editor's own. A host that
    docks editors into a window holding more (its own fields, other editors)
    keeps the keyboard where the user put it there: a click into another
    editor or a field of the host's is not a return to this editor. A menu
    still blocks every editor until a click elsewhere closes it, as JUCE's
    menus do.

    The keyboard side of its dialogs (which editor the user works in, the
    window manager's offers, the front dialog coming forward) is
    `keyboard`'s.

    A dialog that outlived its editor would stay on the screen alone. So when
    the editor goes, or its window is hidden (watched while anything is open),
    what it opened ends with 0, as when cancelled: a dialog saves or deletes
    nothing, a menu picks nothing. Message thread only. */
class EditorModals : private juce::MouseListener, private juce::FocusChangeListener, private juce::Timer
{
public:
    explicit EditorModals (juce::Component& editorToServe);
    /** Closes what is still open. */
    ~EditorModals() override;

    /** Called when a menu or a dialog of the editor's came up. */
    std::function<void (juce::Component&)> onOpened;

    /** The keyboard side of the editor's dialogs. */
    DialogKeyboard keyboard;

    /** A dialog the editor opens itself, before it is shown: made modal to
        the editor only and given to the editor's window, so that it comes up
        as it stays. It is claimed once it is modal. */
    void adopt (juce::Component& dialog);

    /** Claims the menus and dialogs that are up and that no editor has
        claimed. */
    void claimNew();

    /** Whether `modal` is one of the editor's. */
    bool owns (const juce::Component& modal) const;

    /** Whether `modal` is another editor's: one that editor has claimed. */
    bool isAnotherEditors (const juce::Component& modal) const;

    /** Ends every menu and dialog of the editor's that is still open, with 0. */
    void closeAll();

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void globalFocusChanged (juce::Component* focused) override;

private:
    void claim (juce::Component& modal);
    void makeModalToEditor (juce::Component& dialog);
    void ended (juce::Component* modal);
    void claimNowAndLater();
    /** Claims from the message loop, once what runs now has opened its own. */
    void claimLater();
    bool isInEditorWindow (const juce::Component* component) const;
    /** Whether `component` is one of the editor's open menus or dialogs, or
        in one. */
    bool isInOwnModal (const juce::Component* component) const;
    /** Closes everything once the editor's window is hidden, and brings the
        front dialog forward when the keyboard comes into the editor's own
        window. */
    void timerCallback() override;
    juce::Component* findFrontDialog() const;

    juce::Component& editor;
    // Sees every press in the process, so that a press into one of the
    // editor's menus or dialogs makes the editor the one in use at once.
    std::unique_ptr<juce::MouseListener> pressesInOwnModals;
    // What the editor and its dialogs hold as their modal scope.
    const juce::String scope;
    juce::Array<juce::Component::SafePointer<juce::Component>> open;
    // Whether a component of the editor's window had the keyboard focus at
    // the last focus change.
    bool keyboardInEditorWindow = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (EditorModals)
    JUCE_DECLARE_NON_COPYABLE (EditorModals)
};

} // namespace orvanta
