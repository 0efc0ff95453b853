/*
 * Measures the loudness of a stereo or mono stream in blocks of a tenth of a second. process()
 * cuts the incoming samples at block boundaries, filters them and gathers energy, mean square and
 * peak; finishBlock() takes each full block into rings and running sums and publishes the readings
 * as atomics. Once a second the integrated loudness and the range are worked out again from
 * histories of energies, behind the gate that findRelativeGate() supplies. prepare() must come
 * before the first process(), because it sizes those histories. A reset from another thread is
 * only a flag, which the next process() acts on.
 */
#include "engine/LoudnessMeter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

namespace orvanta
{

namespace
{
// BS.1770: loudness = 10 log10 (energy) - 0.691.
constexpr double kLoudnessOffset = -0.691;
// The energy of -70 LUFS, the absolute gate.
const double kAbsoluteGateEnergy = std::pow (10.0, -6.9309);
// Distance of the relative gate from the ungated mean, in LU: passages more than 10 LU quieter do
// not pull the integrated loudness down. The range uses a wider 20 LU, since quiet passages are
// part of what it measures.
constexpr double kRelativeGateIntegratedLu = -10.0;
constexpr double kRelativeGateRangeLu = -20.0;
// Floor for energies and mean squares before a logarithm is taken, equal to -120 dB; it also
// catches a running sum that rounding has left at or just below 0.
constexpr double kSilentEnergy = 1.0e-12;
constexpr double kRangeLowPercentile = 0.10;
constexpr double kRangeHighPercentile = 0.95;

// K-weighting, stage 1: the high shelf of about +4 dB above 1682 Hz.
constexpr double kShelfOmegaFs = 5284.078578647628; // pi * f0
// A power of ten for amplitude: 10^0.2 is about 1.585, which is the shelf's 4 dB.
constexpr double kShelfGainExponent = 0.19999219269865;
constexpr double kShelfVbExponent = 0.4996667741545416;
constexpr double kShelfQ = 0.7071752369554196;
// Stage 2: the high-pass of about 38 Hz.
constexpr double kHighPassOmegaFs = 119.8061151453059;
constexpr double kHighPassQ = 0.5003270373238773;

// Energies just above the floor come out near -120.7, which is under kNoReading. Test a level for
// a reading with > or <= kNoReading, as the helpers below do, not with ==.
float loudnessFromEnergy (double energy) noexcept
{
    return energy > kSilentEnergy ? (float) (10.0 * std::log10 (energy) + kLoudnessOffset) : LoudnessMeter::kNoReading;
}

/** Computed in double: a float argument would round the logarithm differently. */
float decibelsOf (double value) noexcept
{
    // An amplitude of 0 has no logarithm; JUCE returns the second argument for it and also uses it
    // as the lower limit of the result.
    return (float) juce::Decibels::gainToDecibels (value, (double) LoudnessMeter::kNoReading);
}

// A plain load and store is enough here because only the processing thread writes the maxima; a
// second writer would need a compare-and-exchange loop.
void updateMaximum (std::atomic<float>& maximum, float candidate) noexcept
{
    if (candidate <= LoudnessMeter::kNoReading)
        return;
    const float current = maximum.load (std::memory_order_relaxed);
    if (current <= LoudnessMeter::kNoReading || candidate > current)
        maximum.store (candidate, std::memory_order_relaxed);
}

/** a - b; a difference of levels of which one is missing is missing too, not 0
    (0 dB is a real crest factor, that of a square wave). */
float ratioOf (float a, float b) noexcept
{
    return (a > LoudnessMeter::kNoReading && b > LoudnessMeter::kNoReading) ? a - b : LoudnessMeter::kNoReading;
}
} // namespace

//==============================================================================
void LoudnessMeter::BlockRing::clear() noexcept
{
    // After this, valid entries fill the array from index 0, so until the ring is full they are
    // values[0] to values[count - 1]. The peak scan in finishBlock() relies on that.
    std::fill (std::begin (values), std::end (values), 0.0f);
    writeIndex = 0;
    count = 0;
}

float LoudnessMeter::BlockRing::push (float v) noexcept
{
    // Once the ring is full, writeIndex points at the oldest entry, which is the one about to be
    // lost. Callers subtract the returned value from a running sum, so it has to be read before
    // the store below.
    const float overwritten = count == kSize ? values[writeIndex] : 0.0f;
    values[writeIndex] = v;
    writeIndex = (writeIndex + 1) % kSize;
    count = std::min (count + 1, kSize);
    return overwritten;
}

//==============================================================================
LoudnessMeter::LoudnessMeter() : displayHistory (new std::atomic<float>[kDisplayHistorySize])
{
    // Before C++20 a new array of atomics holds no defined values, so each one is stored once
    // before a reader can reach it.
    clearDisplayHistory();
}

void LoudnessMeter::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    // 4800 samples at 48 kHz, 4410 at 44.1 kHz. At least 1, because the loop in process() would
    // not advance with a block length of 0.
    blockLength = std::max (1, (int) std::lround (sampleRate / 10.0));

