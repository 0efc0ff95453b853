#pragma once

namespace orvanta
{

/** The window the X server delivered a key to, as the keyboard router sees
    it. A key is the window's it was delivered to: an editor's own window, or
    the window of one of its dialogs. */
enum class KeyboardPlace
{
    /** An editor's own window. While a menu or a dialog of the editor's is
        up, that one takes the keys meant for the editor (JUCE's modal rule,
        kept to the editor's own). */
    editorWindow,
    /** The window of an editor's dialog that is up. */
    openDialog,
    /** The window of an editor's dialog that has ended (by Return, Escape,
        a button, the window manager's close) and has not gone yet: the user
        meant the keys typed now for the editor. */
    endedDialog,
    /** No window of this process (a window of the host's, another program's,
        nobody): such a key never reaches the process. */
    elsewhere
};

/** What the editor makes of a key that reaches it. */
enum class KeyKind
{
    /** One it acts on: a shortcut, a key a panel, the game or a capture
        takes, or one typed into a text field of its own. */
    editorsKey,
    /** One it has no use for, or keeps from its shortcuts (in a plug-in host
        until the user clicks into it; with shortcuts switched off). */
    unusedKey,
    /** One it has no use for that another program sent it (a plug-in host
        passes on the keys it has no use for itself): passed back, it would
        go round between the two for ever. */
    unusedSentKey
};

/** Who handles a key. Never a component of another editor's window or
    dialog. */
enum class KeyTarget
{
    /** The editor whose window or dialog it is: its shortcuts first. */
    editor,
    /** The editor's dialog, in whose window it was typed. */
    dialog,
    /** Passed on to the plug-in host's window around the editor. */
    host,
    /** Nobody: the standalone program has no host. */
    nobody,
    /** Not this process: the X server delivered it elsewhere. */
    notThisProcess
};

/** Where a key goes: the rules of the keyboard router, in one table. */
constexpr KeyTarget routeKey (KeyboardPlace place, KeyKind kind, bool hosted) noexcept
{
    switch (place)
    {
        case KeyboardPlace::openDialog: return KeyTarget::dialog;
        case KeyboardPlace::elsewhere: return KeyTarget::notThisProcess;
        case KeyboardPlace::editorWindow:
        case KeyboardPlace::endedDialog: break;
    }
    if (kind == KeyKind::editorsKey)
        return KeyTarget::editor;
    return hosted && kind == KeyKind::unusedKey ? KeyTarget::host : KeyTarget::nobody;
}

/** Why a window manager offers a dialog the keyboard (ICCCM's WM_TAKE_FOCUS). */
enum class KeyboardOffer
{
    /** The user switched to the dialog: Alt+Tab, its title bar, a pager. The
        keyboard is still in the window the user leaves. */
    usersSwitch,
    /** The window manager's own fallback after the window that had the
        keyboard went: nobody holds it when the offer comes. */
    fallback
};

/** Whether a dialog takes the keyboard a window manager offers it: the
    dialog of the editor in use takes every offer; another editor's dialog
    takes the user's switch and turns down the fallback (the editor in use
    then takes the keyboard). */
constexpr bool takesKeyboardOffer (bool dialogOfEditorInUse, KeyboardOffer offer) noexcept
{
    return dialogOfEditorInUse || offer == KeyboardOffer::usersSwitch;
}

} // namespace orvanta
