#pragma once

#include <atomic>
#include <memory>
#include <vector>

namespace orvanta
{

/** Loudness of a stereo (or mono) stream after ITU-R BS.1770 with the EBU R128
    readings: momentary (400 ms), short-term (3 s), gated integrated loudness,
    loudness range, sample peaks, crest factor and peak-to-loudness.

    One thread prepares and processes. Any other thread may read the readings
    and copy the short-term history at any time without a lock: every reading
    and history value is an atomic of its own, so it is read whole, from the
    previous or the current 100 ms block. Levels in LUFS / dBFS and the ratios
    between them in dB; -100 = no reading (a ratio has none while either of its
    two levels has none). */
class LoudnessMeter
{
public:
    /** Values of the short-term display history: 300 s at ten a second. */
    static constexpr int kDisplayHistorySize = 3000;
    static constexpr float kNoReading = -100.0f;

    LoudnessMeter();

    /** A full restart: designs the K-weighting for the rate, clears every state,
        history and reading. Allocates; never call while another thread processes. */
    void prepare (double sampleRate);

    /** Measures numSamples samples. right may be null: a mono stream counts as
        the same signal on both channels. Honours a pending reset first. */
    void process (const float* left, const float* right, int numSamples) noexcept;

    /** Any thread: the next process() clears the integrated loudness, the
        range, the maxima and the display history. Momentary, short-term and the
        3 s peak continue without a gap. */
    void requestReset() noexcept { resetRequested.store (true, std::memory_order_release); }
    bool isResetRequested() const noexcept { return resetRequested.load (std::memory_order_acquire); }

    /** Copies the newest short-term values (LUFS), oldest first; returns how many. */
    int copyShortTermHistory (float* destination, int maxCount) const noexcept;
    /** Short-term values written to the display history since the last reset. */
    int getShortTermHistoryWritten() const noexcept { return displayWritten.load (std::memory_order_acquire); }

    float getMomentaryLufs() const noexcept { return momentaryLufs.load (std::memory_order_relaxed); }
    float getShortTermLufs() const noexcept { return shortTermLufs.load (std::memory_order_relaxed); }
    float getIntegratedLufs() const noexcept { return integratedLufs.load (std::memory_order_relaxed); }
    /** Highest sample peak of the last 3 s, dBFS. */
    float getPeakDb() const noexcept { return peakDb.load (std::memory_order_relaxed); }
    float getPeakToShortTermRatio() const noexcept { return peakToShortTerm.load (std::memory_order_relaxed); }
    float getCrestFactorDb() const noexcept { return crestFactorDb.load (std::memory_order_relaxed); }
    /** Loudness range in LU. */
    float getLoudnessRange() const noexcept { return loudnessRange.load (std::memory_order_relaxed); }
    float getMaxMomentaryLufs() const noexcept { return maxMomentaryLufs.load (std::memory_order_relaxed); }
    float getMaxShortTermLufs() const noexcept { return maxShortTermLufs.load (std::memory_order_relaxed); }
    float getMaxPeakDb() const noexcept { return maxPeakDb.load (std::memory_order_relaxed); }
    float getPeakToLoudnessRatio() const noexcept { return peakToLoudness.load (std::memory_order_relaxed); }

    double getSampleRate() const noexcept { return sampleRate; }
    /** Samples in one 100 ms gating step. */
    int getBlockLength() const noexcept { return blockLength; }

private:
    /** Transposed direct form II with double coefficients and state. */
    struct Biquad
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
        double s1 = 0.0, s2 = 0.0;
    };

    /** A fixed ring of per-block values with a running count. */
    struct BlockRing
    {
        static constexpr int kSize = 30; // 3 s of 100 ms blocks
        float values[kSize] {};
        int writeIndex = 0;
        int count = 0;

        void clear() noexcept;
        /** Stores v, returns the value it overwrote (0 while not yet full). */
        float push (float v) noexcept;
    };

    static constexpr int kGatingHistorySize = 36000; // one hour of 100 ms steps
    static constexpr int kRangeHistorySize = 18000;  // 30 minutes
    static constexpr int kMomentaryBlocks = 4;       // 400 ms
    static constexpr int kUpdateEveryBlocks = 10;    // integrated and range once a second
    static constexpr int kMinRangeValues = 30;

    void finishBlock() noexcept;
    /** Clears what a reset clears: integrated loudness, range, maxima and the display history. */
    void performReset() noexcept;
    /** Zeroes the display history values; the written count is left alone. */
    void clearDisplayHistory() noexcept;
    /** Mean loudness of the values (block energies) that pass the absolute gate,
        and the relative gate relativeGateLu below it, as an energy. False, with
        both left alone, when no value passes the absolute gate. */
    static bool findRelativeGate (const float* values, int count, double relativeGateLu, double& ungatedLufs,
                                  double& gateEnergy) noexcept;
    void computeIntegrated() noexcept;
    void computeRange() noexcept;
    void setReadingsToDefaults() noexcept;

    double sampleRate = 48000.0;
    int blockLength = 4800;
    int blockSamples = 0;
    double blockWeightedEnergy = 0.0;
    double blockMeanSquare = 0.0;
    float blockPeak = 0.0f;

    Biquad stage1Left, stage1Right, stage2Left, stage2Right;

    BlockRing energyRing;
    double momentarySum = 0.0;
    double shortTermSum = 0.0;
    BlockRing peakRing;
    BlockRing meanSquareRing;
    double meanSquareSum = 0.0;

    std::vector<float> gatingHistory;
    int gatingWriteIndex = 0, gatingCount = 0, blocksSinceIntegrated = 0;

    std::vector<float> rangeHistory;
    int rangeWriteIndex = 0, rangeCount = 0, blocksSinceRange = 0;
    std::vector<float> rangeScratch;

    // Read by other threads at any time, so it exists from construction on.
    std::unique_ptr<std::atomic<float>[]> displayHistory;
    std::atomic<int> displayWritten { 0 };

    std::atomic<bool> resetRequested { false };

    std::atomic<float> momentaryLufs { kNoReading }, shortTermLufs { kNoReading }, integratedLufs { kNoReading },
        peakDb { kNoReading }, peakToShortTerm { kNoReading }, crestFactorDb { kNoReading },
        loudnessRange { kNoReading }, maxMomentaryLufs { kNoReading }, maxShortTermLufs { kNoReading },
        maxPeakDb { kNoReading }, peakToLoudness { kNoReading };
};

} // namespace orvanta