    // A rate of 0 (or a broken one) leaves the filters passing the signal.
    const bool usableRate = sampleRate > 0.0 && std::isfinite (sampleRate);

    Biquad shelf, highPass;
    if (usableRate)
    {
        {
            // The tangent maps the analogue corner frequency to the digital one (bilinear
            // transform), so the response stays in place at other sample rates. The shelf's gain
            // is 1 at 0 Hz and vh at half the sample rate.
            const double k = std::tan (kShelfOmegaFs / sampleRate);
            const double vh = std::pow (10.0, kShelfGainExponent);
            const double vb = std::pow (vh, kShelfVbExponent);
            const double a0 = 1.0 + k / kShelfQ + k * k;
            shelf.b0 = (vh + vb * k / kShelfQ + k * k) / a0;
            shelf.b1 = 2.0 * (k * k - vh) / a0;
            shelf.b2 = (vh - vb * k / kShelfQ + k * k) / a0;
            shelf.a1 = 2.0 * (k * k - 1.0) / a0;
            shelf.a2 = (1.0 - k / kShelfQ + k * k) / a0;
        }
        {
            const double k = std::tan (kHighPassOmegaFs / sampleRate);
            const double a0 = 1.0 + k / kHighPassQ + k * k;
            // The numerator 1, -2, 1 blocks 0 Hz completely. Dividing it by a0 as well brings the
            // gain at half the sample rate to exactly 1.
            highPass.b0 = 1.0 / a0;
            highPass.b1 = -2.0 / a0;
            highPass.b2 = 1.0 / a0;
            highPass.a1 = 2.0 * (k * k - 1.0) / a0;
            highPass.a2 = (1.0 - k / kHighPassQ + k * k) / a0;
        }
    }
    // The copies carry s1 = s2 = 0, so this also wipes the filter memory of the previous run.
    stage1Left = stage1Right = shelf;
    stage2Left = stage2Right = highPass;

    blockSamples = 0;
    blockWeightedEnergy = 0.0;
    blockMeanSquare = 0.0;
    blockPeak = 0.0f;

    energyRing.clear();
    momentarySum = shortTermSum = 0.0;
    peakRing.clear();
    meanSquareRing.clear();
    meanSquareSum = 0.0;

    // The only allocations after construction; finishBlock() and the compute methods index these
    // vectors without checking their size. The scratch is as long as the range history, so every
    // value can pass the gate and still fit.
    gatingHistory.assign ((size_t) kGatingHistorySize, 0.0f);
    rangeHistory.assign ((size_t) kRangeHistorySize, 0.0f);
    rangeScratch.assign ((size_t) kRangeHistorySize, 0.0f);

    // Leaves the rings and sums alone, which is why they are cleared separately above.
    performReset();
    // A reset requested before this restart is covered by it.
    resetRequested.store (false);
    setReadingsToDefaults();
}

void LoudnessMeter::setReadingsToDefaults() noexcept
{
    for (auto* r : { &momentaryLufs, &shortTermLufs, &integratedLufs, &peakDb, &loudnessRange, &maxMomentaryLufs,
                     &maxShortTermLufs, &maxPeakDb, &peakToShortTerm, &crestFactorDb, &peakToLoudness })
        r->store (kNoReading, std::memory_order_relaxed);
}

void LoudnessMeter::performReset() noexcept
{
    // Setting the counts to 0 is enough: the compute methods read only the first count entries, so
    // old energies left in the vectors are not seen.
    gatingWriteIndex = gatingCount = blocksSinceIntegrated = 0;
    integratedLufs.store (kNoReading, std::memory_order_relaxed);

    rangeWriteIndex = rangeCount = blocksSinceRange = 0;
    loudnessRange.store (kNoReading, std::memory_order_relaxed);

    // The count goes first, so a reader that sees it copies none of the values being cleared.
    displayWritten.store (0, std::memory_order_release);
    clearDisplayHistory();

    maxMomentaryLufs.store (kNoReading, std::memory_order_relaxed);
    maxShortTermLufs.store (kNoReading, std::memory_order_relaxed);
    maxPeakDb.store (kNoReading, std::memory_order_relaxed);
    peakToLoudness.store (kNoReading, std::memory_order_relaxed);
}

