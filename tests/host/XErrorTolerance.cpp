// A console program gets no X error handler from JUCE (only a GUI application
// does), and Xlib's default one ends the process. Under a virtual X server
// without a window manager JUCE asks for atoms such as WM_STATE that nobody
// has created yet; a desktop host survives those errors, and so must we.

#include <X11/Xlib.h>

namespace
{
int ignoreError (Display*, XErrorEvent*)
{
    return 0;
}
} // namespace

void tolerateXErrors()
{
    XSetErrorHandler (ignoreError);
}
