// The waterfall's tick and paint at 1100 x 600 logical pixels, FFT 8192 and
// 240 rows per second at 48 kHz, with one pane and in split view. A tick brings
// 16 ms of noise (768 samples, 3.84 hops): one analysis per pane and three or
// four row writes. The tick is measured with reassignment on (the default) and
// off (the FFT engine); the paint after every tick, at 1x, at 1.25x (a UI
// scale that puts rows across device pixels) and at 2x (a 2200 x 1200
// raster). Goals: tick under 1 ms, paint under 3 ms at 1x. The view's share of
// one core is the tick time x 62.5 ticks a second.

#include "views/WaterfallView.h"

#include <benchmark/benchmark.h>

#include <random>

namespace
{
constexpr int kWidth = 1100;
constexpr int kHeight = 600;
constexpr double kSampleRate = 48000.0;
constexpr int kSamplesPerTick = 768; // 16 ms at 48 kHz

struct WaterfallRig
{
    WaterfallRig (bool split, bool reassign, float scale = 1.0f)
        : target (juce::Image::ARGB, juce::roundToInt (kWidth * scale), juce::roundToInt (kHeight * scale), true)
    {
        holder.setSize (target.getWidth(), target.getHeight());
        holder.addAndMakeVisible (view);
        view.setBounds (0, 0, kWidth, kHeight);
        view.setTransform (juce::AffineTransform::scale (scale));
        view.setSampleRate (kSampleRate);
        view.timerCallback();
        view.setFftOrder (13);
        view.setScrollSpeed (240);
        view.setSplitView (split);
        view.setReassign (reassign);

        std::mt19937 rng (1);
        std::normal_distribution<float> noise (0.0f, 0.1f);
        audio.setSize (4, 4 * (int) kSampleRate + kSamplesPerTick);
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                audio.setSample (ch, i, noise (rng) * (ch >= 2 ? 0.3f : 1.0f));

        // Past the warm-up, with the panes filled.
        for (int i = 0; i < 400; ++i)
            tick();
    }

    ~WaterfallRig() { holder.removeChildComponent (&view); }

    void tick()
    {
        float* const* channels = audio.getArrayOfWritePointers();
        float* mainChannels[] = { channels[0] + position, channels[1] + position };
        float* ghostChannels[] = { channels[2] + position, channels[3] + position };
        view.pushGhostSamples (juce::AudioBuffer<float> (ghostChannels, 2, kSamplesPerTick));
        view.pushSamples (juce::AudioBuffer<float> (mainChannels, 2, kSamplesPerTick));
        view.timerCallback();
        position = (position + kSamplesPerTick) % (audio.getNumSamples() - kSamplesPerTick);
    }

    void paint()
    {
        juce::Graphics g (target);
        holder.paintEntireComponent (g, false);
    }

    juce::Component holder;
    orvanta::WaterfallView view;
    juce::Image target;
    juce::AudioBuffer<float> audio;
    int position = 0;
};

void waterfallTick (benchmark::State& state)
{
    WaterfallRig rig (state.range (0) != 0, state.range (1) != 0);
    const auto& pane = rig.view.getMainPane();
    const int height = pane.bounds.getHeight();
    long rows = 0;
    for (auto _ : state)
    {
        const int before = pane.writeRow;
        rig.tick();
        rows += (before - pane.writeRow + height) % height;
    }
    state.counters["rows_per_tick"] = benchmark::Counter ((double) rows, benchmark::Counter::kAvgIterations);
}

BENCHMARK (waterfallTick)
    ->ArgNames ({ "split", "reassign" })
    ->ArgsProduct ({ { 0, 1 }, { 1, 0 } })
    ->Unit (benchmark::kMicrosecond)
    ->MinTime (1.0);

void waterfallPaint (benchmark::State& state)
{
    WaterfallRig rig (state.range (0) != 0, true, (float) state.range (1) / 100.0f);
    rig.paint();
    for (auto _ : state)
    {
        state.PauseTiming();
        rig.tick();
        state.ResumeTiming();
        rig.paint();
    }
}

BENCHMARK (waterfallPaint)
    ->ArgNames ({ "split", "scale%" })
    ->ArgsProduct ({ { 0, 1 }, { 100, 125, 200 } })
    ->Unit (benchmark::kMillisecond)
    ->MinTime (1.0);
} // namespace
