// The audio thread processes while another thread moves every setter and reads
// every meter, as the editor and a host's automation do. Run under
// ThreadSanitizer (ORVANTA_TSAN) this proves the hand-overs race-free; in the
// plain build it checks that nothing breaks and the output stays finite.

#include "engine/ParameterIDs.h"
#include "support/AllocationCounter.h"
#include "support/ProcessorFixture.h"
#include "support/ScopedRealtime.h"
#include "support/TestSinks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace orvanta::test
{

class MonitoringChainConcurrencyTest : public ProcessorFixture
{
};

TEST_F (MonitoringChainConcurrencyTest, SettersAndReadersRaceTheAudioThreadSafely)
{
    constexpr int blockSize = 256;
    constexpr int audioBlocks = 3000;
    prepare (true, kSampleRate, blockSize);
    CountingSink sink;
    // The sink is attached before the audio thread starts, so it can count every block from the
    // first.
    processor->addAudioDataSink (&sink, SinkFeed::Analysis);

    std::atomic<bool> audioDone { false };
    std::atomic<bool> outputFinite { true };

    std::thread audio ([&]
                       {
                           // Allocated once at double size, outside the realtime scope; each view
                           // below only refers to its channels and copies no samples.
                           juce::AudioBuffer<float> block (4, blockSize * 2);
                           juce::MidiBuffer midi;
                           // A fixed seed gives the same noise, between -0.5 and 0.5, on each run;
                           // only the interleaving of the threads varies.
                           juce::Random random (1);
                           for (int b = 0; b < audioBlocks; ++b)
                           {
                               // Every tenth block is larger than announced.
                               const int size = (b % 10 == 0) ? blockSize * 2 : blockSize;
                               juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), 4, size);
                               for (int ch = 0; ch < 4; ++ch)
                                   for (int i = 0; i < size; ++i)
                                       view.setSample (ch, i, random.nextFloat() - 0.5f);
                               const ScopedRealtime realtime;
                               processor->processBlock (view, midi);
                               for (int ch = 0; ch < 2; ++ch)
                                   if (! std::isfinite (view.getMagnitude (ch, 0, size)))
                                       outputFinite = false;
                           }
                           // Set after the last block, this ends the loop on the main thread, so
                           // setters and readers keep running for as long as audio does.
                           audioDone = true;
                       });

    auto& params = processor->getParameters();
    // setValueNotifyingHost expects a value from 0 to 1, so the real value is first mapped through
    // the parameter's own range.
    auto set = [&params] (const char* id, float realValue)
    {
        auto* p = params.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (realValue));
    };

    ILufsSource& lufs = *processor;
    IPeakLevelSource& peaks = *processor;
    float history[3000];
    float sum = 0.0f;
    int round = 0;
    while (! audioDone.load())
    {
        // Each setting cycles with its own period, so the combinations keep shifting against each
        // other. Gain runs from -6 to 6, dry/wet from 0 to 100, and the two output switches use
        // bits 0 and 1 of round, passing through all four states every four rounds.
        processor->setChannelMode (round % 5);
        set (ParameterIDs::gain, (float) (round % 13) - 6.0f);
        set (ParameterIDs::dryWet, (float) (round % 101));
        set (ParameterIDs::bypass, (round % 17) == 0 ? 1.0f : 0.0f);
        set (ParameterIDs::outputPrimaryEnable, (round & 1) ? 1.0f : 0.0f);
        set (ParameterIDs::outputSecondaryEnable, (round & 2) ? 1.0f : 0.0f);
        set (ParameterIDs::transientLength, 0.1f + (float) (round % 10));
        set (ParameterIDs::testSignalEnable, (round % 8) < 2 ? 1.0f : 0.0f);
        set (ParameterIDs::testSignalType, (float) (round % 5));
        set (ParameterIDs::testSignalStereoMode, (float) (round % 6));
        processor->setAuditionBandPass ((round % 3) == 0, 100.0f + (float) round, 2.0f);
        processor->setAuditionFilter ((round % 4) == 0, 3000.0f, 1.0f + (float) (round % 5), (round % 8) < 4);
        processor->referenceListening = (round % 9) < 4;
        if (round % 11 == 0)
            lufs.requestLoudnessReset();

        // Summing uses every value read, so one NaN or infinity in any meter or history entry
        // carries through to the final check on sum.
        sum += lufs.getMomentaryLufs() + lufs.getShortTermLufs() + lufs.getIntegratedLufs() + lufs.getPeakDb()
               + lufs.getPeakToShortTermRatio() + lufs.getCrestFactorDb() + lufs.getHeadroomDb()
               + lufs.getLoudnessRange() + lufs.getMaxMomentaryLufs() + lufs.getMaxShortTermLufs()
               + lufs.getMaxPeakDb() + lufs.getPeakToLoudnessRatio() + lufs.getDcOffsetDb() + peaks.getMidPeakDb()
               + peaks.getSidePeakDb();
        const int n = lufs.copyShortTermHistory (history, 3000);
        for (int i = 0; i < n; ++i)
            sum += history[i];
        ++round;
        std::this_thread::yield();
    }
    // The thread uses locals of this test by reference, so it has to finish before they are
    // checked or go out of scope.
    audio.join();

    EXPECT_TRUE (outputFinite.load());
    EXPECT_TRUE (std::isfinite (sum));
    // Guards against a run in which the audio finished before the two threads really overlapped.
    EXPECT_GT (round, 10);
    // One delivery is expected per processBlock call, so the double-sized blocks must not be split
    // into two or dropped.
    EXPECT_EQ (sink.audioBlocks.load(), audioBlocks);
}

