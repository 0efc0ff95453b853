/*
 * Drives processBlock with noise while parameters, transport and modes change, and requires that
 * the thread doing so neither allocates nor frees memory. Each block is prepared with counting
 * off, then processed inside a short armed scope, and its counts are added to a running total that
 * must end at zero. Because a zero could also mean that nothing ran or nothing was counted, the
 * tests check that sinks received audio, and a separate control test shows that the counter sees
 * each kind of allocation it performs.
 */
#include "engine/ParameterIDs.h"
#include "support/AllocationCounter.h"
#include "support/FakePlayHead.h"
#include "support/ProcessorFixture.h"
#include "support/ScopedRealtime.h"
#include "support/TestSinks.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

namespace orvanta::test
{

// Adds nothing to ProcessorFixture, which supplies processor, prepare and kSampleRate.
class ProcessBlockAllocationTest : public ProcessorFixture
{
};

TEST_F (ProcessBlockAllocationTest, AudioThreadNeverAllocates)
{
    // Counted here, or checked for locks and blocking calls as well under
    // RealtimeSanitizer (where the counter stays at zero).
    if (! AllocationCounter::isAvailable() && ! ScopedRealtime::isChecked())
        GTEST_SKIP() << "neither the allocation counter nor RealtimeSanitizer is in this build";

    // Smaller than the largest block sent below, so the processor has to cope with 4096 samples
    // without growing a buffer.
    constexpr int preparedBlock = 1024;
    prepare (true, kSampleRate, preparedBlock);

    // Four sinks take the analysis feed and the one at index 3 the monitor feed. The first three
    // are registered for ghost data as well, so both delivery paths run inside the counted scope.
    std::array<CountingSink, 5> sinks;
    for (size_t i = 0; i < sinks.size(); ++i)
        processor->addAudioDataSink (&sinks[i], i == 3 ? SinkFeed::Monitor : SinkFeed::Analysis);
    for (size_t i = 0; i < 3; ++i)
        processor->addGhostDataSink (&sinks[i]);

    FakePlayHead head;
    head.info.setBpm (128.0);
    head.info.setIsPlaying (true);
    head.info.setIsLooping (true);
    head.info.setLoopPoints (juce::AudioPlayHead::LoopPoints { 0.0, 4.0 });
    processor->setPlayHead (&head);
    // Together with the play state that alternates by round below, this brings the reset on
    // starting playback into the counted calls.
    processor->resetLoudnessOnPlay = true;

    // Sizes 1 to 4096, beyond the prepared maximum included.
    const int sizes[] = { 1, 2, 3, 7, 64, 100, 255, 512, 1000, 1024, 1025, 2048, 3001, 4096 };
    juce::AudioBuffer<float> block (4, 4096);
    juce::MidiBuffer midi;
    juce::Random random (42);
    auto& params = processor->getParameters();
    auto* gain = params.getParameter (ParameterIDs::gain);
    auto* dryWet = params.getParameter (ParameterIDs::dryWet);
    auto* bypass = params.getParameter (ParameterIDs::bypass);

    std::size_t allocations = 0;
    int blocks = 0;
    for (int round = 0; round < 300; ++round)
    {
        for (int size : sizes)
        {
            // Refers to the samples in block instead of owning any, so one allocation made up
            // front serves all sizes.
            juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), 4, size);
            for (int ch = 0; ch < 4; ++ch)
                for (int i = 0; i < size; ++i)
                    view.setSample (ch, i, random.nextFloat() - 0.5f);

            // Parameters move between blocks (and under automation, on the audio thread itself).
            processor->referenceListening = (round % 3) == 0;
            head.info.setIsPlaying ((round % 2) == 0);
            head.info.setPpqPosition (round * 0.25);

            // Clears the counts for this block. They are read after the scope has closed, so
            // building the view and filling it stay out of the total.
            AllocationCounter::resetCounts();
            {
                AllocationCounter::ScopedArm arm;
                // A host automating parameters does so on its audio thread.
                const ScopedRealtime realtime;
                gain->setValueNotifyingHost (random.nextFloat());
                dryWet->setValueNotifyingHost (random.nextFloat());
                // Bypass is on in rounds 0, 17, 34 and so on, so it is switched both ways and most
                // blocks still take the normal path.
                bypass->setValueNotifyingHost (round % 17 == 0 ? 1.0f : 0.0f);
                processor->processBlock (view, midi);
            }
            // Frees count too, since releasing memory on the audio thread is as unwelcome as
            // claiming it.
            allocations += AllocationCounter::getAllocationCount() + AllocationCounter::getFreeCount();
            ++blocks;
        }
    }

    EXPECT_EQ (allocations, 0u) << "over " << blocks << " blocks";
    // 300 rounds of 14 sizes make 4200 blocks. These two checks show that the sinks were being fed
    // while the total stayed at zero.
    EXPECT_GT (sinks[0].audioBlocks.load(), 0);
    EXPECT_GT (sinks[0].ghostBlocks.load(), 0);
}

