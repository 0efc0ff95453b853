// Asks an X window to close the way a window manager's close button does: a
// WM_DELETE_WINDOW message, which the program may answer by saving and quitting.
// Usage: OrvantaCloseWindow <window id>
//        OrvantaCloseWindow --intern
// A bare X server has neither atom until a window manager names them, and a
// program asks for them only if they exist: "--intern" creates both, to be run
// before the program starts (on a server started with -noreset, so they stay).

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: %s <window id>\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
    {
        std::fprintf (stderr, "no X display\n");
        return 1;
    }
    if (std::string (argv[1]) == "--intern")
    {
        const bool made = XInternAtom (display, "WM_PROTOCOLS", False) != None
                          && XInternAtom (display, "WM_DELETE_WINDOW", False) != None;
        XCloseDisplay (display);
        return made ? 0 : 1;
    }
    const auto window = (Window) std::strtoul (argv[1], nullptr, 0);

    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom (display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) XInternAtom (display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent (display, window, False, NoEventMask, &event) != 0;
    XFlush (display);
    XCloseDisplay (display);
    return sent ? 0 : 1;
}
