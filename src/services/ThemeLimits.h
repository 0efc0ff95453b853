#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

namespace orvanta
{

/** The theme indices and the text-scale range, low in the stack so that the
    settings store can validate what it reads without knowing the palette that
    paints with them. */
namespace ThemeLimits
{
inline constexpr int kDark = 0;
inline constexpr int kLight = 1;
inline constexpr int kBalanced = 2;
inline constexpr float kMinTextScale = 1.0f;
inline constexpr float kMaxTextScale = 1.3f;
} // namespace ThemeLimits

/** The text-scale rule every writer of the text scale applies: 1.0 when `scale`
    is not finite, otherwise `scale` clamped to 1.0..1.3. */
inline float sanitiseTextScale (float scale) noexcept
{
    if (! std::isfinite (scale))
        return 1.0f;
    return juce::jlimit (ThemeLimits::kMinTextScale, ThemeLimits::kMaxTextScale, scale);
}

} // namespace orvanta
