// JUCE's X11 window system and its table of Xlib functions come only with the
// X headers, which this file alone takes in.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "editor/x11/X11ErrorGuard.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

namespace orvanta
{

namespace
{
std::weak_ptr<X11ErrorGuard> current;
std::atomic<int> taken { 0 };

#if JUCE_LINUX
// Read by the handler, on whichever thread Xlib reports an error.
std::atomic<::Display*> guardedDisplay { nullptr };
std::atomic<XErrorHandler> previousHandler { nullptr };
// Xlib's own setter, kept from the install: JUCE may have dropped its table
// of Xlib functions by the time the last holder lets go.
juce::X11Symbols::XSetErrorHandler setHandler = nullptr;

int takeError (::Display* display, XErrorEvent* event)
{
    if (display == nullptr || display != guardedDisplay.load())
    {
        // Xlib hands back its own default when nobody had set one, so there
        // is always a previous handler; the host's errors stay the host's.
        if (auto previous = previousHandler.load())
            return previous (display, event);
        return 0;
    }
    taken.fetch_add (1);
#if JUCE_DEBUG
    // Neither call sends a request: both read Xlib's own tables.
    char text[128] = {};
    char request[128] = {};
    auto* x11 = juce::X11Symbols::getInstance();
    x11->xGetErrorText (display, event->error_code, text, (int) sizeof (text));
    x11->xGetErrorDatabaseText (display, "XRequest", juce::String (event->request_code).toRawUTF8(), "unknown",
                                request, (int) sizeof (request));
    DBG ("Orvanta: took an X error on the plug-in's own X connection: " << text << ", request "
                                                                         << (int) event->request_code << " ("
                                                                         << request << ")");
#else
    juce::ignoreUnused (event);
#endif
    return 0;
}
#endif
} // namespace

std::shared_ptr<X11ErrorGuard> X11ErrorGuard::acquire()
{
    if (auto guard = current.lock())
        return guard;
#if JUCE_LINUX
    // The editor's window needs the window system anyway: opened here, it is
    // guarded before its first request.
    auto* windowSystem = juce::XWindowSystem::getInstance();
    if (windowSystem == nullptr || windowSystem->getDisplay() == nullptr)
        return nullptr;
    guardedDisplay = windowSystem->getDisplay();
    std::shared_ptr<X11ErrorGuard> guard (new X11ErrorGuard());
    current = guard;
    return guard;
#else
    return nullptr;
#endif
}

int X11ErrorGuard::errorsTaken() noexcept
{
    return taken.load();
}

X11ErrorGuard::X11ErrorGuard()
{
#if JUCE_LINUX
    setHandler = juce::X11Symbols::getInstance()->xSetErrorHandler;
    // Swapped in one call: the host's errors never meet Xlib's default
    // handler, which ends the process.
    previousHandler = setHandler (takeError);
#endif
}

X11ErrorGuard::~X11ErrorGuard()
{
#if JUCE_LINUX
    const auto inPlace = setHandler (previousHandler.load());
    // Someone installed a handler after ours: theirs stays.
    if (inPlace != takeError)
        setHandler (inPlace);
    guardedDisplay = nullptr;
#endif
}

} // namespace orvanta
