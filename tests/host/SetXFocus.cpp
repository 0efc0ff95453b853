// Another X client that moves the keyboard focus, as a desktop or another
// program may: to the root window, to PointerRoot (the window under the
// pointer), to None, or to a window by its id; or tells where the focus is,
// once or every 10 ms for a while.
// Usage: OrvantaSetXFocus root|pointerroot|none|<window id>
//        OrvantaSetXFocus --query
//        OrvantaSetXFocus --watch MILLISECONDS
//        OrvantaSetXFocus --keys <window id> MILLISECONDS
// The first two print where the focus is then: root, pointerroot, none or the
// window's id in decimal, as xdotool does. --watch prints it every 10 ms, each
// line the milliseconds since the watch began and where the focus was.
// --keys prints the name of each key pressed in the window for a while, as
// X delivers it there (typed there, or sent there by another client: a
// plug-in passing on a key to its host), one line each, once the window is
// watched ("watching" first).

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace
{
// Where the server has the keyboard now.
std::string describeFocus (Display* display, Window root)
{
    Window focused = None;
    int revertTo = 0;
    XGetInputFocus (display, &focused, &revertTo);
    if (focused == root)
        return "root";
    if (focused == PointerRoot)
        return "pointerroot";
    if (focused == None)
        return "none";
    return std::to_string ((unsigned long) focused);
}

// Each sample 10 ms after the one before it was due, however long a round
// trip to the server took, so that a hand-over lasting one interval shows.
void watchFocus (Display* display, Window root, long milliseconds)
{
    using Clock = std::chrono::steady_clock;
    constexpr auto interval = std::chrono::milliseconds (10);
    const auto start = Clock::now();
    for (auto due = start; due - start <= std::chrono::milliseconds (milliseconds); due += interval)
    {
        std::this_thread::sleep_until (due);
        const auto at = std::chrono::duration_cast<std::chrono::milliseconds> (Clock::now() - start).count();
        std::printf ("%ld %s\n", (long) at, describeFocus (display, root).c_str());
    }
}
// The presses X delivers to `window` until the time is up.
void watchKeys (Display* display, Window window, long milliseconds)
{
    using Clock = std::chrono::steady_clock;
    XSelectInput (display, window, KeyPressMask);
    XSync (display, False);
    std::printf ("watching\n");
    std::fflush (stdout);
    const auto end = Clock::now() + std::chrono::milliseconds (milliseconds);
    for (auto now = Clock::now(); now < end; now = Clock::now())
    {
        if (XPending (display) == 0)
        {
            pollfd readable { ConnectionNumber (display), POLLIN, 0 };
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (end - now).count();
            poll (&readable, 1, (int) left);
            continue;
        }
        XEvent event;
        XNextEvent (display, &event);
        if (event.type != KeyPress)
            continue;
        const auto* name = XKeysymToString (XLookupKeysym (&event.xkey, 0));
        std::printf ("%s\n", name != nullptr ? name : "?");
        std::fflush (stdout);
    }
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: %s root|pointerroot|none|<window id>|--query|--watch MILLISECONDS|--keys <window id> MILLISECONDS\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
    {
        std::fprintf (stderr, "no X display\n");
        return 1;
    }
    const Window root = DefaultRootWindow (display);
    const std::string target = argv[1];

    if (target == "--keys" && argc > 3)
    {
        watchKeys (display, (Window) std::strtoul (argv[2], nullptr, 0), std::strtol (argv[3], nullptr, 10));
        XCloseDisplay (display);
        return 0;
    }
    if (target == "--query" || target == "--watch")
    {
        if (target == "--query")
            std::printf ("%s\n", describeFocus (display, root).c_str());
        else
            watchFocus (display, root, argc > 2 ? std::strtol (argv[2], nullptr, 10) : 1000);
        XCloseDisplay (display);
        return 0;
    }

    Window window = None;
    if (target == "root")
        window = root;
    else if (target == "pointerroot")
        window = PointerRoot;
    else if (target != "none")
        window = (Window) std::strtoul (target.c_str(), nullptr, 0);
    XSetInputFocus (display, window, RevertToPointerRoot, CurrentTime);
    XSync (display, False);
    std::printf ("%s\n", describeFocus (display, root).c_str());
    XCloseDisplay (display);
    return 0;
}
