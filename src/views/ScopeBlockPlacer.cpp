#include "views/ScopeBlockPlacer.h"

#include "views/OscilloscopeMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvanta
{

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
        forgetHost();
        shiftLoopStart = placement.loopStart;
        shiftLoopLength = placement.loopLength;
    }
    const bool tempoChanged = ppqPerSample != lastPpqPerSample;
    lastPpqPerSample = ppqPerSample;
    if (tempoChanged)
    {
        // Another tempo rounds the host's reports to other samples, and its
        // reports stray from a run placed at the old one as it drifted.
        forgetHost();
    }
    placement.wrapLanding = wrapShift;
    const double length = (double) record.length;

    if (carryingOn && ! record.afterLoss)
    {
        if (tempoChanged)
        {
            // The run's reports were read at the old tempo: the next ones
            // say where it is.
            lastDrift = 0;
            startRun (false, false);
        }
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
            const int drift = std::abs (stray) <= kDriftSamples * ppqPerSample ? 0 : (stray > 0.0 ? 1 : -1);
            if (drift != 0 && drift == lastDrift)
            {
                // Two reports in a row moved away the same way: the run
                // carries on from the newest. They say nothing of the host's
                // rounding.
                lastDrift = 0;
                nextPpq = wrapped + stray;
                startRun (false, true);
                return placement;
            }
            // A report that moved away alone is not taken.
            lastDrift = drift;
            const bool taken = drift == 0;
            // A report from before the wrap belongs to the run it ends.
            double move = wraps && reportedWrapped ? 0.0 : (taken ? followReport (stray) : 0.0);
            if (wraps)
            {
                endRun();
                placement.wrapLanding = wrapShift;
                wrapped = placement.ppqOf (length) + move;
                startRun (true, false);
                move = reportedWrapped && taken ? followReport (end - wrapped) : 0.0;
            }
            nextPpq = wrapped + move;
            return placement;
        }
    }

    placement.relocated = true;
    lastDrift = 0;
    forgetHost();
    placement.wrapLanding = wrapShift;
    placement.startPpq = end - length * ppqPerSample;
    nextPpq = placement.ppqOf (length);
    carryingOn = true;
    startRun (false, true);
    return placement;
}

void ScopeBlockPlacer::startRun (bool atWrap, bool atReport) noexcept
{
    // A relocated run starts at a report; a wrap only where the loop puts it.
    reports.clear (kConfirmingSamples * lastPpqPerSample);
    if (atReport)
        reports.add (0.0);
    runShift = 0.0;
    runStartedAtWrap = atWrap;
}

void ScopeBlockPlacer::endRun() noexcept
{
    if (reports.size() == 0)
        return;
    const auto extremes = reports.confirmedExtremes();
    const double middle = reports.middle (extremes);
    // The run after the last wrap started where that wrap landed, carried on
    // from where the run before it stood: the middle of its reports, less
    // what that run stood off its own, is how far the wrap landed off.
    if (runStartedAtWrap)
        wrapShift += middle - carriedOff;
    carriedOff = middle - runShift;
    // A run of a report or two says little of the host's rounding.
    const double rounding = reports.rounding (extremes);
    hostRounding = reports.size() > 2 ? rounding : std::max (hostRounding, rounding);
}

void ScopeBlockPlacer::forgetHost() noexcept
{
    hostRounding = 0.0;
    wrapShift = 0.0;
    carriedOff = 0.0;
}

double ScopeBlockPlacer::followReport (double stray) noexcept
{
    // A host that reports exactly strays by its sums' rounding only: that
    // moves nothing.
    if (std::abs (stray) <= ScopeBlockPlacement::kLoopEndRounding)
        stray = 0.0;
    reports.add (stray + runShift);
    // After a relocation, the middle of the reports' spread. After a wrap the
    // run stays where the loop put it while the host can be there, within
    // its rounding of what the reports confirm: a single report says less
    // than what the wrap before taught.
    const auto extremes = reports.confirmedExtremes();
    const double rounding = std::max (hostRounding, reports.rounding (extremes));
    const double shift = runStartedAtWrap
                             ? std::max (extremes.highest - rounding, std::min (0.0, extremes.lowest + rounding))
                             : reports.middle (extremes);
    const double move = shift - runShift;
    runShift = shift;
    return move;
}

void ScopeBlockPlacer::forget() noexcept
{
    carryingOn = false;
}

void ScopeBlockPlacer::RunReports::clear (double nearPpq) noexcept
{
    count = next = 0;
    near = nearPpq;
}

void ScopeBlockPlacer::RunReports::add (double stray) noexcept
{
    const auto sortedEnd = sorted.begin() + count;
    if (count == kReportsKept)
    {
        // The oldest report makes room.
        const auto oldest = std::lower_bound (sorted.begin(), sortedEnd, strays[(size_t) next]);
        std::copy (oldest + 1, sortedEnd, oldest);
        --count;
    }
    strays[(size_t) next] = stray;
    next = (next + 1) % kReportsKept;
    const auto at = std::upper_bound (sorted.begin(), sorted.begin() + count, stray);
    std::copy_backward (at, sorted.begin() + count, sorted.begin() + count + 1);
    *at = stray;
    ++count;
}

ScopeBlockPlacer::RunReports::Extremes ScopeBlockPlacer::RunReports::confirmedExtremes() const noexcept
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    if (count < 2)
        return { inf, -inf };
    // The furthest a report strays that another one comes near; while no two
    // reports came near each other, the second furthest.
    Extremes e { sorted[1], sorted[(size_t) count - 2] };
    for (int i = 0; i + 1 < count; ++i)
    {
        if (sorted[(size_t) i + 1] - sorted[(size_t) i] <= near)
        {
            e.lowest = sorted[(size_t) i];
            break;
        }
    }
    for (int i = count - 1; i > 0; --i)
    {
        if (sorted[(size_t) i] - sorted[(size_t) i - 1] <= near)
        {
            e.highest = sorted[(size_t) i];
            break;
        }
    }
    return e;
}

double ScopeBlockPlacer::RunReports::rounding (const Extremes& e) const noexcept
{
    // Two reports far apart confirm no spread: each is the other's second.
    return count > 1 ? std::max (0.0, 0.5 * (e.highest - e.lowest)) : 0.0;
}

double ScopeBlockPlacer::RunReports::middle (const Extremes& e) const noexcept
{
    if (count == 0)
        return 0.0;
    if (count == 1)
        return sorted[0];
    return 0.5 * (e.lowest + e.highest);
}

} // namespace orvanta
