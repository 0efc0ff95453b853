// Where the keyboard focus goes decides whether a plug-in editor keeps the
// keys: tested with real X windows, since a popup menu is told apart by its
// window. Needs a display; ctest runs it under a virtual X server
// (tests/host) and it skips where there is none.

#include "editor/KeyboardEngagement.h"

#include "support/UiTestHelpers.h"
#include "support/XWindowTestSupport.h"

#include <gtest/gtest.h>

namespace orvanta::test
{

namespace
{
/** A window holding one component that takes the keyboard focus. */
struct FocusWindow : public juce::Component
{
    FocusWindow (int styleFlags, juce::Rectangle<int> area)
    {
        item.setWantsKeyboardFocus (true);
        addAndMakeVisible (item);
        setBounds (area);
        item.setBounds (getLocalBounds().reduced (4));
        addToDesktop (styleFlags);
        setVisible (true);
    }

    /** Gives `item` the keyboard focus and lets the desktop tell its listeners. */
    void focusItem()
    {
        item.grabKeyboardFocus();
        pump (200);
    }

    juce::Component item;
};
} // namespace

TEST (KeyboardEngagementWindowTest, APopupWindowOfItsOwnKeepsTheEngagementAnotherWindowEndsIt)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "needs a display";
    tolerateXErrors();

    FocusWindow editor (juce::ComponentPeer::windowAppearsOnTaskbar, { 100, 100, 300, 200 });
    KeyboardEngagement engagement (editor, true);
    pump (300);
    engagement.mouseDown (makeMouseEvent (editor.item, { 2.0f, 2.0f }));
    editor.focusItem();
    ASSERT_TRUE (engagement.engaged);

    // What a popup menu's window is: temporary.
    FocusWindow popup (juce::ComponentPeer::windowIsTemporary, { 150, 320, 120, 60 });
    pump (300);
    popup.focusItem();
    ASSERT_EQ (juce::Component::getCurrentlyFocusedComponent(), &popup.item);
    EXPECT_TRUE (engagement.engaged);

    FocusWindow other (juce::ComponentPeer::windowAppearsOnTaskbar, { 500, 100, 200, 100 });
    pump (300);
    other.focusItem();
    ASSERT_EQ (juce::Component::getCurrentlyFocusedComponent(), &other.item);
    EXPECT_FALSE (engagement.engaged);
}

} // namespace orvanta::test
