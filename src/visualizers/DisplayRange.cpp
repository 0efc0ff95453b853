/*
 * Maps frequencies to x and levels to y, and back, for one view. The logarithmic paths use the
 * stored octaveSpan instead of computing it from the edges.
 */
#include "visualizers/DisplayRange.h"

#include <algorithm>
#include <cmath>

namespace orvanta
{

float DisplayRange::frequencyToX (float f, float width) const noexcept
{
    // Negated so that NaN takes this exit too.
    if (! (f > 0.0f))
        return 0.0f;

    if (isLinear())
    {
        const float span = maxFreq - minFreq;
        if (! (span > 0.0f))
            return 0.0f;
        return (f - minFreq) / span * width;
    }

    if (octaveSpan == 0.0f || ! std::isfinite (octaveSpan))
        return 0.0f;
    // With 20 to 20000 Hz and width 900, 200 Hz is 3.32 of 9.97 octaves, so x is 300.
    return std::log2 (f / minFreq) / octaveSpan * width;
}

float DisplayRange::xToFrequency (float x, float width) const noexcept
{
    if (! (width > 0.0f))
        return minFreq;

    const float t = x / width;
    const float f = isLinear() ? minFreq + t * (maxFreq - minFreq) : minFreq * std::exp2 (t * octaveSpan);
    // The clamp below would let a NaN through, as its comparisons are all false.
    if (std::isnan (f))
        return minFreq;
    // max before min, so that a result below the range gives minFreq.
    return std::min (std::max (f, minFreq), maxFreq);
}

float DisplayRange::levelToY (float dB, float y0, float h) const noexcept
{
    if (maxDb == minDb)
        return y0 + h;
    return y0 + (1.0f - (dB - minDb) / (maxDb - minDb)) * h;
}

float DisplayRange::yToLevel (float y, float y0, float h) const noexcept
{
    if (h == 0.0f)
        return minDb;
    return minDb + (1.0f - (y - y0) / h) * (maxDb - minDb);
}

void DisplayRange::updateOctaveSpan() noexcept
{
    octaveSpan = std::log2 (maxFreq / minFreq);
}

} // namespace orvanta
