// The oscilloscope's block records: what the audio thread tells the tick
// about each block, and where the placer decides each block played.

#include "views/ScopeBlockPlacer.h"
#include "views/ScopeBlockQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace orvanta::test
{

namespace
{
std::vector<ScopeBlockRecord> drain (ScopeBlockQueue& queue)
{
    std::vector<ScopeBlockRecord> records;
    while (const auto* r = queue.peek())
    {
        records.push_back (*r);
        queue.pop();
    }
    return records;
}
} // namespace

TEST (ScopeBlockQueueTest, RecordsNameTheirSamplesAndSayWhatWasLost)
{
    ScopeBlockQueue queue (4); // three pending at most
    queue.noteInputBlock (512, 512);
    queue.noteTransport (1.0, true, 0.0, 0.0, 48000.0);
    queue.noteGhostBlock (512, 300); // the ghost FIFO took only 300
    // The processor could not deliver this block's samples: the transport
    // still comes, owning none.
    queue.noteTransport (2.0, true, 4.0, 8.0, 48000.0);
    // No room for these two; the one after says so.
    queue.noteInputBlock (64, 64);
    queue.noteTransport (3.0, true, 0.0, 0.0, 48000.0);
    queue.noteGhostBlock (64, 64);

    auto records = drain (queue);
    ASSERT_EQ (records.size(), 3u);
    EXPECT_EQ (records[0].kind, ScopeBlockRecord::Kind::input);
    EXPECT_EQ (records[0].streamEnd, 512);
    EXPECT_EQ (records[0].length, 512);
    EXPECT_EQ (records[0].ppqAtBlockEnd, 1.0);
    EXPECT_EQ (records[1].kind, ScopeBlockRecord::Kind::ghost);
    EXPECT_EQ (records[1].streamEnd, 300);
    EXPECT_EQ (records[1].accepted, 300);
    EXPECT_EQ (records[1].inputEnd, 512);
    EXPECT_EQ (records[2].length, 0);
    EXPECT_EQ (records[2].streamEnd, 512);
    EXPECT_EQ (records[2].loopStartPpq, 8.0);
    EXPECT_FALSE (records[2].afterLoss);

    queue.noteInputBlock (100, 40);
    queue.noteTransport (4.0, false, 0.0, 0.0, 48000.0);
    records = drain (queue);
    ASSERT_EQ (records.size(), 1u);
    EXPECT_TRUE (records[0].afterLoss);
    // The lost block's samples still count: these 40 follow them.
    EXPECT_EQ (records[0].streamEnd, 512 + 64 + 40);
    EXPECT_EQ (records[0].accepted, 40);
    EXPECT_EQ (records[0].length, 100);
    EXPECT_FALSE (records[0].playing);
}

// A ghost block between its block's samples and its position, and one whose
// block's position never comes: the reader meets each block before its ghost.
TEST (ScopeBlockQueueTest, AGhostFollowsItsBlocksRecord)
{
    ScopeBlockQueue queue (8);
    queue.noteInputBlock (256, 256);
    queue.noteGhostBlock (256, 256);
    EXPECT_EQ (queue.getNumPending(), 0);
    queue.noteTransport (1.0, true, 0.0, 0.0, 48000.0);
    queue.noteInputBlock (128, 128);
    queue.noteGhostBlock (128, 128);
    queue.noteInputBlock (64, 64); // the last block's position did not come
    queue.noteTransport (2.0, true, 0.0, 0.0, 48000.0);

    const auto records = drain (queue);
    ASSERT_EQ (records.size(), 4u);
    EXPECT_EQ (records[0].kind, ScopeBlockRecord::Kind::input);
    EXPECT_EQ (records[1].kind, ScopeBlockRecord::Kind::ghost);
    EXPECT_EQ (records[1].inputEnd, records[0].streamEnd);
    // It names a block no record describes, which the view does not draw.
    EXPECT_EQ (records[2].kind, ScopeBlockRecord::Kind::ghost);
    EXPECT_EQ (records[2].inputEnd, 256 + 128);
    EXPECT_EQ (records[3].kind, ScopeBlockRecord::Kind::input);
    EXPECT_EQ (records[3].streamEnd, 256 + 128 + 64);
}

// One producer, one consumer: every record arrives once, whole and in order.
TEST (ScopeBlockQueueTest, RecordsCrossThreadsWhole)
{
    ScopeBlockQueue queue (64);
    constexpr int kBlocks = 20000;
    std::atomic<bool> done { false };
    std::thread producer ([&]
    {
        for (int b = 1; b <= kBlocks; ++b)
        {
            queue.noteInputBlock (b % 7 + 1, b % 7 + 1);
            // Retries until the consumer made room, so nothing is lost.
            while (queue.getNumPending() >= queue.getCapacity() - 1)
                std::this_thread::yield();
            queue.noteTransport ((double) b, true, (double) b, (double) -b, 48000.0);
        }
        done = true;
    });

    juce::int64 expectedEnd = 0;
    int seen = 0;
    while (seen < kBlocks)
    {
        // Read before looking: a producer that finished in between left its
        // last records behind for the next look.
        const bool finished = done.load();
        if (const auto* r = queue.peek())
        {
            ++seen;
            expectedEnd += seen % 7 + 1;
            ASSERT_EQ (r->ppqAtBlockEnd, (double) seen);
            ASSERT_EQ (r->loopLengthPpq, (double) seen);
            ASSERT_EQ (r->loopStartPpq, (double) -seen);
            ASSERT_EQ (r->streamEnd, expectedEnd);
            ASSERT_FALSE (r->afterLoss);
            queue.pop();
        }
        else if (finished)
        {
            break;
        }
    }
    producer.join();
    EXPECT_EQ (seen, kBlocks);
}

//==============================================================================
namespace
{
constexpr double kStep = 0.001; // quarter notes a sample
constexpr double kJitter = 64.0;

ScopeBlockRecord block (int length, double endPpq, bool playing = true, double loopStart = 0.0,
                        double loopLength = 0.0)
{
    ScopeBlockRecord r;
    r.length = r.accepted = length;
    r.ppqAtBlockEnd = endPpq;
    r.playing = playing;
    r.loopStartPpq = loopStart;
    r.loopLengthPpq = loopLength;
    return r;
}
} // namespace

TEST (ScopeBlockPlacerTest, TellsPlayingOnFromRelocationsStopsAndAStandingTransport)
{
    struct Step
    {
        const char* what;
        ScopeBlockRecord record;
        bool placed;
        bool relocated;
        double startPpq;
        double nextSamplePpq; // where the block's last sample + 1 lands
    };
    const Step steps[] = {
        { "the first block ends where it says", block (100, 1.1), true, true, 1.0, 1.1 },
        { "plays on", block (100, 1.2), true, false, 1.1, 1.2 },
        { "plays on within the jitter", block (100, 1.3 + 20 * kStep), true, false, 1.2, 1.3 },
        { "relocated beyond it", block (100, 2.0), true, true, 1.9, 2.0 },
        { "stopped", block (100, 2.0, false), false, false, 0.0, 0.0 },
        { "plays again", block (100, 5.1), true, true, 5.0, 5.1 },
        { "a transport standing still while playing", block (100, 5.1), false, false, 0.0, 0.0 },
        { "moves again", block (100, 5.2), true, true, 5.1, 5.2 },
        // A loop from 5.0 to 5.25: the block runs into its end; the processor
        // reports the position without the loop.
        { "into the loop's end, reported straight", block (100, 5.3, true, 5.0, 0.25), true, false, 5.2, 5.05 },
        { "on in the loop", block (100, 5.15, true, 5.0, 0.25), true, false, 5.05, 5.15 },
        // A host that reports where it really is after the wrap.
        { "into the loop's end, reported wrapped", block (100, 5.0, true, 5.0, 0.25), true, false, 5.15, 5.0 },
    };

    ScopeBlockPlacer placer;
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        const auto p = placer.place (step.record, kStep, kJitter);
        EXPECT_EQ (p.placed, step.placed);
        if (! step.placed)
            continue;
        EXPECT_EQ (p.relocated, step.relocated);
        EXPECT_NEAR (p.startPpq, step.startPpq, 1.0e-9);
        EXPECT_NEAR (p.ppqOf (step.record.length), step.nextSamplePpq, 1.0e-9);
    }
}

