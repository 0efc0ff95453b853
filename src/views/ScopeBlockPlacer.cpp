#include "views/ScopeBlockPlacer.h"

#include "views/OscilloscopeMath.h"

#include <algorithm>
#include <cmath>

namespace orvanta
{

namespace
{
// Quarter notes: far below a sample at any tempo and rate, far above the
// rounding of positions in the thousands of quarter notes.
constexpr double kLoopEndRounding = 1.0e-9;
} // namespace

double ScopeBlockPlacement::ppqOf (double index) const noexcept
{
    const double q = startPpq + index * ppqPerSample;
    if (! (loopLength > 0.0))
        return q;
    // Only a block that starts before the loop's end can run into it; a host
    // placed beyond the loop plays on. A block that ends on the loop's end
    // (hosts that split blocks there) reaches it within rounding.
    const double loopEnd = loopStart + loopLength;
    if (startPpq < loopEnd && q >= loopEnd - kLoopEndRounding)
        return loopStart + wrapValue (std::max (0.0, q - loopEnd), loopLength);
    return q;
}

ScopeBlockPlacement ScopeBlockPlacer::place (const ScopeBlockRecord& record, double ppqPerSample,
                                             double jitterSamples) noexcept
{
    ScopeBlockPlacement placement;
    const double end = record.ppqAtBlockEnd;
    if (! record.playing || ! std::isfinite (end) || ! (ppqPerSample > 0.0) || ! std::isfinite (ppqPerSample))
    {
        carryingOn = false;
        lastPlaying = false;
        lastReportedEnd = end;
        return placement;
    }

    // A host that plays without moving its position (no tempo, a pre-roll)
    // says nothing about where its samples belong.
    const bool standingStill = lastPlaying && record.length > 0 && end == lastReportedEnd;
    lastPlaying = true;
    lastReportedEnd = end;
    if (standingStill)
    {
        carryingOn = false;
        return placement;
    }

    placement.placed = true;
    placement.ppqPerSample = ppqPerSample;
    const double loopLength = record.loopLengthPpq;
    if (loopLength >= ppqPerSample && std::isfinite (loopLength) && std::isfinite (record.loopStartPpq))
    {
        placement.loopStart = record.loopStartPpq;
        placement.loopLength = loopLength;
    }
    const double length = (double) record.length;

    if (carryingOn && ! record.afterLoss)
    {
        placement.startPpq = nextPpq;
        // A block that runs into the loop's end: the processor reports the
        // position it would have reached without the loop, a host may report
        // where it really is; either says the host played on.
        const double wrapped = placement.ppqOf (length);
        const double straight = nextPpq + length * ppqPerSample;
        const double stray = std::abs (end - wrapped) <= std::abs (end - straight) ? end - wrapped : end - straight;
        if (std::abs (stray) <= jitterSamples * ppqPerSample)
        {
            nextPpq = std::abs (stray) > kDriftSamples * ppqPerSample ? wrapped + stray : wrapped;
            return placement;
        }
    }

    placement.relocated = true;
    placement.startPpq = end - length * ppqPerSample;
    nextPpq = placement.ppqOf (length);
    carryingOn = true;
    return placement;
}

void ScopeBlockPlacer::forget() noexcept
{
    carryingOn = false;
}

} // namespace orvanta