void LoudnessMeter::clearDisplayHistory() noexcept
{
    for (int i = 0; i < kDisplayHistorySize; ++i)
        displayHistory[i].store (0.0f, std::memory_order_relaxed);
}

//==============================================================================
void LoudnessMeter::process (const float* left, const float* right, int numSamples) noexcept
{
    // The exchange takes the request exactly once; one that arrives after it waits for the next
    // call. It stands before the early return, so a reset is honoured even by a call that brings
    // no signal.
    if (resetRequested.exchange (false, std::memory_order_acq_rel))
        performReset();

    if (left == nullptr || numSamples <= 0)
        return;

    // A NaN that reached the filters would stay there for good.
    for (auto* bq : { &stage1Left, &stage1Right, &stage2Left, &stage2Right })
        if (! std::isfinite (bq->s1) || ! std::isfinite (bq->s2))
            bq->s1 = bq->s2 = 0.0;
    // The sums of a block in progress can carry a NaN over from the last call as well. Only the
    // part gathered so far is dropped.
    if (! std::isfinite (blockWeightedEnergy))
        blockWeightedEnergy = 0.0;
    if (! std::isfinite (blockMeanSquare))
        blockMeanSquare = 0.0;

    // Mono counts as the same signal on both channels (the peak is the same either way).
    const float* rightOrLeft = right != nullptr ? right : left;

    int done = 0;
    while (done < numSamples)
    {
        // Never runs past the end of a block. With 4700 of 4800 samples gathered and 512 arriving,
        // the first pass takes 100 and finishes the block, the second takes the other 412.
        const int n = std::min (numSamples - done, blockLength - blockSamples);

        // Everything the sample loop touches lives in locals, so the compiler
        // keeps it in registers rather than re-reading members.
        Biquad l1 = stage1Left, l2 = stage2Left, r1 = stage1Right, r2 = stage2Right;
        double energy = blockWeightedEnergy;
        double meanSquare = blockMeanSquare;
        float peak = blockPeak;
        const float* lp = left + done;
        const float* rp = rightOrLeft + done;

        for (int i = 0; i < n; ++i)
        {
            const double xl = lp[i];
            const double xr = rp[i];

            // Each stage's output is rounded to float before it goes on.
            const double yl1 = (float) (l1.b0 * xl + l1.s1);
            // The state is updated in this order because s1 needs the old s2.
            l1.s1 = l1.b1 * xl - l1.a1 * yl1 + l1.s2;
            l1.s2 = l1.b2 * xl - l1.a2 * yl1;
            const double yr1 = (float) (r1.b0 * xr + r1.s1);
            r1.s1 = r1.b1 * xr - r1.a1 * yr1 + r1.s2;
            r1.s2 = r1.b2 * xr - r1.a2 * yr1;

            const double zl = (float) (l2.b0 * yl1 + l2.s1);
            l2.s1 = l2.b1 * yl1 - l2.a1 * zl + l2.s2;
            l2.s2 = l2.b2 * yl1 - l2.a2 * zl;
            const double zr = (float) (r2.b0 * yr1 + r2.s1);
            r2.s1 = r2.b1 * yr1 - r2.a1 * zr + r2.s2;
            r2.s2 = r2.b2 * yr1 - r2.a2 * zr;

            // The weighted energies of the two channels are added, each with weight 1, while the
            // unweighted mean square is their average. A full-scale square wave on both channels
            // so has a mean square of 1, which is 0 dB and gives a crest factor of 0 dB.
            energy += zl * zl + zr * zr;
            meanSquare += (xl * xl + xr * xr) * 0.5;
            const float al = std::abs (lp[i]);
            const float ar = std::abs (rp[i]);
            // A comparison with NaN is false, so a NaN sample leaves the peak as it was.
            peak = al > peak ? al : peak;
            peak = ar > peak ? ar : peak;
        }

        stage1Left = l1;
        stage2Left = l2;
        stage1Right = r1;
        stage2Right = r2;
        blockWeightedEnergy = energy;
        blockMeanSquare = meanSquare;
        blockPeak = peak;

        done += n;
        blockSamples += n;
        if (blockSamples >= blockLength)
            finishBlock();
    }
}

