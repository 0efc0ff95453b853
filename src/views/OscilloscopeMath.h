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
    freeze a trace. Inline: every sample a tick places goes through it. */
inline ScopeSample splitScopeSample (ScopeSplitState& state, int channelMode, float left, float right) noexcept
{
    // One-pole coefficients of the transient detector: time constants of about
    // 50 and 3333 samples.
    constexpr float kFastCoefficient = 0.02f;
    constexpr float kSlowCoefficient = 0.0003f;
    // Below this the fast envelope counts as silence: no transient share.
    constexpr float kSilentEnvelope = 0.000001f;
    const auto finiteOrZero = [] (float x) { return std::isfinite (x) ? x : 0.0f; };

    left = finiteOrZero (left);
    right = finiteOrZero (right);
    // Halved before adding: two finite full-range floats must not sum to infinity.
    const float mid = left * 0.5f + right * 0.5f;

    switch (channelMode)
    {
        case 1:
            return { left, right };
        case 3:
            return { mid, mid };
        case 2:
        {
            const float a = std::abs (mid);
            state.fast = finiteOrZero (state.fast + (a - state.fast) * kFastCoefficient);
            state.slow = finiteOrZero (state.slow + (a - state.slow) * kSlowCoefficient);
            float ratio = 0.0f;
            if (state.fast > kSilentEnvelope)
                ratio = juce::jlimit (0.0f, 1.0f, (state.fast - state.slow) / state.fast);
            return { mid * ratio, mid * (1.0f - ratio) };
        }
        default:
            return { mid, left * 0.5f - right * 0.5f };
    }
}

/** The beats of a time division index 0..7 ("1/16" .. "8bar"); clamped. */
double scopeDivisionBeats (int index) noexcept;

/** Where host positions fall in a window of `beats` quarter notes shifted by
    `offsetBeats`, at `samplesPerBeat`. Made once for a run of samples: a
    block's samples each need their pos, and fmod and the division are most of
    that. */
class ScopePhaseGrid
{
public:
    ScopePhaseGrid (double offsetBeats, double beats, double samplesPerBeat) noexcept;

    /** The nearest pos to `ppq`, in 0 .. the window's last: the same as
        wrapValue (ppq - offsetBeats, beats) * samplesPerBeat rounded, to the
        last bit. Keeps the pass it found for the next call. */
    int pos (double ppq) noexcept
    {
        const double value = ppq - offset;
        double r;
        if (powerOfTwo && std::abs (value) < kExactBelow)
        {
            // For a power-of-two divisor the quotient, its floor and their
            // product are exact, and so is the difference below the divisor:
            // the value fmod gives, with a negative one moved up by the same
            // single rounding wrapValue applies. One that rounds up to the
            // divisor, or a tiny quotient lost to -0, lands on pos 0 below,
            // as wrapping gives. A block's samples stay in one pass but at its
            // wrap: the pass's start, found once, serves them all.
            if (! (value >= passStart && value < passEnd))
            {
                passStart = std::floor (value / beats) * beats;
                passEnd = passStart + beats;
            }
            r = value - passStart;
        }
        else
        {
            r = wrapValue (value, beats);
        }
        // The nearest pos: where a run of blocks played is known only to
        // within a fraction of a sample (positions summed block by block, a
        // host's rounded reports). A pass's first sample that comes out a
        // fraction short of the window's end is the next pass's first: at the
        // window's last pos it would stand in the pass before its own.
        const double phase = r * samplesPerBeat;
        if (phase + 0.5 >= windowSamples)
            return 0;
        return (int) (phase + 0.5);
    }

private:
    // Far below where a quotient by a quarter note would lose its exactness.
    static constexpr double kExactBelow = 1.0e12;

    double offset = 0.0;
    double beats = 1.0;
    double samplesPerBeat = 0.0;
    double windowSamples = 0.0;
    bool powerOfTwo = false;
    // The window pass the last position fell in, in quarter notes: none yet.
    double passStart = 1.0;
    double passEnd = 0.0;
};

} // namespace orvanta
