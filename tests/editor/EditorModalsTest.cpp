#include "editor/EditorModals.h"

#include "support/PumpUntil.h"
#include "support/UiTestHelpers.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace orvanta::test
{

namespace
{
/** Stands in for a menu or a dialog: modal, ended by the test; records what
    it ended with. One still open when the test ends is ended after it is
    gone, and its callback then does nothing. */
struct Modal : public juce::Component
{
    void open (std::function<void (int)> then = nullptr)
    {
        enterModalState (false,
                         juce::ModalCallbackFunction::create ([self = SafePointer<Modal> (this), then] (int r) {
                             if (self == nullptr)
                                 return;
                             self->result = r;
                             if (then != nullptr)
                                 then (r);
                         }),
                         false);
    }

    int result = -1;
};

/** Two editors of one process, as two instances in a plug-in host. */
class EditorModalsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (auto* e : { &a, &b })
            e->setSize (400, 300);
        modalsA.onOpened = [this] (juce::Component& m) { openedA.push_back (&m); };
        modalsB.onOpened = [this] (juce::Component& m) { openedB.push_back (&m); };
        // Without a display no window is ever on the screen.
        for (auto* modals : { &modalsA, &modalsB })
            modals->keyboard.isEditorWindowShown = [] { return true; };
    }

    void TearDown() override
    {
        while (auto* modal = juce::ModalComponentManager::getInstance()->getModalComponent (0))
            modal->exitModalState (0);
        pumpUntil ([] { return false; }, 50);
    }

    /** A click into `editor` whose release opened `modal` (a pill's menu). */
    static void clickOpening (juce::Component& editor, EditorModals& modals, Modal& modal)
    {
        modals.mouseDown (makeMouseEvent (editor, { 10.0f, 10.0f }));
        modal.open();
        modals.mouseUp (makeMouseEvent (editor, { 10.0f, 10.0f }));
    }

    juce::Component a, b;
    EditorModals modalsA { a }, modalsB { b };
    std::vector<juce::Component*> openedA, openedB;
};
} // namespace

// A menu is the editor's whose click opened it, whichever editor had the
// keyboard before; a later click into another editor does not take it.
TEST_F (EditorModalsTest, AMenuIsTheEditorsWhoseClickOpenedIt)
{
    Modal menu;
    clickOpening (a, modalsA, menu);
    EXPECT_TRUE (modalsA.owns (menu));
    EXPECT_EQ (openedA, std::vector<juce::Component*> { &menu });

    modalsB.mouseDown (makeMouseEvent (b, { 5.0f, 5.0f }));
    modalsB.mouseUp (makeMouseEvent (b, { 5.0f, 5.0f }));
    pumpUntil ([] { return false; }, 50);
    EXPECT_FALSE (modalsB.owns (menu));
    EXPECT_TRUE (openedB.empty());

    // A widget that opens its menu from the message loop, after the click
    // (JUCE's combo box): claimed once the loop has run.
    Modal later;
    juce::MessageManager::callAsync ([&later] { later.open(); });
    modalsB.mouseDown (makeMouseEvent (b, { 5.0f, 5.0f }));
    EXPECT_TRUE (pumpUntil ([&] { return modalsB.owns (later); }));
    EXPECT_FALSE (modalsA.owns (later));
}

// A menu pick that opens a dialog: JUCE runs the menu's own callback first,
// then the editor claims what it opened and hands it over as well.
TEST_F (EditorModalsTest, ADialogThatAPickOfItsMenuOpensIsTheEditorsToo)
{
    Modal dialog;
    Modal menu;
    modalsA.mouseDown (makeMouseEvent (a, { 10.0f, 10.0f }));
    menu.open ([&dialog] (int picked) {
        if (picked == 2)
            dialog.open();
    });
    modalsA.mouseUp (makeMouseEvent (a, { 10.0f, 10.0f }));
    ASSERT_TRUE (modalsA.owns (menu));

    menu.exitModalState (2);
    ASSERT_TRUE (pumpUntil ([&] { return dialog.isCurrentlyModal(); }));
    EXPECT_TRUE (modalsA.owns (dialog));
    EXPECT_FALSE (modalsA.owns (menu));
    EXPECT_FALSE (modalsB.owns (dialog));
    EXPECT_EQ (openedA, (std::vector<juce::Component*> { &menu, &dialog }));
}

