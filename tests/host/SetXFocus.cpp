// Another X client that moves the keyboard focus, as a desktop or another
// program may: to the root window, to PointerRoot (the window under the
// pointer), to None, or to a window by its id; or tells where the focus is.
// Usage: OrvantaSetXFocus root|pointerroot|none|<window id>
//        OrvantaSetXFocus --query
// Both print where the focus is then: root, pointerroot, none or the window's
// id in decimal, as xdotool does.

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
// Where the server has the keyboard now.
void printFocus (Display* display, Window root)
{
    Window focused = None;
    int revertTo = 0;
    XGetInputFocus (display, &focused, &revertTo);
    if (focused == root)
        std::printf ("root\n");
    else if (focused == PointerRoot)
        std::printf ("pointerroot\n");
    else if (focused == None)
        std::printf ("none\n");
    else
        std::printf ("%lu\n", (unsigned long) focused);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: %s root|pointerroot|none|<window id>|--query\n", argv[0]);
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

    if (target == "--query")
    {
        printFocus (display, root);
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
    printFocus (display, root);
    XCloseDisplay (display);
    return 0;
}
