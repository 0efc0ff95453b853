#pragma once

#include "engine/OrvantaAudioProcessor.h"
#include "services/PresetManager.h"
#include "ui/OrvantaLookAndFeel.h"
#include "visualizers/SpectrumAnalyzer.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

namespace orvanta
{

/** The editor window. It keeps the processor's display state in step with the
    views: it stores its state on a 200 ms timer, when the host saves and when
    it closes, but only while the state generation it recorded is current, so
    an editor showing an older state never overwrites a restored one. */
class OrvantaAudioProcessorEditor : public juce::AudioProcessorEditor,
                                    private juce::Timer,
                                    private juce::ChangeListener
{
public:
    explicit OrvantaAudioProcessorEditor (OrvantaAudioProcessor& processor);
    ~OrvantaAudioProcessorEditor() override;

    /** Writes the views' current state and the preset name into the
        processor, unless a state is being applied, nothing can capture it yet,
        or a newer state was restored since this editor last applied one. */
    void storeDisplayState();

    /** Applies a display tree to the views; storing is suspended meanwhile. */
    void applyDisplayState (const juce::ValueTree& state);

    /** Produces the views' current "Display" tree; empty until the views that
        the state describes exist. */
    std::function<juce::ValueTree()> captureDisplayState;
    /** Applies a "Display" tree to the views. */
    std::function<void (const juce::ValueTree&)> onApplyDisplayState;

    int getRecordedGeneration() const noexcept { return recordedGeneration; }
    PresetManager& getPresetManager() noexcept { return presetManager; }
    SpectrumAnalyzer& getSpectrumAnalyzer() noexcept { return spectrumAnalyzer; }

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The 200 ms tick; public so tests can drive it without a message loop. */
    void timerCallback() override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    /** Applies the processor's display state and takes its preset name. */
    void adoptProcessorDisplayState();

    /** Registers a view with the processor; the destructor removes it again
        before any view dies. */
    void registerAudioSink (IAudioDataSink* sink, SinkFeed feed);
    void registerGhostSink (IGhostDataSink* sink);

    static constexpr int kTimerIntervalMs = 200;
    static constexpr int kDefaultWidth = 1200;
    static constexpr int kDefaultHeight = 720;
    static constexpr int kTitleHeight = 48;

    OrvantaAudioProcessor& orvantaProcessor;
    // The process's shared look-and-feel, kept for the editor's whole life.
    std::shared_ptr<OrvantaLnfHolder> lookAndFeelHolder;
    PresetManager presetManager;
    SpectrumAnalyzer spectrumAnalyzer;
    int recordedGeneration = 0;
    bool applyingState = false;

    std::vector<IAudioDataSink*> audioSinks;
    std::vector<IGhostDataSink*> ghostSinks;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvantaAudioProcessorEditor)
};

} // namespace orvanta
