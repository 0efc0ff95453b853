#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace orvanta
{

/** One trace of the oscilloscope: a value at each pos, and the extremes of
    each run of kBlockSize pos, brought up to date when asked for. An "8bar"
    column holds about a thousand pos; its extremes then take a few dozen
    blocks, and a tick asks for those of every column it draws. Values are
    written only through this class, so no block can go stale unnoticed.
    Message thread. */
class ScopeTrace
{
public:
    static constexpr int kBlockShift = 6;
    static constexpr int kBlockSize = 1 << kBlockShift;

    /** `size` pos, each holding `value`. */
    void assign (int size, float value);
    void fill (float value);
    /** Pos `by` becomes pos 0. */
    void rotateLeft (int by);

    void set (int pos, float value) noexcept
    {
        values[(size_t) pos] = value;
        stale[(size_t) (pos >> kBlockShift)] = Block::stale;
    }

    const std::vector<float>& samples() const noexcept { return values; }
    const float* data() const noexcept { return values.data(); }
    int size() const noexcept { return (int) values.size(); }
    bool empty() const noexcept { return values.empty(); }

    /** The lowest and highest value over pos [from, to), which must lie within
        the trace and hold at least one pos: the same values a search of every
        pos gives. */
    juce::Range<float> extremes (int from, int to) const noexcept;

private:
    void refresh (int block) const noexcept;

    std::vector<float> values;
    mutable std::vector<float> blockLowest, blockHighest;
    // Not a char type: a store to it cannot stand for a store to any other
    // object, so a run of sets keeps the trace's pointers in registers.
    enum class Block : std::uint8_t
    {
        current,
        stale
    };
    mutable std::vector<Block> stale;
};

} // namespace orvanta
