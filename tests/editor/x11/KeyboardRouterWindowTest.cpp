// Where a key goes with two editors in one process, as a plug-in host shows
// several instances: real windows, real keys from xdotool. A key the X server
// delivers to an editor's window is that editor's whichever component JUCE
// counts as focused; a key carries the modifiers the X server sent with it;
// a key typed into a dialog that has ended goes to its editor's window.
// Needs a display and xdotool; ctest runs it under a virtual X server
// (tests/host) and it skips where they are missing.

#include "editor/OrvantaAudioProcessorEditor.h"
#include "editor/x11/KeyboardRouter.h"

#include "support/OpenEditor.h"
#include "support/UiTestHelpers.h"
#include "support/XWindowTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace orvanta::test
{

namespace
{
/** An editor of its own processor in a window of its own at `position`. */
struct EditorWindow : OpenEditor
{
    explicit EditorWindow (juce::Point<int> position)
    {
        if (editor == nullptr)
            return;
        editor->setTopLeftPosition (position);
        editor->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        editor->setVisible (true);
    }
};

unsigned long windowOf (const juce::Component& c)
{
    return (unsigned long) (juce::pointer_sized_uint) c.getPeer()->getNativeHandle();
}

/** Gives `c`'s window the X keyboard, as a click on it does. */
bool focusWindowOf (const juce::Component& c)
{
    return xdotool ({ "windowfocus", "--sync", windowId (c) });
}

class KeyboardRouterWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const auto why = whyWindowTestsCannotRun(); why.isNotEmpty())
            GTEST_SKIP() << why;
        tolerateXErrors();
        clearSettings();
        a = std::make_unique<EditorWindow> (juce::Point<int> { 0, 0 });
        b = std::make_unique<EditorWindow> (juce::Point<int> { 0, 0 });
        ASSERT_NE (a->editor, nullptr);
        ASSERT_NE (b->editor, nullptr);
        pump (300);
    }

    void TearDown() override
    {
        while (auto* modal = juce::ModalComponentManager::getInstance()->getModalComponent (0))
            modal->exitModalState (0);
        pump();
        b.reset();
        a.reset();
        clearSettings();
        PresetManager::getDefaultPresetFolder().deleteRecursively();
    }

    static void clearSettings()
    {
        SettingsStore::getSettingsFile().deleteFile();
        SettingsStore::getBackupFile().deleteFile();
    }

    /** `owner`'s Save Preset dialog, as its preset menu opens it. */
    static juce::AlertWindow* openSaveDialog (OrvantaAudioProcessorEditor& owner)
    {
        HeaderBar::handlePresetMenuResult (juce::Component::SafePointer<HeaderBar> (owner.getHeaderBar()),
                                           HeaderBar::kSavePresetItemId, {});
        pump (300);
        return dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
    }

    std::unique_ptr<EditorWindow> a, b;
};
} // namespace