// Every strategy built by setChannelMode is freed on the message thread or by
// the destructor, however the audio thread's hand-overs interleave with it.
TEST (ChannelModeHandOverTest, RacingModeChangesNeitherLeakNorFreeOnTheAudioThread)
{
    if (! AllocationCounter::isAvailable())
        GTEST_SKIP() << "the allocation counter is not available under sanitizers";

    auto dsp = std::make_unique<OrvantaDSP>();
    dsp->prepare ({ 48000.0, 64, 2 });

    std::atomic<bool> stop { false };
    std::atomic<std::size_t> audioThreadAllocations { 0 };
    std::thread audio ([&]
                       {
                           juce::AudioBuffer<float> block (2, 64);
                           block.clear();
                           // The main thread allocates during the same period, so the zero
                           // expected for this thread depends on the counters being kept per
                           // thread. The block is built before counting starts, so its own memory
                           // is left out.
                           AllocationCounter::resetCounts();
                           {
                               AllocationCounter::ScopedArm arm;
                               const ScopedRealtime realtime;
                               while (! stop.load())
                                   dsp->process (block);
                           }
                           // Allocations and frees are added together, so either one on this
                           // thread makes the zero check fail. The sum is taken after the armed
                           // scope has closed and is read once the thread is joined.
                           audioThreadAllocations = AllocationCounter::getAllocationCount()
                                                    + AllocationCounter::getFreeCount();
                       });

    std::size_t allocations = 0, frees = 0;
    AllocationCounter::resetCounts();
    {
        AllocationCounter::ScopedArm arm;
        // The mode differs from the previous one on each pass, and each call is expected to
        // allocate exactly one strategy. The audio thread picks them up at its own pace, so many
        // are replaced before they are ever used.
        for (int i = 0; i < 20000; ++i)
            dsp->setChannelMode (i % 4);
    }
    stop = true;
    audio.join();
    // Read after the join, but still covering only the armed loop, since the scope closed before
    // stop was set.
    allocations = AllocationCounter::getAllocationCount();
    frees = AllocationCounter::getFreeCount();

    // The destructor frees the chain's own buffers plus the strategies still
    // held; a chain that never changed mode holds exactly one.
    auto destructorFrees = [] (std::unique_ptr<OrvantaDSP>& chain)
    {
        AllocationCounter::resetCounts();
        {
            AllocationCounter::ScopedArm arm;
            chain.reset();
        }
        return AllocationCounter::getFreeCount();
    };
    // Prepared with the same spec as dsp, so its own buffers account for the same number of frees.
    auto untouched = std::make_unique<OrvantaDSP>();
    untouched->prepare ({ 48000.0, 64, 2 });
    const auto baseline = destructorFrees (untouched);
    // The baseline already includes one strategy, hence the + 1. If the untouched chain makes 30
    // frees and dsp makes 32, then 32 - 30 + 1 = 3 strategies were still held.
    const auto strategiesFreedAtTheEnd = destructorFrees (dsp) - baseline + 1;

    EXPECT_EQ (audioThreadAllocations.load(), 0u);
    EXPECT_EQ (allocations, 20000u);
    EXPECT_LE (strategiesFreedAtTheEnd, 4u) << "current, pending and two retired at most";
    // Balances the whole run: with 3 strategies left for the destructor, the loop itself must have
    // freed 19998 of the 20001 built. A lower total is a leak.
    EXPECT_EQ (frees + strategiesFreedAtTheEnd, 20000u + 1u) << "the one built by prepare included";
}

} // namespace orvanta::test
