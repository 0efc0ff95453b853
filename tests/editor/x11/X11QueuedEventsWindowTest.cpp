// X events that a round trip to the server read into Xlib's queue are handled
// without waiting for another event to come in. Needs a display; ctest runs it
// under a virtual X server (tests/host) and it skips where there is none.

// GoogleTest first: X's headers define names it uses (None).
#include <gtest/gtest.h>

#include "support/HostXWindow.h"

#include "support/XWindowTestSupport.h"

namespace orvanta::test
{

namespace
{
/** Runs the message loop alone, as the program runs it, until `condition`
    holds or three seconds have passed: the tests' own pumping hands JUCE the
    events Xlib has queued, which is what is tested here. */
template <typename Condition> bool loopUntil (Condition&& condition)
{
    const auto deadline = juce::Time::getMillisecondCounter() + 3000;
    while (! condition() && juce::Time::getMillisecondCounter() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    return condition();
}
} // namespace

// A window manager's offer of the keyboard reaches the program's connection,
// and before JUCE reads it a round trip on that connection (as the program's
// own reads of window properties make, from a posted message) moves it into
// Xlib's queue. Nothing else comes in: JUCE read nothing more, and the window
// never took the keyboard (a dialog came up without it until the user pressed
// a key).
TEST (X11QueuedEventsWindowTest, AnEventARoundTripQueuedIsHandledWithoutAnotherComingIn)
{
    if (const auto why = whyWindowTestsCannotRun(); why.isNotEmpty())
        GTEST_SKIP() << why;
    tolerateXErrors();
    auto* x11 = juce::X11Symbols::getInstance();
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    WindowManagerStandIn windowManager;
    ASSERT_NE (windowManager.display, nullptr);

    // A window that paints nothing more once shown: no paint ending wakes JUCE.
    juce::Component window;
    window.setBounds (100, 100, 200, 100);
    window.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    window.setVisible (true);
    const auto handle = (::Window) (juce::pointer_sized_uint) window.getPeer()->getNativeHandle();
    pump (500);
    const auto root = x11->xRootWindow (windowManager.display, x11->xDefaultScreen (windowManager.display));
    x11->xSetInputFocus (windowManager.display, root, RevertToNone, CurrentTime);
    x11->xSync (windowManager.display, False);
    pump (300);
    ASSERT_NE (windowManager.keyboardHolder(), handle);

    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE (round);
        windowManager.offerTheKeyboard (handle);
        {
            juce::XWindowSystemUtilities::ScopedXLock lock;
            x11->xSync (display, False);
        }
        EXPECT_TRUE (loopUntil ([&] { return windowManager.keyboardHolder() == handle; }));
        x11->xSetInputFocus (windowManager.display, root, RevertToNone, CurrentTime);
        x11->xSync (windowManager.display, False);
        pump (300);
    }
    window.removeFromDesktop();
}

} // namespace orvanta::test
