// JUCE's X11 window system and its table of Xlib functions come only with the
// X headers, which this file alone takes in.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "editor/x11/X11HostKeyForwarder.h"
#include "editor/x11/X11DeliveredKey.h"
#include "editor/x11/X11WindowTree.h"

#include <vector>

namespace orvanta
{

#if JUCE_LINUX
namespace
{
// X's KeyPress event type: JUCE's headers undefine X's name for juce::KeyPress.
constexpr int keyPressType = 2;

bool hasProperty (::Display* display, ::Window window, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    auto* x11 = juce::X11Symbols::getInstance();
    if (x11->xGetWindowProperty (display, window, property, 0, 0, False, AnyPropertyType, &type, &format, &count,
                                 &remaining, &data)
        != Success)
        return false;
    if (data != nullptr)
        x11->xFree (data);
    return type != None;
}

/** The top-level window that `window` is embedded in, or 0 when `window` is
    one of the root's children itself (it is nobody's guest). */
::Window findHostWindow (::Display* display, ::Window window)
{
    auto* x11 = juce::X11Symbols::getInstance();
    // Only a window manager sets WM_STATE, on the windows it manages: the
    // host's top-level window lies below the manager's frame.
    const Atom wmState = x11->xInternAtom (display, "WM_STATE", True);

    std::vector<::Window> ancestors;
    for (auto current = window;;)
    {
        ::Window root = 0, parent = 0;
        if (! queryParent (display, current, parent, root))
            return 0;
        if (parent == 0 || parent == root)
            break;
        ancestors.push_back (parent);
        current = parent;
    }

    if (wmState != None)
        for (auto ancestor : ancestors)
            if (hasProperty (display, ancestor, wmState))
                return ancestor;
    return ancestors.empty() ? 0 : ancestors.back();
}

::Window editorWindow (const juce::Component& editor)
{
    auto* peer = editor.getPeer();
    return peer != nullptr ? (::Window) (juce::pointer_sized_uint) peer->getNativeHandle() : 0;
}
} // namespace

X11HostKeyForwarder::X11HostKeyForwarder (juce::Component& editorToServe)
    : editor (editorToServe), router (KeyboardRouter::acquire())
{
}

X11HostKeyForwarder::~X11HostKeyForwarder() = default;

int X11HostKeyForwarder::currentKey() const
{
    const auto* event = router != nullptr ? deliveredKeyEvent() : nullptr;
    const auto window = editorWindow (editor);
    if (event == nullptr || window == 0 || event->window != window)
        return 0;
    return (int) event->keycode;
}

bool X11HostKeyForwarder::isCurrentKeySent() const
{
    const auto* event = currentKey() != 0 ? deliveredKeyEvent() : nullptr;
    return event != nullptr && event->send_event;
}

void X11HostKeyForwarder::forwardCurrentKey()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    if (currentKey() == 0 || windowSystem == nullptr || windowSystem->getDisplay() == nullptr)
        return;
    auto* display = windowSystem->getDisplay();
    auto* x11 = juce::X11Symbols::getInstance();

    juce::XWindowSystemUtilities::ScopedXLock lock;
    const auto host = findHostWindow (display, editorWindow (editor));
    if (host == 0)
        return;

    XEvent event {};
    event.xkey = *deliveredKeyEvent();
    event.xkey.window = host;
    event.xkey.subwindow = None;
    // Where in the host's window the pointer is, as if it had been typed there.
    ::Window child = 0;
    x11->xTranslateCoordinates (display, event.xkey.root, host, event.xkey.x_root, event.xkey.y_root, &event.xkey.x,
                                &event.xkey.y, &child);
    x11->xSendEvent (display, host, False, event.type == keyPressType ? KeyPressMask : KeyReleaseMask, &event);
    x11->xFlush (display);
}

#else

X11HostKeyForwarder::X11HostKeyForwarder (juce::Component& editorToServe) : editor (editorToServe) {}
X11HostKeyForwarder::~X11HostKeyForwarder() = default;
int X11HostKeyForwarder::currentKey() const { return 0; }
bool X11HostKeyForwarder::isCurrentKeySent() const { return false; }
void X11HostKeyForwarder::forwardCurrentKey() {}

#endif

} // namespace orvanta
