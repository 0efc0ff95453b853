#pragma once

namespace orvanta
{

/** The spectrum's analysis limits, low in the stack so that the display state
    can clamp a stored FFT size and decay without knowing the analyser. */
namespace SpectrumLimits
{
/** 256 to 65536 points. */
inline constexpr int kMinFftOrder = 8;
inline constexpr int kMaxFftOrder = 16;
inline constexpr int kDefaultFftOrder = 13;
inline constexpr float kDefaultCurveDecay = 0.95f;
} // namespace SpectrumLimits

} // namespace orvanta
