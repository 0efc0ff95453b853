#pragma once

#include <algorithm>
#include <cmath>

namespace orvanta
{

/** A gain at or below this many dB is silence. */
inline constexpr float kSilentGainDb = -100.0f;

/** The linear factor of a gain in dB (20 dB per decade of amplitude); 0 at or
    below kSilentGainDb and for NaN. */
inline float gainForDb (float gainDb) noexcept
{
    return gainDb > kSilentGainDb ? std::pow (10.0f, gainDb / 20.0f) : 0.0f;
}

/** Steps of a juce::LinearSmoothedValue ramp lasting seconds at sampleRate;
    0 (an instant change) for a rate of 0 or below. */
inline int rampStepsFor (double sampleRate, double seconds) noexcept
{
    return std::max (0, (int) std::floor (sampleRate * seconds));
}

} // namespace orvanta
