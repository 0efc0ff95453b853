#pragma once

#include "editor/x11/IHostKeyForwarder.h"
#include "editor/x11/KeyRoutes.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace orvanta
{

/** Decides which of the editor's keys go on to the plug-in host.

    On Windows and macOS a key that a plug-in's editor does not handle travels
    on to the host by itself. On X11 the editor's window takes the input focus
    when clicked, and a key it does not handle then reaches nobody: the host's
    transport key, its save shortcut and every other key of the host would be
    lost while the editor is in front. So in a plug-in host every key press
    the editor leaves unhandled is forwarded, and so is its release, so that
    the host never sees a key that stays down. A press the editor handled, or
    one typed into a text field, keeps its release too. The standalone program
    has no host: nothing is forwarded there.

    Message thread only. */
class HostKeyForwarding
{
public:
    /** `forwarder` may be null (the standalone program, or no window system):
        then nothing is ever forwarded. */
    HostKeyForwarding (bool isHosted, std::unique_ptr<IHostKeyForwarder> forwarder);

    /** Replaces the window system's forwarder (tests); ignored outside a
        plug-in host. */
    void setForwarder (std::unique_ptr<IHostKeyForwarder> newForwarder);

    /** After the editor's `keyPressed` decided about the key being delivered. */
    void keyPressed (bool handledByEditor, bool typedIntoTextField);

    /** From the editor's `keyStateChanged` for a key going up. */
    void keyReleased();

    const bool hosted;

private:
    std::unique_ptr<IHostKeyForwarder> forwarder;
    // The keys whose press went to the host and whose release has not yet.
    std::vector<int> keysDownInHost;

    JUCE_DECLARE_NON_COPYABLE (HostKeyForwarding)
};

} // namespace orvanta