void LoudnessMeter::finishBlock() noexcept
{
    const double length = (double) blockLength;

    // Rounded to float before it enters the sums, so that the value subtracted when it leaves the
    // ring is the very one that was added.
    float e = (float) (blockWeightedEnergy / length);
    if (! std::isfinite (e) || e < 0.0f)
        e = 0.0f;

    // Running sums: the short-term sum covers the whole ring, the momentary
    // sum the newest four entries.
    if (energyRing.count >= kMomentaryBlocks)
        momentarySum -= energyRing.values[(energyRing.writeIndex + BlockRing::kSize - kMomentaryBlocks)
                                          % BlockRing::kSize];
    // The momentary sum's outgoing entry had to be read before this push: with writeIndex at 2 it
    // is entry (2 + 30 - 4) % 30 = 28, the oldest of 28, 29, 0 and 1. After the push the same
    // formula would name entry 29.
    shortTermSum -= energyRing.push (e);
    momentarySum += e;
    shortTermSum += e;

    const int ringCount = energyRing.count;
    // While the rings fill, the divisors are the blocks present, so readings appear after the
    // first block instead of starting too low.
    const double m = momentarySum / std::min (ringCount, kMomentaryBlocks);
    const double s = shortTermSum / ringCount;
    const float momentary = loudnessFromEnergy (m);
    const float shortTerm = loudnessFromEnergy (s);
    momentaryLufs.store (momentary, std::memory_order_relaxed);
    shortTermLufs.store (shortTerm, std::memory_order_relaxed);

    updateMaximum (maxMomentaryLufs, momentary);
    updateMaximum (maxShortTermLufs, shortTerm);
    // Blocks without a short-term reading are not written, so the history closes up over silence
    // and its index is no measure of time.
    if (shortTerm > kNoReading)
    {
        // The value is stored before the count is released, so a reader that acquires the count
        // finds every value it covers.
        const int written = displayWritten.load (std::memory_order_relaxed);
        displayHistory[written % kDisplayHistorySize].store (shortTerm, std::memory_order_relaxed);
        displayWritten.store (written + 1, std::memory_order_release);
    }

    peakRing.push (blockPeak);
    float ringPeak = 0.0f;
    // A maximum cannot be kept as a running value the way a sum can, since the outgoing entry may
    // have been the largest; hence the scan.
    for (int i = 0; i < peakRing.count; ++i)
        ringPeak = std::max (ringPeak, peakRing.values[i]);
    const float peak3s = decibelsOf (ringPeak);
    peakDb.store (peak3s, std::memory_order_relaxed);

    // A silent block gives no reading, which updateMaximum ignores.
    updateMaximum (maxPeakDb, decibelsOf (blockPeak));

    peakToShortTerm.store (ratioOf (peak3s, shortTerm), std::memory_order_relaxed);

    double q = blockMeanSquare / length;
    if (! std::isfinite (q) || q < 0.0)
        q = 0.0;
    meanSquareSum -= meanSquareRing.push ((float) q);
    meanSquareSum += (float) q;
    const double meanOfSquares = meanSquareSum / meanSquareRing.count;
    const float rmsDb = meanOfSquares > kSilentEnergy ? (float) (10.0 * std::log10 (meanOfSquares)) : kNoReading;
    crestFactorDb.store (ratioOf (peak3s, rmsDb), std::memory_order_relaxed);

    // Only full 400 ms windows enter the gating history, one per block, each sharing 300 ms with
    // the one before. After prepare() the first comes with block 4 and the tenth with block 13, so
    // the first integrated loudness appears after 1.3 s.
    if (ringCount > kMomentaryBlocks - 1)
    {
        gatingHistory[(size_t) gatingWriteIndex] = (float) m;
        gatingWriteIndex = (gatingWriteIndex + 1) % kGatingHistorySize;
        gatingCount = std::min (gatingCount + 1, kGatingHistorySize);
        if (++blocksSinceIntegrated >= kUpdateEveryBlocks)
        {
            blocksSinceIntegrated = 0;
            computeIntegrated();
            peakToLoudness.store (ratioOf (maxPeakDb.load (std::memory_order_relaxed),
                                           integratedLufs.load (std::memory_order_relaxed)),
                                  std::memory_order_relaxed);
        }
    }

    // Only full 3 s windows count towards the range. They start at block 30, and computeRange()
    // wants 30 of them, so the first range appears at block 59.
    if (ringCount == BlockRing::kSize)
    {
        rangeHistory[(size_t) rangeWriteIndex] = (float) s;
        rangeWriteIndex = (rangeWriteIndex + 1) % kRangeHistorySize;
        rangeCount = std::min (rangeCount + 1, kRangeHistorySize);
        if (++blocksSinceRange >= kUpdateEveryBlocks)
        {
            blocksSinceRange = 0;
            computeRange();
        }
    }

    // Restores what process() depends on: blockSamples is below blockLength whenever its loop
    // runs.
    blockSamples = 0;
    blockWeightedEnergy = 0.0;
    blockMeanSquare = 0.0;
    blockPeak = 0.0f;
}

