#pragma once

// A plug-in host's window for the tests that open real X11 windows. Takes in
// JUCE's X headers: include it before anything else of JUCE's.
#ifndef JUCE_GUI_BASICS_INCLUDE_XHEADERS
 #define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#endif

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

namespace orvanta::test
{

/** A plug-in host's top-level window: another X connection of this process,
    its window marked with the process that made it (as GTK marks it), or
    with another process. */
class HostTopLevel
{
public:
    // The default window's place, and its centre.
    static juce::Rectangle<int> defaultArea() { return { 600, 100, 300, 200 }; }
    static constexpr juce::Point<int> centre { 750, 200 };

    explicit HostTopLevel (long pid, juce::Rectangle<int> area = defaultArea())
    {
        display = x11->xOpenDisplay (nullptr);
        if (display == nullptr)
            return;
        XSetWindowAttributes attributes {};
        window = x11->xCreateWindow (display, x11->xRootWindow (display, x11->xDefaultScreen (display)), area.getX(),
                                     area.getY(), (unsigned int) area.getWidth(), (unsigned int) area.getHeight(), 0,
                                     CopyFromParent, InputOutput, nullptr, 0, &attributes);
        const auto pidAtom = x11->xInternAtom (display, "_NET_WM_PID", False);
        x11->xChangeProperty (display, window, pidAtom, XA_CARDINAL, 32, PropModeReplace,
                              reinterpret_cast<unsigned char*> (&pid), 1);
        x11->xMapWindow (display, window);
        x11->xSync (display, False);
    }

    ~HostTopLevel()
    {
        if (display == nullptr)
            return;
        x11->xDestroyWindow (display, window);
        x11->xCloseDisplay (display);
    }

    /** Takes the keyboard, as a window manager gives it when a dialog closes. */
    void takeTheKeyboard()
    {
        x11->xSetInputFocus (display, window, RevertToParent, CurrentTime);
        x11->xSync (display, False);
    }

    /** Whether the X server has the keyboard in this window, asked on the
        host's own connection. */
    bool hasTheKeyboard() const
    {
        ::Window focused = 0;
        int revertTo = 0;
        x11->xGetInputFocus (display, &focused, &revertTo);
        return focused == window;
    }

    /** Hides or shows the window, as a host does when the user closes the
        plug-in's window and opens it again. */
    void setMapped (bool shouldBeMapped)
    {
        if (shouldBeMapped)
            x11->xMapWindow (display, window);
        else
            x11->xUnmapWindow (display, window);
        x11->xSync (display, False);
    }

    juce::String id() const { return juce::String ((juce::pointer_sized_uint) window); }

    /** Names `owner` as the window this one belongs to (WM_TRANSIENT_FOR), as
        a host names its main window on the window it opens a plug-in in. */
    void belongTo (const HostTopLevel& owner)
    {
        const auto transientFor = x11->xInternAtom (display, "WM_TRANSIENT_FOR", False);
        long value = (long) owner.window;
        x11->xChangeProperty (display, window, transientFor, XA_WINDOW, 32, PropModeReplace,
                              reinterpret_cast<unsigned char*> (&value), 1);
        x11->xSync (display, False);
    }

    juce::X11Symbols* const x11 = juce::X11Symbols::getInstance();
    ::Display* display = nullptr;
    ::Window window = 0;
};

/** Names on the X server the atoms of a window manager's protocols, as every
    desktop's window manager has done before a program starts, and keeps them
    there while it lives (a server with no client left forgets them): JUCE
    looks them up once, when it first connects, and its windows take part
    only in the protocols the server knew then. The virtual X servers of the
    window tests run no window manager. Made while JUCE is initialised, before
    it connects; nothing without a display. */
class WindowManagerAtoms
{
public:
    WindowManagerAtoms()
    {
        // JUCE loads Xlib when it first connects.
        if (std::getenv ("DISPLAY") == nullptr || ! x11->loadAllSymbols())
            return;
        display = x11->xOpenDisplay (nullptr);
        if (display == nullptr)
            return;
        for (const auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_STATE", "WM_CHANGE_STATE" })
            x11->xInternAtom (display, name, False);
        x11->xSync (display, False);
    }

    ~WindowManagerAtoms()
    {
        if (display != nullptr)
            x11->xCloseDisplay (display);
        // JUCE's X connection takes Xlib's table away with it, where it made one.
        if (juce::XWindowSystem::getInstanceWithoutCreating() == nullptr)
            juce::X11Symbols::deleteInstance();
    }

    JUCE_DECLARE_NON_COPYABLE (WindowManagerAtoms)

private:
    juce::X11Symbols* const x11 = juce::X11Symbols::getInstance();
    ::Display* display = nullptr;
};

/** What a window manager does with the keyboard when the window that had it
    goes, on an X connection of its own: it offers the keyboard to another
    window, one that takes it only when offered (ICCCM's WM_TAKE_FOCUS). */
class WindowManagerStandIn
{
public:
    WindowManagerStandIn()
    {
        display = x11->xOpenDisplay (nullptr);
        if (display == nullptr)
            return;
        protocols = x11->xInternAtom (display, "WM_PROTOCOLS", False);
        takeFocus = x11->xInternAtom (display, "WM_TAKE_FOCUS", False);
    }

