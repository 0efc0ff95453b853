// X errors raised on JUCE's own X connection are taken by the guard, errors on
// any other connection reach the handler that was in place, and the handler
// goes back when the last holder lets go. Needs a display; ctest runs it
// under a virtual X server (tests/host) and it skips where there is none.

// GoogleTest first: X's headers define names it uses (None).
#include <gtest/gtest.h>

// The test's own connection is made with JUCE's table of Xlib functions, which
// comes only with the X headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "editor/x11/X11ErrorGuard.h"

#include "support/XWindowTestSupport.h"

#include <vector>

namespace orvanta::test
{

namespace
{
/** The handler a host installs: it notes the connection of every error. */
struct CountingHandler
{
    static inline std::vector<::Display*> seen;

    static int note (::Display* display, XErrorEvent*)
    {
        seen.push_back (display);
        return 0;
    }
};

int anotherHandler (::Display*, XErrorEvent*)
{
    return 0;
}

class X11ErrorGuardWindowTest : public ::testing::Test
{
protected:
    // JUCE drops and makes its table of Xlib functions with its window system.
    juce::X11Symbols* const x11 = juce::X11Symbols::getInstance();

    void SetUp() override
    {
        auto* windowSystem = juce::XWindowSystem::getInstance();
        if (windowSystem == nullptr || windowSystem->getDisplay() == nullptr)
            GTEST_SKIP() << "no X display";
        juceDisplay = windowSystem->getDisplay();
        own = x11->xOpenDisplay (nullptr);
        ASSERT_NE (own, nullptr);

        // A window that existed once: any request on it fails with BadWindow.
        XSetWindowAttributes attributes {};
        gone = x11->xCreateWindow (own, x11->xRootWindow (own, x11->xDefaultScreen (own)), 0, 0, 10, 10, 0,
                                   CopyFromParent, InputOutput, nullptr, 0, &attributes);
        x11->xDestroyWindow (own, gone);
        x11->xSync (own, False);

        before = x11->xSetErrorHandler (CountingHandler::note);
        CountingHandler::seen.clear();
    }

    void TearDown() override
    {
        if (own == nullptr)
            return;
        x11->xSetErrorHandler (before);
        x11->xCloseDisplay (own);
    }

    /** A request on the window that is gone, answered before this returns. */
    void raiseBadWindow (::Display* display)
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        XWindowAttributes attributes;
        x11->xGetWindowAttributes (display, gone, &attributes);
        x11->xSync (display, False);
    }

    XErrorHandler handlerInPlace() const
    {
        const auto inPlace = x11->xSetErrorHandler (anotherHandler);
        x11->xSetErrorHandler (inPlace);
        return inPlace;
    }

    ::Display* juceDisplay = nullptr;
    ::Display* own = nullptr;
    ::Window gone = 0;
    XErrorHandler before = nullptr;
};
} // namespace

TEST_F (X11ErrorGuardWindowTest, TakesTheErrorsOfJucesConnectionOnlyAndStepsAsideWhenReleased)
{
    auto guard = X11ErrorGuard::acquire();
    ASSERT_NE (guard, nullptr);
    EXPECT_EQ (X11ErrorGuard::acquire(), guard) << "one guard serves the process";

    const int takenBefore = X11ErrorGuard::errorsTaken();
    raiseBadWindow (juceDisplay);
    EXPECT_EQ (X11ErrorGuard::errorsTaken(), takenBefore + 1);
    EXPECT_TRUE (CountingHandler::seen.empty()) << "an error of JUCE's connection reached the host's handler";

    raiseBadWindow (own);
    ASSERT_EQ (CountingHandler::seen.size(), 1u) << "an error of another connection did not reach the host's handler";
    EXPECT_EQ (CountingHandler::seen[0], own);
    EXPECT_EQ (X11ErrorGuard::errorsTaken(), takenBefore + 1);

    // A second holder (another editor, a processor) keeps it in place.
    auto second = X11ErrorGuard::acquire();
    guard.reset();
    raiseBadWindow (juceDisplay);
    EXPECT_EQ (X11ErrorGuard::errorsTaken(), takenBefore + 2);
    EXPECT_EQ (CountingHandler::seen.size(), 1u);

    second.reset();
    EXPECT_EQ (handlerInPlace(), &CountingHandler::note) << "the host's handler is not back";
    raiseBadWindow (juceDisplay);
    EXPECT_EQ (CountingHandler::seen.size(), 2u) << "released, the guard still takes errors";
    EXPECT_EQ (X11ErrorGuard::errorsTaken(), takenBefore + 2);
}

TEST_F (X11ErrorGuardWindowTest, LeavesAHandlerInstalledAfterItInPlace)
{
    auto guard = X11ErrorGuard::acquire();
    ASSERT_NE (guard, nullptr);
    const auto guardHandler = x11->xSetErrorHandler (anotherHandler);
    EXPECT_NE (guardHandler, &CountingHandler::note);

    guard.reset();
    EXPECT_EQ (handlerInPlace(), &anotherHandler) << "the guard removed a handler that came after it";

    // A guard acquired again goes in front of the newest handler.
    guard = X11ErrorGuard::acquire();
    EXPECT_EQ (handlerInPlace(), guardHandler);
    guard.reset();
    EXPECT_EQ (handlerInPlace(), &anotherHandler);
}

} // namespace orvanta::test
