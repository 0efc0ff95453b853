// The keyboard after a menu or a dialog closes, with real X windows and real
// clicks and keys from xdotool on a server without a window manager: a click
// into a popup menu or a dialog moves the system's focus to that window, and
// when it closes the focus falls to the root window, where no key reaches the
// editor unless it takes the focus back. Any other move of the focus is left
// alone. Needs a display, xdotool, (for the foreign window) xev and the focus
// helper ctest builds; ctest runs it under a virtual X server (tests/host) and
// it skips where they are missing.

// GoogleTest first: X's headers define names it uses (None).
#include <gtest/gtest.h>

// A host's window is made with JUCE's table of Xlib functions, which comes
// only with the X headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "editor/EditorModals.h"
#include "editor/x11/KeyboardFocusReturn.h"

#include "support/HostXWindow.h"
#include "support/UiTestHelpers.h"
#include "support/XWindowTestSupport.h"

#include <unistd.h>

namespace orvanta::test
{

namespace
{
/** Stands in for the editor: takes the keyboard focus and records keys. */
struct KeyTarget : public juce::Component
{
    KeyTarget() { setWantsKeyboardFocus (true); }

    bool keyPressed (const juce::KeyPress& key) override
    {
        keys << juce::String::charToString (key.getTextCharacter());
        return true;
    }

    juce::String keys;
};

bool clickAt (juce::Point<int> p)
{
    // Onto the spot in steps and held there, as a hand would: a menu picks an
    // item only once the pointer has been over it.
    return xdotool ({ "mousemove", juce::String (p.x), juce::String (p.y - 4) })
           && xdotool ({ "mousemove", juce::String (p.x), juce::String (p.y) })
           && xdotool ({ "mousedown", "1" }) && xdotool ({ "sleep", "0.3", "mouseup", "1" });
}

class KeyboardFocusReturnWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const auto why = whyWindowTestsCannotRun(); why.isNotEmpty())
            GTEST_SKIP() << why;
        tolerateXErrors();
        // As the editor wires them.
        modals.onOpened = [this] (juce::Component& modal) { focusReturn.follow (modal); };
        focusReturn.isOwnModal = [this] (const juce::Component& modal) { return modals.owns (modal); };
        focusReturn.isAnotherEditorsModal = [this] (const juce::Component& modal) {
            return modals.isAnotherEditors (modal);
        };

        editor.setBounds (100, 100, 400, 300);
        openWindow();
        ASSERT_TRUE (xdotool ({ "windowfocus", "--sync", windowId (editor) }));
        editor.grabKeyboardFocus();
        pump (100);
        ASSERT_TRUE (editor.hasKeyboardFocus (false));
    }

    /** The editor in a new window of its own. */
    void openWindow()
    {
        if (editor.isOnDesktop())
            editor.removeFromDesktop();
        editor.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        editor.setVisible (true);
        pump (300);
    }

    void TearDown() override
    {
        // It points at the test's own counters.
        focusReturn.onReturned = nullptr;
        while (auto* modal = juce::ModalComponentManager::getInstance()->getModalComponent (0))
            modal->exitModalState (0);
        pump();
    }

    /** A one-item menu at (x, y), its item picked with a real click. */
    int pickFromMenu()
    {
        int picked = -1;
        juce::PopupMenu menu;
        menu.addItem (7, "Waterfall");
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ 200, 150, 1, 1 }),
                            [&picked] (int result) { picked = result; });
        pump (300);
        auto* window = juce::ModalComponentManager::getInstance()->getModalComponent (0);
        if (window == nullptr || ! clickAt (window->getScreenBounds().getCentre()))
            return -1;
        pump (300);
        return picked;
    }

    /** A menu over the editor, left open: a disabled item above one that
        can be picked. Null when it did not show; `result` (a member, as the
        menu may end after the test) takes what it ends with. */
    juce::Component* openMenu (int& result)
    {
        result = -1;
        juce::PopupMenu menu;
        menu.addItem (1, "Spectrum", false);
        menu.addItem (7, "Waterfall");
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ 200, 150, 1, 1 }),
                            [&result] (int r) { result = r; });
        pumpUntil ([] { return juce::ModalComponentManager::getInstance()->getModalComponent (0) != nullptr; });
        return juce::ModalComponentManager::getInstance()->getModalComponent (0);
    }

    /** The middle of the menu's first or second item. */
    static juce::Point<int> itemAt (juce::Component& menu, int item)
    {
        const auto area = menu.getScreenBounds();
        return { area.getCentreX(), area.getY() + area.getHeight() * (item == 0 ? 3 : 7) / 10 };
    }

    /** Our window holds the system's keyboard and the editor JUCE's. */
    void giveTheEditorTheKeyboard()
    {
        ASSERT_TRUE (xdotool ({ "windowfocus", "--sync", windowId (editor) }));
        editor.grabKeyboardFocus();
        pump (300);
        ASSERT_TRUE (editor.hasKeyboardFocus (false));
        ASSERT_EQ (xFocus(), windowId (editor));
    }

    /** Types `key` into whatever window X gives it to. */
    juce::String typed (const juce::String& key)
    {
        editor.keys.clear();
        xdotool ({ "key", key });
        return editor.keys;
    }

    KeyTarget editor;
    EditorModals modals { editor };
    KeyboardFocusReturn focusReturn { editor, true };
    // What the last menu of openMenu ended with; -1 while it is open.
    int menuResult = -1;
};
} // namespace

