// The game with real X keys in a real window: a held arrow key moves the
// cannon while the overlay has the focus, and stops counting when the focus
// goes elsewhere while the key is still held. Escape, typed for real, asks to
// close. Needs a display and xdotool; ctest runs it under a virtual X server
// (tests/host), and skips it where there is none.

#include "editor/SpaceInvadersOverlay.h"

#include "support/XWindowTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace orvanta::test
{

namespace
{
bool xdotool (const char* arguments)
{
    return std::system ((juce::String ("xdotool ") + arguments + " >/dev/null 2>&1").toRawUTF8()) == 0;
}

class SpaceInvadersOverlayWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "needs a display";
        if (std::system ("command -v xdotool >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "needs xdotool";
        tolerateXErrors();

        other.setWantsKeyboardFocus (true);
        other.setBounds (500, 0, 100, 100);
        other.addToDesktop (0);
        other.setVisible (true);

        overlay.setBounds (0, 0, 448, 512);
        overlay.addToDesktop (0);
        overlay.setVisible (true);
        overlay.getGame().lives = 1000; // no bomb ends the round during the test
        pump();
        overlay.grabKeyboardFocus();
        pump();
    }

    void TearDown() override
    {
        xdotool ("keyup Left");
        pump (50);
    }

    juce::Component other;
    SpaceInvadersOverlay overlay;
};
} // namespace

TEST_F (SpaceInvadersOverlayWindowTest, AHeldKeyCountsOnlyWhileTheOverlayHasTheFocus)
{
    ASSERT_TRUE (overlay.hasKeyboardFocus (true));
    const float start = overlay.getGame().cannonX;

    ASSERT_TRUE (xdotool ("keydown Left"));
    // A loaded machine may deliver the key late; it must arrive, and move the
    // cannon left, within a few seconds.
    EXPECT_TRUE (pumpUntil ([&] { return overlay.getGame().cannonX < start - 2.0f; }, 3000))
        << "cannon at " << overlay.getGame().cannonX << ", started at " << start << " after "
        << overlay.getGame().tickCount << " ticks";

    // The focus moves to another window while Left is still held.
    other.grabKeyboardFocus();
    pump();
    ASSERT_FALSE (overlay.hasKeyboardFocus (true));
    ASSERT_TRUE (juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::leftKey));
    const float atFocusLoss = overlay.getGame().cannonX;
    const int ticks = overlay.getGame().tickCount;
    pump (200);
    EXPECT_GT (overlay.getGame().tickCount, ticks) << "the round goes on";
    EXPECT_EQ (overlay.getGame().cannonX, atFocusLoss);

    ASSERT_TRUE (xdotool ("keyup Left"));
    pump (50);
}

TEST_F (SpaceInvadersOverlayWindowTest, EscapeTypedForRealAsksToClose)
{
    ASSERT_TRUE (overlay.hasKeyboardFocus (true));
    int closes = 0;
    overlay.onClose = [&closes] { ++closes; };
    ASSERT_TRUE (xdotool ("key Escape"));
    pump();
    EXPECT_EQ (closes, 1);
}

} // namespace orvanta::test
