#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "support/XEventQueue.h"

#include <juce_gui_basics/juce_gui_basics.h>

// JUCE's own entry to the callback it runs when the X socket is readable.
#include <juce_events/native/juce_linux_EventLoopInternal.h>

namespace orvanta::test
{

void deliverXEventsAlreadyRead()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (display == nullptr)
        return;

    auto* x11 = juce::X11Symbols::getInstance();
    int queued = 0;
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        queued = x11->xEventsQueued (display, QueuedAlready);
    }
    if (queued > 0)
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (x11->xConnectionNumber (display));
}

} // namespace orvanta::test