TEST_F (KeyboardFocusReturnWindowTest, AKeyAfterAMenuPickReachesTheEditor)
{
    ASSERT_EQ (pickFromMenu(), 7);
    EXPECT_EQ (typed ("z"), "z");
    EXPECT_TRUE (editor.hasKeyboardFocus (false));
}

TEST_F (KeyboardFocusReturnWindowTest, AKeyAfterADialogClosedByAClickReachesTheEditor)
{
    auto* dialog = new juce::AlertWindow ("Save Preset", "Enter preset name:", juce::MessageBoxIconType::NoIcon);
    dialog->addTextEditor ("name", {});
    dialog->addButton ("Save", 1);
    int result = -1;
    dialog->enterModalState (true, juce::ModalCallbackFunction::create ([&result] (int r) { result = r; }), true);
    pump (300);
    ASSERT_TRUE (xdotool ({ "type", "Mix" }));
    auto* save = buttonNamed (*dialog, "Save");
    ASSERT_NE (save, nullptr);
    ASSERT_TRUE (clickAt (save->getScreenBounds().getCentre()));
    pump (300);
    ASSERT_EQ (result, 1);
    EXPECT_EQ (typed ("b"), "b");
}

// The return never takes the keyboard from another program.
TEST_F (KeyboardFocusReturnWindowTest, TheKeyboardStaysWithAnotherProgram)
{
    EXPECT_FALSE (isKeyboardFocusInAnotherProgram());
    if (! juce::File ("/usr/bin/xev").existsAsFile())
        GTEST_SKIP() << "needs xev (x11-utils)";

    juce::ChildProcess other;
    ASSERT_TRUE (other.start (juce::StringArray { "xev", "-name", "orvanta-other-program", "-geometry", "200x100+700+100" },
                              0));
    juce::String otherWindow;
    for (int i = 0; i < 50 && otherWindow.isEmpty(); ++i)
    {
        juce::ChildProcess search;
        if (search.start (juce::StringArray { "xdotool", "search", "--name", "orvanta-other-program" }))
            otherWindow = search.readAllProcessOutput().trim().upToFirstOccurrenceOf ("\n", false, false);
        pump (100);
    }
    ASSERT_TRUE (otherWindow.isNotEmpty());
    ASSERT_TRUE (xdotool ({ "windowfocus", "--sync", otherWindow }));
    pump (300);
    EXPECT_TRUE (isKeyboardFocusInAnotherProgram());

    // The focus left for the other program, with no menu or dialog of ours.
    focusReturn.returnNow();
    pump (300);
    EXPECT_EQ (typed ("z"), "");
    other.kill();
}

// The keyboard is taken back only after one of our own menus or dialogs
// closed: where another client moves it (as a desktop that parks it on the
// root window, or on the window under the pointer), it stays.
TEST_F (KeyboardFocusReturnWindowTest, TheKeyboardStaysWhereAnotherClientPutsIt)
{
    if (xFocus().isEmpty())
        GTEST_SKIP() << "needs the focus helper (OrvantaSetXFocus)";
    for (const auto* place : { "root", "pointerroot" })
    {
        SCOPED_TRACE (place);
        // Each case in a window of its own: once JUCE's window took the
        // keyboard back, it missed the next loss.
        openWindow();
        giveTheEditorTheKeyboard();
        ASSERT_EQ (focusHelper (place), place);
        pump (1000);
        EXPECT_EQ (xFocus(), place);
        EXPECT_FALSE (editor.getPeer()->isFocused());
    }
}