    ~WindowManagerStandIn()
    {
        if (display != nullptr)
            x11->xCloseDisplay (display);
    }

    /** Offers `window` the keyboard, now. */
    void offerTheKeyboard (::Window window)
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = (long) takeFocus;
        event.xclient.data.l[1] = CurrentTime;
        x11->xSendEvent (display, window, False, NoEventMask, &event);
        x11->xSync (display, False);
    }

    /** Leaves the keyboard with nobody (the root window), as a window
        manager does before it falls back to another window once the window
        that had the keyboard went. */
    void leaveTheKeyboardWithNobody()
    {
        x11->xSetInputFocus (display, x11->xRootWindow (display, x11->xDefaultScreen (display)), RevertToPointerRoot,
                             CurrentTime);
        x11->xSync (display, False);
    }

    /** Where the X server has the keyboard. */
    ::Window keyboardHolder() const
    {
        ::Window focused = 0;
        int revertTo = 0;
        x11->xGetInputFocus (display, &focused, &revertTo);
        return focused;
    }

    juce::X11Symbols* const x11 = juce::X11Symbols::getInstance();
    ::Display* display = nullptr;
    Atom protocols = None, takeFocus = None;
};

/** A text field of the host's own in its window, as a host that docks
    editors has beside them: a child window on the host's connection that
    takes the keyboard when clicked, as a toolkit's field does, and keeps
    what is typed into it. serve() is the host's event loop: call it while
    waiting. */
class HostTextField
{
public:
    HostTextField (HostTopLevel& hostWindow, juce::Rectangle<int> areaInHost) : host (hostWindow)
    {
        if (host.display == nullptr)
            return;
        XSetWindowAttributes attributes {};
        attributes.event_mask = ButtonPressMask | KeyPressMask;
        window = x11->xCreateWindow (host.display, host.window, areaInHost.getX(), areaInHost.getY(),
                                     (unsigned int) areaInHost.getWidth(), (unsigned int) areaInHost.getHeight(), 0,
                                     CopyFromParent, InputOutput, nullptr, CWEventMask, &attributes);
        x11->xMapWindow (host.display, window);
        x11->xSync (host.display, False);
    }

    ~HostTextField()
    {
        if (host.display != nullptr)
            x11->xDestroyWindow (host.display, window);
    }

    /** Takes the keyboard at a click, and what is typed. */
    void serve()
    {
        x11->xSync (host.display, False);
        XEvent event;
        while (x11->xCheckWindowEvent (host.display, window, ButtonPressMask | KeyPressMask, &event))
        {
            if (event.type == ButtonPress)
            {
                x11->xSetInputFocus (host.display, window, RevertToParent, CurrentTime);
                x11->xSync (host.display, False);
                continue;
            }
            char typed[8] = {};
            KeySym symbol = 0;
            const auto length = x11->xLookupString (&event.xkey, typed, (int) sizeof (typed), &symbol, nullptr);
            text += juce::String::fromUTF8 (typed, juce::jmax (0, length));
        }
    }

    /** Whether the X server has the keyboard in the field. */
    bool hasTheKeyboard() const
    {
        ::Window focused = 0;
        int revertTo = 0;
        x11->xGetInputFocus (host.display, &focused, &revertTo);
        return focused == window;
    }

    juce::X11Symbols* const x11 = juce::X11Symbols::getInstance();
    HostTopLevel& host;
    ::Window window = 0;
    juce::String text;
};

} // namespace orvanta::test
