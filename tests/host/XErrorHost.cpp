// Loads the built Orvanta.vst3 the way a DAW does, under a virtual X server,
// with an X error handler of the host's own in place from the start, as a GTK
// host has one: it notes every error and the connection it came on. With the
// editor open, a BadWindow raised on the plug-in's own X connection is taken
// by the plug-in (the host's handler sees nothing, and the process lives); one
// raised on a connection of the host's own reaches the host's handler. The
// plug-in's handler stays while the processor lives after its editor closed,
// and once the plug-in is released the host's handler is in place again.
//
// The plug-in's connection is made to fail as a race with a closing window
// makes it fail in a DAW: it is told of a window that no longer exists (a
// drag that enters its editor from a window already destroyed), and asks the
// server about it. Exits non-zero on any failed check. Needs an X display.

// The host's own JUCE connection is known from JUCE's X11 window system,
// which comes only with the X headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include <juce_audio_processors/juce_audio_processors.h>

#include <X11/Xlibint.h>

#include <iostream>
#include <vector>

namespace
{
int failures = 0;

void check (bool condition, const juce::String& what)
{
    std::cout << (condition ? "  ok   " : "  FAIL ") << what << std::endl;
    if (! condition)
        ++failures;
}

struct NotedError
{
    Display* display;
    int requestCode;
    int errorCode;
};

/** The host's handler: notes every error, ends nothing (the console host's
    own JUCE also meets errors, on a server without a window manager). */
std::vector<NotedError> hostSaw;
int hostHandler (Display* display, XErrorEvent* event)
{
    hostSaw.push_back ({ display, event->request_code, event->error_code });
    return 0;
}

/** Put in front of the plug-in's handler: hands every error on to it and
    notes the error once that handler has returned, so that a noted error is
    one the plug-in has dealt with, and the host's handler has had its only
    chance to see it. */
XErrorHandler relayTo = nullptr;
std::vector<NotedError> relayed;
int relayingProbe (Display* display, XErrorEvent* event)
{
    const auto result = relayTo != nullptr ? relayTo (display, event) : 0;
    relayed.push_back ({ display, event->request_code, event->error_code });
    return result;
}

XErrorHandler handlerInPlace()
{
    const auto inPlace = XSetErrorHandler (relayingProbe);
    XSetErrorHandler (inPlace);
    return inPlace;
}

void pump (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

/** Pumps until `done` holds, for at most `ms`; whether it held. */
template <typename Condition>
bool pumpUntil (int ms, Condition done)
{
    for (int waited = 0; ! done(); waited += 50)
    {
        if (waited >= ms)
            return false;
        pump (50);
    }
    return true;
}

/** Every window below `window`, depth first. */
void collectWindows (Display* display, Window window, std::vector<Window>& into)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return;
    for (unsigned int i = 0; i < count; ++i)
    {
        into.push_back (children[i]);
        collectWindows (display, children[i], into);
    }
    if (children != nullptr)
        XFree (children);
}

/** Tells `target` that a drag from `source` entered it, with more types than
    the message holds: the receiver reads them from the source window. */
void sendDragEnter (Display* display, Window target, Window source)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.display = display;
    event.xclient.window = target;
    event.xclient.message_type = XInternAtom (display, "XdndEnter", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) source;
    constexpr long dndVersion = 3, moreThanThreeTypes = 1;
    event.xclient.data.l[1] = (dndVersion << 24) | moreThanThreeTypes;
    XSendEvent (display, target, False, NoEventMask, &event);
    XSync (display, False);
}

/** Errors that came on none of `known`, for `request` with BadWindow. */
int badWindowsElsewhere (const std::vector<NotedError>& errors, std::initializer_list<Display*> known, int request)
{
    int count = 0;
    for (const auto& e : errors)
        if (std::find (known.begin(), known.end(), e.display) == known.end() && e.requestCode == request
            && e.errorCode == BadWindow)
            ++count;
    return count;
}
} // namespace

