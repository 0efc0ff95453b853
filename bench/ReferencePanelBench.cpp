// The reference strip at its size in the editor (1100 x 56 logical pixels)
// with a 12 s file loaded, drawn at 1x and at 2x:
// - the whole strip, as after a load or a resize (the pills blit their caches);
// - the area a play-head step repaints while the reference plays (the old and
//   the new 3 px columns of the waveform), which is all a playing strip
//   repaints from one tick to the next;
// - one timer tick, idle and playing (player advanced by 33 ms between ticks).

#include "engine/EngineInterfaces.h"
#include "support/FakeLufsSource.h"
#include "ui/OrvantaLookAndFeel.h"
#include "views/ReferencePanel.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
constexpr int kWidth = 1100;
constexpr int kHeight = 56;
constexpr double kHostRate = 48000.0;
constexpr int kSamplesPerTick = 1584; // 33 ms at 48 kHz

/** A 12 s stereo file of beating noise bursts at 44.1 kHz. */
juce::File writeReferenceFile()
{
    const auto file = juce::File::createTempFile (".wav");
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.release(), 44100.0, 2, 16, {}, 0));
    juce::AudioBuffer<float> audio (2, 12 * 44100);
    juce::Random random (3);
    for (int i = 0; i < audio.getNumSamples(); ++i)
    {
        const double t = i / 44100.0;
        const auto envelope = (float) (std::exp (-6.0 * std::fmod (t, 0.5)) * (0.3 + 0.7 * std::sin (t * 0.26)));
        for (int ch = 0; ch < 2; ++ch)
            audio.setSample (ch, i, envelope * (random.nextFloat() * 2.0f - 1.0f));
    }
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    return file;
}

struct StripRig
{
    explicit StripRig (int scale)
        : file (writeReferenceFile()), target (juce::Image::ARGB, kWidth * scale, kHeight * scale, true)
    {
        player.prepare (kHostRate);
        holder.setSize (kWidth * scale, kHeight * scale);
        holder.addAndMakeVisible (panel);
        panel.setBounds (0, 0, kWidth, kHeight);
        panel.setTransform (juce::AffineTransform::scale ((float) scale));
        panel.getSampleRate = [] { return kHostRate; };
        panel.launchFileMenu = [] (juce::PopupMenu, juce::Component&, std::function<void (int)>) {};
        panel.loadUserFile (file.getFullPathName());

        const auto start = juce::Time::getMillisecondCounterHiRes();
        while (! player.hasBuffer() && juce::Time::getMillisecondCounterHiRes() - start < 20000.0)
        {
            panel.timerCallback();
            juce::Thread::sleep (1);
        }
        panel.setLoopRegion (2.0, 8.0);
        const auto loopLength = (int) (6.0 * kHostRate);
        while (player.getLength() != loopLength && juce::Time::getMillisecondCounterHiRes() - start < 20000.0)
        {
            panel.timerCallback();
            juce::Thread::sleep (1);
        }
        advance(); // the audio thread takes the buffer
        paint (holder.getLocalBounds());
    }

    ~StripRig()
    {
        holder.removeChildComponent (&panel);
        file.deleteFile();
    }

    void advance()
    {
        player.process (scratch, kSamplesPerTick);
    }

    void paint (juce::Rectangle<int> area)
    {
        juce::Graphics g (target);
        g.reduceClipRegion (area);
        holder.paintEntireComponent (g, false);
    }

    std::shared_ptr<orvanta::OrvantaLnfHolder> lookAndFeel = orvanta::getSharedLookAndFeel();
    juce::File file;
    orvanta::ReferencePlayer player;
    orvanta::test::FakeLufsSource loudness = []
    {
        orvanta::test::FakeLufsSource mix;
        mix.integrated = -12.0f;
        return mix;
    }();
    juce::Component holder;
    orvanta::ReferencePanel panel { player, loudness };
    juce::Image target;
    juce::AudioBuffer<float> scratch { 2, kSamplesPerTick };
};

void referenceStripPaint (benchmark::State& state)
{
    const int scale = (int) state.range (0);
    StripRig rig (scale);
    rig.panel.getWaveform().setPlayheadSeconds (4.0);
    for (auto _ : state)
        rig.paint (rig.holder.getLocalBounds());
    state.counters["loaded"] = rig.panel.isReferenceLoaded() ? 1.0 : 0.0;
}

BENCHMARK (referenceStripPaint)->ArgName ("scale")->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond)->MinTime (0.5);

void referenceStripPlayheadStep (benchmark::State& state)
{
    const int scale = (int) state.range (0);
    StripRig rig (scale);
    auto& waveform = rig.panel.getWaveform();
    double seconds = 2.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        const auto oldX = waveform.getX() + (int) waveform.secondsToX (seconds);
        seconds = seconds >= 7.9 ? 2.0 : seconds + 0.033;
        waveform.setPlayheadSeconds (seconds);
        const auto newX = waveform.getX() + (int) waveform.secondsToX (seconds);
        // Both 3 px columns, in the holder's pixels.
        const auto area = juce::Rectangle<int>::leftTopRightBottom (std::min (oldX, newX) - 1, waveform.getY(),
                                                                    std::max (oldX, newX) + 2, waveform.getBottom())
                              * scale;
        state.ResumeTiming();
        rig.paint (area);
    }
}

BENCHMARK (referenceStripPlayheadStep)
    ->ArgName ("scale")
    ->Arg (1)
    ->Arg (2)
    ->Unit (benchmark::kMicrosecond)
    ->MinTime (0.5);

void referenceStripTick (benchmark::State& state)
{
    const bool playing = state.range (0) != 0;
    StripRig rig (1);
    rig.panel.setPlaying (playing);
    for (auto _ : state)
    {
        state.PauseTiming();
        rig.advance();
        state.ResumeTiming();
        rig.panel.timerCallback();
    }
}

BENCHMARK (referenceStripTick)->ArgName ("playing")->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond)->MinTime (0.5);
} // namespace
