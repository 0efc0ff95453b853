/*
 * A constant table of adjoining frequency bands and a linear search that turns a frequency into an
 * index into it.
 */
#include "visualizers/BandHints.h"

#include <cstddef>

namespace orvanta
{

const std::array<FrequencyBand, kNumFrequencyBands>& frequencyBands() noexcept
{
    static constexpr std::array<FrequencyBand, kNumFrequencyBands> bands { {
        { "Sub", 20.0f, 80.0f },
        { "Low", 80.0f, 300.0f },
        { "Low-Mid", 300.0f, 600.0f },
        { "Mid", 600.0f, 2000.0f },
        { "Hi-Mid", 2000.0f, 6000.0f },
        { "High", 6000.0f, 12000.0f },
        { "Air", 12000.0f, 20000.0f },
    } };
    return bands;
}

int bandIndexForFrequency (float frequencyHz) noexcept
{
    const auto& bands = frequencyBands();
    // A shared edge belongs to the upper band: 80 Hz gives 1, not 0, while 20000 Hz lies in no
    // band.
    for (int i = 0; i < kNumFrequencyBands; ++i)
        if (frequencyHz >= bands[(std::size_t) i].lowHz && frequencyHz < bands[(std::size_t) i].highHz)
            return i;
    return -1;
}

} // namespace orvanta
