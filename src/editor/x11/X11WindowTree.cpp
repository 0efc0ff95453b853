// Answers questions about X windows by walking from a window up through its parents and by reading
// window properties. The walk in findClientWindow stops at the first window carrying WM_STATE, and
// the top-level and minimised checks both rest on it. The keyboard check combines that walk with a
// property read from the root window. Nothing here takes the X lock or keeps state between calls.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "editor/x11/X11WindowTree.h"

#include <cstring>

namespace orvanta
{
#if JUCE_LINUX
// On failure both results are 0; for the root window itself only the parent is.
bool queryParent (::Display* display, ::Window window, ::Window& parent, ::Window& root)
{
    auto* x11 = juce::X11Symbols::getInstance();
    ::Window* children = nullptr;
    unsigned int numChildren = 0;
    root = parent = 0;
    if (x11->xQueryTree (display, window, &root, &parent, &children, &numChildren) == 0)
        return false;
    if (children != nullptr)
        x11->xFree (children);
    return true;
}

namespace
{
/** Walks up from `window` to the first window with a WM_STATE, whose state
    it reads; `topLevel` is the last window passed below the root. */
::Window findClientWindow (::Display* display, ::Window window, long& state, ::Window& topLevel)
{
    auto* x11 = juce::X11Symbols::getInstance();
    // True asks only for an existing atom: None means nobody on this server has ever named
    // WM_STATE, so the walk skips the property reads.
    const Atom stateAtom = x11->xInternAtom (display, "WM_STATE", True);
    topLevel = 0;
    for (auto current = window; current != 0;)
    {
        if (stateAtom != None)
        {
            const juce::XWindowSystemUtilities::GetXProperty property (display, current, stateAtom, 0, 2, false,
                                                                        stateAtom);
            if (property.success && property.actualFormat == 32 && property.numItems >= 1)
            {
                std::memcpy (&state, property.data, sizeof (state));
                return current;
            }
        }
        ::Window root = 0, parent = 0;
        if (! queryParent (display, current, parent, root))
        {
            // A walk cut short has not reached the root, so the last window passed must not be
            // taken for the top level.
            topLevel = 0;
            return 0;
        }
        topLevel = current;
        // With a host window H in a manager's frame F, the walk returns H if it has WM_STATE; if
        // neither has it, F is left in topLevel.
        current = parent == root ? 0 : parent;
    }
    return 0;
}
} // namespace

::Window topLevelWindowOf (::Display* display, ::Window window)
{
    long state = 0;
    ::Window topLevel = 0;
    if (const auto client = findClientWindow (display, window, state, topLevel))
        return client;
    return topLevel;
}

long clientWindowState (::Display* display, ::Window window)
{
    long state = 0;
    ::Window topLevel = 0;
    // -1 cannot be mistaken for a WM_STATE value, as those start at 0 (withdrawn).
    return findClientWindow (display, window, state, topLevel) != 0 ? state : -1;
}

bool isInMinimisedWindow (::Display* display, ::Window window)
{
    constexpr long iconicState = 3;
    return clientWindowState (display, window) == iconicState;
}

::Window windowNamedBy (::Display* display, ::Window window, Atom property)
{
    // A property of another type than XA_WINDOW comes back with no items, and so reads as 0.
    const juce::XWindowSystemUtilities::GetXProperty read (display, window, property, 0, 1, false, XA_WINDOW);
    ::Window named = 0;
    // Xlib hands a 32-bit property back as longs.
    if (read.success && read.actualFormat == 32 && read.numItems == 1)
        std::memcpy (&named, read.data, sizeof (named));
    return named;
}

::Window keyboardHolder (::Display* display)
{
    ::Window focused = 0;
    int revertTo = 0;
    juce::X11Symbols::getInstance()->xGetInputFocus (display, &focused, &revertTo);
    return focused;
}

bool holdsKeyboardForNobody (::Display* display, ::Window window, ::Window root)
{
    if (window == None || window == PointerRoot || window == root)
        return true;
    auto* x11 = juce::X11Symbols::getInstance();
    const Atom checkAtom = x11->xInternAtom (display, "_NET_SUPPORTING_WM_CHECK", True);
    if (checkAtom == None)
        return false;
    const auto check = windowNamedBy (display, root, checkAtom);
    // A manager that has gone may leave its property behind.
    ::Window checkParent = 0, checkRoot = 0;
    const bool managerRuns = check != 0 && queryParent (display, check, checkParent, checkRoot);
    // A window with no WM_STATE on itself or above it is taken as the manager's own. This holds
    // only while a manager runs: without one, ordinary windows lack WM_STATE too.
    return managerRuns && clientWindowState (display, window) < 0;
}
#endif
} // namespace orvanta
