#pragma once

#include <array>

namespace orvanta
{

/** One named band of the band strip above the spectrum. */
struct FrequencyBand
{
    const char* name;
    float lowHz;  // inclusive
    float highHz; // exclusive

    float centreHz() const noexcept { return (lowHz + highHz) * 0.5f; }
    /** Centre over width: the band-pass that covers the band. */
    float q() const noexcept { return centreHz() / (highHz - lowHz); }
};

static constexpr int kNumFrequencyBands = 7;

/** The seven bands, low to high, that the strip names and the band audition plays. */
const std::array<FrequencyBand, kNumFrequencyBands>& frequencyBands() noexcept;

/** The first band with low <= f < high, or -1 (also for NaN). */
int bandIndexForFrequency (float frequencyHz) noexcept;

} // namespace orvanta
