#include "editor/HostKeyForwarding.h"

#include <algorithm>
#include <utility>

namespace orvanta
{

HostKeyForwarding::HostKeyForwarding (bool isHosted, std::unique_ptr<IHostKeyForwarder> forwarderToUse)
    : hosted (isHosted), forwarder (isHosted ? std::move (forwarderToUse) : nullptr)
{
}

void HostKeyForwarding::setForwarder (std::unique_ptr<IHostKeyForwarder> newForwarder)
{
    keysDownInHost.clear();
    forwarder = hosted ? std::move (newForwarder) : nullptr;
}

void HostKeyForwarding::keyPressed (bool handledByEditor, bool typedIntoTextField)
{
    if (forwarder == nullptr)
        return;
    const int key = forwarder->currentKey();
    if (key == 0)
        return;

    const auto downInHost = std::find (keysDownInHost.begin(), keysDownInHost.end(), key);
    const auto kind = handledByEditor || typedIntoTextField ? KeyKind::editorsKey
                      : forwarder->isCurrentKeySent()        ? KeyKind::unusedSentKey
                                                             : KeyKind::unusedKey;
    if (routeKey (KeyboardPlace::editorWindow, kind, hosted) != KeyTarget::host)
    {
        // The editor took this press, so the release belongs to it as well;
        // an earlier press of the same key may have gone to the host without
        // its release reaching the editor (the host took the focus meanwhile).
        if (downInHost != keysDownInHost.end())
            keysDownInHost.erase (downInHost);
        return;
    }

    forwarder->forwardCurrentKey();
    // A held key repeats its press; one release follows.
    if (downInHost == keysDownInHost.end())
        keysDownInHost.push_back (key);
}

void HostKeyForwarding::keyReleased()
{
    if (forwarder == nullptr)
        return;
    const int key = forwarder->currentKey();
    const auto downInHost = std::find (keysDownInHost.begin(), keysDownInHost.end(), key);
    if (key == 0 || downInHost == keysDownInHost.end())
        return;

    keysDownInHost.erase (downInHost);
    forwarder->forwardCurrentKey();
}

} // namespace orvanta