// A dialog that opens while our window does not hold the keyboard gives
// nothing back when it closes.
TEST_F (KeyboardFocusReturnWindowTest, ADialogOpenedWhileTheKeyboardWasElsewhereReturnsNothing)
{
    if (xFocus().isEmpty())
        GTEST_SKIP() << "needs the focus helper (OrvantaSetXFocus)";
    ASSERT_EQ (focusHelper ("root"), "root");
    pump (300);
    ASSERT_EQ (xFocus(), "root");

    auto* dialog = new juce::AlertWindow ("Save Preset", "Enter preset name:", juce::MessageBoxIconType::NoIcon);
    dialog->addButton ("Save", 1);
    dialog->enterModalState (true, nullptr, true);
    pump (300);
    ASSERT_EQ (xFocus(), windowId (*dialog)) << "the dialog takes the keyboard";
    dialog->exitModalState (1);
    pump (1000);
    EXPECT_NE (xFocus(), windowId (editor));
    EXPECT_FALSE (editor.hasKeyboardFocus (false));
}

// A window of the host's, in this process, is not another program: in a
// plug-in host the window manager hands it the keyboard when a dialog of
// ours closes. A window that names another process is.
TEST_F (KeyboardFocusReturnWindowTest, AHostsWindowInThisProcessIsNoOtherProgram)
{
    if (xFocus().isEmpty())
        GTEST_SKIP() << "needs the focus helper (OrvantaSetXFocus)";
    for (const auto& [pid, another] : { std::pair<long, bool> { (long) getpid(), false }, { 1L, true } })
    {
        SCOPED_TRACE (pid);
        HostTopLevel host (pid);
        ASSERT_NE (host.display, nullptr);
        host.takeTheKeyboard();
        pump (300);
        ASSERT_EQ (xFocus(), host.id());
        EXPECT_EQ (isKeyboardFocusInAnotherProgram(), another);
    }
}

// Where a window manager runs, a window of none of its clients (its own check
// window, where openbox parks the keyboard while no client has it, or the
// frame of a dialog that has just closed) holds the keyboard for nobody: the
// return after a dialog goes ahead. A client of another program's does not,
// and neither does any window once the manager has gone.
TEST_F (KeyboardFocusReturnWindowTest, AWindowManagersOwnWindowHoldsTheKeyboardForNobody)
{
    HostTopLevel manager (1L), client (1L), frame (1L);
    ASSERT_NE (manager.display, nullptr);
    auto* x11 = manager.x11;
    auto* display = manager.display;
    const auto root = x11->xRootWindow (display, x11->xDefaultScreen (display));
    const auto checkAtom = x11->xInternAtom (display, "_NET_SUPPORTING_WM_CHECK", False);
    const auto stateAtom = x11->xInternAtom (display, "WM_STATE", False);
    const auto setCheck = [&] (::Window check) {
        x11->xChangeProperty (display, root, checkAtom, XA_WINDOW, 32, PropModeReplace,
                              reinterpret_cast<unsigned char*> (&check), 1);
        x11->xSync (display, False);
    };
    long normalState[2] = { 1, 0 };
    x11->xChangeProperty (display, client.window, stateAtom, stateAtom, 32, PropModeReplace,
                          reinterpret_cast<unsigned char*> (normalState), 2);

    struct Case
    {
        const char* what;
        HostTopLevel& holder;
        ::Window check;
        bool anotherProgram;
    };
    for (const auto& c : { Case { "another program's client", client, manager.window, true },
                           Case { "the manager's check window", manager, manager.window, false },
                           Case { "a frame without its client", frame, manager.window, false },
                           Case { "a window once the manager has gone", frame, (::Window) 0x7ffffff, true } })
    {
        SCOPED_TRACE (c.what);
        setCheck (c.check);
        c.holder.takeTheKeyboard();
        pump (100);
        EXPECT_EQ (isKeyboardFocusInAnotherProgram(), c.anotherProgram);
    }
    x11->xDeleteProperty (display, root, checkAtom);
    x11->xSync (display, False);
}