int main (int argc, char** argv)
{
    if (std::getenv ("DISPLAY") == nullptr)
    {
        std::cerr << "an X display is needed" << std::endl;
        return 2;
    }
    XSetErrorHandler (hostHandler);

    // Nothing the plug-in writes may reach the user's settings.
    const auto home = juce::File::createTempFile ("orvanta-xerror-home");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    juce::ScopedJuceInitialiser_GUI juce;

    // The host's own connection, as a GTK host has one of its own.
    Display* own = XOpenDisplay (nullptr);
    if (own == nullptr)
        return 2;
    const Window gone = XCreateSimpleWindow (own, DefaultRootWindow (own), 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow (own, gone);
    XSync (own, False);

    const juce::File bundle (argc > 1 ? juce::String (argv[1]) : juce::String (ORVANTA_VST3_PATH));
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundle.getFullPathName());
    juce::String error;
    auto instance = types.isEmpty() ? nullptr : format.createInstanceFromDescription (*types[0], 48000.0, 512, error);
    if (instance == nullptr)
    {
        std::cerr << "the plug-in did not load: " << error << std::endl;
        return 1;
    }
    instance->prepareToPlay (48000.0, 512);
    check (handlerInPlace() == hostHandler, "before its editor opens, the plug-in leaves the host's handler alone");

    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        juce::DocumentWindow window ("Orvanta X error host", juce::Colours::black, 0);
        window.setContentNonOwned (editor.get(), true);
        window.setVisible (true);
        pump (1000);

        auto* hostPeer = window.getPeer();
        if (editor == nullptr || hostPeer == nullptr)
        {
            std::cerr << "the editor did not open" << std::endl;
            return 1;
        }
        // The host's JUCE made the window and the socket it embeds the editor
        // in; the windows of another client below them are the plug-in's.
        const auto hostWindow = (Window) (juce::pointer_sized_uint) hostPeer->getNativeHandle();
        const auto clientBits = [mask = reinterpret_cast<_XDisplay*> (own)->resource_mask] (Window w) { return w & ~mask; };
        std::vector<Window> below;
        collectWindows (own, hostWindow, below);
        Window pluginWindow = 0;
        for (auto w : below)
            if (clientBits (w) != clientBits (hostWindow) && pluginWindow == 0)
                pluginWindow = w;
        check (pluginWindow != 0, "the plug-in's editor has a window of its own connection");

        const auto pluginHandler = handlerInPlace();
        check (pluginHandler != hostHandler, "with its editor open, the plug-in's handler is in front of the host's");

        // The trigger fails on the plug-in's connection, which takes the
        // error: a probe in front of the plug-in's handler sees it raised,
        // and the host's handler sees nothing once the plug-in has dealt
        // with it.
        Display* hostJuce = juce::XWindowSystem::getInstance()->getDisplay();
        relayTo = pluginHandler;
        XSetErrorHandler (relayingProbe);
        hostSaw.clear();
        sendDragEnter (own, pluginWindow, gone);
        const auto dealtWith = [&] { return badWindowsElsewhere (relayed, { own, hostJuce }, X_GetProperty) > 0; };
        pumpUntil (10000, dealtWith);
        XSetErrorHandler (pluginHandler);
        check (badWindowsElsewhere (relayed, { own, hostJuce }, X_GetProperty) == 1,
               "a drag from a window that is gone raises BadWindow on the plug-in's connection");
        Display* pluginDisplay = nullptr;
        for (const auto& e : relayed)
            if (e.display != own && e.display != hostJuce)
                pluginDisplay = e.display;
        int reachedHost = 0;
        for (const auto& e : hostSaw)
            reachedHost += e.display == pluginDisplay ? 1 : 0;
        check (pluginDisplay != nullptr && reachedHost == 0,
               "the plug-in takes a BadWindow on its own connection: the host's handler saw "
                   + juce::String (reachedHost));

        hostSaw.clear();
        XWindowAttributes attributes;
        XGetWindowAttributes (own, gone, &attributes);
        XSync (own, False);
        check (hostSaw.size() == 1 && hostSaw[0].display == own && hostSaw[0].errorCode == BadWindow,
               "a BadWindow on the host's own connection reaches the host's handler");

        window.clearContentComponent();
        editor.reset();
        pump (300);
        check (handlerInPlace() == pluginHandler,
               "after the editor closed, the plug-in's handler stays while the plug-in lives");
    }

    instance->releaseResources();
    instance.reset();
    pump (300);
    check (handlerInPlace() == hostHandler, "once the plug-in is released, the host's handler is back in place");

    XCloseDisplay (own);
    std::cout << (failures == 0 ? "all checks passed" : juce::String (failures) + " checks failed") << std::endl;
    return failures == 0 ? 0 : 1;
}
