#include "views/OscilloscopeMath.h"

#include <array>
#include <cmath>

namespace orvanta
{

namespace
{
// One-pole coefficients of the transient detector: time constants of about 50
// and 3333 samples.
constexpr float kFastCoefficient = 0.02f;
constexpr float kSlowCoefficient = 0.0003f;
// Below this the fast envelope counts as silence: no transient share.
constexpr float kSilentEnvelope = 0.000001f;

float finiteOrZero (float x) noexcept { return std::isfinite (x) ? x : 0.0f; }
} // namespace

ScopeSample splitScopeSample (ScopeSplitState& state, int channelMode, float left, float right) noexcept
{
    left = finiteOrZero (left);
    right = finiteOrZero (right);
    // Halved before adding: two finite full-range floats must not sum to infinity.
    const float mid = left * 0.5f + right * 0.5f;

    switch (channelMode)
    {
        case 1:
            return { left, right };
        case 3:
            return { mid, mid };
        case 2:
        {
            const float a = std::abs (mid);
            state.fast = finiteOrZero (state.fast + (a - state.fast) * kFastCoefficient);
            state.slow = finiteOrZero (state.slow + (a - state.slow) * kSlowCoefficient);
            float ratio = 0.0f;
            if (state.fast > kSilentEnvelope)
                ratio = juce::jlimit (0.0f, 1.0f, (state.fast - state.slow) / state.fast);
            return { mid * ratio, mid * (1.0f - ratio) };
        }
        default:
            return { mid, left * 0.5f - right * 0.5f };
    }
}

double scopeDivisionBeats (int index) noexcept
{
    static constexpr std::array<double, 8> kBeats { 0.25, 0.5, 1.0, 2.0, 4.0, 8.0, 16.0, 32.0 };
    return kBeats[(size_t) juce::jlimit (0, (int) kBeats.size() - 1, index)];
}

ScopePhaseGrid::ScopePhaseGrid (double offsetBeats, double beatsInWindow, double spb) noexcept
    : offset (offsetBeats), beats (beatsInWindow), samplesPerBeat (spb), windowSamples (beatsInWindow * spb)
{
    int exponent = 0;
    powerOfTwo = beats > 0.0 && std::isfinite (beats) && std::frexp (beats, &exponent) == 0.5;
}

} // namespace orvanta
