#pragma once

namespace orvanta
{

/** The footer's pill flags as the editor reads them from the bar and the
    spectrum, in this order. The shortcut table reads `listening` to toggle it;
    the display-state binding shares the type. */
struct PillState
{
    /** The spectrum is frozen. */
    bool frozen = false;
    /** The MID pill is on. */
    bool primary = false;
    /** The SIDE pill is on. */
    bool secondary = false;
    /** The GHOST pill's mark: the user listens to the reference. */
    bool listening = false;
    /** The STEREO pill is on. */
    bool stereo = false;
};

} // namespace orvanta
