/*
 * Registers counting sinks with the processor or with a bare registry, runs blocks and checks what
 * arrived. Audio sinks and ghost sinks are kept in separate lists, and an audio entry also names
 * the feed it wants. Blocks are delivered on the processing thread while sinks come and go on
 * another, with the registry's lock between them: a delivery that finds it held is skipped, and a
 * removal that has returned guarantees no further call. Two tests use a second thread to check
 * those two promises.
 */
#include "engine/DataSinkRegistry.h"
#include "support/ProcessorFixture.h"
#include "support/ScopedRealtime.h"
#include "support/TestSinks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace orvanta::test
{

class SinkDeliveryTest : public ProcessorFixture
{
};

TEST_F (SinkDeliveryTest, EachEntryReceivesEveryBlockOnce)
{
    // The processor is prepared with a secondary signal here; without one the ghost sink would
    // receive nothing.
    prepare (true);
    CountingSink once, twice, ghost;
    processor->addAudioDataSink (&once, SinkFeed::Analysis);
    processor->addAudioDataSink (&twice, SinkFeed::Analysis);
    // The same sink under a second feed is a separate entry. That makes three audio entries, since
    // the null pointers are not stored, and ten blocks reach this sink 20 times.
    processor->addAudioDataSink (&twice, SinkFeed::Monitor);
    processor->addAudioDataSink (nullptr, SinkFeed::Analysis);
    processor->addGhostDataSink (&ghost);
    processor->addGhostDataSink (nullptr);
    EXPECT_EQ (processor->getSinkRegistry().getNumAudioSinks(), 3);
    EXPECT_EQ (processor->getSinkRegistry().getNumGhostSinks(), 1);

    for (int i = 0; i < 10; ++i)
    {
        auto block = makeBlock (kBlockSize, 0.1f, 0.2f);
        process (block);
    }

    EXPECT_EQ (once.audioBlocks, 10);
    EXPECT_EQ (twice.audioBlocks, 20);
    EXPECT_EQ (once.transportCalls, 10);
    EXPECT_EQ (twice.transportCalls, 20);
    EXPECT_EQ (ghost.ghostBlocks, 10);
    EXPECT_EQ (once.lastChannels, 2);
    EXPECT_EQ (once.lastSamples, kBlockSize);

    // One removal takes both entries of a sink added twice.
    processor->removeAudioDataSink (&twice);
    processor->removeAudioDataSink (&ghost); // never registered as audio: no change
    EXPECT_EQ (processor->getSinkRegistry().getNumAudioSinks(), 1);

    auto block = makeBlock (kBlockSize, 0.1f, 0.2f);
    process (block);
    EXPECT_EQ (once.audioBlocks, 11);
    EXPECT_EQ (twice.audioBlocks, 20);
}

TEST_F (SinkDeliveryTest, SampleRateReachesAudioSinksOnly)
{
    CountingSink audio, ghost;
    processor->addAudioDataSink (&audio, SinkFeed::Monitor);
    processor->addGhostDataSink (&ghost);

    // The sinks are registered before the rate is known, so the prepare itself has to pass it on,
    // once.
    prepare (false, 44100.0);
    EXPECT_EQ (audio.sampleRateCalls, 1);
    EXPECT_DOUBLE_EQ (audio.sampleRate, 44100.0);
    EXPECT_EQ (ghost.sampleRateCalls, 0);

    // A sink added after the prepare (as every editor's views are) learns the rate at once.
    CountingSink late;
    processor->addAudioDataSink (&late, SinkFeed::Analysis);
    EXPECT_EQ (late.sampleRateCalls, 1);
    EXPECT_DOUBLE_EQ (late.sampleRate, 44100.0);
}

TEST_F (SinkDeliveryTest, GhostSinksReceiveNothingWithoutSecondarySignal)
{
    prepare (false);
    CountingSink sink;
    // One sink sits in both lists, so its audio count proves the block was processed and the ghost
    // count of 0 means something.
    processor->addAudioDataSink (&sink, SinkFeed::Analysis);
    processor->addGhostDataSink (&sink);

    auto block = makeBlock (kBlockSize, 0.1f);
    process (block);
    EXPECT_EQ (sink.audioBlocks, 1);
    EXPECT_EQ (sink.ghostBlocks, 0);
    EXPECT_FALSE (processor->secondaryActive.load());
}

TEST_F (SinkDeliveryTest, HeldLockSkipsDeliveriesButNotProcessing)
{
    prepare (true);
    CountingSink sink;
    processor->addAudioDataSink (&sink, SinkFeed::Analysis);
    processor->addGhostDataSink (&sink);
    setParameter ("gain", -6.0f);

    // Let the gain ramp settle so the output level is steady.
    for (int i = 0; i < 20; ++i)
    {
        auto b = makeBlock (kBlockSize, 0.5f, 0.2f);
        process (b);
    }
    // The counts after the settling blocks are the baseline for the block run under the lock.
    const int deliveredBefore = sink.audioBlocks;
    const int measuredBefore = processor->loadStats.blockCount;

    std::atomic<bool> held { false }, release { false };
    // The lock is taken on another thread, as it would be during a registration, and kept until
    // the block below has been processed.
    std::thread holder ([&] {
        const juce::SpinLock::ScopedLockType sl (processor->getSinkRegistry().getLock());
        held = true;
        while (! release)
            std::this_thread::yield();
    });
    // If the block ran before the lock was really held, it would be delivered as usual and the
    // test would fail.
    while (! held)
        std::this_thread::yield();

    auto block = makeBlock (kBlockSize, 0.5f, 0.2f);
    process (block); // must return although the lock is held

    EXPECT_EQ (sink.audioBlocks, deliveredBefore);
    // The audio baseline serves for the ghost count too: the sink is in both lists and got one
    // call of each kind per block.
    EXPECT_EQ (sink.ghostBlocks, deliveredBefore);
    EXPECT_EQ (processor->loadStats.blockCount, measuredBefore + 1);
    // The audio itself is complete: 0.5 at -6 dB is about 0.2506.
    EXPECT_NEAR (block.getSample (0, kBlockSize - 1), 0.5f * juce::Decibels::decibelsToGain (-6.0f), 1.0e-4f);

    // The holder spins until this is set, so it has to come before the join.
    release = true;
    holder.join();

    auto next = makeBlock (kBlockSize, 0.5f, 0.2f);
    process (next);
    // The count rises by one, not two: the skipped block is dropped and not delivered later.
    EXPECT_EQ (sink.audioBlocks, deliveredBefore + 1);
}

/** A sink that fails the test when it is called after its owner said it was gone. */
class GuardedSink : public CountingSink
{
public:
    // The flag is tested before the base class counts the block, so a late call is recorded on
    // whichever of the two paths it comes.
    void pushSamples (const juce::AudioBuffer<float>& block) override
    {
        if (removed.load())
            calledAfterRemoval = true;
        CountingSink::pushSamples (block);
    }
    void pushGhostSamples (const juce::AudioBuffer<float>& block) override
    {
        if (removed.load())
            calledAfterRemoval = true;
        CountingSink::pushGhostSamples (block);
    }

    // These are atomic because the test thread and the audio thread both use them while blocks are
    // running.
    std::atomic<bool> removed { false };
    std::atomic<bool> calledAfterRemoval { false };
};

TEST_F (SinkDeliveryTest, RemovedSinkIsNeverCalledAfterRemovalReturns)
{
    // Blocks of 64 samples make deliveries frequent, which gives the 300 rounds more chances to
    // collide with one.
    prepare (true, kSampleRate, 64);
    std::atomic<bool> stop { false };

    std::thread audio ([&] {
        auto block = makeBlock (64, 0.1f, 0.1f);
        juce::MidiBuffer midi;
        while (! stop)
        {
            const ScopedRealtime realtime;
            processor->processBlock (block, midi);
        }
    });

    for (int round = 0; round < 300; ++round)
    {
        auto sink = std::make_unique<GuardedSink>();
        processor->addAudioDataSink (sink.get(), SinkFeed::Analysis);
        processor->addGhostDataSink (sink.get());
        // Yielding gives the audio thread a chance to reach the sink while it is registered.
        std::this_thread::yield();

        processor->removeGhostDataSink (sink.get());
        processor->removeAudioDataSink (sink.get());
        // This is set only after both removals: between them an audio delivery is still allowed.
        // The sink is destroyed at the end of the round, so a pointer left in the registry would
        // then lead to freed memory.
        sink->removed = true;
        // A few more blocks run while the sink still exists: none may reach it.
        std::this_thread::sleep_for (std::chrono::microseconds (50));
        ASSERT_FALSE (sink->calledAfterRemoval) << "round " << round;
    }

    stop = true;
    audio.join();
}

TEST (DataSinkRegistryTest, FeedSelectsTheBuffer)
{
    DataSinkRegistry registry;
    CountingSink analysis, monitor;
    registry.addAudioSink (&analysis, SinkFeed::Analysis);
    registry.addAudioSink (&monitor, SinkFeed::Monitor);

    juce::AudioBuffer<float> analysisBlock (2, 8), monitorBlock (2, 8);
    analysisBlock.clear();
    monitorBlock.clear();
    // The first samples differ so that the value a sink saw last tells which of the two buffers it
    // was given.
    analysisBlock.setSample (0, 0, 1.0f);
    monitorBlock.setSample (0, 0, 2.0f);

    EXPECT_TRUE (registry.broadcastAudio (analysisBlock, monitorBlock));
    EXPECT_FLOAT_EQ (analysis.lastFirstSample, 1.0f);
    EXPECT_FLOAT_EQ (monitor.lastFirstSample, 2.0f);

    // With no sinks, every delivery still succeeds and calls nothing.
    DataSinkRegistry empty;
    EXPECT_TRUE (empty.broadcastAudio (analysisBlock, monitorBlock));
    EXPECT_TRUE (empty.broadcastTransport (1.0, true, 0.0, 0.0));
    EXPECT_TRUE (empty.broadcastGhost (analysisBlock, true));
}

} // namespace orvanta::test
