// Two editors of one process, each embedded in a host's window of its own as
// a plug-in host shows several instances, with real X windows, clicks and
// keys on a server without a window manager: a dialog of one editor is modal
// to that editor only, its window tells the window manager whose it is, and
// it turns down the keyboard a window manager offers it while the user works
// in another editor.
// Needs a display and xdotool; ctest runs it under a virtual X server
// (tests/host) and it skips where they are missing.

// GoogleTest first: X's headers define names it uses (None).
#include <gtest/gtest.h>

#include "support/HostXWindow.h"

#include "editor/EditorModals.h"
#include "editor/x11/X11DialogOwner.h"
#include "ui/FileBrowserDialog.h"

#include "support/EditorSaveDialog.h"
#include "support/UiTestHelpers.h"
#include "support/XWindowTestSupport.h"

#include <unistd.h>

namespace orvanta::test
{

namespace
{
/** Stands in for an editor: takes the keyboard focus, records keys and
    presses. */
struct EditorStandIn : public juce::Component
{
    EditorStandIn() { setWantsKeyboardFocus (true); }

    bool keyPressed (const juce::KeyPress& key) override
    {
        keys << juce::String::charToString (key.getTextCharacter());
        return true;
    }

    void mouseDown (const juce::MouseEvent&) override { ++presses; }

    juce::String keys;
    int presses = 0;
};

/** An editor embedded in a host's window at `area` on the screen, with its
    menus and dialogs. */
struct EmbeddedEditor
{
    /** In a host window of its own at `area`. */
    explicit EmbeddedEditor (juce::Rectangle<int> areaToUse)
        : area (areaToUse), ownHost (std::make_unique<HostTopLevel> ((long) getpid(), area)), host (*ownHost)
    {
        embed (area.withZeroOrigin());
    }

    /** In `dock`, a host's window at `dockArea` that holds more beside it. */
    EmbeddedEditor (HostTopLevel& dock, juce::Rectangle<int> dockArea, juce::Rectangle<int> areaToUse)
        : area (areaToUse), host (dock)
    {
        embed (area - dockArea.getPosition());
    }

    void embed (juce::Rectangle<int> areaInHost)
    {
        editor.setBounds (areaInHost);
        editor.addToDesktop (0, reinterpret_cast<void*> (host.window));
        editor.setVisible (true);
    }

    ~EmbeddedEditor() { editor.removeFromDesktop(); }

    juce::String windowId() const { return juce::String ((juce::pointer_sized_uint) editor.getPeer()->getNativeHandle()); }

    /** Gives the editor's window the system's keyboard, as a click into it
        does in a host. */
    bool focus() { return xdotool ({ "windowfocus", "--sync", windowId() }); }

    juce::Point<int> centre() const { return area.getCentre(); }

