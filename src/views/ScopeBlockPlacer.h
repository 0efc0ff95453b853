#pragma once

#include "views/ScopeBlockQueue.h"

namespace orvanta
{

/** Where the host played one input block: the position of its first sample,
    the step from sample to sample, and the host loop its samples wrap in. */
struct ScopeBlockPlacement
{
    /** The host played the block at a known position: its samples are drawn. */
    bool placed = false;
    /** The block does not carry on from the one before (the host started,
        jumped, or strayed further than its jitter): only its own samples say
        where it is, nothing between the two blocks was played. */
    bool relocated = false;
    double startPpq = 0.0;
    double ppqPerSample = 0.0;
    /** A sample that reaches loopStart + loopLength plays at loopStart
        (moved by wrapLanding) again; no wrap while loopLength is 0. */
    double loopStart = 0.0;
    double loopLength = 0.0;
    /** Where the host's wraps land from the loop start it reports, as far as
        learnt: a host that rounds its loop points is off by as much at each. */
    double wrapLanding = 0.0;

    /** The host position of the block's sample `index` (0 = first). */
    double ppqOf (double index) const noexcept;
};

/** Decides, block after block, where each input block of the oscilloscope
    played. Message thread.

    The host's report is the position at each block's end, unwrapped: where
    playing on reaches, the host loop not applied, as the processor reports
    it. A block that ends where playing on from the previous block would end
    (within the host's jitter) carries on from there, so reports that wander a
    few samples move no sample; for such a block an end a host reports wrapped
    at the loop's end is taken too. Any other block was relocated: its samples
    end at the reported position, read unwrapped. A relocated block that
    starts just before the loop's end and wraps would end, wrapped, where a
    block that starts before the loop and plays into it ends; nothing tells
    the two apart, so a host that wraps the ends of relocated blocks has them
    drawn as the second.

    A host may round what it reports (Ardour gives positions and loop points
    in its ticks, 1/1920 of a quarter note: 12.5 samples at 120 bpm and
    48 kHz), so one report says where a block played only to within that
    rounding. A run that carries on from a relocation is therefore placed at
    the middle between the furthest its reports stray either way, which
    narrows to where the host played as reports with other roundings come.
    After a loop's wrap a run starts where the reported loop points put it,
    moved by how far the wraps before it landed off (rounded loop points put
    every wrap of a loop off by the same amount, which the middle of the
    reports after each wrap tells), and moves only as far as its reports say
    it cannot be there: each report stands within the host's rounding (half
    the widest spread of one run's reports) of where the host played.

    A loop shorter than one sample at the view's tempo is no loop: a host
    cannot play it, and folding every sample onto its start would draw them
    all in one place. */
class ScopeBlockPlacer
{
public:
    /** A carried-on block whose report strays further than this from where it
        should end re-anchors the next block to the report: a host tempo a
        little off the view's (which ignores changes below 0.01 bpm) would
        otherwise drift away from the host's grid. Well above host jitter. */
    static constexpr double kDriftSamples = 32.0;

    /** ppqPerSample: the view's tempo step; jitterSamples: how far a report
        may stray from carrying on and still count as carrying on. */
    ScopeBlockPlacement place (const ScopeBlockRecord& record, double ppqPerSample, double jitterSamples) noexcept;

    /** The next block carries on from nothing (the view skipped blocks). */
    void forget() noexcept;

private:
    /** A run of reports starts: at a report (relocated, re-anchored) or at a
        loop's wrap. */
    void startRun (bool atWrap) noexcept;
    /** Takes a report that strays `stray` from where the run puts the block's
        end; returns how far the run moves for the blocks after it. */
    double followReport (double stray) noexcept;

    bool carryingOn = false;
    double nextPpq = 0.0;
    bool lastPlaying = false;
    double lastReportedEnd = 0.0;
    /** The run's reports, as strays from where it started: their extremes,
        and how far the run has moved. */
    double lowestStray = 0.0, highestStray = 0.0, runShift = 0.0;
    /** How far the host's reports stray from where it played, as far as
        seen: half the widest spread of one run's reports. */
    double hostRounding = 0.0;
    bool runStartedAtWrap = false;
    /** How far every wrap of a loop lands off its reported start, as learnt
        of the loop below. */
    double wrapShift = 0.0;
    double shiftLoopStart = 0.0, shiftLoopLength = 0.0;
};

} // namespace orvanta
