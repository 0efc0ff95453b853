#pragma once

#include "views/OscilloscopeMath.h"
#include "views/ScopeBlockQueue.h"

#include <algorithm>
#include <array>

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

    /** The host position of the block's sample `index` (0 = first). Inline:
        every sample a tick places asks. */
    double ppqOf (double index) const noexcept
    {
        const double q = startPpq + index * ppqPerSample;
        if (! (loopLength > 0.0))
            return q;
        // Only a block that starts before the loop's end can run into it; a
        // host placed beyond the loop plays on. A block that ends on the loop's
        // end (hosts that split blocks there) reaches it within rounding.
        const double loopEnd = loopStart + loopLength;
        if (startPpq < loopEnd && q >= loopEnd - kLoopEndRounding)
            return loopStart + wrapLanding + wrapValue (std::max (0.0, q - loopEnd), loopLength);
        return q;
    }

    // Quarter notes: far below a sample at any tempo and rate, far above the
    // rounding of positions in the thousands of quarter notes.
    static constexpr double kLoopEndRounding = 1.0e-9;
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
    moved by how far the last wrap landed off (rounded loop points put every
    wrap of a loop off by the same amount, which the middle of the reports
    after the wrap tells), and moves only as far as its reports say it cannot
    be there: each report stands within the host's rounding (half the spread
    of the last run's reports) of where the host played.

    Only what the host keeps doing is learnt. A stray takes two reports to
    count (a report that another comes within kConfirmingSamples of, or two
    in a row beyond kDriftSamples): one report that strays further than any
    other moves nothing. What the reports say is read from a run's latest
    kReportsKept of them, so what no later report confirms is forgotten, and
    the host's rounding is that of the last run. It and where a loop's wraps
    land are learnt again after a relocation, a change of loop and a change
    of tempo.

    A loop shorter than one sample at the view's tempo is no loop: a host
    cannot play it, and folding every sample onto its start would draw them
    all in one place. */
class ScopeBlockPlacer
{
public:
    /** Two carried-on blocks in a row whose reports stray further than this
        the same way from where they should end re-anchor the next block to
        the second report: a host tempo a little off the view's (which ignores
        changes below 0.01 bpm) would otherwise drift away from the host's
        grid. Well above host jitter. */
    static constexpr double kDriftSamples = 32.0;

    /** A run's reports that say where it is: the latest this many. Enough to
        meet every rounding a host's periods go through twice (Ardour's
        1024-sample periods at 120 bpm and 48 kHz meet them all in 25
        blocks), so one report more or less moves nothing; few enough that
        what strayed is forgotten within two passes at "1/4" in blocks of
        512. */
    static constexpr int kReportsKept = 64;

    /** Two reports this close (samples) say the same: one confirms the other. */
    static constexpr double kConfirmingSamples = 1.0;

    /** ppqPerSample: the view's tempo step; jitterSamples: how far a report
        may stray from carrying on and still count as carrying on. */
    ScopeBlockPlacement place (const ScopeBlockRecord& record, double ppqPerSample, double jitterSamples) noexcept;

    /** The next block carries on from nothing (the view skipped blocks). */
    void forget() noexcept;

private:
    /** The latest reports of a run, each as how far it strays from where the
        run started. */
    class RunReports
    {
    public:
        struct Extremes
        {
            double lowest, highest;
        };

        /** nearPpq: how close two reports come to confirm each other. */
        void clear (double nearPpq) noexcept;
        void add (double stray) noexcept;
        int size() const noexcept { return count; }
        /** The furthest reports stray either way that another report comes
            near: one report alone is not enough. Infinite (no limit) while
            fewer than two came. */
        Extremes confirmedExtremes() const noexcept;
        /** Half the spread between them. */
        double rounding (const Extremes& confirmed) const noexcept;
        /** Midway between them (the only report, while one came). */
        double middle (const Extremes& confirmed) const noexcept;

    private:
        /** In the order they came, and from lowest to highest. */
        std::array<double, kReportsKept> strays {}, sorted {};
        int count = 0, next = 0;
        double near = 0.0;
    };

    /** A run of reports starts: at a report (relocated, re-anchored), at a
        loop's wrap, or after a tempo change at neither. */
    void startRun (bool atWrap, bool atReport) noexcept;
    /** The run ends at a loop's wrap: what its reports say of the host. */
    void endRun() noexcept;
    /** What was learnt of the host's rounding and wraps no longer holds. */
    void forgetHost() noexcept;
    /** Takes a report that strays `stray` from where the run puts the block's
        end; returns how far the run moves for the blocks after it. */
    double followReport (double stray) noexcept;

    bool carryingOn = false;
    double nextPpq = 0.0;
    bool lastPlaying = false;
    double lastReportedEnd = 0.0;
    double lastPpqPerSample = 0.0;
    /** Which way the last report strayed beyond kDriftSamples (0: it did not). */
    int lastDrift = 0;
    RunReports reports;
    /** How far the run has moved from where it started. */
    double runShift = 0.0;
    bool runStartedAtWrap = false;
    /** How far the host's reports stray from where it played: half the spread
        of the last run's reports. */
    double hostRounding = 0.0;
    /** How far every wrap of a loop lands off its reported start, as learnt
        of the loop below; and how far the run that ended at the last wrap
        stood from where its reports put it, which that wrap carried on. */
    double wrapShift = 0.0, carriedOff = 0.0;
    double shiftLoopStart = 0.0, shiftLoopLength = 0.0;
};

} // namespace orvanta
