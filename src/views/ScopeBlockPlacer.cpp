#include "views/ScopeBlockPlacer.h"

#include "views/OscilloscopeMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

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
        return loopStart + wrapLanding + wrapValue (std::max (0.0, q - loopEnd), loopLength);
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
    if (placement.loopStart != shiftLoopStart || placement.loopLength != shiftLoopLength)
    {
        // What was learnt of one loop's wraps says nothing of another's.
        wrapShift = 0.0;
        shiftLoopStart = placement.loopStart;
        shiftLoopLength = placement.loopLength;
    }
    placement.wrapLanding = wrapShift;
    const double length = (double) record.length;

    if (carryingOn && ! record.afterLoss)
    {
        placement.startPpq = nextPpq;
        // A block that runs into the loop's end: the processor reports the
        // position it would have reached without the loop, a host may report
        // where it really is; either says the host played on.
        double wrapped = placement.ppqOf (length);
        const double straight = nextPpq + length * ppqPerSample;
        const bool wraps = wrapped < straight;
        const bool reportedWrapped = std::abs (end - wrapped) <= std::abs (end - straight);
        const double stray = reportedWrapped ? end - wrapped : end - straight;
        if (std::abs (stray) <= jitterSamples * ppqPerSample)
        {
            if (std::abs (stray) > kDriftSamples * ppqPerSample)
            {
                nextPpq = wrapped + stray;
                startRun (false);
                return placement;
            }
            // A report from before the wrap belongs to the run it ends.
            double move = wraps && reportedWrapped ? 0.0 : followReport (stray);
            if (wraps)
            {
                // How far the run after the loop's last wrap had to move is
                // how far off this wrap lands too.
                if (runStartedAtWrap && lowestStray <= highestStray)
                    wrapShift += 0.5 * (lowestStray + highestStray);
                placement.wrapLanding = wrapShift;
                wrapped = placement.ppqOf (length) + move;
                startRun (true);
                move = reportedWrapped ? followReport (end - wrapped) : 0.0;
            }
            nextPpq = wrapped + move;
            return placement;
        }
    }

    placement.relocated = true;
    placement.startPpq = end - length * ppqPerSample;
    nextPpq = placement.ppqOf (length);
    carryingOn = true;
    startRun (false);
    return placement;
}

void ScopeBlockPlacer::startRun (bool atWrap) noexcept
{
    // A relocated run starts at a report; a wrap only where the loop puts it.
    lowestStray = atWrap ? std::numeric_limits<double>::infinity() : 0.0;
    highestStray = atWrap ? -std::numeric_limits<double>::infinity() : 0.0;
    runShift = 0.0;
    runStartedAtWrap = atWrap;
}

double ScopeBlockPlacer::followReport (double stray) noexcept
{
    // A host that reports exactly strays by its sums' rounding only: that
    // moves nothing.
    if (std::abs (stray) <= kLoopEndRounding)
        stray = 0.0;
    const double fromStart = stray + runShift;
    lowestStray = std::min (lowestStray, fromStart);
    highestStray = std::max (highestStray, fromStart);
    hostRounding = std::max (hostRounding, 0.5 * (highestStray - lowestStray));
    // After a relocation, the middle of the reports' spread. After a wrap the
    // run stays where the loop put it while the host can be there, within
    // its rounding of every report: a single report says less than what the
    // wraps before taught.
    const double shift = runStartedAtWrap
                             ? std::max (highestStray - hostRounding, std::min (0.0, lowestStray + hostRounding))
                             : 0.5 * (lowestStray + highestStray);
    const double move = shift - runShift;
    runShift = shift;
    return move;
}

void ScopeBlockPlacer::forget() noexcept
{
    carryingOn = false;
}

} // namespace orvanta
