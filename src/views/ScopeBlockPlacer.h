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
        again; no wrap while loopLength is 0. */
    double loopStart = 0.0;
    double loopLength = 0.0;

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
    bool carryingOn = false;
    double nextPpq = 0.0;
    bool lastPlaying = false;
    double lastReportedEnd = 0.0;
};

} // namespace orvanta