// What an editor opened ends with 0, as cancelled, when its window is hidden
// (a host closes the plug-in's window without a word) and when the editor
// goes; another editor's stays open.
TEST_F (EditorModalsTest, AnEditorsDialogEndsCancelledWhenItsWindowIsHiddenOrItGoes)
{
    for (const bool editorGoes : { false, true })
    {
        SCOPED_TRACE (editorGoes ? "the editor goes" : "its window is hidden");
        juce::Component editor;
        auto modals = std::make_unique<EditorModals> (editor);
        bool shown = true;
        modals->keyboard.isEditorWindowShown = [&shown] { return shown; };

        Modal dialog, othersDialog;
        clickOpening (editor, *modals, dialog);
        clickOpening (b, modalsB, othersDialog);
        ASSERT_TRUE (modals->owns (dialog));

        // Open for a while with the window shown: nothing happens.
        pumpUntil ([] { return false; }, 300);
        ASSERT_TRUE (dialog.isCurrentlyModal (false));

        if (editorGoes)
            modals.reset();
        else
            shown = false;
        EXPECT_TRUE (pumpUntil ([&dialog] { return dialog.result >= 0; }));
        EXPECT_EQ (dialog.result, 0);
        EXPECT_FALSE (dialog.isCurrentlyModal (false));
        EXPECT_FALSE (dialog.isVisible());
        EXPECT_TRUE (othersDialog.isCurrentlyModal (false));
        othersDialog.exitModalState (0);
        pumpUntil ([&othersDialog] { return othersDialog.result >= 0; });
    }
}

// A dialog is modal to its own editor only: it keeps input from that editor
// (and from the editor's dialogs behind it), and every other editor of the
// process goes on taking clicks and keys.
TEST_F (EditorModalsTest, ADialogBlocksItsOwnEditorOnly)
{
    juce::Component insideA, insideB;
    a.addAndMakeVisible (insideA);
    b.addAndMakeVisible (insideB);
    auto blocked = [] (const juce::Component& c) { return c.isCurrentlyBlockedByAnotherModalComponent(); };

    Modal dialogA, dialogB, laterA;
    juce::Component field;
    dialogA.addAndMakeVisible (field);
    clickOpening (a, modalsA, dialogA);
    EXPECT_TRUE (blocked (a) && blocked (insideA));
    EXPECT_FALSE (blocked (b) || blocked (insideB));
    EXPECT_FALSE (blocked (dialogA) || blocked (field));

    // B's own dialog beside A's: each blocks its own editor, neither the other's.
    clickOpening (b, modalsB, dialogB);
    EXPECT_TRUE (blocked (a) && blocked (b) && blocked (insideB));
    EXPECT_FALSE (blocked (dialogA) || blocked (field) || blocked (dialogB));

    // A dialog A opens over its first one blocks that one too.
    clickOpening (a, modalsA, laterA);
    EXPECT_TRUE (blocked (dialogA) && blocked (field));
    EXPECT_FALSE (blocked (dialogB) || blocked (laterA));

    for (auto* dialog : { &laterA, &dialogA })
        dialog->exitModalState (1);
    EXPECT_FALSE (blocked (a) || blocked (insideA));
    EXPECT_TRUE (blocked (b));
}

// A modal component nobody claimed (a program's own, JUCE's) blocks every
// editor, as JUCE's always did.
TEST_F (EditorModalsTest, AModalNoEditorClaimedBlocksEveryEditor)
{
    Modal foreign;
    foreign.open();
    EXPECT_TRUE (a.isCurrentlyBlockedByAnotherModalComponent());
    EXPECT_TRUE (b.isCurrentlyBlockedByAnotherModalComponent());
    EXPECT_FALSE (modalsA.owns (foreign) || modalsB.owns (foreign));
}