// In a plug-in host: the user clicked into the editor, opened a dialog of
// ours and closed it; the editor took the keyboard as the dialog ended, and
// then the window manager gave it to the host's main window. The editor
// takes it back, and says so each time.
TEST_F (KeyboardFocusReturnWindowTest, TheKeyboardComesBackFromTheHostsWindowAfterADialog)
{
    if (xFocus().isEmpty())
        GTEST_SKIP() << "needs the focus helper (OrvantaSetXFocus)";
    HostTopLevel host ((long) getpid());
    ASSERT_NE (host.display, nullptr);
    giveTheEditorTheKeyboard();
    int returned = 0;
    focusReturn.onReturned = [&returned] { ++returned; };

    auto* dialog = new juce::AlertWindow ("Save Preset", "Enter preset name:", juce::MessageBoxIconType::NoIcon);
    dialog->addButton ("Save", 1);
    dialog->enterModalState (true, juce::ModalCallbackFunction::create ([&host] (int) { host.takeTheKeyboard(); }),
                             true);
    pump (300);
    ASSERT_EQ (xFocus(), windowId (*dialog)) << "the dialog takes the keyboard";
    EXPECT_EQ (returned, 0);
    dialog->exitModalState (1);
    EXPECT_TRUE (pumpUntil ([this] { return editor.getPeer()->isFocused(); }));
    EXPECT_EQ (xFocus(), windowId (editor));
    EXPECT_EQ (typed ("b"), "b");
    // At once as the dialog ended, and again from the host's window.
    EXPECT_EQ (returned, 2);
}

// A menu ended from within (an item picked, Escape) gives the keyboard back,
// also from the host's window, where a window manager puts it when the menu
// closes; JUCE ends it with 0 for Escape as for a click elsewhere.
TEST_F (KeyboardFocusReturnWindowTest, AMenuEndedFromWithinGivesTheKeyboardBack)
{
    if (xFocus().isEmpty())
        GTEST_SKIP() << "needs the focus helper (OrvantaSetXFocus)";
    HostTopLevel host ((long) getpid());
    ASSERT_NE (host.display, nullptr);
    int returned = 0;
    focusReturn.onReturned = [&returned] { ++returned; };

    for (const bool pick : { true, false })
    {
        SCOPED_TRACE (pick ? "an item picked" : "Escape");
        openWindow();
        giveTheEditorTheKeyboard();
        returned = 0;
        auto* menu = openMenu (menuResult);
        ASSERT_NE (menu, nullptr);
        // A click into the menu (on the item that cannot be picked) gives
        // its window the keyboard.
        ASSERT_TRUE (clickAt (itemAt (*menu, 0)));
        ASSERT_TRUE (pumpUntil ([menu] { return menu->getPeer()->isFocused(); }));
        // As openbox does when the menu's window goes: the keyboard to the
        // host's main window, before the editor's return runs.
        juce::ModalComponentManager::getInstance()->attachCallback (
            menu, juce::ModalCallbackFunction::create ([&host] (int) { host.takeTheKeyboard(); }));
        if (pick)
            ASSERT_TRUE (clickAt (itemAt (*menu, 1)));
        else
            ASSERT_TRUE (xdotool ({ "key", "Escape" }));
        ASSERT_TRUE (pumpUntil ([this] { return menuResult >= 0; }));
        EXPECT_EQ (menuResult, pick ? 7 : 0);
        EXPECT_TRUE (pumpUntil ([this] { return editor.getPeer()->isFocused(); }));
        EXPECT_EQ (typed ("b"), "b");
        EXPECT_EQ (returned, 1);
    }
}

// A menu that a click on the host's window ended leaves the keyboard where
// the click put it (a window manager gives the clicked window the keyboard,
// and JUCE closes the menu as its process lost it), and the editor does not
// count itself engaged again.
TEST_F (KeyboardFocusReturnWindowTest, AMenuClosedByAClickOnTheHostsWindowLeavesTheKeyboardThere)
{
    if (xFocus().isEmpty())
        GTEST_SKIP() << "needs the focus helper (OrvantaSetXFocus)";
    HostTopLevel host ((long) getpid());
    ASSERT_NE (host.display, nullptr);
    int returned = 0;
    focusReturn.onReturned = [&returned] { ++returned; };
    giveTheEditorTheKeyboard();

    auto* menu = openMenu (menuResult);
    ASSERT_NE (menu, nullptr);
    // The user clicked into the menu (the keyboard follows the click there),
    // then changed their mind.
    ASSERT_TRUE (clickAt (itemAt (*menu, 0)));
    ASSERT_TRUE (pumpUntil ([menu] { return menu->getPeer()->isFocused(); }));
    ASSERT_EQ (menuResult, -1);
    ASSERT_TRUE (xdotool ({ "mousemove", juce::String (HostTopLevel::centre.x), juce::String (HostTopLevel::centre.y),
                            "mousedown", "1" }));
    host.takeTheKeyboard();
    ASSERT_TRUE (xdotool ({ "mouseup", "1" }));
    ASSERT_TRUE (pumpUntil ([this] { return menuResult >= 0; }));
    EXPECT_EQ (menuResult, 0);
    // Nothing more happens: a while for a return to run if it would.
    pump (1000);
    EXPECT_EQ (returned, 0);
    EXPECT_TRUE (host.hasTheKeyboard());
    EXPECT_EQ (typed ("b"), "");
}