    const juce::Rectangle<int> area;
    std::unique_ptr<HostTopLevel> ownHost;
    HostTopLevel& host;
    EditorStandIn editor;
    EditorModals modals { editor };
};

/** The editor's Save Preset dialog: a name field, Save and Cancel. Deleted
    by the modal manager when it ends. */
juce::AlertWindow* openSaveDialog (EmbeddedEditor& owner, int& result)
{
    auto* dialog = createEditorsSaveDialog ({}, &owner.editor).release();
    owner.modals.adopt (*dialog);
    dialog->enterModalState (true, juce::ModalCallbackFunction::create ([&result] (int r) { result = r; }), true);
    owner.modals.claimNew();
    dialog->getTextEditor ("name")->grabKeyboardFocus();
    return dialog;
}

/** Types `key` into whatever window X has the keyboard in. */
void type (const juce::String& key)
{
    xdotool ({ "key", key });
}

bool clickAt (juce::Point<int> p)
{
    return xdotool ({ "mousemove", juce::String (p.x), juce::String (p.y) }) && xdotool ({ "click", "1" });
}

::Window windowOf (const juce::Component& c)
{
    return (::Window) (juce::pointer_sized_uint) c.getPeer()->getNativeHandle();
}

/** Gives `dialog`'s window the system's keyboard, as a click on it does. */
bool focusWindowOf (juce::Component& dialog)
{
    return xdotool ({ "windowfocus", "--sync", juce::String (windowOf (dialog)) });
}

class EditorDialogWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const auto why = whyWindowTestsCannotRun(); why.isNotEmpty())
            GTEST_SKIP() << why;
        windowManager = std::make_unique<WindowManagerStandIn>();
        tolerateXErrors();
        makeEditors();
        for (auto* e : { a.get(), b.get() })
            e->modals.keyboard.isEditorWindowShown = [] { return true; };
        pump (300);
    }

    /** A and B, each in a host window of its own. */
    virtual void makeEditors()
    {
        a = std::make_unique<EmbeddedEditor> (juce::Rectangle<int> { 50, 100, 400, 300 });
        b = std::make_unique<EmbeddedEditor> (juce::Rectangle<int> { 650, 100, 400, 300 });
    }

    void TearDown() override
    {
        while (auto* modal = juce::ModalComponentManager::getInstance()->getModalComponent (0))
            modal->exitModalState (0);
        pump();
        b.reset();
        a.reset();
    }

    std::unique_ptr<WindowManagerStandIn> windowManager;
    std::unique_ptr<EmbeddedEditor> a, b;
    // What each editor's dialog ended with: members, as a dialog left open
    // ends after the test.
    int resultA = -1, resultB = -1, menuResult = -1;
    juce::File chosen { "/not-yet" };
};
} // namespace

// While A's Save Preset dialog is open, B takes its own clicks and keys (JUCE
// blocked every component of the process, brought A's dialog up over B and
// typed B's keys into it); A's editor gets none, and its keys go to its
// dialog. B's menu still blocks everything until it ends, and when it ends
// A's dialog stays where it was, without the keyboard.
TEST_F (EditorDialogWindowTest, ADialogOfOneEditorLeavesAnotherEditorsClicksAndKeysAlone)
{
    auto* dialogA = openSaveDialog (*a, resultA);
    juce::Component::SafePointer<juce::Component> dialog (dialogA);
    auto* field = dialogA->getTextEditor ("name");
    pump (300);
    ASSERT_TRUE (a->modals.owns (*dialogA));

    ASSERT_TRUE (clickAt (b->centre()));
    EXPECT_EQ (b->editor.presses, 1);
    ASSERT_TRUE (b->focus());
    b->editor.grabKeyboardFocus();
    type ("v");
    EXPECT_EQ (b->editor.keys, "v");
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (field->getText(), "");

    ASSERT_TRUE (clickAt (a->centre()));
    EXPECT_EQ (a->editor.presses, 0);
    ASSERT_TRUE (a->focus());
    type ("q");
    EXPECT_EQ (a->editor.keys, "");
    EXPECT_TRUE (pumpUntil ([field] { return field->getText() == "q"; }));

    // B's menu, claimed by B, over both.
    ASSERT_TRUE (b->focus());
    b->editor.grabKeyboardFocus();
    pump();
    juce::PopupMenu menu;
    menu.addItem (1, "Init");
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ 700, 150, 1, 1 }),
                        [this] (int r) { menuResult = r; });
    b->modals.claimNew();
    auto* menuWindow = juce::Component::getCurrentlyModalComponent();
    ASSERT_NE (menuWindow, nullptr);
    ASSERT_TRUE (b->modals.owns (*menuWindow));
    EXPECT_TRUE (field->isCurrentlyBlockedByAnotherModalComponent());
    EXPECT_TRUE (a->editor.isCurrentlyBlockedByAnotherModalComponent());

    menuWindow->exitModalState (1);
    ASSERT_TRUE (pumpUntil ([this] { return menuResult == 1; }));
    pump (300);
    EXPECT_FALSE (dialogA->hasKeyboardFocus (true));
    type ("z");
    EXPECT_EQ (b->editor.keys, "vz");
    EXPECT_EQ (field->getText(), "q");
    EXPECT_EQ (resultA, -1);
}