// Another editor's menu or dialog is one that editor claimed; one nobody has
// claimed yet (a dialog a pick has just opened) is no other editor's, as it
// may still become this one's.
TEST_F (EditorModalsTest, AModalIsAnotherEditorsOnlyOnceThatEditorClaimedIt)
{
    Modal dialog;
    dialog.open();
    EXPECT_FALSE (modalsA.isAnotherEditors (dialog) || modalsB.isAnotherEditors (dialog));

    modalsA.claimNew();
    ASSERT_TRUE (modalsA.owns (dialog));
    EXPECT_FALSE (modalsA.isAnotherEditors (dialog));
    EXPECT_TRUE (modalsB.isAnotherEditors (dialog));

    dialog.exitModalState (1);
    ASSERT_TRUE (pumpUntil ([&dialog] { return dialog.result == 1; }));
    EXPECT_FALSE (modalsA.isAnotherEditors (dialog) || modalsB.isAnotherEditors (dialog));
}

// A component that ends and goes modal again is claimed anew, by the editor
// whose click opened it this time.
TEST_F (EditorModalsTest, AModalOpenedAgainIsClaimedAgain)
{
    Modal dialog;
    clickOpening (a, modalsA, dialog);
    ASSERT_TRUE (modalsA.owns (dialog));
    dialog.exitModalState (1);
    ASSERT_TRUE (pumpUntil ([&dialog] { return dialog.result == 1; }));
    EXPECT_FALSE (modalsA.owns (dialog));

    clickOpening (b, modalsB, dialog);
    EXPECT_TRUE (modalsB.owns (dialog));
    EXPECT_FALSE (modalsA.owns (dialog));
    EXPECT_TRUE (b.isCurrentlyBlockedByAnotherModalComponent());
    EXPECT_FALSE (a.isCurrentlyBlockedByAnotherModalComponent());
}

// A window manager's fallback (nobody holds the keyboard once the window that
// had it went) goes to a dialog only while its editor is the one the user
// works in (the one clicked into last; one that has gone still is, until the
// user turns to another) and the editor's window is on the screen. The
// user's own switch to a dialog (Alt+Tab: the keyboard is still in the
// window the user leaves) gives any shown dialog the keyboard, as a click
// into it does, and makes its editor the one in use.
TEST_F (EditorModalsTest, ADialogTakesTheFallbackOnlyWhileItsEditorIsInUseAndTheUsersSwitchAlways)
{
    bool shownA = true;
    modalsA.keyboard.isEditorWindowShown = [&shownA] { return shownA; };
    auto offer = KeyboardOffer::fallback;
    for (auto* modals : { &modalsA, &modalsB })
        modals->keyboard.readOffer = [&offer] { return offer; };
    juce::Component c;
    c.setSize (400, 300);
    auto modalsC = std::make_unique<EditorModals> (c);
    const auto clickInto = [] (juce::Component& editor, EditorModals& modals) {
        modals.mouseDown (makeMouseEvent (editor, { 10.0f, 10.0f }));
    };

    struct Step
    {
        const char* what;
        std::function<void()> act;
        bool takenByA, takenByB;
    };
    const Step fallbacks[] = {
        { "A clicked into", [&] { clickInto (a, modalsA); }, true, false },
        { "B clicked into", [&] { clickInto (b, modalsB); }, false, true },
        { "A clicked into, its window then hidden", [&] { clickInto (a, modalsA), shownA = false; }, false, false },
        { "A's window shown again", [&] { shownA = true; }, true, false },
        { "C clicked into, then gone", [&] { clickInto (c, *modalsC), modalsC.reset(); }, false, false },
        { "B clicked into", [&] { clickInto (b, modalsB); }, false, true },
    };
    for (const auto& step : fallbacks)
    {
        SCOPED_TRACE (step.what);
        step.act();
        EXPECT_EQ (modalsA.keyboard.takesOfferedKeyboard (0), step.takenByA);
        EXPECT_EQ (modalsB.keyboard.takesOfferedKeyboard (0), step.takenByB);
    }

    // B is in use; the user switches to A's dialog, then B's fallback is
    // turned down and A's taken.
    offer = KeyboardOffer::usersSwitch;
    EXPECT_TRUE (modalsA.keyboard.takesOfferedKeyboard (0));
    offer = KeyboardOffer::fallback;
    EXPECT_FALSE (modalsB.keyboard.takesOfferedKeyboard (0));
    EXPECT_TRUE (modalsA.keyboard.takesOfferedKeyboard (0));

    // A dialog of an editor whose window is hidden takes nothing.
    offer = KeyboardOffer::usersSwitch;
    shownA = false;
    EXPECT_FALSE (modalsA.keyboard.takesOfferedKeyboard (0));
}

} // namespace orvanta::test