// A relocated block's end is read as the processor reports it, the loop not
// applied: a start 50 samples before the loop's end plays its last 50
// samples from the loop's start. A loop shorter than one sample is none.
TEST (ScopeBlockPlacerTest, ReadsARelocatedEndUnwrappedAndTakesNoLoopShorterThanASample)
{
    {
        ScopeBlockPlacer placer;
        const auto p = placer.place (block (100, 5.25 + 50 * kStep, true, 5.0, 0.25), kStep, kJitter);
        ASSERT_TRUE (p.placed);
        EXPECT_TRUE (p.relocated);
        EXPECT_NEAR (p.ppqOf (0), 5.25 - 50 * kStep, 1.0e-9);
        EXPECT_NEAR (p.ppqOf (49), 5.25 - kStep, 1.0e-9);
        EXPECT_NEAR (p.ppqOf (50), 5.0, 1.0e-9);
        EXPECT_NEAR (p.ppqOf (100), 5.0 + 50 * kStep, 1.0e-9);
    }
    for (const double length : { 1.0e-12, 0.5 * kStep })
    {
        ScopeBlockPlacer placer;
        const auto p = placer.place (block (100, 4.05, true, 4.0, length), kStep, kJitter);
        ASSERT_TRUE (p.placed);
        EXPECT_EQ (p.loopLength, 0.0) << length;
        EXPECT_NEAR (p.ppqOf (99), 4.05 - kStep, 1.0e-9) << length;
    }
}

