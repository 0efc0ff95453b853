#include "visualizers/SpectrumEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace orvanta
{

namespace
{
constexpr float kTonalKeep = 0.85f;
/** The share of each new frame in the tonal estimate; written as 1 - 0.85 in
    single precision (0.1499999762), the value the split was tuned with. */
constexpr float kTonalTake = 1.0f - kTonalKeep;
constexpr float kSlopeEpsilon = 0.001f;
constexpr float kTiltPivotHz = 1000.0f;
/** Tilts that would push a bin below -100 dB zero it instead. */
constexpr float kTiltCutoffDb = -100.0f;

/** Half-width factors of one-third, one-sixth and one-twelfth octave. */
float octaveFactorForMode (int mode) noexcept
{
    switch (mode)
    {
        case 1: return 1.1224620f; // 2^(1/6)
        case 2: return 1.0594631f; // 2^(1/12)
        case 3: return 1.0293022f; // 2^(1/24)
        default: return 0.0f;
    }
}

inline float finiteOrZero (float x) noexcept { return std::isfinite (x) ? x : 0.0f; }

/** 20 log10 (x) for a positive normal float, to about 1e-6 dB. A library log per
    bin costs a quarter of an order-16 analysis; this form has no call and no
    table, so the compiler vectorises the loop around it. */
inline float decibels (float x) noexcept
{
    constexpr float kDbPerOctave = 6.0205999f; // 20 log10 (2)
    constexpr float kLog2E = 1.4426950f;
    constexpr float kSqrt2 = 1.4142135f;

    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    float exponent = (float) ((int) ((bits >> 23) & 0xffu) - 127);
    bits = (bits & 0x007fffffu) | 0x3f800000u;
    float mantissa;
    std::memcpy (&mantissa, &bits, sizeof mantissa);
    if (mantissa > kSqrt2)
    {
        mantissa *= 0.5f;
        exponent += 1.0f;
    }

    // ln (m) = 2 atanh (s) with s = (m - 1) / (m + 1), |s| <= 0.172: four terms
    // of the series leave an error below 1e-7.
    const float s = (mantissa - 1.0f) / (mantissa + 1.0f);
    const float s2 = s * s;
    const float ln = 2.0f * s * (1.0f + s2 * (1.0f / 3.0f + s2 * (1.0f / 5.0f + s2 * (1.0f / 7.0f))));
    return kDbPerOctave * (exponent + ln * kLog2E);
}
} // namespace

void SpectrumEngine::makeWindow (std::vector<float>& out, int n)
{
    const auto [a0, a1, a2, a3] = kWindowCoefficients;
    out.resize ((size_t) std::max (0, n));
    const float twoPiOverN = juce::MathConstants<float>::twoPi / (float) n;
    for (int i = 0; i < n; ++i)
    {
        const float a = twoPiOverN * (float) i;
        out[(size_t) i] = a0 - a1 * std::cos (a) + a2 * std::cos (2.0f * a) - a3 * std::cos (3.0f * a);
    }
}

SpectrumEngine::SpectrumEngine()
{
    smoothing = std::make_unique<NoSmoothingStrategy>();
    setOrder (kDefaultOrder, kDefaultFloorDb);
}

void SpectrumEngine::setOrder (int newOrder, float newFloorDb)
{
    order = juce::jlimit (kMinOrder, kMaxOrder, newOrder);
    fftSize = 1 << order;
    numBins = fftSize / 2 + 1;
    floorDb = newFloorDb;

    fft = std::make_unique<juce::dsp::FFT> (order);

    makeWindow (window, fftSize);

    packedInput.assign ((size_t) fftSize, {});
    packedOutput.assign ((size_t) fftSize, {});
    primaryMagnitudes.assign ((size_t) numBins, 0.0f);
    secondaryMagnitudes.assign ((size_t) numBins, 0.0f);
    smoothingRanges.resize ((size_t) numBins);
    smoothingScratch.resize ((size_t) numBins);
    prefixSums.resize ((size_t) numBins + 1);
    for (auto& state : tonalState)
        state.assign ((size_t) numBins, 0.0f);

    updateSlopeWeights();
    setSmoothingMode (smoothingMode);
}

void SpectrumEngine::setSampleRate (double rate)
{
    // A rate that is no positive finite number would turn every bin frequency
    // into NaN; the previous rate stays.
    if (std::isfinite (rate) && rate > 0.0)
        sampleRate = rate;
    smoothing->prepare (numBins, sampleRate, fftSize, smoothingRanges);
    updateSlopeWeights();
}

void SpectrumEngine::setSmoothingMode (int mode)
{
    if (mode == 0)
    {
        smoothing = std::make_unique<NoSmoothingStrategy>();
        smoothingMode = mode;
    }
    else if (const float factor = octaveFactorForMode (mode); factor > 0.0f)
    {
        smoothing = std::make_unique<OctaveSmoothingStrategy> (factor);
        smoothingMode = mode;
    }

    smoothing->prepare (numBins, sampleRate, fftSize, smoothingRanges);
}

void SpectrumEngine::updateSlopeWeights()
{
    tiltGains.resize ((size_t) numBins);
    if (std::abs (slopeDbPerOctave) < kSlopeEpsilon || ! std::isfinite (slopeDbPerOctave))
    {
        std::fill (tiltGains.begin(), tiltGains.end(), 1.0f);
        return;
    }

    tiltGains[0] = 1.0f;
    const float binHz = (float) sampleRate / (float) fftSize;
    for (int i = 1; i < numBins; ++i)
    {
        const float f = (float) i * binHz;
        const float t = slopeDbPerOctave * std::log2 (f / kTiltPivotHz);
        tiltGains[(size_t) i] = t > kTiltCutoffDb ? std::pow (10.0f, t / 20.0f) : 0.0f;
    }
}

void SpectrumEngine::analyse (const float* historyLeft, const float* historyRight, int ringSize, int startIndex,
                              std::vector<float>& primaryDb, std::vector<float>& secondaryDb, int signal) noexcept
{
    if (historyLeft == nullptr || historyRight == nullptr || ringSize < fftSize
        || (int) primaryDb.size() < numBins || (int) secondaryDb.size() < numBins)
        return;

    // 1. Fold the channels into the two components and window them.
    int pos = ((startIndex % ringSize) + ringSize) % ringSize;
    for (int i = 0; i < fftSize; ++i)
    {
        const float l = finiteOrZero (historyLeft[pos]);
        const float r = finiteOrZero (historyRight[pos]);
        if (++pos == ringSize)
            pos = 0;

        const float mid = (l + r) * 0.5f;
        float a, b;
        switch (channelMode)
        {
            case 1: a = l; b = r; break;
            case 2:
            case 3: a = mid; b = mid; break;
            default: a = mid; b = (l - r) * 0.5f; break;
        }
        const float w = window[(size_t) i];
        packedInput[(size_t) i] = { a * w, b * w };
    }

    // 2. One complex transform carries both real inputs; the conjugate symmetry
    //    of real signals separates them again.
    fft->perform (packedInput.data(), packedOutput.data(), false);
    for (int k = 0; k < numBins; ++k)
    {
        const auto z = packedOutput[(size_t) k];
        const auto zMirror = std::conj (packedOutput[(size_t) ((fftSize - k) & (fftSize - 1))]);
        const auto p = (z + zMirror) * 0.5f;
        const auto d = (z - zMirror) * 0.5f; // i times the secondary spectrum
        // A plain square root: std::abs guards against overflow the magnitudes
        // of windowed audio never reach, at several times the cost.
        primaryMagnitudes[(size_t) k] = finiteOrZero (std::sqrt (std::norm (p)));
        secondaryMagnitudes[(size_t) k] = finiteOrZero (std::sqrt (std::norm (d)));
    }

    // 3. Tilt (bin 0 never).
    if (std::abs (slopeDbPerOctave) > kSlopeEpsilon && numBins > 1)
    {
        for (int k = 1; k < numBins; ++k)
        {
            primaryMagnitudes[(size_t) k] *= tiltGains[(size_t) k];
            secondaryMagnitudes[(size_t) k] *= tiltGains[(size_t) k];
        }
    }

    // 4. Tonal/transient split: the slowly smoothed magnitude is the tonal part,
    //    what stands above it the transient part (the primary component).
    if (channelMode == 2)
    {
        auto& tonal = tonalState[(size_t) juce::jlimit (0, kNumSignals - 1, signal)];
        for (int k = 0; k < numBins; ++k)
        {
            const float m = primaryMagnitudes[(size_t) k];
            const float t = kTonalKeep * tonal[(size_t) k] + kTonalTake * m;
            tonal[(size_t) k] = t;
            primaryMagnitudes[(size_t) k] = std::max (m - t, 0.0f);
            secondaryMagnitudes[(size_t) k] = t;
        }
    }

    // 5. dB with floor and ballistics.
    toDecibels (primaryMagnitudes.data(), primaryDb);
    toDecibels (secondaryMagnitudes.data(), secondaryDb);

    // 6. Smoothing.
    smoothing->apply (primaryDb, smoothingRanges, prefixSums, smoothingScratch);
    smoothing->apply (secondaryDb, smoothingRanges, prefixSums, smoothingScratch);
}

void SpectrumEngine::toDecibels (float* magnitudes, std::vector<float>& levels) const noexcept
{
    const float scale = kMagnitudeScale / (float) fftSize;
    const float keep = juce::jlimit (0.0f, 1.0f, decay);
    const float floor = floorDb;

    // Two plain passes, each simple enough for the compiler to vectorise.
    for (int k = 0; k < numBins; ++k)
    {
        const float v = scale * magnitudes[k];
        magnitudes[k] = v >= std::numeric_limits<float>::min() ? std::max (decibels (v), floor) : floor;
    }

    float* out = levels.data();
    for (int k = 0; k < numBins; ++k)
    {
        const float level = magnitudes[k];
        const float previous = out[k];
        // A previous value that is no finite number is replaced, never blended.
        const bool blend = std::isfinite (previous) && level - previous <= kAttackJumpDb;
        out[k] = blend ? (1.0f - keep) * level + keep * previous : level;
    }
}

} // namespace orvanta
