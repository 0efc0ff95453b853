// The Keys page in a real X11 window behind a key handler that forwards to the
// shortcut table as the editor does, driven by xdotool: after real clicks on
// the "Keys" tab and on key buttons, Return, the arrow keys and Shift+2 reach
// the capture. A focused button would take Return, and a focused viewport or
// combo box the arrow keys, before the editor saw them. Needs a display and
// xdotool; ctest runs it under a virtual X server and it skips where either is
// missing.

#include "preferences/PreferenceTestSupport.h"

#include "support/XWindowTestSupport.h"

#include <gtest/gtest.h>

namespace orvanta::test
{

namespace
{
/** Stands in for the editor: focusable, and its own key listener. */
class KeyHost : public juce::Component,
                private juce::KeyListener
{
public:
    explicit KeyHost (KeyboardShortcuts& table) : shortcuts (table)
    {
        setWantsKeyboardFocus (true);
        addKeyListener (this);
    }
    ~KeyHost() override { removeKeyListener (this); }

private:
    bool keyPressed (const juce::KeyPress& key, juce::Component*) override { return shortcuts.handleKeyPress (key); }

    KeyboardShortcuts& shortcuts;
};
} // namespace

class KeysTabWindowTest : public PreferencesTest
{
protected:
    void SetUp() override
    {
        PreferencesTest::SetUp();
        if (const auto why = whyWindowTestsCannotRun(); why.isNotEmpty())
            GTEST_SKIP() << why;
        tolerateXErrors();

        auto& p = openPanel();
        p.setKeyboardShortcuts (&table);
        p.loadKeyMap();
        host.addAndMakeVisible (p);
        host.setBounds (100, 100, 620, 550);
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
    }

    void TearDown() override
    {
        host.removeAllChildren();
        host.removeFromDesktop();
        PreferencesTest::TearDown();
    }

    static bool clickOn (juce::Component& c)
    {
        const auto centre = c.getScreenBounds().getCentre();
        return xdotool ({ "mousemove", "--sync", juce::String (centre.x), juce::String (centre.y), "click", "1" });
    }

    /** A real click on a row's key button, then a real key. A loaded
        machine delivers either late, so each is waited for. */
    int capture (int row, const char* key)
    {
        auto& page = panel->getKeysTab();
        const auto before = page.getKeyCodes()[(size_t) row];
        if (! clickOn (page.getKeyButton (row)) || ! pumpUntil ([&] { return page.getCaptureIndex() == row; }))
            return -1;
        if (! xdotool ({ "key", key }))
            return -1;
        pumpUntil ([&] { return page.getCaptureIndex() != row || page.getKeyCodes()[(size_t) row] != before; });
        return page.getKeyCodes()[(size_t) row];
    }

    KeyboardShortcuts table;
    KeyHost host { table };
};

TEST_F (KeysTabWindowTest, ReturnArrowsAndShift2ReachTheCapture)
{
    ASSERT_TRUE (clickOn (panel->getTabButton (PreferencePanel::keysTab)));
    pumpUntil ([this] { return panel->getCurrentTab() == PreferencePanel::keysTab; });
    ASSERT_EQ (panel->getCurrentTab(), PreferencePanel::keysTab);
    auto& page = panel->getKeysTab();

    EXPECT_EQ (capture (KeyboardShortcuts::primary, "Return"), 13);
    EXPECT_EQ (capture (KeyboardShortcuts::ghost, "Up"), juce::KeyPress::upKey);
    EXPECT_EQ (capture (KeyboardShortcuts::reference, "shift+2"), '2');
    EXPECT_EQ (capture (KeyboardShortcuts::freeze, "Delete"), juce::KeyPress::deleteKey);

    // Even when the switch above the list held the focus before, the capture
    // gets Down and the switch stays as it was.
    page.getShortcutsBox().grabKeyboardFocus();
    pump (100);
    ASSERT_TRUE (page.getShortcutsBox().hasKeyboardFocus (false));
    EXPECT_EQ (capture (KeyboardShortcuts::hold, "Down"), juce::KeyPress::downKey);
    EXPECT_EQ (page.getShortcutsBox().getText(), "On");

    EXPECT_EQ (page.getKeyButton (KeyboardShortcuts::primary).getButtonText(), "Return");
    EXPECT_EQ (page.getKeyButton (KeyboardShortcuts::ghost).getButtonText(), "Up");
    // The editor's table still has its keys until "Save".
    EXPECT_EQ (table.keys, KeyboardShortcuts::kDefaultKeys);
}

} // namespace orvanta::test
