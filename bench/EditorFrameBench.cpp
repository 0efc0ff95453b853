// One whole editor frame at 1100 x 600: every visible component painted into
// one image, as the window's peer would, with a live signal running through
// the processor into the views. Each measured frame follows 16 ms of audio
// (three host blocks of 256 samples) and one tick of every view, so the
// spectrum's curve image is redrawn in every frame. The side column shows
// nothing, the stereo panel or the loudness panel (the editor shows one at a
// time). Goal: at most 8 ms.

#include "editor/OrvantaAudioProcessorEditor.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <random>

namespace
{
constexpr double kSampleRate = 48000.0;
constexpr int kBlockSize = 256;
constexpr int kBlocksPerFrame = 3; // 16 ms at 48 kHz

struct EditorRig
{
    explicit EditorRig (int sidePanel)
    {
        // The editor writes its window settings when it closes: keep them
        // out of the user's folder.
        home = juce::File::createTempFile ("orvanta-bench-home");
        home.createDirectory();
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

        processor = std::make_unique<orvanta::OrvantaAudioProcessor>();
        processor->setRateAndBufferSizeDetails (kSampleRate, kBlockSize);
        processor->prepareToPlay (kSampleRate, kBlockSize);
        editor.reset (dynamic_cast<orvanta::OrvantaAudioProcessorEditor*> (processor->createEditorIfNeeded()));
        editor->setVisible (true);
        editor->setStereoPanelShown (sidePanel == 1);
        editor->setLufsPanelShown (sidePanel == 2);
        image = juce::Image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);

        block.setSize (processor->getTotalNumInputChannels(), kBlockSize);
        for (int i = 0; i < 60; ++i)
            advance();
        paint();
    }

    ~EditorRig()
    {
        processor->editorBeingDeleted (editor.get());
        editor.reset();
        processor.reset();
        home.deleteRecursively();
    }

    /** 16 ms of a drum-like noise signal with a tone, then one tick of every view. */
    void advance()
    {
        std::normal_distribution<float> noise (0.0f, 0.1f);
        for (int b = 0; b < kBlocksPerFrame; ++b)
        {
            for (int s = 0; s < kBlockSize; ++s)
            {
                const float tone = 0.2f * std::sin (phase);
                phase += 0.0523f;
                block.setSample (0, s, tone + noise (rng));
                block.setSample (1, s, 0.7f * tone + noise (rng));
            }
            for (int ch = 2; ch < block.getNumChannels(); ++ch)
                block.clear (ch, 0, kBlockSize);
            juce::MidiBuffer midi;
            processor->processBlock (block, midi);
        }
        editor->getSpectrumAnalyzer().timerCallback();
        editor->getStereoPanel().timerCallback();
        editor->getLufsPanel().timerCallback();
    }

    void paint()
    {
        juce::Graphics g (image);
        editor->paintEntireComponent (g, false);
    }

    juce::File home;
    std::unique_ptr<orvanta::OrvantaAudioProcessor> processor;
    std::unique_ptr<orvanta::OrvantaAudioProcessorEditor> editor;
    juce::AudioBuffer<float> block;
    juce::Image image;
    std::mt19937 rng { 3 };
    float phase = 0.0f;
};

void editorFrame (benchmark::State& state)
{
    EditorRig rig ((int) state.range (0));
    auto& spectrum = rig.editor->getSpectrumAnalyzer();
    const int curvesBefore = spectrum.getCurveRenderCount();
    for (auto _ : state)
    {
        state.PauseTiming();
        rig.advance();
        state.ResumeTiming();
        rig.paint();
    }
    // 1 when the spectrum's traces were redrawn in every frame.
    state.counters["curve_renders"] = benchmark::Counter ((double) (spectrum.getCurveRenderCount() - curvesBefore),
                                                          benchmark::Counter::kAvgIterations);
}

BENCHMARK (editorFrame)->ArgName ("side")->DenseRange (0, 2)->Unit (benchmark::kMillisecond)->MinTime (2.0);
} // namespace
