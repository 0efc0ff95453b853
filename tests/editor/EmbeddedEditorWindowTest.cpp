// An editor embedded in a plug-in host's window, as a host shows it: a real X
// window of another connection stands in for the host's. Needs a display;
// ctest runs it under a virtual X server (tests/host) and it skips where
// there is none.

// GoogleTest first: X's headers define names it uses (None).
#include <gtest/gtest.h>

#include "support/HostXWindow.h"

#include "editor/EditorModals.h"

#include "support/UiTestHelpers.h"
#include "support/XWindowTestSupport.h"

#include <unistd.h>

namespace orvanta::test
{

namespace
{
/** An editor in a host window of its own at `area`. */
struct EmbeddedEditor
{
    explicit EmbeddedEditor (juce::Rectangle<int> area) : host ((long) getpid(), area)
    {
        editor.setBounds (area.withZeroOrigin());
        editor.addToDesktop (0, reinterpret_cast<void*> (host.window));
        editor.setVisible (true);
    }

    ~EmbeddedEditor() { editor.removeFromDesktop(); }

    HostTopLevel host;
    juce::Component editor;
};

} // namespace

// A host hides the window it put the editor in when the user closes it, and
// tells the plug-in nothing: the editor is then off the screen, and what it
// opened ends as cancelled.
TEST (EmbeddedEditorWindowTest, AnEditorWhoseHostWindowIsHiddenIsOffTheScreenAndItsDialogsEnd)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "needs a display";
    tolerateXErrors();

    EmbeddedEditor a ({ 100, 100, 300, 200 });
    EditorModals modals (a.editor);
    pump (300);
    ASSERT_TRUE (isEditorWindowOnScreen (a.editor));

    // A dialog of the editor's, opened by a click into it.
    juce::Component dialog;
    int result = -1;
    modals.mouseDown (makeMouseEvent (a.editor, { 10.0f, 10.0f }));
    dialog.enterModalState (false, juce::ModalCallbackFunction::create ([&result] (int r) { result = r; }));
    modals.mouseUp (makeMouseEvent (a.editor, { 10.0f, 10.0f }));
    ASSERT_TRUE (modals.owns (dialog));
    pump (300);
    ASSERT_EQ (result, -1);

    a.host.setMapped (false);
    EXPECT_TRUE (pumpUntil ([&a] { return ! isEditorWindowOnScreen (a.editor); }));
    EXPECT_TRUE (pumpUntil ([&result] { return result == 0; }));
    a.host.setMapped (true);
    EXPECT_TRUE (pumpUntil ([&a] { return isEditorWindowOnScreen (a.editor); }));
}

} // namespace orvanta::test
