// Climbs the X window tree from a given window towards the root, one parent query per level, until
// a window carries WM_STATE, then compares its state with Iconic.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "editor/X11WindowTree.h"

#include <cstring>

namespace orvanta
{
#if JUCE_LINUX
bool queryParent (::Display* display, ::Window window, ::Window& parent, ::Window& root)
{
    auto* x11 = juce::X11Symbols::getInstance();
    ::Window* children = nullptr;
    unsigned int numChildren = 0;
    root = parent = 0;
    if (x11->xQueryTree (display, window, &root, &parent, &children, &numChildren) == 0)
        return false;
    // Xlib allocates this list even though only the parent is wanted.
    if (children != nullptr)
        x11->xFree (children);
    return true;
}

long clientWindowState (::Display* display, ::Window window)
{
    auto* x11 = juce::X11Symbols::getInstance();
    // True only looks the atom up: None means no client has created it, so no window can carry it.
    const Atom stateAtom = x11->xInternAtom (display, "WM_STATE", True);
    if (stateAtom == None)
        return -1;
    for (auto current = window; current != 0;)
    {
        const juce::XWindowSystemUtilities::GetXProperty property (display, current, stateAtom, 0, 2, false, stateAtom);
        if (property.success && property.actualFormat == 32 && property.numItems >= 1)
        {
            // Xlib returns format-32 items as C longs, 8 bytes each on 64-bit Linux.
            long state = 0;
            std::memcpy (&state, property.data, sizeof (state));
            return state;
        }
        ::Window root = 0, parent = 0;
        if (! queryParent (display, current, parent, root))
            return -1;
        // A parent that is the root becomes 0, ending the climb with -1.
        current = parent == root ? 0 : parent;
    }
    return -1;
}

bool isInMinimisedWindow (::Display* display, ::Window window)
{
    constexpr long iconicState = 3;
    return clientWindowState (display, window) == iconicState;
}
#endif
} // namespace orvanta
