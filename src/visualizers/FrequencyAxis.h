#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cmath>

namespace orvanta
{

/** The frequency axis both the spectrum and the waterfall draw: where the
    labelled lines stand, their texts, and the unlabelled lines between them. */
namespace frequencyaxis
{
/** Labelled lines of the logarithmic axis, Hz (texts in logLabels()). */
inline constexpr std::array<float, 16> kLogFrequencies { 2.0f,     5.0f,     10.0f,    20.0f,   40.0f,   80.0f,
                                                         120.0f,   200.0f,   500.0f,   1000.0f, 2000.0f, 5000.0f,
                                                         10000.0f, 20000.0f, 30000.0f, 40000.0f };
/** Labelled lines of the linear axis, Hz (texts in linearLabels()). */
inline constexpr std::array<float, 17> kLinearFrequencies { 2000.0f,  4000.0f,  6000.0f,  8000.0f,  10000.0f, 12000.0f,
                                                            14000.0f, 16000.0f, 18000.0f, 20000.0f, 24000.0f, 28000.0f,
                                                            32000.0f, 36000.0f, 40000.0f, 44000.0f, 48000.0f };

/** "2" .. "40k", one per entry of kLogFrequencies. */
const juce::StringArray& logLabels();
/** "2k" .. "48k", one per entry of kLinearFrequencies. */
const juce::StringArray& linearLabels();

// Unlabelled lines: every 250 Hz up to 20 kHz on the linear axis; 1-2-3.. per
// decade on the log axis with 500 Hz steps above 1 kHz; every 1 kHz above
// 20 kHz on both, up to the top of the range but never above 400 kHz.
inline constexpr float kLinearMinorStep = 250.0f;
inline constexpr float kMinorTop = 20000.0f;
inline constexpr float kHighMinorStep = 1000.0f;
inline constexpr float kHighMinorStart = 21000.0f;
inline constexpr float kLogKiloMinorStep = 500.0f;
inline constexpr float kMaxGridFrequency = 400000.0f;

/** The highest frequency of the 1 kHz lines above 20 kHz for a range whose top
    is maxFreq: maxFreq limited to 0..400 kHz and truncated; 0 (no such lines)
    when maxFreq is not finite. */
inline float minorGridTop (float maxFreq) noexcept
{
    if (! std::isfinite (maxFreq))
        return 0.0f;
    return std::trunc (juce::jlimit (0.0f, kMaxGridFrequency, maxFreq));
}

/** Calls fn for every unlabelled line candidate up to fMax, in ascending order.
    The caller skips candidates outside its range. */
template <typename Fn>
void forEachMinorFrequency (bool linear, float fMax, Fn&& fn)
{
    if (linear)
    {
        for (int i = 1; (float) i * kLinearMinorStep <= kMinorTop; ++i)
            fn ((float) i * kLinearMinorStep);
    }
    else
    {
        for (float decade : { 1.0f, 10.0f, 100.0f })
            for (int k = 1; k <= 9; ++k)
                fn ((float) k * decade);
        for (int i = 2; (float) i * kLogKiloMinorStep <= kMinorTop; ++i)
            fn ((float) i * kLogKiloMinorStep);
    }

    for (float f = kHighMinorStart; f <= fMax; f += kHighMinorStep)
        fn (f);
}
} // namespace frequencyaxis

} // namespace orvanta
