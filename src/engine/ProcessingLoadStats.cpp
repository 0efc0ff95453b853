/*
 * Folds each block's timing into a running peak, two exponential averages and a count, kept in
 * separate atomics, so a reader may combine figures from different blocks.
 */
#include "engine/EngineInterfaces.h"

#include <algorithm>
#include <cmath>

namespace orvanta
{

void ProcessingLoadStats::record (double elapsedMs, double blockDurationMs) noexcept
{
    // Exponential averages with a 100-block memory.
    static constexpr double kNewWeight = 0.01;
    static constexpr double kOldWeight = 0.99;

    peakMs.store (std::max (elapsedMs, peakMs.load (std::memory_order_relaxed)), std::memory_order_relaxed);
    // The average climbs from 0 after a reset: a steady 2 ms reads 0.02 after one block and about
    // 1.27 after 100.
    averageMs.store (elapsedMs * kNewWeight + averageMs.load (std::memory_order_relaxed) * kOldWeight,
                     std::memory_order_relaxed);

    // A sample rate of 0 makes the block duration infinite and its contribution 0.
    const double blockLoad = (std::isfinite (blockDurationMs) && blockDurationMs > 0.0)
                                 ? elapsedMs / blockDurationMs * 100.0
                                 : 0.0;
    // Spending 2 ms on a 10 ms block is a load of 20, which adds 0.2 here.
    loadPercent.store (blockLoad * kNewWeight + loadPercent.load (std::memory_order_relaxed) * kOldWeight,
                       std::memory_order_relaxed);
    blockCount.fetch_add (1, std::memory_order_relaxed);
}

void ProcessingLoadStats::resetAll() noexcept
{
    averageMs.exchange (0.0);
    peakMs.exchange (0.0);
    loadPercent.exchange (0.0);
    blockCount.exchange (0);
}

} // namespace orvanta
