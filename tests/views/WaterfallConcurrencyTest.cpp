// The waterfall's audio side: what the audio thread calls allocates nothing,
// and FFT size changes on the message thread race nothing the producer touches
// (run under TSan for the proof).

#include "views/WaterfallTestSupport.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace orvanta::test
{

TEST (WaterfallConcurrencyTest, AudioThreadCallsAllocateNothing)
{
    if (! AllocationCounter::isAvailable())
        GTEST_SKIP() << "the allocation counter is not available under sanitizers";

    WaterfallView view;
    view.setBounds (0, 0, 862, 350);
    view.setVisible (true);
    juce::AudioBuffer<float> block (2, 512);
    juce::AudioBuffer<float> mono (1, 512);
    block.clear();
    mono.clear();

    AllocationCounter::resetCounts();
    {
        AllocationCounter::ScopedArm arm;
        for (int i = 0; i < 200; ++i)
        {
            view.pushSamples (block);
            view.pushGhostSamples (block);
            view.pushSamples (mono);
            view.setSampleRate (48000.0);
            view.setTransportInfo (1.0, true, 0.0, 0.0);
        }
    }
    EXPECT_EQ (AllocationCounter::getAllocationCount() + AllocationCounter::getFreeCount(), 0u);
}

// A producer thread pushes the input and the comparison signal in host-sized
// blocks while the message thread ticks and switches the FFT order between 11
// and 13 again and again. The FIFOs keep their allocation throughout, so the
// producer never writes into storage the consumer replaces.
TEST (WaterfallConcurrencyTest, ProducerPushesWhileTheFftSizeCycles)
{
    WaterfallProbe view;
    view.setBounds (0, 0, 862, 350);
    view.setVisible (true);
    view.setSplitView (true);
    view.setSampleRate (48000.0);
    view.timerCallback();

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::thread producer (
        [&]
        {
            ToneSource tone;
            juce::AudioBuffer<float> block (2, 256);
            while (running.load())
            {
                for (int i = 0; i < block.getNumSamples(); ++i)
                {
                    const float v = tone.next();
                    block.setSample (0, i, v);
                    block.setSample (1, i, -v);
                }
                view.pushSamples (block);
                view.pushGhostSamples (block);
                blocks.fetch_add (1);
                std::this_thread::sleep_for (std::chrono::microseconds (200));
            }
        });

    for (int cycle = 0; cycle < 13; ++cycle)
    {
        view.setFftOrder (cycle % 2 == 0 ? 11 : 13);
        for (int tick = 0; tick < 6; ++tick)
        {
            view.timerCallback();
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    }

    running.store (false);
    producer.join();
    EXPECT_GT (blocks.load(), 0);
    EXPECT_EQ (view.getFftOrder(), 11);

    // The view still works: after a fresh warm-up rows arrive at the tone.
    ToneSource tone;
    for (int i = 0; i < 8; ++i)
        feedTick (view, kTickSamples, [&] { return tone.next(); });
    const auto row = paneRow (view.getMainPane(), 0);
    ASSERT_FALSE (row.empty());
    EXPECT_NEAR (loudestColumn (row),
                 std::lround (view.getRange().frequencyToX (1000.0f, (float) view.getPlotBounds().getWidth())), 1);
}

} // namespace orvanta::test
