/*
 * Converts between note numbers and frequencies and derives the edges of the white keys from the
 * black keys beside them.
 */
#include "visualizers/PianoStrip.h"

#include <algorithm>
#include <cmath>

namespace orvanta::PianoKeys
{

namespace
{
constexpr float kMinFrequency = 1.0e-6f;
}

float noteToFrequency (float note) noexcept
{
    return kReferenceHz * std::pow (2.0f, (note - (float) kReferenceNote) / (float) kSemitonesPerOctave);
}

float frequencyToNote (float frequencyHz) noexcept
{
    // The floor keeps log2 away from zero and negative input.
    return (float) kReferenceNote
           + (float) kSemitonesPerOctave * std::log2 (std::max (frequencyHz, kMinFrequency) / kReferenceHz);
}

bool isBlackKey (int note) noexcept
{
    // The remainder of a negative number is negative in C++, so 12 is added: -1 becomes 11.
    const int pitchClass = ((note % kSemitonesPerOctave) + kSemitonesPerOctave) % kSemitonesPerOctave;
    return pitchClass == 1 || pitchClass == 3 || pitchClass == 6 || pitchClass == 8 || pitchClass == 10;
}

float keyLowerEdgeHz (int note) noexcept
{
    // Note 64 has black 63 below and white 65 above, so it reaches from 63 to 64.5.
    return isBlackKey (note - 1) ? noteToFrequency ((float) (note - 1)) : noteToFrequency ((float) note - 0.5f);
}

float keyUpperEdgeHz (int note) noexcept
{
    return isBlackKey (note + 1) ? noteToFrequency ((float) (note + 1)) : noteToFrequency ((float) note + 0.5f);
}

} // namespace orvanta::PianoKeys
