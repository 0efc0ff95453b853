#pragma once

namespace orvanta
{

/** The reference file's limits, low in the stack so that the display state can
    clamp a stored loop region without knowing the loader. */
namespace ReferenceLimits
{
/** A loop region is at most this long. */
inline constexpr double kMaxRegionSeconds = 60.0;
} // namespace ReferenceLimits

} // namespace orvanta
