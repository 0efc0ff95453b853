// JUCE's table of Xlib functions and its X connection come only with the X
// headers, which this file takes in.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "editor/x11/KeyboardRouter.h"
#include "editor/x11/X11DeliveredKey.h"
#include "editor/x11/X11DialogOwner.h"

#include <algorithm>

namespace orvanta
{

namespace
{
std::weak_ptr<KeyboardRouter> current;

juce::ComponentPeer* findPeerFor (unsigned long window)
{
    for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0;)
        if (auto* peer = juce::ComponentPeer::getPeer (i);
            (unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle() == window)
            return peer;
    return nullptr;
}
} // namespace

#if JUCE_LINUX
/** JUCE reads every X event through its table of Xlib functions. A reader of
    our own in front of JUCE's XNextEvent routes each key before JUCE
    dispatches it by its window, and keeps it: while JUCE delivers it, it is
    the event a component's key callbacks stand for. */
struct KeyboardRouterTap
{
    // X's KeyPress event type: JUCE's headers undefine X's name for juce::KeyPress.
    static constexpr int keyPressType = 2;

    static bool attach()
    {
        // JUCE fills its table when it opens the display; without one there
        // is nothing to read, and a reader put in before would be overwritten.
        auto* windowSystem = juce::XWindowSystem::getInstance();
        if (windowSystem->getDisplay() == nullptr)
            return false;
        juce::XWindowSystemUtilities::ScopedXLock lock;
        auto* x11 = juce::X11Symbols::getInstance();
        juceReader = x11->xNextEvent;
        x11->xNextEvent = readEvent;
        return true;
    }

    static void detach()
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        auto* x11 = juce::X11Symbols::getInstance();
        // Only while it is still ours: a reader put in after it stays.
        if (x11->xNextEvent == readEvent)
            x11->xNextEvent = juceReader;
        hasKeyEvent = false;
    }

    static int readEvent (::Display* display, XEvent* event)
    {
        const int result = juceReader (display, event);
        if (auto router = current.lock())
            route (*router, *event);
        hasKeyEvent = event->type == keyPressType || event->type == KeyRelease;
        if (hasKeyEvent)
            keyEvent = event->xkey;
        return result;
    }

    static void route (KeyboardRouter& router, XEvent& event)
    {
        if (event.type == keyPressType || event.type == KeyRelease)
        {
            // JUCE finds the window a key is for by the event's window.
            const auto delivery = router.deliver (event.xkey.window);
            if (delivery.window != 0 && delivery.window != event.xkey.window)
            {
                event.xkey.window = (::Window) delivery.window;
                event.xkey.subwindow = None;
            }
        }
        else if (event.type == DestroyNotify)
        {
            router.windowGone (event.xdestroywindow.window);
        }
    }

    static inline juce::X11Symbols::XNextEvent juceReader = nullptr;
    static inline bool hasKeyEvent = false;
    static inline XKeyEvent keyEvent {};
};

const XKeyEvent* deliveredKeyEvent()
{
    return KeyboardRouterTap::hasKeyEvent ? &KeyboardRouterTap::keyEvent : nullptr;
}
#endif

std::shared_ptr<KeyboardRouter> KeyboardRouter::acquire()
{
    if (auto router = current.lock())
        return router;
    std::shared_ptr<KeyboardRouter> router (new KeyboardRouter());
    if (! router->reading)
        return nullptr;
    current = router;
    return router;
}

KeyboardRouter::KeyboardRouter()
#if JUCE_LINUX
    : reading (KeyboardRouterTap::attach())
#else
    : reading (false)
#endif
{
}

KeyboardRouter::~KeyboardRouter()
{
#if JUCE_LINUX
    if (reading)
        KeyboardRouterTap::detach();
#endif
}

void KeyboardRouter::addDialog (const juce::Component& dialog, const juce::Component& editor)
{
    auto* peer = dialog.getPeer();
    // A menu is a window of its own too, but takes no keys: they come to
    // its editor's window while it is up.
    if (peer == nullptr || &peer->getComponent() != &dialog
        || (peer->getStyleFlags() & juce::ComponentPeer::windowIsTemporary) != 0 || peer == editor.getPeer())
        return;
    const auto window = ownWindowOf (dialog);
    dialogs.erase (std::remove_if (dialogs.begin(), dialogs.end(),
                                   [window] (const DialogWindow& d) { return d.window == window; }),
                   dialogs.end());
    dialogs.push_back ({ window, const_cast<juce::Component*> (&dialog), const_cast<juce::Component*> (&editor) });
}

KeyboardOffer KeyboardRouter::readOffer()
{
    return isKeyboardWithNobody() ? KeyboardOffer::fallback : KeyboardOffer::usersSwitch;
}

KeyboardRouter::Delivery KeyboardRouter::deliver (unsigned long window) const
{
    for (const auto& entry : dialogs)
    {
        if (entry.window != window)
            continue;
        const auto* dialog = entry.dialog.getComponent();
        const auto place = dialog != nullptr && dialog->isCurrentlyModal (false) ? KeyboardPlace::openDialog
                                                                                 : KeyboardPlace::endedDialog;
        // Whatever the editor makes of the key, it is handled in the
        // editor's window: the kind does not change where it is delivered.
        const auto* editor = entry.editor.getComponent();
        if (routeKey (place, KeyKind::editorsKey, false) == KeyTarget::editor && editor != nullptr
            && ownWindowOf (*editor) != 0)
            return { place, ownWindowOf (*editor) };
        return { place, window };
    }
    return { findPeerFor (window) != nullptr ? KeyboardPlace::editorWindow : KeyboardPlace::elsewhere, window };
}

void KeyboardRouter::windowGone (unsigned long window)
{
    dialogs.erase (std::remove_if (dialogs.begin(), dialogs.end(),
                                   [window] (const DialogWindow& d) {
                                       return d.window == window
                                              || (d.dialog.getComponent() == nullptr && d.editor.getComponent() == nullptr);
                                   }),
                   dialogs.end());
}

} // namespace orvanta
