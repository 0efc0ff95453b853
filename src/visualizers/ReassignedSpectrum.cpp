#include "visualizers/ReassignedSpectrum.h"

#include "visualizers/SpectrumEngine.h"

#include <algorithm>
#include <cmath>

namespace orvanta
{

namespace
{
/** Below this squared magnitude a bin has no usable phase: it keeps its centre frequency. */
constexpr float kMinPowerForReassignment = 1e-20f;

inline float finiteOrZero (float x) noexcept { return std::isfinite (x) ? x : 0.0f; }
} // namespace

void ReassignedSpectrum::configure (int newOrder, double newSampleRate, float newFloorDb)
{
    order = juce::jlimit (kMinOrder, kMaxOrder, newOrder);
    fftSize = 1 << order;
    numBins = fftSize / 2 + 1;
    floorDb = newFloorDb;
    setSampleRate (newSampleRate);

    fft = std::make_unique<juce::dsp::FFT> (order);

    // The engine's window, and its derivative with respect to the sample index.
    SpectrumEngine::makeWindow (window, fftSize);
    const auto& a = SpectrumEngine::kWindowCoefficients;
    derivativeWindow.resize ((size_t) fftSize);
    const float step = juce::MathConstants<float>::twoPi / (float) fftSize;
    for (int i = 0; i < fftSize; ++i)
    {
        const float t = (float) i * step;
        derivativeWindow[(size_t) i] =
            (a[1] * std::sin (t) - 2.0f * a[2] * std::sin (2.0f * t) + 3.0f * a[3] * std::sin (3.0f * t)) * step;
    }

    packedInput.assign ((size_t) fftSize, {});
    packedSpectrum.assign ((size_t) fftSize, {});
    monoFrame.assign ((size_t) fftSize, 0.0f);
    binFrequencies.assign ((size_t) numBins, 0.0f);
    binMagnitudes.assign ((size_t) numBins, 0.0f);
}

void ReassignedSpectrum::setSampleRate (double rate) noexcept
{
    if (std::isfinite (rate) && rate > 0.0)
        sampleRate = rate;
}

void ReassignedSpectrum::computeColumn (const float* historyLeft, const float* historyRight, int ringSize,
                                        int startIndex, int channelMode, int numEntries, const DisplayRange& range,
                                        std::vector<float>& line)
{
    line.assign ((size_t) std::max (0, numEntries), floorDb);
    if (numEntries <= 0 || fftSize <= 0 || fft == nullptr || historyLeft == nullptr || historyRight == nullptr
        || ringSize < fftSize)
        return;

    // 1. The frame, oldest sample first, under both windows.
    int pos = ((startIndex % ringSize) + ringSize) % ringSize;
    for (int i = 0; i < fftSize; ++i)
    {
        const float l = finiteOrZero (historyLeft[pos]);
        const float x = channelMode == 1 ? l : (l + finiteOrZero (historyRight[pos])) * 0.5f;
        if (++pos == ringSize)
            pos = 0;
        monoFrame[(size_t) i] = x;
        packedInput[(size_t) i] = { x * window[(size_t) i], x * derivativeWindow[(size_t) i] };
    }

    fft->perform (packedInput.data(), packedSpectrum.data(), false);

    // 2. Magnitude and reassigned frequency of every bin. A = the spectrum under
    //    the window, B = under its derivative; the frequency moves by
    //    -Im (B conj (A)) / |A|^2 radians per sample.
    const float binHz = (float) sampleRate / (float) fftSize;
    const float hzPerRadian = (float) (sampleRate / juce::MathConstants<double>::twoPi);
    for (int k = 0; k < numBins; ++k)
    {
        const auto z = packedSpectrum[(size_t) k];
        const auto zMirror = std::conj (packedSpectrum[(size_t) ((fftSize - k) & (fftSize - 1))]);
        const auto a = (z + zMirror) * 0.5f;
        const auto bTimesI = (z - zMirror) * 0.5f; // i times B
        const float re = a.real(), im = a.imag();
        const float c = bTimesI.imag(), d = -bTimesI.real();

        binMagnitudes[(size_t) k] = std::hypot (re, im);
        float f = (float) k * binHz;
        const float power = re * re + im * im;
        if (power > kMinPowerForReassignment)
            f -= (re * d - c * im) / power * hzPerRadian;
        binFrequencies[(size_t) k] = f;
    }

    // 3. Each bin strong enough lands in the entry of its reassigned frequency;
    //    an entry keeps its strongest bin.
    const float scale = SpectrumEngine::kMagnitudeScale / (float) fftSize;
    const float thresholdDb = floorDb + kThresholdAboveFloorDb;
    const float threshold = thresholdDb > -100.0f ? std::pow (10.0f, thresholdDb / 20.0f) / scale : 0.0f;

    accumulator.assign ((size_t) numEntries, 0.0f);
    for (int k = 1; k < numBins; ++k)
    {
        const float m = binMagnitudes[(size_t) k];
        const float f = binFrequencies[(size_t) k];
        // A magnitude or frequency that is no finite number (an overflowing frame)
        // has no place on the axis.
        if (! (m >= threshold) || ! std::isfinite (m) || ! std::isfinite (f))
            continue;
        if (f < range.minFreq || f > range.maxFreq)
            continue;

        const float position = range.frequencyToX (f, (float) numEntries);
        if (! std::isfinite (position))
            continue;
        const long entry = std::lround (position);
        if (entry >= 0 && entry < numEntries)
            accumulator[(size_t) entry] = std::max (accumulator[(size_t) entry], m);
    }

    for (int i = 0; i < numEntries; ++i)
    {
        const float v = accumulator[(size_t) i] * scale;
        if (v > 0.0f)
            line[(size_t) i] = std::max (20.0f * std::log10 (v), floorDb);
    }
}

} // namespace orvanta