// A host tempo a hair off the view's drifts from where playing on puts its
// blocks; once that exceeds what jitter explains, the next block starts where
// the host says, and the drift never builds up to a relocation.
TEST (ScopeBlockPlacerTest, ATempoAHairOffIsFollowedWithoutRelocating)
{
    ScopeBlockPlacer placer;
    const double hostStep = kStep * 1.0001;
    double end = 0.0;
    double worst = 0.0;
    for (int b = 0; b < 2000; ++b)
    {
        end += 512 * hostStep;
        const auto p = placer.place (block (512, end), kStep, kJitter);
        ASSERT_TRUE (p.placed);
        EXPECT_EQ (p.relocated, b == 0) << "block " << b;
        worst = std::max (worst, std::abs (p.ppqOf (512) - end) / kStep);
    }
    EXPECT_LE (worst, ScopeBlockPlacer::kDriftSamples + 512 * 0.0001);
}

// A host that reports its positions and loop points rounded to a grid (Ardour
// to its ticks, here 12.5 samples): one report says where a block played only
// to within that rounding, and a run that carries on from its first report
// keeps that report's error. Blocks of a period whose rounding varies from
// block to block bring the run to within half a sample of where the host
// played, and a loop whose rounded points put every wrap off by the same
// amount lands each wrap where the host plays from the third on. Which side
// of a wrap the samples within the rounding of the loop's end fall on cannot
// be told: they are not checked.
//
// One report that strays further than any other, from an exact host or a
// rounding one, in the first run or a later one, moves no sample: what no
// later report confirms is not taken for where the host played.
TEST (ScopeBlockPlacerTest, ARunSettlesWhereAHostThatRoundsItsReportsPlayed)
{
    constexpr double kArdourGrid = 12.5; // samples
    const struct
    {
        const char* what;
        int period;
        double grid;                     // samples; 0: exact reports
        double from, loopStart, loopEnd; // samples; no loop when equal
        int settleBlocks;                // before the first block checked
        int strayBlock = -1;             // whose report strays (none: -1)
        double strayBy = 0.0;            // samples
    } rows[] = {
        { "no loop, its first report 5.5 samples early", 1024, kArdourGrid, -2032.0, 0.0, 0.0, 30 },
        { "a loop on the grid, its first report 2.5 samples late", 256, kArdourGrid, -240.0, 0.0, 191800.0, 100 },
        // The loop's start reported 5 samples early, its end exactly.
        { "a loop whose start is rounded", 1024, kArdourGrid, 30848.0, 32880.0, 80400.0, 150 },
        // Its start reported 5 samples early, its end 2.5 late: more than the
        // host's rounding either way.
        { "a loop whose start and end are rounded", 1024, kArdourGrid, 30848.0, 32880.0, 81360.0, 150 },
        { "exact, no loop, one report 20 samples late", 512, 0.0, 0.0, 0.0, 0.0, 0, 100, 20.0 },
        { "exact, a loop, one report 20 samples late", 1024, 0.0, 30848.0, 32880.0, 80400.0, 0, 200, 20.0 },
        { "exact, a loop, one report in the first run 20 samples late", 1024, 0.0, 30848.0, 32880.0, 80400.0, 0,
          10, 20.0 },
        { "rounded, a loop, one report 24 samples early", 1024, kArdourGrid, 30848.0, 32880.0, 80400.0, 150, 200,
          -24.0 },
        { "rounded, a loop, one report 24 samples late", 1024, kArdourGrid, 30848.0, 32880.0, 81360.0, 150, 200,
          24.0 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        const auto rounded = [&row] (double samples)
        { return row.grid > 0.0 ? std::round (samples / row.grid) * row.grid : samples; };
        const bool looping = row.loopEnd > row.loopStart;
        const double loopStart = looping ? rounded (row.loopStart) * kStep : 0.0;
        const double loopLength = looping ? (rounded (row.loopEnd) - rounded (row.loopStart)) * kStep : 0.0;
        ScopeBlockPlacer placer;
        double position = row.from; // where the host plays the block's first sample
        double worst = 0.0;
        for (int b = 0; b < 400; ++b)
        {
            const double stray = b == row.strayBlock ? row.strayBy : 0.0;
            const double reportedEnd = (rounded (position) + row.period + stray) * kStep;
            const auto p = placer.place (block (row.period, reportedEnd, true, loopStart, loopLength), kStep, 480.0);
            ASSERT_TRUE (p.placed);
            ASSERT_EQ (p.relocated, b == 0);
            for (int j = 0; j < row.period && b >= row.settleBlocks; ++j)
            {
                double played = position + j;
                if (looping && std::abs (played - row.loopEnd) < 0.5 * row.grid)
                    continue;
                if (looping && position < row.loopEnd && played >= row.loopEnd)
                    played = row.loopStart + (played - row.loopEnd);
                worst = std::max (worst, std::abs (p.ppqOf (j) / kStep - played));
            }
            position += row.period;
            if (looping && position >= row.loopEnd && position - row.period < row.loopEnd)
                position = row.loopStart + (position - row.loopEnd);
        }
        EXPECT_LT (worst, 0.5);
    }
}

// What two reports in a row confirm is taken, and what no report confirms
// any more is forgotten: within a run's kept reports of the last one that
// said it, the run stands where the host plays now.
TEST (ScopeBlockPlacerTest, WhatNoLaterReportConfirmsIsForgotten)
{
    constexpr int kKept = ScopeBlockPlacer::kReportsKept;
    const struct
    {
        const char* what;
        int lateReports; // from block 100 on, reports 20 samples late
        bool hostMoved;  // from block 100 on, the host plays 20 samples later
        int checkedFrom;
    } rows[] = {
        { "two reports 20 samples late", 2, false, 102 + kKept },
        { "the host plays 20 samples later from block 100", 0, true, 100 + kKept },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        ScopeBlockPlacer placer;
        double worst = 0.0;
        for (int b = 0; b < 400; ++b)
        {
            // Where the block's first sample played.
            const double position = 512.0 * b + (row.hostMoved && b >= 100 ? 20.0 : 0.0);
            const double late = b >= 100 && b < 100 + row.lateReports ? 20.0 : 0.0;
            const auto p = placer.place (block (512, (position + 512 + late) * kStep), kStep, 480.0);
            ASSERT_TRUE (p.placed);
            ASSERT_EQ (p.relocated, b == 0);
            if (b >= row.checkedFrom)
                worst = std::max (worst, std::abs (p.ppqOf (0) / kStep - position));
        }
        EXPECT_LT (worst, 0.5);
    }
}

} // namespace orvanta::test
