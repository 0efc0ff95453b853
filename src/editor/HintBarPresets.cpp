/*
 * Scans a preset table in order and returns the first entry strictly within the tolerance, even if
 * a later one is closer.
 */
#include "editor/HintBarPresets.h"

#include <cmath>
#include <iterator>

namespace orvanta
{

namespace
{
// Points at 0.95, so a decay of 0.5 selects that.
constexpr int kDefaultDecayIndex = 2;
}

int nearestDecayIndex (float value, float tolerance)
{
    for (int i = 0; i < (int) std::size (kDecayPresets); ++i)
        if (std::abs (value - kDecayPresets[i]) < tolerance)
            return i;
    return kDefaultDecayIndex;
}

int nearestSlopeIndex (float value, float tolerance)
{
    for (int i = 0; i < (int) std::size (kSlopePresets); ++i)
        if (std::abs (value - kSlopePresets[i]) < tolerance)
            return i;
    return 0;
}

} // namespace orvanta