// Each editor's dialog beside the other's: each takes its own keys, and one
// that ends takes only itself away and brings nothing of the other's forward.
TEST_F (EditorDialogWindowTest, TwoEditorsDialogsAreOpenAtOnce)
{
    auto* dialogA = openSaveDialog (*a, resultA);
    pump (200);
    auto* dialogB = openSaveDialog (*b, resultB);
    pump (200);
    auto* fieldA = dialogA->getTextEditor ("name");
    auto* fieldB = dialogB->getTextEditor ("name");
    ASSERT_TRUE (dialogA->isCurrentlyModal (false) && dialogB->isCurrentlyModal (false));

    ASSERT_TRUE (focusWindowOf (*dialogA));
    fieldA->grabKeyboardFocus();
    type ("a");
    ASSERT_TRUE (focusWindowOf (*dialogB));
    fieldB->grabKeyboardFocus();
    type ("b");
    EXPECT_EQ (fieldA->getText(), "a");
    EXPECT_EQ (fieldB->getText(), "b");

    // B's dialog ends: A's is not brought forward and takes no keyboard.
    dialogB->exitModalState (1);
    ASSERT_TRUE (pumpUntil ([this] { return resultB == 1; }));
    pump (300);
    EXPECT_FALSE (dialogA->hasKeyboardFocus (true));
    EXPECT_EQ (resultA, -1);
    EXPECT_TRUE (a->editor.isCurrentlyBlockedByAnotherModalComponent());
    EXPECT_FALSE (b->editor.isCurrentlyBlockedByAnotherModalComponent());
}

// The window of an editor's dialog names the top-level window that holds the
// editor (the host's) as the one it belongs to: told before the dialog is first shown when the editor opens it itself,
// and once it is claimed otherwise. Each opens over its own editor: JUCE put
// its file browser in the middle of the screen, and an editor's dialog over
// whichever embedded editor it had measured last (here B, made after A).
TEST_F (EditorDialogWindowTest, AnEditorsDialogBelongsToTheEditorsWindowAndOpensOverIt)
{
    EXPECT_EQ (topLevelWindowOf (a->editor), (unsigned long) a->host.window);

    auto* dialog = new juce::AlertWindow ("Delete Preset", "Delete?", juce::MessageBoxIconType::NoIcon, &a->editor);
    dialog->addButton ("Delete", 1);
    a->modals.adopt (*dialog);
    EXPECT_FALSE (dialog->isVisible());
    EXPECT_EQ (dialogOwnerWindow (*dialog), (unsigned long) a->host.window);
    dialog->enterModalState (false, nullptr, true);
    pump();
    EXPECT_TRUE (a->area.contains (dialog->getScreenBounds().getCentre()));
    dialog->exitModalState (0);
    pump();

    auto* browser = showFileBrowserDialog (b->editor, "Open File...",
                                           juce::File::getSpecialLocation (juce::File::tempDirectory), "*.wav",
                                           [this] (const juce::File& f) { chosen = f; });
    b->modals.claimNew();
    pump (300);
    ASSERT_TRUE (b->modals.owns (*browser));
    EXPECT_EQ (dialogOwnerWindow (*browser), (unsigned long) b->host.window);
    EXPECT_TRUE (b->area.contains (browser->getScreenBounds().getCentre()));
    EXPECT_FALSE (a->editor.isCurrentlyBlockedByAnotherModalComponent());

    b->modals.closeAll();
    EXPECT_TRUE (pumpUntil ([this] { return chosen == juce::File(); }));
}

