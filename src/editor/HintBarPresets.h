#pragma once

namespace orvanta
{

/** The values behind the hint bar's decay items (the pills show their labels). */
inline constexpr float kDecayPresets[] = { 0.0f, 0.85f, 0.95f, 0.99f };
/** The values behind the hint bar's tilt items, in dB per octave. */
inline constexpr float kSlopePresets[] = { 0.0f, 1.5f, 3.0f, 4.5f, 6.0f };

/** The index of the hint bar's decay item (0, 0.85, 0.95, 0.99) within
    `tolerance` of the value, tested in that order; 2 when none is near. */
int nearestDecayIndex (float value, float tolerance);

/** The index of the hint bar's tilt item (0, 1.5, 3, 4.5, 6 dB per octave)
    within `tolerance` of the value, tested in that order; 0 when none is near. */
int nearestSlopeIndex (float value, float tolerance);

} // namespace orvanta
