#include "editor/HintBarPresets.h"

#include <cmath>
#include <iterator>

namespace orvanta
{

namespace
{
// The values behind the hint bar's decay and tilt items.
constexpr float kDecayPresets[] = { 0.0f, 0.85f, 0.95f, 0.99f };
constexpr float kSlopePresets[] = { 0.0f, 1.5f, 3.0f, 4.5f, 6.0f };
// "Med": the analyser's own default decay.
constexpr int kDefaultDecayIndex = 2;
constexpr int kDefaultSlopeIndex = 0;

int nearestIndex (const float* presets, int count, float value, float tolerance, int fallback)
{
    for (int i = 0; i < count; ++i)
        if (std::abs (value - presets[i]) < tolerance)
            return i;
    return fallback;
}
} // namespace

int nearestDecayIndex (float value, float tolerance)
{
    return nearestIndex (kDecayPresets, (int) std::size (kDecayPresets), value, tolerance, kDefaultDecayIndex);
}

int nearestSlopeIndex (float value, float tolerance)
{
    return nearestIndex (kSlopePresets, (int) std::size (kSlopePresets), value, tolerance, kDefaultSlopeIndex);
}

} // namespace orvanta