// A window manager gives the keyboard to the host's window the user
// activates, not to the dialog in front of it: the dialog takes it then, into
// its name field. The keyboard going elsewhere is left there.
TEST_F (EditorDialogWindowTest, AnEditorsDialogTakesTheKeyboardWhenTheEditorsWindowGetsIt)
{
    auto* dialog = openSaveDialog (*a, resultA);
    auto* field = dialog->getTextEditor ("name");
    pump (300);
    ASSERT_TRUE (focusWindowOf (*dialog));
    field->grabKeyboardFocus();
    type ("a");

    b->host.takeTheKeyboard();
    pump (500);
    EXPECT_TRUE (b->host.hasTheKeyboard());

    a->host.takeTheKeyboard();
    ASSERT_TRUE (a->host.hasTheKeyboard());
    EXPECT_TRUE (pumpUntil ([field] { return field->hasKeyboardFocus (false); }));
    EXPECT_FALSE (a->host.hasTheKeyboard());
    // The field keeps the name typed and its caret: a key goes in after it
    // (JUCE's field selected its whole text, and the key replaced the name).
    type ("b");
    EXPECT_TRUE (pumpUntil ([field] { return field->getText() == "ab"; }));
    EXPECT_EQ (resultA, -1);
}

// A window manager offers the keyboard, when the window that had it goes
// (here on the window manager's connection, with nobody holding it then), to
// the window the user used last, here B's dialog. While the user works in A,
// B's dialog turns the offer down, and the keyboard goes to A's window, or,
// where A's window has gone, to the host's window A was opened from (B's
// dialog took it, and V replaced the name typed into it). Once the user
// turns to B, B's dialog takes the offer.
TEST_F (EditorDialogWindowTest, AnotherEditorsDialogTurnsDownTheKeyboardAWindowManagerOffers)
{
    const auto& atoms = juce::XWindowSystem::getInstance()->getAtoms();
    ASSERT_NE (atoms.protocolList[juce::XWindowSystemUtilities::Atoms::TAKE_FOCUS], (Atom) None)
        << "JUCE connected before the window manager's atoms were named (the test runner names them)";
    HostTopLevel mainWindow ((long) getpid(), { 50, 500, 300, 150 });
    a->host.belongTo (mainWindow);
    a->modals.keyboard.isEditorWindowShown = [this] { return isEditorWindowOnScreen (a->editor); };

    auto* dialogB = openSaveDialog (*b, resultB);
    auto* fieldB = dialogB->getTextEditor ("name");
    pump (300);
    ASSERT_TRUE (clickAt (fieldB->getScreenBounds().getCentre()));
    type ("b");
    ASSERT_TRUE (pumpUntil ([fieldB] { return fieldB->getText() == "b"; }));

    struct Case
    {
        const char* what;
        bool windowCloses;
    };
    for (const auto& c : { Case { "A's dialog finished", false }, Case { "A's window closed", true } })
    {
        SCOPED_TRACE (c.what);
        resultA = -1;
        auto* dialogA = openSaveDialog (*a, resultA);
        auto* fieldA = dialogA->getTextEditor ("name");
        pump (300);
        EXPECT_TRUE (takesKeyboardOnlyWhenOffered (*dialogA));
        EXPECT_TRUE (takesKeyboardOnlyWhenOffered (*dialogB));
        ASSERT_TRUE (clickAt (fieldA->getScreenBounds().getCentre()));
        type ("a");
        ASSERT_TRUE (pumpUntil ([fieldA] { return fieldA->getText() == "a"; }));

        if (c.windowCloses)
            a->host.setMapped (false);
        else
            dialogA->exitModalState (0);
        ASSERT_TRUE (pumpUntil ([this] { return resultA == 0; }));
        pump();
        windowManager->offerTheKeyboard (windowOf (*dialogB));
        const auto expected = c.windowCloses ? mainWindow.window : windowOf (a->editor);
        EXPECT_TRUE (pumpUntil ([this, expected] { return windowManager->keyboardHolder() == expected; }));
        type ("v");
        if (! c.windowCloses)
            EXPECT_TRUE (pumpUntil ([this] { return a->editor.keys == "v"; }));
        pump();
        EXPECT_EQ (fieldB->getText(), "b");
        EXPECT_EQ (resultB, -1);
    }

    // The user turns to B's dialog, then the keyboard goes elsewhere.
    ASSERT_TRUE (clickAt (fieldB->getScreenBounds().getCentre()));
    ASSERT_TRUE (pumpUntil ([fieldB] { return fieldB->hasKeyboardFocus (false); }));
    ASSERT_TRUE (xdotool ({ "windowfocus", "--sync", juce::String (mainWindow.window) }));
    ASSERT_TRUE (pumpUntil ([fieldB] { return ! fieldB->hasKeyboardFocus (false); }));
    windowManager->offerTheKeyboard (windowOf (*dialogB));
    EXPECT_TRUE (pumpUntil ([this, dialogB] { return windowManager->keyboardHolder() == windowOf (*dialogB); }));
    type ("c");
    EXPECT_TRUE (pumpUntil ([fieldB] { return fieldB->getText() == "bc"; }));
}

