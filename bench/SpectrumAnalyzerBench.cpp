// The spectrum analyser's cost per 16 ms tick at 48 kHz: 768 new samples of the
// main signal and 768 of the ghost drained, analysed once per hop each, traces
// moved and every path rebuilt for a 1400-pixel plot. Goals: at most 1 ms with
// the defaults (order 13, overlap 4) and 5 ms at order 16 with overlap 64.

#include "visualizers/SpectrumAnalyzer.h"

#include <benchmark/benchmark.h>

#include <random>

namespace
{
constexpr double kSampleRate = 48000.0;
constexpr int kSamplesPerTick = 768; // 16 ms at 48 kHz

void spectrumTick (benchmark::State& state)
{
    const int order = (int) state.range (0);
    const int overlap = (int) state.range (1);

    orvanta::SpectrumAnalyzer analyzer;
    analyzer.setBounds (0, 0, 1462, 750);
    analyzer.setVisible (true);
    analyzer.setSampleRate (kSampleRate);
    analyzer.setFftOrder (order);
    analyzer.setOverlapFactor (overlap);
    analyzer.setGhostVisible (true);
    analyzer.setInfinitePeak (true);
    analyzer.timerCallback();

    // Four seconds of noise, looped.
    std::mt19937 rng (1);
    std::normal_distribution<float> noise (0.0f, 0.1f);
    const int length = 4 * (int) kSampleRate;
    juce::AudioBuffer<float> audio (2, length + kSamplesPerTick);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            audio.setSample (ch, i, noise (rng));

    // Past the warm-up, so every measured tick is a steady-state one.
    int position = 0;
    auto oneTick = [&]
    {
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, position, kSamplesPerTick);
        analyzer.pushSamples (block);
        analyzer.pushGhostSamples (block);
        analyzer.timerCallback();
        position = (position + kSamplesPerTick) % length;
    };
    for (int i = 0; i < (2 << order) / kSamplesPerTick + 4; ++i)
        oneTick();

    const int analysesBefore = analyzer.getMainAnalysisCount() + analyzer.getGhostAnalysisCount();
    for (auto _ : state)
        oneTick();

    const int analyses = analyzer.getMainAnalysisCount() + analyzer.getGhostAnalysisCount() - analysesBefore;
    state.counters["analyses_per_tick"] = benchmark::Counter ((double) analyses, benchmark::Counter::kAvgIterations);
}

BENCHMARK (spectrumTick)->Args ({ 13, 4 })->Args ({ 16, 64 })->Unit (benchmark::kMicrosecond)->MinTime (2.0);
} // namespace