// The window manager may hand the keyboard to the host's main window after
// the editor took it back from a closed dialog: the editor takes it back once
// more. A click of the user's on the host's window right after stays there.
TEST_F (KeyboardFocusReturnWindowTest, AWindowManagersLateHandOverIsUndoneAUsersClickIsNot)
{
    if (xFocus().isEmpty())
        GTEST_SKIP() << "needs the focus helper (OrvantaSetXFocus)";
    HostTopLevel host ((long) getpid());
    ASSERT_NE (host.display, nullptr);

    for (const bool usersClick : { false, true })
    {
        SCOPED_TRACE (usersClick ? "the user's click" : "the window manager");
        openWindow();
        giveTheEditorTheKeyboard();
        // The pointer rests on the editor, where the dialog was.
        ASSERT_TRUE (xdotool ({ "mousemove", "300", "250" }));
        int returned = 0;
        focusReturn.onReturned = [&returned, &host, usersClick] {
            if (++returned == 1 && ! usersClick)
                host.takeTheKeyboard();
        };

        auto* dialog = new juce::AlertWindow ("Save Preset", "Enter preset name:", juce::MessageBoxIconType::NoIcon);
        dialog->addButton ("Save", 1);
        dialog->enterModalState (true, nullptr, true);
        pump (300);
        ASSERT_EQ (xFocus(), windowId (*dialog)) << "the dialog takes the keyboard";
        ASSERT_TRUE (xdotool ({ "key", "Return" }));
        ASSERT_TRUE (pumpUntil ([&returned] { return returned >= 1; }));

        if (! usersClick)
        {
            EXPECT_TRUE (pumpUntil ([&returned] { return returned == 2; }));
            EXPECT_TRUE (pumpUntil ([this] { return editor.getPeer()->isFocused(); }));
            EXPECT_FALSE (host.hasTheKeyboard());
            EXPECT_EQ (typed ("b"), "b");
            continue;
        }
        ASSERT_TRUE (xdotool ({ "mousemove", juce::String (HostTopLevel::centre.x),
                                juce::String (HostTopLevel::centre.y), "mousedown", "1" }));
        host.takeTheKeyboard();
        ASSERT_TRUE (xdotool ({ "mouseup", "1" }));
        pump (1200);
        EXPECT_TRUE (host.hasTheKeyboard());
        EXPECT_EQ (returned, 1);
    }
}

namespace
{
/** Another editor of the process in a window of its own, with its Save
    Preset dialog open (claimed by it) and "a" typed into the name field. */
struct AnotherEditorWithADialog
{
    AnotherEditorWithADialog()
    {
        editor.setBounds (600, 100, 300, 200);
        editor.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        editor.setVisible (true);
        dialog = new juce::AlertWindow ("Save Preset", "Enter preset name:", juce::MessageBoxIconType::NoIcon, &editor);
        dialog->addTextEditor ("name", {});
        modals.adopt (*dialog);
        dialog->enterModalState (true, nullptr, true);
        modals.claimNew();
        name = dialog->getTextEditor ("name");
        name->grabKeyboardFocus();
        pump (300);
        typed = xdotool ({ "type", "a" }) && pumpUntil ([this] { return name->getText() == "a"; });
    }

    ~AnotherEditorWithADialog()
    {
        modals.closeAll();
        // The dialog goes from the message loop, while its editor is there.
        pump();
    }

