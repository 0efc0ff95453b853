// Editors embedded in a plug-in host's windows, as a host shows several
// instances: real X windows of another connection stand in for the host's, and
// xdotool clicks as a user does. Needs a display and xdotool; ctest runs it
// under a virtual X server (tests/host) and it skips where they are missing.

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
/** Stands in for an editor: counts the presses that reach it. */
struct ClickTarget : public juce::Component
{
    void mouseDown (const juce::MouseEvent&) override { ++presses; }
    int presses = 0;
};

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

    juce::Point<int> screenPoint (int x, int y) const { return host.area.getPosition() + juce::Point<int> { x, y }; }

    HostTopLevel host;
    ClickTarget editor;
};

bool needsSkipping (juce::String& why)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        why = "needs a display";
    else if (! juce::File ("/usr/bin/xdotool").existsAsFile())
        why = "needs xdotool";
    return why.isNotEmpty();
}
} // namespace

// JUCE sees every embedded window at one place on the screen; the editor
// brought to the front last (as JUCE brings the one whose menu closed) must
// not take a click that the X server gave another, even one that arrives
// with the pointer's first move into it.
TEST (EmbeddedEditorsWindowTest, AQuickClickIntoOneEditorReachesItNotTheOneInFront)
{
    if (juce::String why; needsSkipping (why))
        GTEST_SKIP() << why;
    tolerateXErrors();

    EmbeddedEditor a ({ 100, 100, 300, 200 }), b ({ 500, 100, 300, 200 });
    pump (300);
    a.editor.toFront (true);
    const auto inA = a.screenPoint (150, 100), inB = b.screenPoint (150, 100);
    ASSERT_TRUE (xdotool ({ "mousemove", juce::String (inA.x), juce::String (inA.y) }));
    ASSERT_TRUE (xdotool ({ "mousemove", juce::String (inB.x), juce::String (inB.y), "click", "1" }));
    EXPECT_EQ (b.editor.presses, 1);
    EXPECT_EQ (a.editor.presses, 0);
}

// A host hides the window it put the editor in when the user closes it, and
// tells the plug-in nothing: the editor is then off the screen, and what it
// opened ends as cancelled.
TEST (EmbeddedEditorsWindowTest, AnEditorWhoseHostWindowIsHiddenIsOffTheScreenAndItsDialogsEnd)
{
    if (juce::String why; needsSkipping (why))
        GTEST_SKIP() << why;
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
