#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvanta
{

/** Compares two floating-point values the way JUCE 8's approximatelyEqual does.

    JUCE 7.0.5's two-argument version scales its tolerance by the signed
    values, so two negative numbers (every level in dB) never compare equal
    unless they are identical. This one never does that:
    - non-finite values compare exactly (NaN equals nothing, inf only itself);
    - otherwise the values are equal when their difference is at most
      absoluteTolerance, or at most relativeTolerance × max (|a|, |b|).
    The defaults are the smallest normal value and the type's epsilon. */
template <typename T>
bool approximatelyEqual (T a, T b,
                         T absoluteTolerance = std::numeric_limits<T>::min(),
                         T relativeTolerance = std::numeric_limits<T>::epsilon())
{
    if (! (std::isfinite (a) && std::isfinite (b)))
        return a == b;

    const auto difference = std::abs (a - b);
    return difference <= absoluteTolerance
        || difference <= relativeTolerance * std::max (std::abs (a), std::abs (b));
}

} // namespace orvanta
