/*
 * Checks the FIFO that hands stereo samples from a pushing thread to a reading one. push() queues
 * a block, and readIntoHistory() moves what is pending into a left and a right history ring and
 * returns how many samples it took. getHistoryWritePos() gives the slot the next sample will go
 * to, which is also where the oldest one sits once a ring is full. The single-threaded tests cover
 * full, empty, mono and wrapping cases, and the last test runs both sides at once.
 */
#include "visualizers/StereoSampleFifo.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

namespace orvanta::test
{

namespace
{
// Builds a block whose right channel is the left plus an offset, so swapped or duplicated channels
// show up in the values. With one channel the offset is unused.
juce::AudioBuffer<float> makeBlock (std::initializer_list<float> leftValues, int numChannels = 2,
                                    float rightOffset = 100.0f)
{
    juce::AudioBuffer<float> block (numChannels, (int) leftValues.size());
    int i = 0;
    for (float v : leftValues)
    {
        block.setSample (0, i, v);
        if (numChannels > 1)
            block.setSample (1, i, v + rightOffset);
        ++i;
    }
    return block;
}

// Copies a ring in storage order from slot 0, not from the oldest sample to the newest.
std::vector<float> ring (const float* data, int size) { return { data, data + size }; }
} // namespace

TEST (StereoSampleFifoTest, KeepsOneSlotFreeAndDropsTheRestOfABlock)
{
    // A capacity of 8 holds 7 samples, because the free slot tells a full queue from an empty one.
    // Of the ten pushed, 1 to 7 are kept and the newest three are dropped.
    StereoSampleFifo fifo (8, 16);
    fifo.push (makeBlock ({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 }));
    EXPECT_EQ (fifo.getNumPending(), 7);
    EXPECT_EQ (fifo.readIntoHistory(), 7);
    // The eighth slot is still 0, which shows that the history starts out silent.
    EXPECT_EQ (ring (fifo.getHistoryLeft(), 8), (std::vector<float> { 1, 2, 3, 4, 5, 6, 7, 0 }));
    EXPECT_EQ (ring (fifo.getHistoryRight(), 8), (std::vector<float> { 101, 102, 103, 104, 105, 106, 107, 0 }));
    EXPECT_EQ (fifo.getHistoryWritePos(), 7);
}

TEST (StereoSampleFifoTest, MonoBlockFeedsBothChannels)
{
    StereoSampleFifo fifo (16, 4);
    fifo.push (makeBlock ({ 1, 2, 3 }, 1));
    EXPECT_EQ (fifo.readIntoHistory(), 3);
    EXPECT_EQ (ring (fifo.getHistoryLeft(), 3), (std::vector<float> { 1, 2, 3 }));
    EXPECT_EQ (ring (fifo.getHistoryRight(), 3), (std::vector<float> { 1, 2, 3 }));
}

TEST (StereoSampleFifoTest, HistoryRingWrapsAndKeepsTheNewest)
{
    StereoSampleFifo fifo (16, 4);
    fifo.push (makeBlock ({ 1, 2, 3, 4, 5, 6 }));
    EXPECT_EQ (fifo.readIntoHistory(), 6);
    // Samples 1 to 4 fill the ring, then 5 and 6 overwrite slots 0 and 1. The write position ends
    // at 6 % 4 = 2, where the oldest sample, 3, now sits. The read still reports all 6 samples
    // taken, not the 4 that remain.
    EXPECT_EQ (ring (fifo.getHistoryLeft(), 4), (std::vector<float> { 5, 6, 3, 4 }));
    EXPECT_EQ (fifo.getHistoryWritePos(), 2);
}

TEST (StereoSampleFifoTest, EmptyHistoryDropsPendingAndEmptyBlocksAreIgnored)
{
    StereoSampleFifo fifo (16, 0);
    // Two kinds of empty block: channels without samples, and samples without channels.
    fifo.push (juce::AudioBuffer<float> (2, 0));
    fifo.push (juce::AudioBuffer<float> (0, 5));
    EXPECT_EQ (fifo.getNumPending(), 0);

    fifo.push (makeBlock ({ 1, 2, 3 }));
    // With no ring to fill, the read returns 0 but still empties the queue, so it does not stay
    // full and block later pushes.
    EXPECT_EQ (fifo.readIntoHistory(), 0);
    EXPECT_EQ (fifo.getNumPending(), 0);
}

TEST (StereoSampleFifoTest, DiscardPendingLeavesTheRingsAlone)
{
    StereoSampleFifo fifo (16, 4);
    fifo.push (makeBlock ({ 1, 2 }));
    fifo.readIntoHistory();
    fifo.push (makeBlock ({ 7, 8, 9 }));
    fifo.discardPending();
    EXPECT_EQ (fifo.getNumPending(), 0);
    EXPECT_EQ (fifo.readIntoHistory(), 0);
    // The discarded 7, 8 and 9 reach neither ring, and the write position stays where the first
    // read left it.
    EXPECT_EQ (ring (fifo.getHistoryLeft(), 4), (std::vector<float> { 1, 2, 0, 0 }));
    EXPECT_EQ (fifo.getHistoryWritePos(), 2);

    // The FIFO keeps working after a discard, wrapping its indices.
    for (int round = 0; round < 10; ++round)
    {
        // Ten rounds of five samples send 50 through a queue of 16 slots, so its indices must wrap
        // several times.
        fifo.push (makeBlock ({ 1, 2, 3, 4, 5 }));
        ASSERT_EQ (fifo.readIntoHistory(), 5);
    }
}

TEST (StereoSampleFifoTest, SetHistorySizeEmptiesTheRings)
{
    StereoSampleFifo fifo (16, 4);
    fifo.push (makeBlock ({ 1, 2, 3 }));
    fifo.readIntoHistory();
    // Resizing clears the rings and returns the write position to 0, so no sample of the old
    // history carries over.
    fifo.setHistorySize (6);
    EXPECT_EQ (fifo.getHistorySize(), 6);
    EXPECT_EQ (fifo.getHistoryWritePos(), 0);
    EXPECT_EQ (ring (fifo.getHistoryLeft(), 6), std::vector<float> (6, 0.0f));
}

TEST (StereoSampleFifoTest, PushNeverAllocates)
{
    if (! AllocationCounter::isAvailable())
        GTEST_SKIP() << "the allocation counter is not available under sanitizers";

    // Blocks of 3000 fit the 4095 usable slots, while the history of 1024 makes each read go round
    // the ring, so wrapping is measured too.
    StereoSampleFifo fifo (4096, 1024);
    juce::AudioBuffer<float> block (2, 3000);
    block.clear();
    AllocationCounter::resetCounts();
    {
        AllocationCounter::ScopedArm arm;
        for (int i = 0; i < 100; ++i)
        {
            fifo.push (block);
            fifo.readIntoHistory();
        }
    }
    EXPECT_EQ (AllocationCounter::getAllocationCount() + AllocationCounter::getFreeCount(), 0u);
}

// A producer thread pushes blocks of 1..1024 samples carrying a running counter
// (right = -left); the consumer drains at random intervals. Every sample that
// arrives must be the next one: none lost, none repeated, L and R paired. The
// FIFO is large enough that nothing is dropped as long as the consumer keeps up;
// the producer waits while the FIFO is nearly full, so no sample is ever dropped.
TEST (StereoSampleFifoTest, EverySampleArrivesOnceInOrderAcrossThreads)
{
    constexpr int capacity = 8192;
    // Larger than the queue, so a single read of at most 8191 samples cannot overwrite slots
    // before they are checked.
    constexpr int historySize = 1 << 16;
    constexpr int totalSamples = 2'000'000;
    StereoSampleFifo fifo (capacity, historySize);

    std::atomic<bool> producerDone { false };
    std::thread producer ([&]
    {
        // Fixed seeds repeat the same block sizes and pauses in each run, though the way the
        // threads interleave still varies.
        std::mt19937 rng (7);
        std::uniform_int_distribution<int> sizes (1, 1024);
        juce::AudioBuffer<float> block (2, 1024);
        int next = 0;
        while (next < totalSamples)
        {
            const int n = std::min (sizes (rng), totalSamples - next);
            // Waits until the whole block fits. Only the reader takes samples out and only this
            // thread adds them, so the space found here cannot shrink before the push.
            while (fifo.getCapacity() - 1 - fifo.getNumPending() < n)
                std::this_thread::yield();

            for (int i = 0; i < n; ++i)
            {
                // Counters stay exact in float up to 2^24.
                block.setSample (0, i, (float) (next + i));
                block.setSample (1, i, -(float) (next + i));
            }
            // Refers to the block's own memory without copying and limits the push to its first n
            // samples.
            juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), 2, n);
            fifo.push (view);
            next += n;
        }
        // Set after the last push, so a reader that sees true knows that no more samples will be
        // queued.
        producerDone = true;
    });

    std::mt19937 rng (11);
    std::uniform_int_distribution<int> pauses (0, 300);
    int expected = 0;
    bool ordered = true;
    while (expected < totalSamples && ordered)
    {
        std::this_thread::sleep_for (std::chrono::microseconds (pauses (rng)));
        // Must be taken before the read, which moves the position on. The new samples begin here
        // and may run past the end of the ring, hence the modulo below.
        const int start = fifo.getHistoryWritePos();
        const int n = fifo.readIntoHistory();
        for (int i = 0; i < n; ++i)
        {
            const int pos = (start + i) % historySize;
            const float l = fifo.getHistoryLeft()[pos];
            const float r = fifo.getHistoryRight()[pos];
            if (l != (float) expected || r != -(float) expected)
            {
                ADD_FAILURE() << "sample " << expected << " arrived as " << l << " / " << r;
                ordered = false;
                break;
            }
            ++expected;
        }
        // The flag is tested before the pending count. In the other order, a last block could
        // arrive between the two tests and be mistaken for lost samples.
        if (producerDone && fifo.getNumPending() == 0 && expected < totalSamples)
            break;
    }

    producer.join();
    // Catches samples missing at the end, which the comparison inside the loop would never reach.
    EXPECT_EQ (expected, totalSamples);
}

} // namespace orvanta::test
