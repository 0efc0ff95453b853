// processBlock at 48 kHz with the editor's usual sinks registered. The figure
// that matters is the real-time factor: seconds of audio processed per CPU second.

#include "engine/OrvantaAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

namespace
{
using orvanta::IAudioDataSink;
using orvanta::IGhostDataSink;

/** Copies each block into a ring, as a view's FIFO does. */
class RingSink : public IAudioDataSink, public IGhostDataSink
{
public:
    RingSink() : ring (2, kRingLength) {}

    void pushSamples (const juce::AudioBuffer<float>& block) override { copy (block); }
    void pushGhostSamples (const juce::AudioBuffer<float>& block) override { copy (block); }
    void setSampleRate (double) override {}
    void setTransportInfo (double, bool, double, double) override {}

private:
    static constexpr int kRingLength = 1 << 15;

    void copy (const juce::AudioBuffer<float>& block)
    {
        // A block longer than the ring is cut to its first 32768 samples, so the two copies below
        // can never overrun it.
        const int n = std::min (block.getNumSamples(), kRingLength);
        // The part that fits before the ring's end; the rest wraps to the start. With writePos
        // 32700 and 512 samples, 68 go at the end and 444 at index 0.
        const int first = std::min (n, kRingLength - writePos);
        for (int ch = 0; ch < std::min (2, block.getNumChannels()); ++ch)
        {
            ring.copyFrom (ch, writePos, block, ch, 0, first);
            if (n > first)
                ring.copyFrom (ch, 0, block, ch, first, n - first);
        }
        // Moved once, after both channels, so they stay aligned. Main and ghost blocks pushed to
        // the same sink share this position and follow each other in the ring.
        writePos = (writePos + n) % kRingLength;
    }

    juce::AudioBuffer<float> ring;
    int writePos = 0;
};

void processBlockWithSinks (benchmark::State& state)
{
    constexpr double sampleRate = 48000.0;
    const int blockSize = (int) state.range (0);

    orvanta::OrvantaAudioProcessor processor;
    // Stereo in and out plus the stereo sidechain, so the ghost path runs.
    auto layout = processor.getBusesLayout();
    // The bus layout has to be in place before prepareToPlay, which prepares the processor for it.
    layout.inputBuses.getReference (1) = juce::AudioChannelSet::stereo();
    processor.setBusesLayout (layout);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    std::array<RingSink, 5> audioSinks;
    for (auto& s : audioSinks)
        processor.addAudioDataSink (&s, orvanta::SinkFeed::Analysis);
    for (int i = 0; i < 3; ++i)
        processor.addGhostDataSink (&audioSinks[(size_t) i]);

    // Channels 0 and 1 are the main stereo input, 2 and 3 the sidechain.
    juce::AudioBuffer<float> block (4, blockSize);
    // The fixed seed gives every run the same noise, between -0.25 and 0.25.
    juce::Random random (1);
    for (int ch = 0; ch < block.getNumChannels(); ++ch)
        for (int i = 0; i < blockSize; ++i)
            block.setSample (ch, i, random.nextFloat() * 0.5f - 0.25f);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        processor.processBlock (block, midi);
        benchmark::ClobberMemory();
    }

    // For example, 1000 iterations of 512 samples are about 10.7 s of audio; kIsRate then divides
    // by the elapsed CPU time.
    const double audioSeconds = (double) state.iterations() * blockSize / sampleRate;
    state.counters["realtime_factor"] =
        benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);

    // The sinks are destroyed before the processor, being declared after it, so they are
    // unregistered while still alive.
    for (auto& s : audioSinks)
    {
        processor.removeGhostDataSink (&s);
        processor.removeAudioDataSink (&s);
    }
}

BENCHMARK (processBlockWithSinks)->Arg (512)->Arg (64)->Unit (benchmark::kMicrosecond);
} // namespace
