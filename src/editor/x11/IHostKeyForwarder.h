#pragma once

namespace orvanta
{

/** Hands the key event that the window system is delivering to the editor
    right now on to the plug-in host's window, as if it had been typed there.

    Only valid while a key event is being delivered: from the editor's
    `keyPressed` and `keyStateChanged`. Message thread only. */
class IHostKeyForwarder
{
public:
    virtual ~IHostKeyForwarder() = default;

    /** The system's code of the physical key whose press or release is being
        delivered now, or 0 when no key event of the editor's window is. */
    virtual int currentKey() const = 0;

    /** Whether the key event being delivered now was sent by another
        program (as a host passes on a key it has no use for) rather than
        typed. */
    virtual bool isCurrentKeySent() const = 0;

    /** Sends the press or release being delivered now to the host's window. */
    virtual void forwardCurrentKey() = 0;
};

} // namespace orvanta
