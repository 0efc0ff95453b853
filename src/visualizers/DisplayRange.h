#pragma once

#include <cstdint>

namespace orvanta
{

/** What part of the spectrum a view shows: a frequency range on a logarithmic or
    linear axis and a level range in dB, with the mapping between frequency and
    horizontal position. Owners set the fields directly and keep octaveSpan in
    step whenever either frequency edge changes. */
struct DisplayRange
{
    static constexpr std::uint32_t kLogarithmic = 0;
    static constexpr std::uint32_t kLinear = 1;

    float minFreq = 20.0f;
    float maxFreq = 20000.0f;
    /** log2 (maxFreq / minFreq). */
    float octaveSpan = 9.965784f;
    float minDb = -90.0f;
    float maxDb = 3.0f;
    /** 1 linear; any other value logarithmic. */
    std::uint32_t frequencyScale = kLogarithmic;

    bool isLinear() const noexcept { return frequencyScale == kLinear; }

    /** Position of f in a plot of the given width, from its left edge; not
        clamped, so frequencies outside the range lie outside 0..width. f <= 0
        gives 0. */
    float frequencyToX (float f, float width) const noexcept;

    /** Frequency at position x (from the left edge) of a plot of the given
        width, clamped to the range. */
    float xToFrequency (float x, float width) const noexcept;

    /** y of a level in a plot of height h whose top lies at y0; not clamped. */
    float levelToY (float dB, float y0, float h) const noexcept;
    /** Level at y in a plot of height h whose top lies at y0. */
    float yToLevel (float y, float y0, float h) const noexcept;

    /** Sets octaveSpan from the two frequency edges. */
    void updateOctaveSpan() noexcept;
};

} // namespace orvanta
