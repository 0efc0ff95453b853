// The oscilloscope at 1100 x 600 logical pixels with the host playing at
// 48 kHz: one 16 ms tick (768 new samples, their columns rendered), one paint,
// one paint that renders the whole trace image again (after any setting or
// gesture), and one Alt-drag event that slides the time offset. Windows: "1/4"
// at 120 bpm (24000 samples) and "8bar" at 120 bpm (768000 samples) or at
// 90 bpm (1024000 samples, nearly the whole history), and "1/16" at 120 bpm
// (6000 samples) over a 3 kHz tone instead of 220 Hz, where a column holds
// six samples and the outline crosses every row in every column; each with
// spectral colouring off and on. Both traces and the ghost are shown. The
// tick counts the trace-image columns it drew ("columns"): the signal repeats
// every two seconds, a bar at 120 bpm, so there "8bar" draws none once a pass
// has played.
// Goals: tick under 1 ms, paint under 4 ms, drag event under 2 ms.

#include "views/OscilloscopeView.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace
{
constexpr int kWidth = 1100;
constexpr int kHeight = 600;
constexpr double kSampleRate = 48000.0;
constexpr int kSamplesPerTick = 768;

struct ScopeRig
{
    ScopeRig (int division, double bpm, bool spectral, double toneHz)
        : target (juce::Image::ARGB, kWidth, kHeight, true)
    {
        holder.setSize (kWidth, kHeight);
        holder.addAndMakeVisible (view);
        view.setBounds (0, 0, kWidth, kHeight);
        view.setSampleRate (kSampleRate);
        view.timerCallback();
        view.setBpm (bpm);
        view.setTimeDivision (division);
        view.setGhostActive (true);
        view.setGhostVisible (true);
        view.setSpectralColoring (spectral);

        std::mt19937 rng (3);
        std::normal_distribution<float> noise (0.0f, 0.05f);
        audio.setSize (4, 2 * (int) kSampleRate + kSamplesPerTick);
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            const float tone = 0.4f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * toneHz * i / kSampleRate);
            audio.setSample (0, i, tone + noise (rng));
            audio.setSample (1, i, 0.5f * tone + noise (rng));
            audio.setSample (2, i, 0.7f * tone);
            audio.setSample (3, i, 0.2f * tone + noise (rng));
        }

        // One full window written, every hue measured, the images built.
        paint();
        const double windowSamples = (double) view.getWindowLengthMs() * kSampleRate / 1000.0;
        const int ticks = (int) std::ceil (std::min (windowSamples, (double) orvanta::OscilloscopeView::kHistorySize)
                                           / kSamplesPerTick) + 8;
        for (int i = 0; i < ticks; ++i)
            tick();
        paint();
    }

    ~ScopeRig() { holder.removeChildComponent (&view); }

    void push()
    {
        float* const* channels = audio.getArrayOfWritePointers();
        float* mainChannels[] = { channels[0] + position, channels[1] + position };
        float* ghostChannels[] = { channels[2] + position, channels[3] + position };
        // In the processor's order: the block, its position, its ghost.
        view.pushSamples (juce::AudioBuffer<float> (mainChannels, 2, kSamplesPerTick));
        played += kSamplesPerTick;
        view.setTransportInfo ((double) played * view.getBpm() / (60.0 * kSampleRate), true, 0.0, 0.0);
        view.pushGhostSamples (juce::AudioBuffer<float> (ghostChannels, 2, kSamplesPerTick));
        position = (position + kSamplesPerTick) % (audio.getNumSamples() - kSamplesPerTick);
    }

    void tick()
    {
        push();
        view.timerCallback();
    }

    void paint()
    {
        juce::Graphics g (target);
        holder.paintEntireComponent (g, false);
    }

    juce::Component holder;
    orvanta::OscilloscopeView view;
    juce::Image target;
    juce::AudioBuffer<float> audio;
    int position = 0;
    juce::int64 played = 0;
};

struct Window
{
    int division;
    double bpm;
    double toneHz = 220.0;
};

Window windowOf (benchmark::State& state)
{
    switch (state.range (0))
    {
        case 0: return { 2, 120.0 }; // "1/4"
        case 1: return { 7, 120.0 }; // "8bar"
        case 2: return { 7, 90.0 }; // "8bar", a million samples
        default: return { 0, 120.0, 3000.0 }; // "1/16" over 3 kHz
    }
}

void oscilloscopeTick (benchmark::State& state)
{
    const auto window = windowOf (state);
    ScopeRig rig (window.division, window.bpm, state.range (1) != 0, window.toneHz);
    const int columnsBefore = rig.view.getDrawnColumnCount();
    for (auto _ : state)
    {
        state.PauseTiming();
        rig.push();
        state.ResumeTiming();
        rig.view.timerCallback();
    }
    state.counters["window"] = rig.view.getTraceLength();
    state.counters["columns"] = benchmark::Counter (rig.view.getDrawnColumnCount() - columnsBefore,
                                                    benchmark::Counter::kAvgIterations);
}

void oscilloscopePaint (benchmark::State& state)
{
    const auto window = windowOf (state);
    ScopeRig rig (window.division, window.bpm, state.range (1) != 0, window.toneHz);
    const bool fullRedraw = state.range (2) != 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        rig.tick();
        if (fullRedraw)
            rig.view.tracesDirty = true;
        state.ResumeTiming();
        rig.paint();
    }
}

void oscilloscopeAltDrag (benchmark::State& state)
{
    const auto window = windowOf (state);
    ScopeRig rig (window.division, window.bpm, state.range (1) != 0, window.toneHz);
    auto& view = rig.view;
    const auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    const auto altHeld = juce::ModifierKeys (juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier);
    const juce::Point<float> start (500.0f, 300.0f);
    const auto event = [&] (juce::Point<float> p, bool dragged)
    {
        return juce::MouseEvent (source, p, altHeld, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &view, &view, now, start, now, 1, dragged);
    };
    view.mouseDown (event (start, false));
    int step = 0;
    for (auto _ : state)
    {
        // Back and forth by a few pixels, as a hand moves: every event moves the offset.
        const float x = start.x + (float) (1 + step % 7) * ((step / 7) % 2 == 0 ? 1.0f : -1.0f);
        ++step;
        view.mouseDrag (event ({ x, start.y }, true));
    }
    view.mouseUp (event (start, true));
}

BENCHMARK (oscilloscopeTick)
    ->ArgNames ({ "window", "spectral" })
    ->ArgsProduct ({ { 0, 1, 2, 3 }, { 0, 1 } })
    ->Unit (benchmark::kMillisecond)
    ->MinTime (0.5);

BENCHMARK (oscilloscopePaint)
    ->ArgNames ({ "window", "spectral", "full" })
    ->ArgsProduct ({ { 0, 1, 2, 3 }, { 0, 1 }, { 0, 1 } })
    ->Unit (benchmark::kMillisecond)
    ->MinTime (0.5);

BENCHMARK (oscilloscopeAltDrag)
    ->ArgNames ({ "window", "spectral" })
    ->ArgsProduct ({ { 1, 2 }, { 0, 1 } })
    ->Unit (benchmark::kMillisecond)
    ->MinTime (0.5);
} // namespace
