#pragma once

#include "visualizers/DisplayRange.h"

#include <juce_dsp/juce_dsp.h>

#include <complex>
#include <memory>
#include <vector>

namespace orvanta
{

/** A spectrum sharper than plain bins: each bin's energy is moved to its
    reassigned (instantaneous) frequency, estimated from a second transform with
    the time derivative of the window, and then drawn into the entries of one
    display line on a DisplayRange's frequency axis. Each entry keeps the
    strongest contribution it received (no summing), so a partial stays one
    entry wide and reads the level the spectrum engine would give it.

    Message thread only. Must be configured before the first line; until then
    every line stays at the floor. */
class ReassignedSpectrum
{
public:
    static constexpr int kMinOrder = 1;
    static constexpr int kMaxOrder = 16;
    /** Bins weaker than this many dB above the floor are not drawn. */
    static constexpr float kThresholdAboveFloorDb = 12.0f;

    ReassignedSpectrum() = default;

    /** Sets up 2^order points (order limited to 1..16), the rate and the floor:
        a new transform, both windows, all per-size arrays zeroed. Allocates. */
    void configure (int order, double sampleRate, float floorDb);
    /** A new rate for the bin frequencies; the windows do not depend on it. A rate
        that is no positive finite number is ignored. */
    void setSampleRate (double rate) noexcept;

    /** One display line from the newest N samples of a stereo history ring.

        The frame is history[(startIndex + i) mod ringSize] for i = 0..N-1, so
        startIndex is the ring position of the frame's oldest sample. Channel
        mode 1 (Left/Right) analyses the left channel alone, every other mode
        (L + R) / 2; non-finite samples count as silence. line is resized to
        numEntries and filled with dB values at least the floor, entry i
        standing at range.frequencyToX (f, numEntries) = i. A ring shorter than N
        (or an unconfigured object) leaves the whole line at the floor: the frame
        would otherwise read past the ring. Allocates only when numEntries grows. */
    void computeColumn (const float* historyLeft, const float* historyRight, int ringSize, int startIndex,
                        int channelMode, int numEntries, const DisplayRange& range, std::vector<float>& line);

    int getOrder() const noexcept { return order; }
    int getFftSize() const noexcept { return fftSize; }
    int getNumBins() const noexcept { return numBins; }
    double getSampleRate() const noexcept { return sampleRate; }
    float getFloorDb() const noexcept { return floorDb; }
    /** The reassigned frequency and the magnitude of every bin of the last line. */
    const std::vector<float>& getBinFrequencies() const noexcept { return binFrequencies; }
    const std::vector<float>& getBinMagnitudes() const noexcept { return binMagnitudes; }

private:
    int order = 0;
    int fftSize = 0;
    int numBins = 0;
    double sampleRate = 48000.0;
    float floorDb = -100.0f;
    std::unique_ptr<juce::dsp::FFT> fft;
    std::vector<float> window, derivativeWindow;
    /** Both windowed frames in one complex transform: the frame under the window
        in the real part, under the derivative window in the imaginary part. Both
        are real, so conjugate symmetry separates their spectra again, at half
        the cost of two transforms. */
    std::vector<std::complex<float>> packedInput, packedSpectrum;
    std::vector<float> monoFrame;
    std::vector<float> binFrequencies, binMagnitudes;
    std::vector<float> accumulator;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReassignedSpectrum)
};

} // namespace orvanta
