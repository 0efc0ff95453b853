#pragma once

#include <functional>
#include <memory>

namespace orvanta
{

/** Keeps the size hints (WM_NORMAL_HINTS) of the program's X11 window.

    JUCE 7 writes a resizable window's limits into its hints, but whenever it
    moves or resizes the window itself (also on its first paint) it replaces
    them by the position and size alone; it writes the limits again only when
    the window manager reports a change, and even that write waits in JUCE's
    connection until something flushes it. A window could be left telling the
    window manager it has no smallest size. So the standalone window keeps its
    hints itself: it writes them, watches the property, and writes them again
    whenever it changes to other limits.

    Holds a connection of its own to the X server (none without a display:
    then it does nothing), whose events `handleEvents` reads. Kept free of
    JUCE's headers, which clash with Xlib's. Message thread only. */
class NativeSizeHints
{
public:
    NativeSizeHints();
    ~NativeSizeHints();

    /** Physical pixels: the window's place and size, and its smallest and
        largest size without the window manager's frame. */
    struct Hints
    {
        int x = 0, y = 0, width = 0, height = 0;
        int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
    };

    /** Writes `hints` for the X window `nativeWindow` (the native handle of
        JUCE's peer) and keeps them there from now on. */
    void keep (void* nativeWindow, const Hints& hints);

    /** Runs before each write: the window flushes JUCE's own connection, so
        that what JUCE wrote earlier cannot arrive after it. */
    std::function<void()> beforeWrite;

    /** The connection's file descriptor, to watch for input; -1 without a display. */
    int getConnectionFd() const;
    /** Reads what arrived on the connection; writes the hints again where
        something replaced their limits. */
    void handleEvents();

private:
    struct Connection;
    void write();

    std::unique_ptr<Connection> connection;
    void* window = nullptr;
    Hints kept;
};

} // namespace orvanta
