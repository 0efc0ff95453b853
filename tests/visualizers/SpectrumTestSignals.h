#pragma once

#include <cmath>
#include <vector>

namespace orvanta::test
{

/** A sine of the given amplitude whose frequency sits exactly on an FFT bin,
    computed in double precision. */
inline std::vector<float> makeBinSine (int length, int bin, int fftSize, double amplitude, double phase = 0.3)
{
    std::vector<float> out ((size_t) length);
    const double w = 2.0 * 3.141592653589793238 * (double) bin / (double) fftSize;
    for (int i = 0; i < length; ++i)
        out[(size_t) i] = (float) (amplitude * std::sin (w * i + phase));
    return out;
}

/** The bin at which the accuracy figures are checked: bin 1000 at order 13,
    the same frequency region at other orders. */
inline int accuracyBinForOrder (int order)
{
    return order >= 13 ? 1000 << (order - 13) : std::max (8, 1000 >> (13 - order));
}

} // namespace orvanta::test
