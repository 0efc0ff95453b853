#pragma once

#include <memory>

namespace orvanta
{

/** Writes the size hints (WM_NORMAL_HINTS) of the program's X11 window.

    JUCE 7 writes a resizable window's limits into its hints, but each time it
    moves or resizes the window itself it replaces them by the position and
    size alone, and writes the limits again only when a window manager's
    report happens to reach it: a window that grew with its UI scale could be
    left telling the window manager it has no smallest size. The standalone
    window writes its hints again after each move or resize.

    Holds a connection of its own to the X server (none without a display:
    then it writes nothing). Kept free of JUCE's headers, which clash with
    Xlib's. Message thread only. */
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
        JUCE's peer); does nothing for a null window or without a display. */
    void write (void* nativeWindow, const Hints& hints);

private:
    struct Connection;
    std::unique_ptr<Connection> connection;
};

} // namespace orvanta
