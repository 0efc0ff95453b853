// JUCE's X11 window system tells which window holds the keyboard; its
// declarations come only with the X headers, which this file alone takes in.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "editor/x11/KeyboardFocusReturn.h"
#include "editor/x11/DialogKeyboard.h"
#include "editor/x11/X11WindowTree.h"

#include <cstring>
#include <utility>

#include <unistd.h>

namespace orvanta
{

#if JUCE_LINUX
namespace
{
// What owningProcess gives for a window that is gone.
constexpr long kWindowGone = -1;

/** The process that made the top-level window holding `window` (a window
    manager's client carries _NET_WM_PID), 0 when none of its ancestors says,
    or kWindowGone when the window (or an ancestor) vanished meanwhile. */
long owningProcess (::Display* display, ::Window window)
{
    auto* x11 = juce::X11Symbols::getInstance();
    const Atom pidAtom = x11->xInternAtom (display, "_NET_WM_PID", True);
    if (pidAtom == None)
        return 0;
    for (auto current = window; current != 0;)
    {
        const juce::XWindowSystemUtilities::GetXProperty property (display, current, pidAtom, 0, 1, false,
                                                                   XA_CARDINAL);
        long pid = 0;
        // Xlib hands a 32-bit property back as longs.
        if (property.success && property.actualFormat == 32 && property.numItems == 1)
            std::memcpy (&pid, property.data, sizeof (pid));
        if (pid != 0)
            return pid;

        ::Window root = 0, parent = 0;
        if (! queryParent (display, current, parent, root))
            return kWindowGone;
        current = parent == root ? 0 : parent;
    }
    return 0;
}

/** The root window's child that holds `window` (a window manager's frame,
    or the window itself where none runs), or 0 when it is gone. */
::Window topLevelOf (::Display* display, ::Window window)
{
    for (auto current = window;;)
    {
        ::Window root = 0, parent = 0;
        if (! queryParent (display, current, parent, root))
            return 0;
        if (parent == root || parent == 0)
            return current;
        current = parent;
    }
}

} // namespace
#endif

KeyboardGlance glanceAtKeyboard (const juce::Component& editor, const juce::Component* ending,
                                 const std::function<bool (const juce::Component&)>& isAnotherEditorsModal)
{
    KeyboardGlance glance;
#if JUCE_LINUX
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    if (windowSystem == nullptr || windowSystem->getDisplay() == nullptr)
        return glance;
    auto* display = windowSystem->getDisplay();
    auto* x11 = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    const auto root = x11->xRootWindow (display, x11->xDefaultScreen (display));

    const auto focused = keyboardHolder (display);
    if (holdsKeyboardForNobody (display, focused, root))
        return glance;
    const auto focusedTopLevel = topLevelOf (display, focused);
    if (focusedTopLevel == 0)
        return glance;

    // The editor's window and those of its menus (submenus are not modal)
    // and dialogs; another editor's dialog is a window elsewhere.
    const auto isOurs = [&] (const juce::ComponentPeer* peer) {
        if (peer == nullptr)
            return false;
        return topLevelOf (display, (::Window) (juce::pointer_sized_uint) peer->getNativeHandle()) == focusedTopLevel;
    };
    if (isOurs (editor.getPeer()) || (ending != nullptr && isOurs (ending->getPeer())))
        return glance;
    auto* modals = juce::ModalComponentManager::getInstance();
    for (int i = 0; i < modals->getNumModalComponents(); ++i)
    {
        auto* modal = modals->getModalComponent (i);
        if (! isOurs (modal->getPeer()))
            continue;
        if (isAnotherEditorsModal == nullptr || ! isAnotherEditorsModal (*modal))
            return glance;
        glance.inAnotherEditorsDialog = true;
    }
    for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0;)
        if (auto* peer = juce::ComponentPeer::getPeer (i);
            (peer->getStyleFlags() & juce::ComponentPeer::windowIsTemporary) != 0 && isOurs (peer))
            return glance;

    glance.elsewhere = true;
    ::Window pointerRoot = 0, underPointer = 0;
    int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    unsigned int mask = 0;
    glance.underPointer =
        x11->xQueryPointer (display, root, &pointerRoot, &underPointer, &rootX, &rootY, &windowX, &windowY, &mask)
        && underPointer == focusedTopLevel;
    glance.inThisProcess = owningProcess (display, focused) == (long) getpid();
#else
    juce::ignoreUnused (editor, ending, isAnotherEditorsModal);
#endif
    return glance;
}

bool isKeyboardFocusInAnotherProgram()
{
#if JUCE_LINUX
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    if (windowSystem == nullptr || windowSystem->getDisplay() == nullptr)
        return false;
    auto* display = windowSystem->getDisplay();
    auto* x11 = juce::X11Symbols::getInstance();

    ::Window focused = 0;
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        focused = keyboardHolder (display);
        // Where a closed window leaves the focus: nobody has it.
        if (holdsKeyboardForNobody (display, focused, x11->xRootWindow (display, x11->xDefaultScreen (display))))
            return false;
    }

    for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0;)
        if (const auto ours = (::Window) (juce::pointer_sized_uint) juce::ComponentPeer::getPeer (i)->getNativeHandle();
            windowSystem->isParentWindowOf (ours, focused))
            return false;

    // In a plug-in host, the host's windows are this process's too: a window
    // manager hands the keyboard to one of them when a dialog of ours closes.
    // Right after our dialog's window went, the server may still name it: a
    // window that is gone holds the keyboard for nobody.
    juce::XWindowSystemUtilities::ScopedXLock lock;
    const auto owner = owningProcess (display, focused);
    return owner != kWindowGone && owner != (long) getpid();
