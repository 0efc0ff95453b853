/*
 * Keeps a row of float values and answers for the lowest and highest of a range without searching
 * all of it. Writes change the values and mark blocks stale or, where one value fills the trace,
 * set the block extremes directly. A query searches the partial blocks at its ends and combines
 * the stored extremes of the whole blocks between, refreshing stale ones on the way.
 */
#include "views/ScopeTrace.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <limits>

namespace orvanta
{

void ScopeTrace::assign (int size, float value)
{
    values.assign ((size_t) std::max (0, size), value);
    // Rounded up, so that a partial last block has its own entry: 1000 values make 16 blocks, the
    // last holding 40.
    const size_t blocks = (values.size() + kBlockSize - 1) >> kBlockShift;
    blockLowest.assign (blocks, value);
    blockHighest.assign (blocks, value);
    stale.assign (blocks, Block::current);
}

void ScopeTrace::fill (float value)
{
    std::fill (values.begin(), values.end(), value);
    std::fill (blockLowest.begin(), blockLowest.end(), value);
    std::fill (blockHighest.begin(), blockHighest.end(), value);
    std::fill (stale.begin(), stale.end(), Block::current);
}

void ScopeTrace::rotateLeft (int by)
{
    if (values.empty())
        return;
    std::rotate (values.begin(), values.begin() + by, values.end());
    // Values cross block borders unless `by` is a multiple of the block size, so the stored
    // extremes no longer fit their blocks.
    std::fill (stale.begin(), stale.end(), Block::stale);
}

void ScopeTrace::refresh (int block) const noexcept
{
    const int from = block << kBlockShift;
    // The last block may be partial, and the search must stop at the end of the values.
    const int count = std::min (kBlockSize, (int) values.size() - from);
    const auto extent = juce::FloatVectorOperations::findMinAndMax (values.data() + from, count);
    blockLowest[(size_t) block] = extent.getStart();
    blockHighest[(size_t) block] = extent.getEnd();
    stale[(size_t) block] = Block::current;
}

juce::Range<float> ScopeTrace::extremes (int from, int to) const noexcept
{
    // Whole blocks pay off only past a couple of them: a shorter run is
    // searched pos by pos (SIMD).
    const int firstWhole = (from + kBlockSize - 1) >> kBlockShift;
    const int endWhole = to >> kBlockShift;
    // For [10, 200) the whole blocks are 1 and 2; 10 to 63 are searched as the head and 192 to 199
    // as the tail.
    if (endWhole - firstWhole < 2)
        return juce::FloatVectorOperations::findMinAndMax (values.data() + from, to - from);

    float lowest = std::numeric_limits<float>::max();
    float highest = std::numeric_limits<float>::lowest();
    const auto take = [&] (float low, float high)
    {
        lowest = std::min (lowest, low);
        highest = std::max (highest, high);
    };
    const int headEnd = firstWhole << kBlockShift;
    if (from < headEnd)
    {
        const auto head = juce::FloatVectorOperations::findMinAndMax (values.data() + from, headEnd - from);
        take (head.getStart(), head.getEnd());
    }
    for (int b = firstWhole; b < endWhole; ++b)
    {
        if (stale[(size_t) b] == Block::stale)
            refresh (b);
        take (blockLowest[(size_t) b], blockHighest[(size_t) b]);
    }
    const int tailFrom = endWhole << kBlockShift;
    if (tailFrom < to)
    {
        const auto tail = juce::FloatVectorOperations::findMinAndMax (values.data() + tailFrom, to - tailFrom);
        take (tail.getStart(), tail.getEnd());
    }
    return { lowest, highest };
}

} // namespace orvanta
