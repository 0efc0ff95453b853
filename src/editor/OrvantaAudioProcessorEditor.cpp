#include "editor/OrvantaAudioProcessorEditor.h"

#include "ui/MonoTypefaces.h"
#include "ui/ThemePalette.h"

namespace orvanta
{

OrvantaAudioProcessorEditor::OrvantaAudioProcessorEditor (OrvantaAudioProcessor& p)
    : juce::AudioProcessorEditor (p), orvantaProcessor (p), lookAndFeelHolder (getSharedLookAndFeel())
{
    setLookAndFeel (&lookAndFeelHolder->lookAndFeel);
    setResizable (true, true);
    setSize (kDefaultWidth, kDefaultHeight);

    applyDisplayState (orvantaProcessor.getDisplayState());

    startTimer (kTimerIntervalMs);
    recordedGeneration = orvantaProcessor.stateGeneration.load (std::memory_order_acquire);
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
    applyDisplayState (orvantaProcessor.getDisplayState());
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
    g.drawText ("ORVANTA", getLocalBounds().removeFromTop (80), juce::Justification::centred);
}

void OrvantaAudioProcessorEditor::resized() {}

} // namespace orvanta
