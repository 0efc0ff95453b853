// JUCE's table of Xlib functions and its X connection come only with the X
// headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "editor/x11/X11DialogOwner.h"
#include "editor/x11/X11WindowTree.h"

namespace orvanta
{

// getPeer climbs to the nearest ancestor that has a peer, so a component drawn inside another's
// window yields that window. Callers that need a window of the component's own must check for this
// themselves.
unsigned long ownWindowOf (const juce::Component& component)
{
    auto* peer = component.getPeer();
    return peer != nullptr ? (unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle() : 0;
}

#if JUCE_LINUX
namespace
{
::Display* openDisplay()
{
    // Asking never opens an X connection: until something else has created the window system this
    // is null, and every function here then takes its "without X" answer.
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
}

} // namespace

void declareDialogOwner (const juce::Component& dialog, const juce::Component& owner)
{
    auto* display = openDisplay();
    const auto dialogWindow = ownWindowOf (dialog);
    const auto ownerWindow = ownWindowOf (owner);
    // Equal windows mean the dialog is drawn inside its owner's window; it would otherwise be
    // named as belonging to itself.
    if (display == nullptr || dialogWindow == 0 || ownerWindow == 0 || dialogWindow == ownerWindow)
        return;

    auto* x11 = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    const auto topLevel = topLevelWindowOf (display, ownerWindow);
    // 0 means the walk up the window tree failed; the dialog's own window comes back when the
    // owner lies inside the dialog.
    if (topLevel == 0 || topLevel == dialogWindow)
        return;

    // Xlib takes format 32 data as an array of longs, even where a long has 64 bits, so the window
    // id is widened before its address is passed.
    long value = (long) topLevel;
    x11->xChangeProperty (display, dialogWindow, XA_WM_TRANSIENT_FOR, XA_WINDOW, 32, PropModeReplace,
                          reinterpret_cast<const unsigned char*> (&value), 1);
    // Without the flush the request could wait in Xlib's buffer until something else is sent.
    x11->xFlush (display);
}

void takeKeyboardOnlyWhenOffered (const juce::Component& dialog)
{
    auto* display = openDisplay();
    const auto window = ownWindowOf (dialog);
    // A dialog inside another component's window has that component's peer; changing the hints
    // there would alter how the whole enclosing window takes the keyboard.
    if (display == nullptr || window == 0 || dialog.getPeer() == nullptr
        || &dialog.getPeer()->getComponent() != &dialog)
        return;
    const auto& atoms = juce::XWindowSystem::getInstance()->getAtoms();
    if (atoms.protocolList[juce::XWindowSystemUtilities::Atoms::TAKE_FOCUS] == None)
        return;

    auto* x11 = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    XWMHints fresh {};
    // XSetWMHints replaces the whole property, so the hints already there are read first and only
    // the input field changes. Where none are set, a zeroed structure stands in.
    auto* held = x11->xGetWMHints (display, window);
    auto* hints = held != nullptr ? held : &fresh;
    hints->flags |= InputHint;
    hints->input = False;
    x11->xSetWMHints (display, window, hints);
    // Only the structure Xlib allocated is freed; the fallback lives on the stack.
    if (held != nullptr)
        x11->xFree (held);
    x11->xFlush (display);
}

bool takesKeyboardOnlyWhenOffered (const juce::Component& dialog)
{
    auto* display = openDisplay();
    const auto window = ownWindowOf (dialog);
    if (display == nullptr || window == 0)
        return false;
    auto* x11 = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    auto* hints = x11->xGetWMHints (display, window);
    if (hints == nullptr)
        return false;
    // The input field counts only when its flag is set: a window with hints but no InputHint
    // answers false, whatever the field holds.
    const bool offeredOnly = (hints->flags & InputHint) != 0 && hints->input == False;
    x11->xFree (hints);
    return offeredOnly;
}

unsigned long dialogOwnerWindow (const juce::Component& dialog)
{
    auto* display = openDisplay();
    const auto window = ownWindowOf (dialog);
    if (display == nullptr || window == 0)
        return 0;
    juce::XWindowSystemUtilities::ScopedXLock lock;
    // Reads back the property declareDialogOwner writes; 0 when it was never set.
    return windowNamedBy (display, window, XA_WM_TRANSIENT_FOR);
}

unsigned long topLevelWindowOf (const juce::Component& component)
{
    auto* display = openDisplay();
    const auto window = ownWindowOf (component);
    if (display == nullptr || window == 0)
        return 0;
    juce::XWindowSystemUtilities::ScopedXLock lock;
    return topLevelWindowOf (display, window);
}

unsigned long windowOpenedFrom (const juce::Component& component)
{
    auto* display = openDisplay();
    const auto window = ownWindowOf (component);
    if (display == nullptr || window == 0)
        return 0;
    juce::XWindowSystemUtilities::ScopedXLock lock;
    const auto topLevel = topLevelWindowOf (display, window);
    // The property is read from the top-level window, as an embedded editor's window is not the
    // one the window manager handles.
    return topLevel != 0 ? windowNamedBy (display, topLevel, XA_WM_TRANSIENT_FOR) : 0;
}

bool isKeyboardWithNobody()
{
    auto* display = openDisplay();
    if (display == nullptr)
        return false;
    auto* x11 = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    return holdsKeyboardForNobody (display, keyboardHolder (display),
                                   x11->xRootWindow (display, x11->xDefaultScreen (display)));
}

void giveKeyboardTo (unsigned long window, long time)
{
    auto* display = openDisplay();
    // Window 0 is X's None: focusing it would leave the keyboard with no window at all.
    if (display == nullptr || window == 0)
        return;
    auto* x11 = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    // A window off the screen cannot take it (the server answers BadMatch).
    XWindowAttributes attributes {};
    // IsViewable also requires every ancestor to be mapped, so a mapped window inside a hidden
    // host window is turned away too.
    if (x11->xGetWindowAttributes (display, (::Window) window, &attributes) == 0 || attributes.map_state != IsViewable)
        return;
    // If the window later goes, RevertToParent passes the keyboard to its nearest viewable
    // ancestor. The server ignores a time earlier than the last focus change, so a late request
    // cannot undo a newer one.
    x11->xSetInputFocus (display, (::Window) window, RevertToParent, (::Time) time);
    x11->xFlush (display);
}

bool isKeyboardInTopLevelWindowOf (const juce::Component& component)
{
    auto* display = openDisplay();
    const auto window = ownWindowOf (component);
    if (display == nullptr || window == 0)
        return false;
    juce::XWindowSystemUtilities::ScopedXLock lock;
    const auto focused = keyboardHolder (display);
    // These two values are markers rather than windows, so there is no tree to walk up from them.
    if (focused == None || focused == PointerRoot)
        return false;
    const auto topLevel = topLevelWindowOf (display, window);
    // Both windows are resolved to their top level and compared. The test for 0 comes first, since
    // two failed walks would otherwise match as 0 == 0.
    return topLevel != 0 && topLevelWindowOf (display, focused) == topLevel;
}

bool isTopLevelWindowGivenOverTo (const juce::Component& component)
{
    auto* display = openDisplay();
    auto* ownPeer = component.getPeer();
    const auto window = ownWindowOf (component);
    if (display == nullptr || window == 0)
        return false;
    auto* x11 = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    const auto topLevel = topLevelWindowOf (display, window);
    if (topLevel == 0)
        return false;
    // One other peer under the same top-level window settles it. A dialog with a top-level window
    // of its own does not count, and a peer whose walk fails gives 0, which never equals topLevel
    // here.
    for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0;)
        if (auto* peer = juce::ComponentPeer::getPeer (i);
            peer != ownPeer
            && topLevelWindowOf (display, (::Window) (juce::pointer_sized_uint) peer->getNativeHandle()) == topLevel)
            return false;

    // A host's window for one editor adds a bar or a frame to it; a window
    // that docks editors holds the host's own work beside them.
    constexpr double smallestShare = 0.5;
    XWindowAttributes own {}, whole {};
    if (x11->xGetWindowAttributes (display, window, &own) == 0
        || x11->xGetWindowAttributes (display, topLevel, &whole) == 0)
        return false;
    // Areas are compared as doubles, so large windows cannot overflow an int. An 800x600 editor
    // (480000) in an 820x700 window passes the half mark of 287000; in a 1920x1080 window it falls
    // short of 1036800.
    return (double) own.width * own.height >= smallestShare * whole.width * whole.height;
}
#else
// Without X each query gives its "nothing there" answer and each request does nothing, so callers
// need no platform checks of their own.
void declareDialogOwner (const juce::Component&, const juce::Component&) {}
void takeKeyboardOnlyWhenOffered (const juce::Component&) {}
bool takesKeyboardOnlyWhenOffered (const juce::Component&) { return false; }
unsigned long windowOpenedFrom (const juce::Component&) { return 0; }
bool isKeyboardWithNobody() { return false; }
void giveKeyboardTo (unsigned long, long) {}
unsigned long dialogOwnerWindow (const juce::Component&) { return 0; }
unsigned long topLevelWindowOf (const juce::Component&) { return 0; }
bool isKeyboardInTopLevelWindowOf (const juce::Component&) { return false; }
bool isTopLevelWindowGivenOverTo (const juce::Component&) { return false; }
#endif

} // namespace orvanta
