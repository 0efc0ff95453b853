#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

namespace orvanta
{

/** value mod divisor in 0..divisor - 1 for any sign of value (C++'s % keeps the
    sign of the dividend). divisor must be above 0. */
inline int wrapIndex (juce::int64 value, int divisor) noexcept
{
    const auto r = (int) (value % divisor);
    return r < 0 ? r + divisor : r;
}

/** value mod divisor in [0, divisor) for any sign of value (fmod keeps the sign
    of the dividend, and a tiny negative remainder can round up to divisor).
    A non-finite value, or a divisor not above 0, gives 0. */
inline double wrapValue (double value, double divisor) noexcept
{
    if (! std::isfinite (value) || ! (divisor > 0.0) || ! std::isfinite (divisor))
        return 0.0;
    auto r = std::fmod (value, divisor);
    if (r < 0.0)
        r += divisor;
    return r >= divisor ? 0.0 : r;
}

/** The fast and slow envelopes of the tonal/transient split of one signal. */
struct ScopeSplitState
{
    float fast = 0.0f;
    float slow = 0.0f;
};

/** The two components of one sample pair under a channel mode. */
struct ScopeSample
{
    float primary = 0.0f;
    float secondary = 0.0f;
};

/** Splits one left/right pair into the channel mode's two components: 1 left and
    right, 2 transient (primary) and tonal (secondary), 3 the mono sum twice, any
    other mode mid and side. A non-finite input counts as 0, and an envelope that
    became non-finite starts again from 0, so one bad sample from a host cannot
    freeze a trace. */
ScopeSample splitScopeSample (ScopeSplitState& state, int channelMode, float left, float right) noexcept;

/** The beats of a time division index 0..7 ("1/16" .. "8bar"); clamped. */
double scopeDivisionBeats (int index) noexcept;

} // namespace orvanta
