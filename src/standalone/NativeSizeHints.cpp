#include "standalone/NativeSizeHints.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace orvanta
{

struct NativeSizeHints::Connection
{
    Display* display = XOpenDisplay (nullptr);
    ~Connection()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }
};

NativeSizeHints::NativeSizeHints() : connection (std::make_unique<Connection>()) {}

NativeSizeHints::~NativeSizeHints() = default;

void NativeSizeHints::write (void* nativeWindow, const Hints& hints)
{
    auto* display = connection->display;
    if (display == nullptr || nativeWindow == nullptr)
        return;

    XSizeHints sizeHints {};
    // The place and size stay in the hints, as JUCE writes them, for a window
    // manager that has not placed the window yet.
    sizeHints.flags = USPosition | USSize | PMinSize | PMaxSize;
    sizeHints.x = hints.x;
    sizeHints.y = hints.y;
    sizeHints.width = hints.width;
    sizeHints.height = hints.height;
    sizeHints.min_width = hints.minWidth;
    sizeHints.min_height = hints.minHeight;
    sizeHints.max_width = hints.maxWidth;
    sizeHints.max_height = hints.maxHeight;
    XSetWMNormalHints (display, (Window) nativeWindow, &sizeHints);
    XFlush (display);
}

} // namespace orvanta