    KeyTarget editor;
    EditorModals modals { editor };
    juce::Component::SafePointer<juce::AlertWindow> dialog;
    juce::TextEditor* name = nullptr;
    bool typed = false;
};

/** A dialog of the editor's, Save bound to Return, open with the keyboard;
    `result` takes what it ends with. */
juce::AlertWindow* openOwnDialog (juce::Component& editor, int& result)
{
    auto* dialog = new juce::AlertWindow ("Save Preset", "Enter preset name:", juce::MessageBoxIconType::NoIcon, &editor);
    dialog->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    result = -1;
    dialog->enterModalState (true, juce::ModalCallbackFunction::create ([&result] (int r) { result = r; }), true);
    pump (300);
    return dialog;
}
} // namespace

// Another editor's dialog, left open with a name typed, is that editor's:
// after a menu pick or a dialog of this editor's the keyboard comes back
// here all the same, and nothing reaches the other's name field (the return
// stood back while any dialog was up, and the keyboard stayed on the root
// window, where the closed window left it).
TEST_F (KeyboardFocusReturnWindowTest, AnotherEditorsOpenDialogDoesNotHoldUpTheReturn)
{
    if (xFocus().isEmpty())
        GTEST_SKIP() << "needs the focus helper (OrvantaSetXFocus)";
    AnotherEditorWithADialog other;
    ASSERT_TRUE (other.typed);

    for (const bool pick : { true, false })
    {
        SCOPED_TRACE (pick ? "a menu pick" : "a dialog finished by Return");
        giveTheEditorTheKeyboard();
        if (pick)
        {
            ASSERT_EQ (pickFromMenu(), 7);
        }
        else
        {
            int result = -1;
            auto* dialog = openOwnDialog (editor, result);
            ASSERT_EQ (xFocus(), windowId (*dialog)) << "the dialog takes the keyboard";
            ASSERT_TRUE (xdotool ({ "key", "Return" }));
            ASSERT_TRUE (pumpUntil ([&result] { return result == 1; }));
        }
        EXPECT_TRUE (pumpUntil ([this] { return editor.getPeer()->isFocused(); }));
        EXPECT_EQ (typed ("v"), "v");
        EXPECT_EQ (other.name->getText(), "a");
        ASSERT_NE (other.dialog, nullptr);
        EXPECT_TRUE (other.dialog->isCurrentlyModal (false));
    }
}

// The window manager may hand the keyboard to another editor's dialog after
// the editor took it back (openbox: the most recent window), while the
// pointer rests on that dialog: no click went there, and the editor takes it
// back once more. The user's click into that dialog keeps it there.
TEST_F (KeyboardFocusReturnWindowTest, AWindowManagersHandOverToAnotherEditorsDialogIsUndoneAUsersClickIsNot)
{
    if (xFocus().isEmpty())
        GTEST_SKIP() << "needs the focus helper (OrvantaSetXFocus)";
    AnotherEditorWithADialog other;
    ASSERT_TRUE (other.typed);
    const auto othersWindow = windowId (*other.dialog);
    const auto onOthers = other.dialog->getScreenBounds().getCentre();

    for (const bool usersClick : { false, true })
    {
        SCOPED_TRACE (usersClick ? "the user's click" : "the window manager");
        giveTheEditorTheKeyboard();
        ASSERT_TRUE (xdotool ({ "mousemove", juce::String (onOthers.x), juce::String (onOthers.y) }));
        int returned = 0;
        focusReturn.onReturned = [&returned, &othersWindow, usersClick] {
            if (++returned == 1 && ! usersClick)
                focusHelper (othersWindow);
        };
        int result = -1;
        auto* dialog = openOwnDialog (editor, result);
        ASSERT_EQ (xFocus(), windowId (*dialog)) << "the dialog takes the keyboard";
        ASSERT_TRUE (xdotool ({ "key", "Return" }));
        ASSERT_TRUE (pumpUntil ([&returned] { return returned >= 1; }));

        if (! usersClick)
        {
            EXPECT_TRUE (pumpUntil ([&returned] { return returned == 2; }));
            EXPECT_TRUE (pumpUntil ([this] { return editor.getPeer()->isFocused(); }));
            EXPECT_EQ (typed ("v"), "v");
            EXPECT_EQ (other.name->getText(), "a");
            continue;
        }
        ASSERT_TRUE (xdotool ({ "click", "1" }));
        pump (1200);
        EXPECT_EQ (xFocus(), othersWindow);
        EXPECT_EQ (returned, 1);
    }
}

} // namespace orvanta::test
