#include "editor/OrvantaAudioProcessorEditor.h"

#include "services/DisplayStateIds.h"
#include "services/SettingsStore.h"
#include "ui/MonoTypefaces.h"
#include "ui/ThemePalette.h"
#include "visualizers/SpectrumSettingsStore.h"

namespace orvanta
{

OrvantaAudioProcessorEditor::OrvantaAudioProcessorEditor (OrvantaAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      orvantaProcessor (p),
      lookAndFeelHolder (getSharedLookAndFeel()),
      presetManager (p.getParameters())
{
    // The store already maps any value other than Dark or Light to Balanced.
    setTheme (SettingsStore::getUiTheme());
    orvanta::setTextScale (SettingsStore::getTextScale());
    lookAndFeelHolder->lookAndFeel.applyPalette();
    setLookAndFeel (&lookAndFeelHolder->lookAndFeel);

    // The analyser was built before the stored theme was applied.
    spectrumAnalyzer.refreshThemeColours();
    addAndMakeVisible (spectrumAnalyzer);
    SpectrumSettingsStore::load (spectrumAnalyzer);
    spectrumAnalyzer.onRangeChanged = [this] { SpectrumSettingsStore::save (spectrumAnalyzer); };
    // What the view asks to hear goes unchanged to the processor's audition filters.
    spectrumAnalyzer.onFrequencyAudition = [this] (bool on, float centreHz, float q) {
        orvantaProcessor.setAuditionBandPass (on, centreHz, q);
    };
    spectrumAnalyzer.onBandAudition = [this] (bool on, float centreHz, float q, bool reject) {
        orvantaProcessor.setAuditionFilter (on, centreHz, q, reject);
    };
    spectrumAnalyzer.setBandHints (SettingsStore::getBandHints());
    spectrumAnalyzer.setPianoKeyboard (SettingsStore::getPianoKeyboard());

    setResizable (true, true);
    setSize (kDefaultWidth, kDefaultHeight);

    presetManager.getDisplayState = [this] {
        return captureDisplayState != nullptr ? captureDisplayState() : juce::ValueTree();
    };
    presetManager.applyDisplayState = [this] (const juce::ValueTree& state) { applyDisplayState (state); };
    presetManager.onParametersLoaded = [this] {
        if (auto* listener = orvantaProcessor.getParameterListener())
            listener->syncAll();
    };

    registerAudioSink (&spectrumAnalyzer, SinkFeed::Analysis);
    registerGhostSink (&spectrumAnalyzer);

    // Recorded before the state is read: a restore on another thread in
    // between then blocks storing until its change message is applied.
    recordedGeneration = orvantaProcessor.stateGeneration.load (std::memory_order_acquire);
    adoptProcessorDisplayState();

    startTimer (kTimerIntervalMs);
    orvantaProcessor.addChangeListener (this);
}

OrvantaAudioProcessorEditor::~OrvantaAudioProcessorEditor()
{
    stopTimer();
    orvantaProcessor.removeChangeListener (this);

    // The reference never sounds without an editor.
    orvantaProcessor.referenceListening.store (false);
    storeDisplayState();

    // Ghost sinks first, then audio sinks: after each removal returns the audio
    // thread can no longer reach the view.
    for (auto* sink : ghostSinks)
        orvantaProcessor.removeGhostDataSink (sink);
    for (auto* sink : audioSinks)
        orvantaProcessor.removeAudioDataSink (sink);
    ghostSinks.clear();
    audioSinks.clear();

    // Before the holder may destroy the look-and-feel.
    setLookAndFeel (nullptr);
}

void OrvantaAudioProcessorEditor::registerAudioSink (IAudioDataSink* sink, SinkFeed feed)
{
    orvantaProcessor.addAudioDataSink (sink, feed);
    audioSinks.push_back (sink);
}

void OrvantaAudioProcessorEditor::registerGhostSink (IGhostDataSink* sink)
{
    orvantaProcessor.addGhostDataSink (sink);
    ghostSinks.push_back (sink);
}

void OrvantaAudioProcessorEditor::storeDisplayState()
{
    if (applyingState || captureDisplayState == nullptr
        || recordedGeneration != orvantaProcessor.stateGeneration.load (std::memory_order_acquire))
        return;

    auto state = captureDisplayState();
    if (! state.isValid())
        return;
    state.setProperty (DisplayStateIds::presetName, presetManager.getCurrentPresetName(), nullptr);
    orvantaProcessor.setDisplayState (state);
}

void OrvantaAudioProcessorEditor::applyDisplayState (const juce::ValueTree& state)
{
    const auto copy = state.createCopy();
    const juce::ScopedValueSetter<bool> applying (applyingState, true);
    if (onApplyDisplayState != nullptr)
        onApplyDisplayState (copy);
}

void OrvantaAudioProcessorEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    recordedGeneration = orvantaProcessor.stateGeneration.load (std::memory_order_acquire);
    adoptProcessorDisplayState();
}

void OrvantaAudioProcessorEditor::adoptProcessorDisplayState()
{
    const auto state = orvantaProcessor.getDisplayState();
    applyDisplayState (state);
    if (state.hasProperty (DisplayStateIds::presetName))
        presetManager.setCurrentPresetName (state.getProperty (DisplayStateIds::presetName).toString());
}

void OrvantaAudioProcessorEditor::timerCallback()
{
    storeDisplayState();
}

void OrvantaAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::background);
    g.setColour (ThemePalette::textBright);
    g.setFont (monoFontBold (28.0f));
    g.drawText ("ORVANTA", getLocalBounds().removeFromTop (kTitleHeight), juce::Justification::centred);
}

void OrvantaAudioProcessorEditor::resized()
{
    spectrumAnalyzer.setBounds (getLocalBounds().withTrimmedTop (kTitleHeight));
}

} // namespace orvanta
