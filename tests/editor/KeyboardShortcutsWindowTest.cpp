// The shortcut table behind a real X11 window, fed the way the editor feeds it,
// with real key and wheel events from xdotool: letters arrive lower case,
// Shift+1 as '!', Ctrl alone only as a modifier change, and Ctrl+wheel over a
// child both zooms the child and reaches the table; what a text field does not
// take for itself fires nothing. Needs a display and
// xdotool; ctest runs it under a virtual X server (tests/host) and it skips
// where either is missing.

#include "editor/KeyboardShortcuts.h"

#include "support/XWindowTestSupport.h"

#include <gtest/gtest.h>

namespace orvanta::test
{

namespace
{
/** Stands in for the spectrum: counts the wheel steps it zooms by. */
struct Plot : public juce::Component
{
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails&) override
    {
        if (e.mods.isCtrlDown())
            ++ctrlWheelSteps;
    }

    int ctrlWheelSteps = 0;
};

/** Forwards to the table exactly what the editor forwards. */
class KeyHost : public juce::Component,
                private juce::KeyListener
{
public:
    explicit KeyHost (KeyboardShortcuts& table) : shortcuts (table)
    {
        setWantsKeyboardFocus (true);
        addKeyListener (this);
        addMouseListener (&shortcuts, true);
        addAndMakeVisible (plot);
        addAndMakeVisible (field);
    }

    ~KeyHost() override
    {
        removeMouseListener (&shortcuts);
        removeKeyListener (this);
    }

    void resized() override
    {
        auto area = getLocalBounds().reduced (40);
        field.setBounds (area.removeFromTop (24));
        plot.setBounds (area);
    }
    void modifierKeysChanged (const juce::ModifierKeys&) override { shortcuts.handleModifierKeys(); }

    Plot plot;
    /** Like the preset-name field: Tab is not typed into it, so it comes up
        to the editor's key handling. */
    juce::TextEditor field;

private:
    bool keyPressed (const juce::KeyPress& key, juce::Component*) override { return shortcuts.handleKeyPress (key); }
    bool keyStateChanged (bool isKeyDown, juce::Component*) override
    {
        return shortcuts.handleKeyStateChanged (isKeyDown);
    }

    KeyboardShortcuts& shortcuts;
};

class KeyboardShortcutsWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const auto why = whyWindowTestsCannotRun(); why.isNotEmpty())
            GTEST_SKIP() << why;
        tolerateXErrors();

        KeyboardShortcuts::Callbacks callbacks;
        callbacks.isReferenceAvailable = [] { return true; };
        callbacks.getPillState = [this] {
            PillState state;
            state.listening = listening;
            return state;
        };
        callbacks.setListening = [this] (bool on) {
            listening = on;
            log.add ("listen " + juce::String (on ? "on" : "off"));
        };
        callbacks.togglePrimary = [this] { log.add ("primary"); };
        callbacks.togglePrimaryOutput = [this] { log.add ("primary output"); };
        callbacks.toggleGhost = [this] { log.add ("ghost"); };
        callbacks.cycleChannelMode = [this] { log.add ("mode"); };
        shortcuts.setCallbacks (std::move (callbacks));

        host.setBounds (100, 100, 400, 300);
        host.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        host.setVisible (true);
        pump (300);

        auto* peer = host.getPeer();
        ASSERT_NE (peer, nullptr);
        const auto window = juce::String ((juce::pointer_sized_uint) peer->getNativeHandle());
        ASSERT_TRUE (xdotool ({ "windowfocus", "--sync", window }));
        host.grabKeyboardFocus();
        pump (100);
        ASSERT_TRUE (host.hasKeyboardFocus (true));

        const auto centre = host.plot.getScreenBounds().getCentre();
        ASSERT_TRUE (xdotool ({ "mousemove", juce::String (centre.x), juce::String (centre.y) }));
        pump (100);
    }

    juce::String takeLog()
    {
        const auto text = log.joinIntoString (", ");
        log.clear();
        return text;
    }

    bool listening = false;
    juce::StringArray log;
    KeyboardShortcuts shortcuts;
    KeyHost host { shortcuts };
};
} // namespace

TEST_F (KeyboardShortcutsWindowTest, RealKeysAndTheCtrlTapReachTheTable)
{
    ASSERT_TRUE (xdotool ({ "key", "r" }));
    EXPECT_EQ (takeLog().toStdString(), "listen on");

    ASSERT_TRUE (xdotool ({ "key", "g", "shift+g", "1", "shift+1" }));
    EXPECT_EQ (takeLog().toStdString(), "ghost, ghost, primary, primary output");

    // Ctrl with a key goes to the host and is no tap.
    ASSERT_TRUE (xdotool ({ "key", "ctrl+r" }));
    EXPECT_EQ (takeLog().toStdString(), "");

    // Press, hold, release, press, release: one toggle per tap.
    ASSERT_TRUE (xdotool ({ "keydown", "ctrl", "sleep", "0.5", "keyup", "ctrl" }));
    EXPECT_EQ (takeLog().toStdString(), "listen off");
    ASSERT_TRUE (xdotool ({ "keydown", "ctrl", "keyup", "ctrl" }));
    EXPECT_EQ (takeLog().toStdString(), "listen on");

    // Ctrl+wheel over the plot zooms it and leaves listening alone.
    ASSERT_TRUE (xdotool ({ "keydown", "ctrl", "click", "4", "click", "5", "keyup", "ctrl" }));
    EXPECT_EQ (host.plot.ctrlWheelSteps, 2);
    EXPECT_EQ (takeLog().toStdString(), "");
    EXPECT_TRUE (listening);
}

TEST_F (KeyboardShortcutsWindowTest, KeysTypedIntoATextFieldFireNothing)
{
    host.field.grabKeyboardFocus();
    pump (100);
    ASSERT_TRUE (host.field.hasKeyboardFocus (false));

    ASSERT_TRUE (xdotool ({ "key", "g", "Tab", "shift+1" }));
    EXPECT_EQ (takeLog().toStdString(), "");
    EXPECT_EQ (host.field.getText(), "g!");

    host.grabKeyboardFocus();
    pump (100);
    ASSERT_TRUE (xdotool ({ "key", "Tab" }));
    EXPECT_EQ (takeLog().toStdString(), "mode");
}

} // namespace orvanta::test
