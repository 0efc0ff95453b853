#include "visualizers/SmoothingStrategies.h"

#include <algorithm>
#include <utility>

namespace orvanta
{

void OctaveSmoothingStrategy::prepare (int binCount, double sampleRate, int fftSize, std::vector<BinRange>& ranges)
{
    binCount = std::min (binCount, (int) ranges.size());
    if (binCount < 1)
        return;

    ranges[0] = { 0, 0 };
    if (binCount < 2 || fftSize <= 0)
        return;

    // Single precision throughout, as the display was tuned with.
    const float binWidth = (float) sampleRate / (float) fftSize;
    if (! (binWidth > 0.0f))
    {
        for (int i = 1; i < binCount; ++i)
            ranges[(size_t) i] = { i, i };
        return;
    }

    for (int i = 1; i < binCount; ++i)
    {
        const float x = (float) i * binWidth;
        const int lo = std::max ((int) ((x / factor) / binWidth), 1);
        const int hi = std::min ((int) ((factor * x) / binWidth), binCount - 1);
        // Rounding must never leave a bin outside its own range.
        ranges[(size_t) i] = { std::min (lo, i), std::max (hi, i) };
    }
}

void OctaveSmoothingStrategy::apply (std::vector<float>& dB, const std::vector<BinRange>& ranges,
                                     std::vector<double>& prefixSums, std::vector<float>& scratch)
{
    const size_t n = ranges.size();
    if (n == 0 || dB.size() < n || prefixSums.size() < n + 1 || scratch.size() < n)
        return;

    // Double-precision sums: in single precision a sum over 32769 bins near
    // -90 dB loses a quarter of a dB in the difference of two neighbours.
    prefixSums[0] = 0.0;
    for (size_t k = 0; k < n; ++k)
        prefixSums[k + 1] = prefixSums[k] + (double) dB[k];

    scratch[0] = dB[0];
    for (size_t i = 1; i < n; ++i)
    {
        const auto r = ranges[i];
        scratch[i] = (float) ((prefixSums[(size_t) r.hi + 1] - prefixSums[(size_t) r.lo]) / (double) (r.hi - r.lo + 1));
    }

    // The smoothed values end in the caller's array; exchanging the storage
    // costs nothing when both hold the same number of values.
    if (dB.size() == scratch.size())
        std::swap (dB, scratch);
    else
        std::copy_n (scratch.begin(), n, dB.begin());
}

} // namespace orvanta