// A press and its release on A's Cancel handled in one go, while the user
// last typed into B's dialog: A's dialog is gone before JUCE reports where
// the focus went, and that report names nothing of A's. A is the editor in
// use from the press itself: a window manager's fallback then offered to
// B's dialog, while nobody holds the keyboard, finds B's dialog turning it
// down and A taking the keyboard (B stayed in use, its dialog took the
// keyboard, and the key typed next replaced B's name).
TEST_F (EditorDialogWindowTest, APressIntoAnEditorsDialogMakesThatEditorTheOneInUseAtOnce)
{
    auto* dialogB = openSaveDialog (*b, resultB);
    auto* fieldB = dialogB->getTextEditor ("name");
    auto* dialogA = openSaveDialog (*a, resultA);
    pump (300);
    ASSERT_TRUE (clickAt (fieldB->getScreenBounds().getCentre()));
    type ("b");
    ASSERT_TRUE (pumpUntil ([fieldB] { return fieldB->getText() == "b"; }));
    pump();
    ASSERT_TRUE (b->modals.keyboard.takesOfferedKeyboard (0));

    auto* cancel = buttonNamed (*dialogA, "Cancel");
    ASSERT_NE (cancel, nullptr);
    const auto centre = cancel->getScreenBounds().getCentre();
    ASSERT_TRUE (xdotool ({ "mousemove", juce::String (centre.x), juce::String (centre.y) }));
    auto* peer = dialogA->getPeer();
    const auto at = peer->globalToLocal (centre.toFloat());
    const auto press = [peer, at] (juce::ModifierKeys buttons) {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, buttons,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
    };
    press ({});
    press (juce::ModifierKeys::leftButtonModifier);
    press ({});
    ASSERT_FALSE (dialogA->isCurrentlyModal (false));
    EXPECT_TRUE (pumpUntil ([this] { return resultA == 0; }));
    pump();

    windowManager->leaveTheKeyboardWithNobody();
    windowManager->offerTheKeyboard (windowOf (*dialogB));
    EXPECT_TRUE (pumpUntil ([this] { return windowManager->keyboardHolder() == windowOf (a->editor); }));
    type ("v");
    EXPECT_TRUE (pumpUntil ([this] { return a->editor.keys.endsWith ("v"); }));
    pump();
    EXPECT_EQ (fieldB->getText(), "b");
    EXPECT_EQ (resultB, -1);
}

// Ending one of an editor's dialogs brings its other ones forward, and that
// may delete one that is still to be closed: closing them all never touches
// a dialog that is gone.
TEST_F (EditorDialogWindowTest, ClosingAnEditorsDialogsSurvivesOneDeletingAnother)
{
    struct Window : public juce::Component
    {
        void broughtToFront() override
        {
            if (onBroughtToFront != nullptr)
                onBroughtToFront();
        }
        std::function<void()> onBroughtToFront;
    };

    auto first = std::make_unique<Window>();
    Window second;
    for (auto* w : { first.get(), &second })
    {
        w->setBounds (100, 500, 200, 100);
        w->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        a->modals.mouseDown (makeMouseEvent (a->editor, { 10.0f, 10.0f }));
        w->enterModalState (false);
        a->modals.mouseUp (makeMouseEvent (a->editor, { 10.0f, 10.0f }));
        ASSERT_TRUE (a->modals.owns (*w));
    }
    second.onBroughtToFront = [&first] { first.reset(); };

    a->modals.closeAll();
    EXPECT_EQ (first, nullptr);
    EXPECT_FALSE (second.isCurrentlyModal (false));
    EXPECT_FALSE (second.isVisible());
}

