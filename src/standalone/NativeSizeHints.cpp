/*
 * Writes one window's WM_NORMAL_HINTS over a private Xlib connection and restores the size limits
 * when they are replaced. `keep` stores the hints and writes them; `handleEvents` drains the
 * connection and compares the server's copy with `kept`. The class's own writes come back as
 * events too, and that comparison stops them from causing another write.
 */
#include "standalone/NativeSizeHints.h"

#include <X11/Xatom.h>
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

int NativeSizeHints::getConnectionFd() const
{
    return connection->display != nullptr ? ConnectionNumber (connection->display) : -1;
}

void NativeSizeHints::keep (void* nativeWindow, const Hints& hints)
{
    auto* display = connection->display;
    if (display == nullptr || nativeWindow == nullptr)
        return;
    // Selected once per window and before the first write, so later replacements are reported.
    if (nativeWindow != window)
    {
        window = nativeWindow;
        XSelectInput (display, (Window) window, PropertyChangeMask);
    }
    kept = hints;
    write();
}

// Callers have already checked that the display and window are not null.
void NativeSizeHints::write()
{
    if (beforeWrite != nullptr)
        beforeWrite();

    XSizeHints sizeHints {};
    // The place and size stay in the hints, as JUCE writes them, for a window
    // manager that has not placed the window yet.
    sizeHints.flags = USPosition | USSize | PMinSize | PMaxSize;
    sizeHints.x = kept.x;
    sizeHints.y = kept.y;
    sizeHints.width = kept.width;
    sizeHints.height = kept.height;
    sizeHints.min_width = kept.minWidth;
    sizeHints.min_height = kept.minHeight;
    sizeHints.max_width = kept.maxWidth;
    sizeHints.max_height = kept.maxHeight;
    XSetWMNormalHints (connection->display, (Window) window, &sizeHints);
    // Without this the request could wait in Xlib's output buffer.
    XFlush (connection->display);
}

void NativeSizeHints::handleEvents()
{
    auto* display = connection->display;
    if (display == nullptr)
        return;

    // A burst of changes is drained first and leads to one check.
    bool hintsChanged = false;
    while (XPending (display) > 0)
    {
        XEvent event;
        XNextEvent (display, &event);
        if (event.type == PropertyNotify && event.xproperty.window == (Window) window
            && event.xproperty.atom == XA_WM_NORMAL_HINTS)
            hintsChanged = true;
    }
    if (! hintsChanged || window == nullptr)
        return;

    XSizeHints current {};
    long supplied = 0;
    // Position and size may differ freely; hints carrying only those lack PMinSize and PMaxSize,
    // so they count as lost limits.
    const bool limitsKept = XGetWMNormalHints (display, (Window) window, &current, &supplied) != 0
                            && (current.flags & PMinSize) != 0 && (current.flags & PMaxSize) != 0
                            && current.min_width == kept.minWidth && current.min_height == kept.minHeight
                            && current.max_width == kept.maxWidth && current.max_height == kept.maxHeight;
    if (! limitsKept)
        write();
}

} // namespace orvanta
