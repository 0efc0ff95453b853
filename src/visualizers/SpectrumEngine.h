#pragma once

#include "services/SpectrumLimits.h"
#include "visualizers/SmoothingStrategies.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <complex>
#include <memory>
#include <vector>

namespace orvanta
{

/** Turns the last N samples of a stereo history ring into two magnitude spectra
    in dB, one per component of the channel mode, with tilt, floor, attack/decay
    ballistics and optional fractional-octave smoothing. Message thread only;
    analyse allocates nothing once the order is set. */
class SpectrumEngine
{
public:
    /** Independent signals the engine analyses in turn (the live signal and the
        comparison signal). Each keeps its own tonal/transient state, so one
        signal's tonal part never leaks into the other's. */
    static constexpr int kNumSignals = 2;
    static constexpr int kMinOrder = SpectrumLimits::kMinFftOrder;
    static constexpr int kMaxOrder = SpectrumLimits::kMaxFftOrder;
    static constexpr int kDefaultOrder = SpectrumLimits::kDefaultFftOrder;
    static constexpr float kDefaultFloorDb = -90.0f;
    static constexpr float kDefaultDecay = SpectrumLimits::kDefaultCurveDecay;
    /** 2 divided by the coherent gain 0.35875 of the window: a full-scale sine
        centred on a bin reads 0 dB. */
    static constexpr float kMagnitudeScale = 5.5749f;
    /** A rise of more than this many dB is taken at once; smaller moves blend. */
    static constexpr float kAttackJumpDb = 0.5f;

    /** The four-term Blackman-Harris window's cosine coefficients a0..a3:
        w (t) = a0 - a1 cos t + a2 cos 2t - a3 cos 3t. */
    static constexpr std::array<float, 4> kWindowCoefficients { 0.35875f, 0.48829f, 0.14128f, 0.01168f };

    /** The analysis window of n points (periodic form, single precision): the
        spectrum engine's and the reassigned spectrum's. Allocates. */
    static void makeWindow (std::vector<float>& window, int n);

    SpectrumEngine();

    /** Rebuilds all per-size storage for 2^order points (order clamped to 8..16),
        stores the floor and clears the tonal states. Allocates. */
    void setOrder (int order, float floorDb);
    /** Stores the rate and re-prepares the smoothing ranges and tilt gains. */
    void setSampleRate (double rate);
    /** 0 none, 1 one-third, 2 one-sixth, 3 one-twelfth octave; any other value
        keeps the installed strategy. The strategy is prepared in every case. */
    void setSmoothingMode (int mode);
    /** Recomputes the tilt gains after a change of slope, rate or size. */
    void updateSlopeWeights();

    /** One analysis frame. The frame is history[(startIndex + i) mod ringSize] for
        i = 0..N-1, so the caller passes the index of the oldest of the N samples
        ending with the newest one; the ring must hold at least N samples.
        primaryDb and secondaryDb hold the previous frame on entry (for the
        ballistics) and the new one on return; they must hold getNumBins() values.
        signal (0..kNumSignals-1) selects the tonal/transient state to use.
        Non-finite input samples count as silence. */
    void analyse (const float* historyLeft, const float* historyRight, int ringSize, int startIndex,
                  std::vector<float>& primaryDb, std::vector<float>& secondaryDb, int signal = 0) noexcept;

    int getOrder() const noexcept { return order; }
    int getFftSize() const noexcept { return fftSize; }
    int getNumBins() const noexcept { return numBins; }
    double getSampleRate() const noexcept { return sampleRate; }
    int getSmoothingMode() const noexcept { return smoothingMode; }
    const std::vector<float>& getTiltGains() const noexcept { return tiltGains; }
    const std::vector<BinRange>& getSmoothingRanges() const noexcept { return smoothingRanges; }

    /** Set directly by the owner (the overview's channel-mode numbers). */
    int channelMode = 0;
    /** Tilt in dB per octave about 1 kHz; call updateSlopeWeights after a change. */
    float slopeDbPerOctave = 0.0f;
    /** Ballistics factor 0..1: the share of the previous frame kept on a fall. */
    float decay = kDefaultDecay;
    /** The lowest level produced, dB. */
    float floorDb = kDefaultFloorDb;

private:
    /** Converts the magnitudes (overwritten) to dB with floor and ballistics. */
    void toDecibels (float* magnitudes, std::vector<float>& levels) const noexcept;

    int order = kDefaultOrder;
    int fftSize = 1 << kDefaultOrder;
    int numBins = fftSize / 2 + 1;
    std::unique_ptr<juce::dsp::FFT> fft;
    std::vector<float> window;
    /** Both components packed into one complex transform (primary real,
        secondary imaginary); JUCE's real-only transform allocates above order 14. */
    std::vector<std::complex<float>> packedInput, packedOutput;
    std::vector<float> primaryMagnitudes, secondaryMagnitudes;
    std::vector<BinRange> smoothingRanges;
    std::vector<float> smoothingScratch;
    std::vector<double> prefixSums;
    std::unique_ptr<ISmoothingStrategy> smoothing;
    std::vector<float> tiltGains;
    std::array<std::vector<float>, kNumSignals> tonalState;
    int smoothingMode = 0;
    double sampleRate = 44100.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrumEngine)
};

} // namespace orvanta
