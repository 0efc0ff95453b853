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

/** The ranges of the controls that edit the spectrum's display settings (the
    preferences' sliders and the level zoom of the view). What the settings
    file holds is read through the same ranges, so a damaged value shows and
    acts as the nearest value a control can set, and is never saved back. */
inline constexpr float kLowestMinDb = -120.0f;
inline constexpr float kHighestMinDb = -12.0f;
inline constexpr float kLowestMaxDb = -24.0f;
inline constexpr float kHighestMaxDb = 12.0f;
inline constexpr float kLowestMinFrequency = 1.0f;
inline constexpr float kHighestMinFrequency = 200.0f;
inline constexpr float kLowestMaxFrequency = 5000.0f;
inline constexpr float kHighestMaxFrequency = 96000.0f;
inline constexpr float kLowestGuideAnchorDb = -60.0f;
inline constexpr float kHighestGuideAnchorDb = 12.0f;
/** Fill modes 0 (none), 1 (gradient) and 2 (solid). */
inline constexpr int kNumFillModes = 3;
} // namespace SpectrumLimits

} // namespace orvanta