TEST_F (ProcessBlockAllocationTest, EveryModeFilterTestSignalAndResetWithoutAllocating)
{
    // Counted here, or checked for locks and blocking calls as well under
    // RealtimeSanitizer (where the counter stays at zero).
    if (! AllocationCounter::isAvailable() && ! ScopedRealtime::isChecked())
        GTEST_SKIP() << "neither the allocation counter nor RealtimeSanitizer is in this build";

    constexpr int preparedBlock = 512;
    prepare (false, kSampleRate, preparedBlock);
    CountingSink sink;
    processor->addAudioDataSink (&sink, SinkFeed::Analysis);

    auto& params = processor->getParameters();
    // Converts from real units before notifying. It is called inside the armed scope, so it must
    // not allocate either.
    auto set = [&params] (const char* id, float realValue)
    {
        auto* p = params.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (realValue));
    };

    const int modes[] = { 0, 1, 2, 3, 7 };
    const int sizes[] = { 64, 512, 513, 2000 }; // the last two beyond the prepared maximum
    juce::AudioBuffer<float> block (2, 2000);
    juce::MidiBuffer midi;
    juce::Random random (9);

    std::size_t allocations = 0;
    int blocks = 0;
    for (int round = 0; round < 240; ++round)
    {
        // Mode changes build strategies on the message thread, outside the count.
        if (round % 4 == 0)
            processor->setChannelMode (modes[(round / 4) % 5]);

        for (int size : sizes)
        {
            juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), 2, size);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < size; ++i)
                    view.setSample (ch, i, random.nextFloat() - 0.5f);

            AllocationCounter::resetCounts();
            {
                AllocationCounter::ScopedArm arm;
                const ScopedRealtime realtime;
                // The two low bits of round go through all four on and off combinations while one
                // mode is in force.
                set (ParameterIDs::outputPrimaryEnable, (round & 1) ? 1.0f : 0.0f);
                set (ParameterIDs::outputSecondaryEnable, (round & 2) ? 1.0f : 0.0f);
                set (ParameterIDs::transientLength, 0.5f + (float) (round % 10));
                // The centre moves from 50 in round 0 to 23233 in round 239, so the filter is set
                // anew in every round.
                processor->setAuditionBandPass ((round % 3) != 0, 50.0f + 97.0f * (float) round,
                                                0.5f + (float) (round % 7));
                processor->setAuditionFilter ((round % 5) < 3, 8000.0f - 20.0f * (float) round, 2.0f, (round % 2) == 0);
                set (ParameterIDs::testSignalEnable, (round % 6) < 3 ? 1.0f : 0.0f);
                set (ParameterIDs::testSignalType, (float) (round % 5));
                // Advances once per run through the five types. Round 7, for example, selects type
                // 2 with stereo mode 1.
                set (ParameterIDs::testSignalStereoMode, (float) ((round / 5) % 6));
                set (ParameterIDs::testSignalFreq, 20.0f + 83.0f * (float) round);
                set (ParameterIDs::testSignalDcOffset, (float) (round % 21) - 10.0f);
                if (round % 7 == 0)
                    processor->requestLoudnessReset();
                processor->processBlock (view, midi);
            }
            allocations += AllocationCounter::getAllocationCount() + AllocationCounter::getFreeCount();
            ++blocks;
        }
    }

    EXPECT_EQ (allocations, 0u) << "over " << blocks << " blocks";
    // Exactly one delivery per call, also for blocks of 513 and 2000 samples against a prepared
    // 512. Splitting a long block must not show up as additional deliveries.
    EXPECT_EQ (sink.audioBlocks.load(), blocks);
    EXPECT_GT (processor->getShortTermLufs(), -100.0f);
}

namespace
{
/** Hands a pointer to the outside world: the optimiser can then drop neither
    the allocation that made it nor the free that ends it. Without this, -O3
    with LTO removes the positive control's own malloc/free pairs, and a zero
    count would prove nothing. */
void escape (const void* p) noexcept
{
    // Emits no instruction. Taking p as an input and declaring memory as changed makes the
    // compiler assume that the memory behind p is used here.
    asm volatile ("" : : "g"(p) : "memory");
}
} // namespace

// The positive control for the tests above. It makes a known number of calls and expects the
// counter to report just that many.
TEST (AllocationCounterTest, CountsTheMallocFamily)
{
    // ScopedRealtime is no substitute here, because the counter itself is under test.
    if (! AllocationCounter::isAvailable())
        GTEST_SKIP() << "the allocation counter is not available under sanitizers";

    AllocationCounter::resetCounts();
    {
        AllocationCounter::ScopedArm arm;
        void* fromMalloc = std::malloc (64);
        escape (fromMalloc);
        void* fromCalloc = std::calloc (4, 16);
        escape (fromCalloc);
        // Counts as one allocation and no free, although the old block may be released inside the
        // call.
        fromMalloc = std::realloc (fromMalloc, 4096);
        escape (fromMalloc);
        void* fromPosixMemalign = nullptr;
        // Runs while counting is on, so the assertion must not allocate when it passes, or the
        // total would exceed seven.
        ASSERT_EQ (posix_memalign (&fromPosixMemalign, 64, 64), 0);
        escape (fromPosixMemalign);
        void* fromAlignedAlloc = std::aligned_alloc (64, 128);
        escape (fromAlignedAlloc);
        auto* fromNew = new int (1);
        escape (fromNew);
        // Declared after arm and therefore destroyed before it, so its release is still counted.
        juce::HeapBlock<float> heap (100); // malloc, not operator new
        escape (heap.get());

        std::free (fromMalloc);
        std::free (fromCalloc);
        std::free (fromPosixMemalign);
        std::free (fromAlignedAlloc);
        delete fromNew;
    }
    // Seven allocations: malloc, calloc, realloc, posix_memalign, aligned_alloc, new and the
    // HeapBlock. Six frees: four calls to free, one delete and the HeapBlock's destructor.
    EXPECT_EQ (AllocationCounter::getAllocationCount(), 7u);
    EXPECT_EQ (AllocationCounter::getFreeCount(), 6u);

    // Nothing is counted while disarmed.
    AllocationCounter::resetCounts();
    auto* unarmed = new int (2);
    escape (unarmed);
    delete unarmed;
    EXPECT_EQ (AllocationCounter::getAllocationCount(), 0u);
    EXPECT_EQ (AllocationCounter::getFreeCount(), 0u);
}

} // namespace orvanta::test