// B's dialog field is what JUCE counts as focused while the X keyboard is
// with A's window: the field took the keyboard and another client moved it
// on before JUCE heard of it (in a host, the host's window takes it from the
// window manager, and X hands the keys to the editor under the pointer), so
// JUCE never hears that B's dialog lost it. A key delivered to A's window is
// A's: JUCE handed it to B's field, which saved it as part of B's name.
TEST_F (KeyboardRouterWindowTest, AKeyDeliveredToAnEditorsWindowIsThatEditorsWhereverJucesFocusIs)
{
    if (xFocus().isEmpty())
        GTEST_SKIP() << "needs the focus helper (OrvantaSetXFocus)";
    // Apart on the screen, so that each has its own place.
    b->editor->setTopLeftPosition ({ a->editor->getRight() + 20, 0 });
    pump();
    auto* dialog = openSaveDialog (*b->editor);
    ASSERT_NE (dialog, nullptr);
    auto* field = dialog->getTextEditor ("name");
    ASSERT_NE (field, nullptr);
    ASSERT_TRUE (focusWindowOf (*dialog));
    ASSERT_TRUE (xdotool ({ "type", "mix" }));
    ASSERT_TRUE (pumpUntil ([field] { return field->getText() == "mix"; }));

    const auto overA = a->editor->getScreenBounds().getCentre();
    ASSERT_TRUE (xdotool ({ "mousemove", juce::String (overA.x), juce::String (overA.y) }));
    ASSERT_EQ (focusHelper ("pointerroot"), "pointerroot");
    pump (300);
    field->grabKeyboardFocus();
    ASSERT_EQ (focusHelper ("pointerroot"), "pointerroot");
    pump (300);
    ASSERT_EQ (juce::Component::getCurrentlyFocusedComponent(), field);

    const auto viewOfB = b->editor->getViewMode();
    ASSERT_EQ (a->editor->getViewMode(), ViewMode::Spectrum);
    ASSERT_TRUE (xdotool ({ "key", "v" }));
    EXPECT_TRUE (pumpUntil ([this] { return a->editor->getViewMode() == ViewMode::Oscilloscope; }));
    EXPECT_EQ (field->getText(), "mix");
    EXPECT_EQ (b->editor->getViewMode(), viewOfB);
    EXPECT_TRUE (a->editor->hasKeyboardFocus (true));
}

// A window manager's Alt+F4 or Alt+Tab holds the keyboard while Alt goes up:
// the release never reaches the editor, and JUCE counted Alt as held, so V
// came as Alt+V, which the editor leaves to the host. The next key carries
// the modifiers the X server sent with it.
TEST_F (KeyboardRouterWindowTest, AModifierLetGoWhileAnotherClientHeldTheKeyboardIsUpAtTheNextKey)
{
    ASSERT_TRUE (focusWindowOf (*a->editor));
    a->editor->grabKeyboardFocus();
    pump();
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys::currentModifiers.withFlags (juce::ModifierKeys::altModifier);
    ASSERT_TRUE (xdotool ({ "key", "v" }));
    EXPECT_TRUE (pumpUntil ([this] { return a->editor->getViewMode() == ViewMode::Oscilloscope; }));
    EXPECT_FALSE (juce::ModifierKeys::currentModifiers.isAltDown());
}

// Where the router hands JUCE a key delivered to each window: a dialog's
// while it is up, its editor's once it has ended (the user finished it and
// typed on before its window went), its own again once the editor is gone.
TEST_F (KeyboardRouterWindowTest, AKeyDeliveredToADialogThatHasEndedGoesToItsEditorsWindow)
{
    auto router = KeyboardRouter::acquire();
    ASSERT_NE (router, nullptr);
    auto* dialog = openSaveDialog (*a->editor);
    ASSERT_NE (dialog, nullptr);
    const auto dialogWindow = windowOf (*dialog);
    const auto editorWindow = windowOf (*a->editor);

    using P = KeyboardPlace;
    const auto delivered = [&router] (unsigned long window) { return router->deliver (window); };
    EXPECT_EQ (delivered (dialogWindow).place, P::openDialog);
    EXPECT_EQ (delivered (dialogWindow).window, dialogWindow);
    EXPECT_EQ (delivered (editorWindow).place, P::editorWindow);
    EXPECT_EQ (delivered (editorWindow).window, editorWindow);
    EXPECT_EQ (delivered (windowOf (*b->editor)).window, windowOf (*b->editor));
    EXPECT_EQ (delivered (1).place, P::elsewhere);

    dialog->exitModalState (0);
    EXPECT_EQ (delivered (dialogWindow).place, P::endedDialog);
    EXPECT_EQ (delivered (dialogWindow).window, editorWindow);
    a.reset();
    EXPECT_EQ (delivered (dialogWindow).place, P::endedDialog);
    EXPECT_EQ (delivered (dialogWindow).window, dialogWindow);

    // Once its window is gone no key comes to it, and the router forgets it.
    pump (300);
    EXPECT_EQ (delivered (dialogWindow).place, P::elsewhere);
}

} // namespace orvanta::test
