// The side-column meters at their default size in the editor (180 x 484
// logical pixels): the stereo panel's 16 ms tick (the history drained, two
// 8192-point transforms, the correlation over 8192 samples and the cloud or
// the polar histogram) and its paint, and the loudness panel's paint.
// Goals: a tick under 1 ms, each paint under 2 ms at 1x.

#include "engine/EngineInterfaces.h"
#include "views/LufsMeterPanel.h"
#include "views/StereoMeteringPanel.h"

#include <benchmark/benchmark.h>

#include <random>

namespace
{
constexpr int kWidth = 180;
constexpr int kHeight = 484;
constexpr double kSampleRate = 48000.0;
constexpr int kSamplesPerTick = 768; // 16 ms at 48 kHz

/** Partly correlated noise, so every display has something to draw. */
juce::AudioBuffer<float> makeNoise (int numSamples)
{
    std::mt19937 rng (7);
    std::normal_distribution<float> noise (0.0f, 0.2f);
    juce::AudioBuffer<float> audio (2, numSamples);
    for (int i = 0; i < numSamples; ++i)
    {
        const float common = noise (rng);
        audio.setSample (0, i, common + 0.5f * noise (rng));
        audio.setSample (1, i, common + 0.5f * noise (rng));
    }
    return audio;
}

/** The panel inside a holder that magnifies it, as the editor's UI scale or
    a high-density display does: the cloud image is then made at that scale. */
struct StereoRig
{
    StereoRig (int mode, int scale, bool silent = false)
        : audio (makeNoise (4 * (int) kSampleRate + kSamplesPerTick))
    {
        if (silent)
            audio.clear();
        holder.setSize (kWidth * scale, kHeight * scale);
        holder.addAndMakeVisible (panel);
        panel.setBounds (0, 0, kWidth, kHeight);
        panel.setTransform (juce::AffineTransform::scale ((float) scale));
        panel.rebuildPersistenceImage(); // as its first paint would
        panel.setGoniometerMode ((orvanta::GoniometerMode) mode);
        panel.setSampleRate (kSampleRate);
        panel.timerCallback();
        for (int i = 0; i < 20; ++i)
        {
            push();
            panel.timerCallback();
        }
    }

    void push()
    {
        float* const* channels = audio.getArrayOfWritePointers();
        float* block[] = { channels[0] + position, channels[1] + position };
        panel.pushSamples (juce::AudioBuffer<float> (block, 2, kSamplesPerTick));
        position = (position + kSamplesPerTick) % (audio.getNumSamples() - kSamplesPerTick);
    }

    ~StereoRig() { holder.removeChildComponent (&panel); }

    juce::AudioBuffer<float> audio;
    juce::Component holder;
    orvanta::StereoMeteringPanel panel;
    int position = 0;
};

void stereoTick (benchmark::State& state)
{
    StereoRig rig ((int) state.range (0), (int) state.range (1), state.range (2) != 0);
    for (auto _ : state)
    {
        state.PauseTiming();
        rig.push();
        state.ResumeTiming();
        rig.panel.timerCallback();
    }
}

// silent: blocks of zeros, as a host delivers them through a silence.
BENCHMARK (stereoTick)
    ->ArgNames ({ "polar", "scale", "silent" })
    ->ArgsProduct ({ { 0, 1 }, { 1, 2 }, { 0, 1 } })
    ->Unit (benchmark::kMicrosecond)
    ->MinTime (1.0);

void stereoPaint (benchmark::State& state)
{
    const int scale = (int) state.range (1);
    StereoRig rig ((int) state.range (0), scale);
    juce::Image target (juce::Image::ARGB, kWidth * scale, kHeight * scale, true);
    for (auto _ : state)
    {
        state.PauseTiming();
        rig.push();
        rig.panel.timerCallback();
        state.ResumeTiming();
        juce::Graphics g (target);
        rig.holder.paintEntireComponent (g, false);
    }
}

BENCHMARK (stereoPaint)
    ->ArgNames ({ "polar", "scale" })
    ->ArgsProduct ({ { 0, 1 }, { 1, 2 } })
    ->Unit (benchmark::kMicrosecond)
    ->MinTime (1.0);

/** Readings that move a little every tick, as live loudness does. */
struct MovingLufsSource : orvanta::ILufsSource
{
    float phase = 0.0f;
    float wobble() const { return std::sin (phase); }
    float getMomentaryLufs() override { return -14.0f + wobble(); }
    float getShortTermLufs() override { return -14.5f + wobble(); }
    float getIntegratedLufs() override { return -15.0f + 0.1f * wobble(); }
    float getMixIntegratedLufs() override { return -13.0f + 0.1f * wobble(); }
    float getPeakDb() override { return -1.0f; }
    float getPeakToShortTermRatio() override { return 9.0f + wobble(); }
    float getCrestFactorDb() override { return 12.0f + wobble(); }
    float getHeadroomDb() override { return 1.0f; }
    float getLoudnessRange() override { return 6.0f; }
    float getMaxMomentaryLufs() override { return -10.0f; }
    float getMaxShortTermLufs() override { return -12.0f; }
    float getMaxPeakDb() override { return -0.5f; }
    float getPeakToLoudnessRatio() override { return 10.0f; }
    float getDcOffsetDb() override { return -70.0f + wobble(); }
    int copyShortTermHistory (float*, int) override { return 0; }
    void requestLoudnessReset() override {}
};

void lufsPaint (benchmark::State& state)
{
    MovingLufsSource source;
    orvanta::LufsMeterPanel panel (source);
    panel.setBounds (0, 0, kWidth, kHeight);
    panel.setRelativeMode (state.range (0) != 0);
    const int scale = (int) state.range (1);
    juce::Image target (juce::Image::ARGB, kWidth * scale, kHeight * scale, true);
    for (auto _ : state)
    {
        state.PauseTiming();
        source.phase += 0.1f;
        panel.timerCallback();
        state.ResumeTiming();
        juce::Graphics g (target);
        g.addTransform (juce::AffineTransform::scale ((float) scale));
        panel.paintEntireComponent (g, false);
    }
}

BENCHMARK (lufsPaint)
    ->ArgNames ({ "relative", "scale" })
    ->ArgsProduct ({ { 0, 1 }, { 1, 2 } })
    ->Unit (benchmark::kMicrosecond)
    ->MinTime (1.0);
} // namespace
