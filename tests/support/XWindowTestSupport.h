#pragma once

// What the tests that open a real X11 window share: survive X errors, let the
// message loop run, and drive the window with xdotool.

#include "support/PumpUntil.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <dlfcn.h>

namespace orvanta::test
{

/** JUCE installs its tolerant X error handler only inside a JUCEApplication,
    which a test process is not. On a server without a window manager the atom
    "WM_STATE" does not exist, so JUCE's first window-state query fails, and
    Xlib's default handler would end the process: ignore X errors, as the
    program does. */
inline void tolerateXErrors()
{
    using ErrorHandler = int (*) (void*, void*);
    using SetErrorHandler = ErrorHandler (*) (ErrorHandler);
    if (auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD))
        if (auto set = reinterpret_cast<SetErrorHandler> (dlsym (x11, "XSetErrorHandler")))
            set ([] (void*, void*) { return 0; });
}

/** Why a test that drives real X windows with xdotool cannot run here, or
    nothing where it can. */
inline juce::String whyWindowTestsCannotRun()
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return "needs a display";
    if (! juce::File ("/usr/bin/xdotool").existsAsFile())
        return "needs xdotool";
    return {};
}

/** Lets the message loop deliver what the X server sent for `ms`. */
inline void pump (int ms = 150)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
    for (auto now = juce::Time::getMillisecondCounter(); now < end; now = juce::Time::getMillisecondCounter())
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (juce::jmin (10, (int) (end - now)));
        deliverXEventsAlreadyRead();
    }
}

/** Runs xdotool while the message loop delivers what it sends. */
inline bool xdotool (juce::StringArray arguments)
{
    arguments.insert (0, "xdotool");
    juce::ChildProcess process;
    if (! process.start (arguments))
        return false;
    while (process.isRunning())
        pump (20);
    pump (150);
    return process.getExitCode() == 0;
}

/** The X window id of `c`'s window, as xdotool and the focus helper name it. */
inline juce::String windowId (const juce::Component& c)
{
    return juce::String ((juce::pointer_sized_uint) c.getPeer()->getNativeHandle());
}

/** Runs the focus helper, another X client, with one argument; returns
    where it saw the focus, or nothing when it could not run. The message loop does not
    run meanwhile, so the window has not answered yet. */
inline juce::String focusHelper (const juce::String& argument)
{
#ifdef ORVANTA_SET_X_FOCUS
    juce::ChildProcess helper;
    if (! helper.start (juce::StringArray { ORVANTA_SET_X_FOCUS, argument }))
        return {};
    const auto output = helper.readAllProcessOutput().trim();
    return helper.waitForProcessToFinish (5000) && helper.getExitCode() == 0 ? output : juce::String();
#else
    juce::ignoreUnused (argument);
    return {};
#endif
}

/** Where the X server has the keyboard: "root", "pointerroot", "none" or a
    window's id. */
inline juce::String xFocus()
{
    return focusHelper ("--query");
}
} // namespace orvanta::test
