// The spectrum view's paint with both live traces, the ghost and the peak hold,
// in each fill mode, at 1100 x 600 logical pixels drawn at 1x and at 2x (a
// 2200 x 1200 raster). Every measured frame follows a tick with new audio, so
// the curve image is redrawn each time while the grid image is only blitted.
// Goals: under 4 ms at 1x and under 12 ms at 2x, and no grid render in a steady
// frame (the grid_renders counter stays 0).
//
// A second benchmark compares the two ways of filling a trace with a fading
// colour: the 1-pixel ramp image stretched by a transformed image fill (what
// the view does) and a plain vertical colour gradient.

#include "visualizers/SpectrumAnalyzer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace
{
constexpr int kWidth = 1100;
constexpr int kHeight = 600;
constexpr double kSampleRate = 48000.0;
constexpr int kSamplesPerTick = 768; // 16 ms at 48 kHz

struct PaintRig
{
    explicit PaintRig (int scale)
        : holder(), target (juce::Image::ARGB, kWidth * scale, kHeight * scale, true)
    {
        holder.setSize (kWidth * scale, kHeight * scale);
        holder.addAndMakeVisible (analyzer);
        analyzer.setBounds (0, 0, kWidth, kHeight);
        analyzer.setTransform (juce::AffineTransform::scale ((float) scale));
        analyzer.setSampleRate (kSampleRate);
        analyzer.setGhostVisible (true);
        analyzer.setInfinitePeak (true);
        analyzer.setChannelMode (1); // left and right: two different traces
        analyzer.timerCallback();

        std::mt19937 rng (1);
        std::normal_distribution<float> noise (0.0f, 0.1f);
        audio.setSize (4, 4 * (int) kSampleRate + kSamplesPerTick);
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                audio.setSample (ch, i, noise (rng) * (ch == 1 || ch == 3 ? 0.3f : 1.0f));

        // Past the warm-up, with every path built.
        for (int i = 0; i < 20; ++i)
            tick();
        paint();
    }

    ~PaintRig() { holder.removeChildComponent (&analyzer); }

    void tick()
    {
        float* const* channels = audio.getArrayOfWritePointers();
        float* mainChannels[] = { channels[0] + position, channels[1] + position };
        float* ghostChannels[] = { channels[2] + position, channels[3] + position };
        const juce::AudioBuffer<float> main (mainChannels, 2, kSamplesPerTick);
        const juce::AudioBuffer<float> ghost (ghostChannels, 2, kSamplesPerTick);
        analyzer.pushGhostSamples (ghost);
        analyzer.pushSamples (main);
        analyzer.timerCallback();
        position = (position + kSamplesPerTick) % (audio.getNumSamples() - kSamplesPerTick);
    }

    void paint()
    {
        juce::Graphics g (target);
        holder.paintEntireComponent (g, false);
    }

    juce::Component holder;
    orvanta::SpectrumAnalyzer analyzer;
    juce::Image target;
    juce::AudioBuffer<float> audio;
    int position = 0;
};

void spectrumPaint (benchmark::State& state)
{
    const int scale = (int) state.range (0);
    PaintRig rig (scale);
    rig.analyzer.setFillMode ((int) state.range (1));
    rig.paint();

    const int gridsBefore = rig.analyzer.getGridRenderCount();
    const int curvesBefore = rig.analyzer.getCurveRenderCount();
    for (auto _ : state)
    {
        state.PauseTiming();
        rig.tick();
        state.ResumeTiming();
        rig.paint();
    }

    state.counters["grid_renders"] = benchmark::Counter ((double) (rig.analyzer.getGridRenderCount() - gridsBefore),
                                                         benchmark::Counter::kAvgIterations);
    state.counters["curve_renders"] = benchmark::Counter (
        (double) (rig.analyzer.getCurveRenderCount() - curvesBefore), benchmark::Counter::kAvgIterations);
}

BENCHMARK (spectrumPaint)
    ->ArgNames ({ "scale", "fill" })
    ->ArgsProduct ({ { 1, 2 }, { 0, 1, 2 } })
    ->Unit (benchmark::kMillisecond)
    ->MinTime (1.0);

/** A closed noisy trace across a plot of the given size, closed along its bottom. */
juce::Path makeTrace (float width, float height)
{
    std::mt19937 rng (2);
    std::uniform_real_distribution<float> jitter (-0.1f, 0.1f);
    juce::Path path;
    path.startNewSubPath (0.0f, height);
    for (float x = 0.0f; x <= width; x += 1.0f)
        path.lineTo (x, height * (0.4f + 0.25f * std::sin (x * 0.01f) + jitter (rng)));
    path.lineTo (width, height);
    path.closeSubPath();
    return path;
}

void fadingFill (benchmark::State& state)
{
    const int scale = (int) state.range (0);
    const bool rampImage = state.range (1) == 0;
    const float plotW = (float) kWidth - 62.0f;
    const float plotH = (float) kHeight - 50.0f;
    const auto top = juce::Colour (0xff44aa88).withAlpha ((juce::uint8) 77);
    const auto bottom = top.withAlpha ((juce::uint8) 0);

    juce::Image ramp (juce::Image::ARGB, 1, (int) plotH, true);
    {
        juce::Graphics g (ramp);
        g.setGradientFill (juce::ColourGradient (top, 0.0f, 0.0f, bottom, 0.0f, plotH, false));
        g.fillAll();
    }

    const auto path = makeTrace (plotW, plotH);
    juce::Image target (juce::Image::ARGB, kWidth * scale, kHeight * scale, true);
    const auto toPlot = juce::AffineTransform::translation (40.0f, 24.0f);

    for (auto _ : state)
    {
        juce::Graphics g (target);
        g.addTransform (juce::AffineTransform::scale ((float) scale));
        if (rampImage)
            g.setFillType (juce::FillType (ramp, juce::AffineTransform::scale (plotW, 1.0f).translated (40.0f, 24.0f)));
        else
            g.setGradientFill (juce::ColourGradient (top, 0.0f, 24.0f, bottom, 0.0f, 24.0f + plotH, false));
        g.fillPath (path, toPlot);
    }
}

BENCHMARK (fadingFill)
    ->ArgNames ({ "scale", "gradient" })
    ->ArgsProduct ({ { 1, 2 }, { 0, 1 } })
    ->Unit (benchmark::kMillisecond)
    ->MinTime (0.5);
} // namespace
