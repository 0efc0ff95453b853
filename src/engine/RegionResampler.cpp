#include "engine/RegionResampler.h"

#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>

namespace orvanta
{

namespace
{
/** The very-high-quality filter's impulse response dies away (below -180 dB)
    within about 150 samples of the lower rate on either side of its centre;
    the context is a few times that. */
constexpr double kFilterReachAtLowerRate = 512.0;
/** Only reached with absurd rate ratios; keeps the context's memory bounded. */
constexpr int kMaxContext = 1 << 17;
/** Input fed per call, so that a cancelled job stops within a few ms. */
constexpr int kInputChunk = 4096;

bool isWholeNumber (double x)
{
    return x >= 1.0 && x < 2147483648.0 && x == std::floor (x);
}

struct SoxrDeleter
{
    void operator() (soxr_t resampler) const { soxr_delete (resampler); }
};
} // namespace

RegionResampler::RegionResampler (double source, double target) : sourceRate (source), targetRate (target)
{
    const double context = std::ceil (kFilterReachAtLowerRate * std::max (1.0, sourceRate / targetRate));
    leadOut = (int) std::min<double> (kMaxContext, context);

    // The output starts on one of its own samples only when the lead-in spans a
    // whole number of output periods too: a multiple of the source samples in
    // one period common to both rates (147 of them from 44.1 to 48 kHz).
    if (isWholeNumber (sourceRate) && isWholeNumber (targetRate))
    {
        const auto s = (juce::int64) sourceRate, t = (juce::int64) targetRate;
        const auto common = std::gcd (s, t);
        const auto sourcePeriod = s / common, targetPeriod = t / common;
        if (sourcePeriod <= kMaxContext)
        {
            const auto periods = (leadOut + sourcePeriod - 1) / sourcePeriod;
            leadIn = (int) (periods * sourcePeriod);
            skippedOutput = periods * targetPeriod;
            return;
        }
    }

    // Rates with no short common period: the region starts within half an
    // output sample of its place.
    leadIn = leadOut;
    skippedOutput = std::llround (leadIn * targetRate / sourceRate);
}

int RegionResampler::getOutputLength (int regionSamples) const noexcept
{
    // regionSamples * target / source is exact for whole-number rates, where
    // dividing by the ratio can land a hair below a whole number.
    return std::max (1, (int) ((double) regionSamples * targetRate / sourceRate));
}

bool RegionResampler::process (const juce::AudioBuffer<float>& input, int regionSamples,
                               juce::AudioBuffer<float>& output, const std::function<bool()>& shouldStop) const
{
    const int inputLength = leadIn + regionSamples + leadOut;
    jassert (input.getNumChannels() >= 2 && input.getNumSamples() >= inputLength);
    if (input.getNumChannels() < 2 || input.getNumSamples() < inputLength || regionSamples < 0)
        return false;

    const int outputLength = getOutputLength (regionSamples);
    output.setSize (2, outputLength);

    const auto io = soxr_io_spec (SOXR_FLOAT32_S, SOXR_FLOAT32_S);
    const auto quality = soxr_quality_spec (SOXR_VHQ, 0);
    // One thread: the job runs on the loader's thread alone, and a plug-in
    // must not start a thread pool inside its host.
    const auto runtime = soxr_runtime_spec (1);
    soxr_error_t error = nullptr;
    const std::unique_ptr<soxr, SoxrDeleter> resampler (
        soxr_create (sourceRate, targetRate, 2, &error, &io, &quality, &runtime));
    if (resampler == nullptr || error != nullptr)
        return false;

    // What one chunk of input can give, with room for the filter's own backlog.
    const auto scratchLength = (int) std::min<double> (1 << 22, std::ceil (kInputChunk * targetRate / sourceRate)
                                                                    + 2.0 * kFilterReachAtLowerRate + 1024.0);
    juce::AudioBuffer<float> scratch (2, scratchLength);

    // Output samples are numbered from the start of the lead-in; the region's
    // are [skippedOutput, wanted).
    const juce::int64 wanted = skippedOutput + outputLength;
    juce::int64 produced = 0;
    int consumed = 0;
    bool flushing = false;

    while (produced < wanted)
    {
        if (shouldStop && shouldStop())
            return false;

        // Past the last input sample the library is told the input has ended
        // (a null input), and it gives what its filter still holds.
        flushing = flushing || consumed >= inputLength;
        const auto chunk = flushing ? (size_t) 0 : (size_t) std::min (kInputChunk, inputLength - consumed);
        // Split channels: the library takes an array of channel pointers.
        soxr_cbuf_t in[] = { input.getReadPointer (0) + consumed, input.getReadPointer (1) + consumed };
        soxr_buf_t out[] = { scratch.getWritePointer (0), scratch.getWritePointer (1) };
        size_t taken = 0, given = 0;
        error = soxr_process (resampler.get(), flushing ? nullptr : (soxr_in_t) in, chunk, &taken, out,
                              (size_t) scratchLength, &given);
        if (error != nullptr)
            return false;

        consumed += (int) taken;
        const auto from = std::max (produced, skippedOutput);
        const auto to = std::min (produced + (juce::int64) given, wanted);
        for (int ch = 0; ch < 2 && to > from; ++ch)
            juce::FloatVectorOperations::copy (output.getWritePointer (ch, (int) (from - skippedOutput)),
                                               scratch.getReadPointer (ch, (int) (from - produced)), (int) (to - from));
        produced += (juce::int64) given;

        if (flushing && given == 0)
            break;
    }

    // The library gives an output sample for every input period, with the
    // context more than the region needs; should it ever give fewer, the
    // region's length still holds.
    if (produced < wanted)
    {
        const auto from = (int) std::max<juce::int64> (0, produced - skippedOutput);
        output.clear (from, outputLength - from);
    }
    return true;
}

} // namespace orvanta
