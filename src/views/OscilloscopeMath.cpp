/*
 * Looks up a division's length in beats and sets up the phase grid, noting whether its window
 * allows the power-of-two shortcut.
 */
#include "views/OscilloscopeMath.h"

#include <array>
#include <cmath>

namespace orvanta
{

double scopeDivisionBeats (int index) noexcept
{
    static constexpr std::array<double, 8> kBeats { 0.25, 0.5, 1.0, 2.0, 4.0, 8.0, 16.0, 32.0 };
    return kBeats[(size_t) juce::jlimit (0, (int) kBeats.size() - 1, index)];
}

ScopePhaseGrid::ScopePhaseGrid (double offsetBeats, double beatsInWindow, double spb) noexcept
    : offset (offsetBeats), beats (beatsInWindow), samplesPerBeat (spb), windowSamples (beatsInWindow * spb)
{
    int exponent = 0;
    // frexp's mantissa is exactly 0.5 only for a power of two: 8 gives 0.5, 6 gives 0.75.
    powerOfTwo = beats > 0.0 && std::isfinite (beats) && std::frexp (beats, &exponent) == 0.5;
}

} // namespace orvanta
