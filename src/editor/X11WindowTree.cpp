#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "editor/X11WindowTree.h"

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
    if (children != nullptr)
        x11->xFree (children);
    return true;
}
#endif
} // namespace orvanta