namespace
{
/** A host that docks editors: one top-level window, of another X
    connection, holding editors A and B side by side and a text field of the
    host's own. */
class DockedEditorDialogWindowTest : public EditorDialogWindowTest
{
protected:
    void makeEditors() override
    {
        dock = std::make_unique<HostTopLevel> ((long) getpid(), dockArea);
        a = std::make_unique<EmbeddedEditor> (*dock, dockArea, juce::Rectangle<int> { 40, 100, 400, 300 });
        b = std::make_unique<EmbeddedEditor> (*dock, dockArea, juce::Rectangle<int> { 490, 100, 400, 300 });
        field = std::make_unique<HostTextField> (*dock, fieldArea - dockArea.getPosition());
    }

    void TearDown() override
    {
        EditorDialogWindowTest::TearDown();
        field.reset();
        dock.reset();
    }

    /** A's Save Preset dialog open, with the keyboard and "a" typed. */
    juce::TextEditor* openADialogAndType()
    {
        auto* dialog = openSaveDialog (*a, resultA);
        auto* name = dialog->getTextEditor ("name");
        pump (300);
        if (! focusWindowOf (*dialog))
            return nullptr;
        name->grabKeyboardFocus();
        type ("a");
        return pumpUntil ([name] { return name->getText() == "a"; }) ? name : nullptr;
    }

    /** The host's field has the keyboard, its events served meanwhile. */
    bool fieldHasTheKeyboard()
    {
        field->serve();
        return field->hasTheKeyboard();
    }

    const juce::Rectangle<int> dockArea { 40, 100, 1200, 400 }, fieldArea { 940, 120, 260, 30 };
    std::unique_ptr<HostTopLevel> dock;
    std::unique_ptr<HostTextField> field;
};
} // namespace

// The window that holds A is the host's, and the user's click into B or into
// a field of the host's sends the keyboard there: A's dialog, left open,
// takes none of it (it came forward and took the keyboard whenever the
// keyboard came into the window holding A, a tenth of a second after the
// click, and V went into its name field).
TEST_F (DockedEditorDialogWindowTest, AClickIntoTheOtherEditorKeepsTheKeyboardThere)
{
    auto* name = openADialogAndType();
    ASSERT_NE (name, nullptr);

    ASSERT_TRUE (clickAt (b->centre()));
    EXPECT_EQ (b->editor.presses, 1);
    type ("v");
    EXPECT_TRUE (pumpUntil ([this] { return b->editor.keys == "v"; }));
    EXPECT_TRUE (holdsThroughout ([this] { return b->editor.hasKeyboardFocus (false); }, 1200));
    type ("w");
    EXPECT_TRUE (pumpUntil ([this] { return b->editor.keys == "vw"; }));
    EXPECT_EQ (name->getText(), "a");
    EXPECT_EQ (a->editor.keys, "");
    EXPECT_EQ (resultA, -1);
}

TEST_F (DockedEditorDialogWindowTest, AClickIntoTheHostsFieldKeepsTheKeyboardThere)
{
    auto* name = openADialogAndType();
    ASSERT_NE (name, nullptr);

    ASSERT_TRUE (clickAt (fieldArea.getCentre()));
    ASSERT_TRUE (pumpUntil ([this] { return fieldHasTheKeyboard(); }));
    type ("x");
    EXPECT_TRUE (holdsThroughout ([this] { return fieldHasTheKeyboard(); }, 1200));
    type ("y");
    EXPECT_TRUE (pumpUntil ([this] { return fieldHasTheKeyboard() && field->text == "xy"; }));
    EXPECT_EQ (name->getText(), "a");
    EXPECT_EQ (resultA, -1);
}

} // namespace orvanta::test