bool LoudnessMeter::findRelativeGate (const float* values, int count, double relativeGateLu, double& ungatedLufs,
                                      double& gateEnergy) noexcept
{
    double sum = 0.0;
    int above = 0;
    for (int i = 0; i < count; ++i)
        if (values[i] >= kAbsoluteGateEnergy)
        {
            sum += values[i];
            ++above;
        }

    if (above == 0)
        return false;

    // With a mean energy of 0.01 this is -20.691 LUFS; a gate 10 LU lower turns back into an
    // energy of 0.001, as the offset cancels out. The maximum keeps the gate from sinking under
    // the absolute one, as it would for a mean of -65 LUFS.
    ungatedLufs = 10.0 * std::log10 (sum / above) + kLoudnessOffset;
    gateEnergy = std::max (kAbsoluteGateEnergy, std::pow (10.0, (ungatedLufs + relativeGateLu - kLoudnessOffset) / 10.0));
    return true;
}

void LoudnessMeter::computeIntegrated() noexcept
{
    const float* values = gatingHistory.data();

    double ungated = 0.0, relativeGate = 0.0;
    if (! findRelativeGate (values, gatingCount, kRelativeGateIntegratedLu, ungated, relativeGate))
    {
        integratedLufs.store (kNoReading, std::memory_order_relaxed);
        return;
    }

    double gatedSum = 0.0;
    int gated = 0;
    for (int i = 0; i < gatingCount; ++i)
        if (values[i] >= relativeGate)
        {
            gatedSum += values[i];
            ++gated;
        }

    // The largest energy passes any gate below the mean, so the ungated value only guards the
    // division.
    const double integrated = gated > 0 ? 10.0 * std::log10 (gatedSum / gated) + kLoudnessOffset : ungated;
    integratedLufs.store ((float) integrated, std::memory_order_relaxed);
}

void LoudnessMeter::computeRange() noexcept
{
    if (rangeCount < kMinRangeValues)
    {
        loudnessRange.store (kNoReading, std::memory_order_relaxed);
        return;
    }

    const float* values = rangeHistory.data();
    double ungated = 0.0, relativeGate = 0.0;
    if (! findRelativeGate (values, rangeCount, kRelativeGateRangeLu, ungated, relativeGate))
    {
        loudnessRange.store (kNoReading, std::memory_order_relaxed);
        return;
    }

    // nth_element reorders what it works on, and the history must keep its ring order so that the
    // oldest value is the next one overwritten. Hence the copy.
    float* scratch = rangeScratch.data();
    int k = 0;
    for (int i = 0; i < rangeCount; ++i)
        if (values[i] >= relativeGate)
            scratch[k++] = values[i];

    // A single value has no spread: the range is 0, which is a real reading, unlike kNoReading.
    if (k < 2)
    {
        loudnessRange.store (0.0f, std::memory_order_relaxed);
        return;
    }

    const int last = k - 1;
    // With 30 values last is 29, so the indices are floor (2.9) = 2 and floor (27.55) = 27.
    const int lowIndex = std::clamp ((int) std::floor (last * kRangeLowPercentile), 0, last);
    const int highIndex = std::clamp ((int) std::floor (last * kRangeHighPercentile), 0, last);
    std::nth_element (scratch, scratch + lowIndex, scratch + k);
    // Read before the second nth_element, which may move this value elsewhere.
    const float low = scratch[lowIndex];
    std::nth_element (scratch, scratch + highIndex, scratch + k);
    const float high = scratch[highIndex];

    const bool spread = low > 0.0f && low < high;
    // The ratio of two energies needs no loudness offset: 0.01 over 0.001 is 10 LU.
    const float range = spread ? (float) std::max (0.0, 10.0 * std::log10 ((double) high / low)) : 0.0f;
    loudnessRange.store (range, std::memory_order_relaxed);
}

//==============================================================================
int LoudnessMeter::copyShortTermHistory (float* destination, int maxCount) const noexcept
{
    if (destination == nullptr || maxCount <= 0)
        return 0;

    const int written = displayWritten.load (std::memory_order_acquire);
    // At most what has been written since the reset and what the ring still holds. With 3010
    // written and 100 wanted, the copy starts at slot 2910 and goes on at slot 0 for the last ten.
    const int n = std::min ({ maxCount, written, kDisplayHistorySize });
    for (int k = 0; k < n; ++k)
    {
        int index = (written - n + k) % kDisplayHistorySize;
        if (index < 0)
            index += kDisplayHistorySize;
        destination[k] = displayHistory[index].load (std::memory_order_relaxed);
    }
    return n;
}

} // namespace orvanta