#else
    return false;
#endif
}

namespace
{
// How long after a return a window manager's hand-over is undone: openbox
// hands over within tens of milliseconds, later on a loaded machine.
constexpr juce::uint32 kHoldMs = 1000;
// How often the keyboard is looked at meanwhile.
constexpr int kHoldWatchMs = 10;
} // namespace

KeyboardFocusReturn::KeyboardFocusReturn (juce::Component& editorToServe, bool isActive)
    : active (isActive), editor (editorToServe)
{
}

KeyboardFocusReturn::~KeyboardFocusReturn() = default;

void KeyboardFocusReturn::returnNow()
{
    if (! active || ! editor.isShowing() || ! isEditorWindowOnScreen (editor))
        return;
    // A menu or a dialog still up keeps the keyboard until it closes; a menu
    // pick may also open a dialog, which is followed in turn. Another
    // editor's dialogs are left to that editor, and do not hold up the
    // return.
    if (auto* modal = findModalToWaitFor())
    {
        if (isOwnModal == nullptr || isOwnModal (*modal))
            follow (*modal);
        return;
    }
    if (isKeyboardInAnotherProgram != nullptr && isKeyboardInAnotherProgram())
        return;

    auto* peer = editor.getPeer();
    if (peer == nullptr)
        return;
    holdUntil = juce::Time::getMillisecondCounter() + kHoldMs;
    returnedAt = juce::Time::getCurrentTime();
    startTimer (kHoldWatchMs);
    takeKeyboardBack (*peer, false);
}

void KeyboardFocusReturn::takeKeyboardBack (juce::ComponentPeer& peer, bool evenIfWindowFocused)
{
    // JUCE asks the system for the focus only when its own focus moves, and
    // it may still count the editor as focused.
    if (evenIfWindowFocused || ! peer.isFocused())
        peer.grabFocus();
    if (! editor.hasKeyboardFocus (true))
        editor.grabKeyboardFocus();
    if (onReturned != nullptr)
        onReturned();
}

void KeyboardFocusReturn::follow (juce::Component& modal)
{
    if (! active || followedModal == &modal)
        return;
    followedModal = &modal;
    auto ended = [self = juce::WeakReference<KeyboardFocusReturn> (this),
                  ending = juce::Component::SafePointer<juce::Component> (&modal)] (int) {
        if (self != nullptr)
            self->modalEnded (ending.getComponent());
    };
    juce::ModalComponentManager::getInstance()->attachCallback (
        &modal, juce::ModalCallbackFunction::create (std::move (ended)));
}

void KeyboardFocusReturn::modalEnded (const juce::Component* modal)
{
    // A click elsewhere: the keyboard went to the window the user clicked.
    if (const auto keyboard = glanceAtKeyboard (editor, modal, isAnotherEditorsModal);
        keyboard.elsewhere && keyboard.underPointer)
        return;
    // At once, while the window that ended still holds the keyboard (JUCE
    // deletes it once the callbacks have run): the keys typed next, however
    // fast, then reach the editor, and a window manager sees the keyboard
    // come into the editor's window, with no window gone to fall back from.
    returnNow();
}

juce::Component* KeyboardFocusReturn::findModalToWaitFor() const
{
    auto* modals = juce::ModalComponentManager::getInstance();
    for (int i = 0; i < modals->getNumModalComponents(); ++i)
        if (auto* modal = modals->getModalComponent (i);
            modal != nullptr && (isAnotherEditorsModal == nullptr || ! isAnotherEditorsModal (*modal)))
            return modal;
    return nullptr;
}

void KeyboardFocusReturn::timerCallback()
{
    const auto keyboard = glanceAtKeyboard (editor, nullptr, isAnotherEditorsModal);
    // The user's click put it there, or the window manager without one. JUCE
    // sees a click into another editor's dialog itself, and the pointer may
    // merely rest on that dialog; a click into a window of the host's it does
    // not see, and the pointer tells.
    const bool clicked =
        keyboard.inAnotherEditorsDialog
            ? juce::Desktop::getInstance().getMainMouseSource().getLastMouseDownTime() >= returnedAt
            : keyboard.underPointer;
    if (keyboard.elsewhere && keyboard.inThisProcess && ! clicked && editor.isShowing()
        && findModalToWaitFor() == nullptr)
    {
        if (auto* peer = editor.getPeer())
            takeKeyboardBack (*peer, true);
    }
    // Once: a window manager that keeps handing the keyboard over is not
    // fought, and a user who put it elsewhere keeps it there.
    // By a signed difference: the millisecond counter wraps after 49.7 days.
    const auto pastHold = static_cast<juce::int32> (juce::Time::getMillisecondCounter() - holdUntil) > 0;
    if (keyboard.elsewhere || pastHold)
        stopTimer();
}

} // namespace orvanta
