#pragma once

// What the window-test drivers share: the processor and its editor on a JACK
// device, run the way JUCE's standalone wrapper runs them (an
// AudioDeviceManager, an AudioProcessorPlayer and the editor in a native
// window), with pink noise from the test signal as a live signal, and the
// key=value reports the drivers and their scripts exchange.
#include "editor/OrvantaAudioProcessorEditor.h"
#include "engine/ParameterIDs.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <iostream>
#include <map>
#include <memory>

namespace orvanta::hosttest
{

inline void setParameter (juce::AudioProcessor& processor, const char* id, float value)
{
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p); ranged != nullptr && ranged->paramID == id)
            ranged->setValueNotifyingHost (ranged->convertTo0to1 (value));
}

/** The key=value lines of a report file. */
inline std::map<juce::String, juce::String> readKeyValues (const juce::File& file)
{
    std::map<juce::String, juce::String> values;
    juce::StringArray lines;
    lines.addLines (file.loadFileAsString());
    for (const auto& line : lines)
        if (line.containsChar ('='))
            values[line.upToFirstOccurrenceOf ("=", false, false)] = line.fromFirstOccurrenceOf ("=", false, false);
    return values;
}

class DriverWindow : public juce::DocumentWindow
{
public:
    DriverWindow() : juce::DocumentWindow ("Orvanta", juce::Colours::black, 0) { setUsingNativeTitleBar (true); }
};

/** Builds the processor playing pink noise on the JACK device and shows its
    editor at the screen's top left; tears all of it down in the reverse order. */
class JackEditorHost
{
public:
    static constexpr int kPinkNoiseIndex = 3;
    static constexpr float kLevelDb = -12.0f;

    JackEditorHost()
    {
        processor = std::make_unique<OrvantaAudioProcessor>();
        setParameter (*processor, ParameterIDs::testSignalType, (float) kPinkNoiseIndex);
        setParameter (*processor, ParameterIDs::testSignalLevelDb, kLevelDb);
        setParameter (*processor, ParameterIDs::testSignalEnable, 1.0f);

        const auto error = deviceManager.initialise (2, 2, nullptr, true);
        if (deviceManager.getCurrentAudioDeviceType() != "JACK")
            deviceManager.setCurrentAudioDeviceType ("JACK", true);
        if (error.isNotEmpty())
            std::cout << "first device: " << error << "\n";
        player.setProcessor (processor.get());
        deviceManager.addAudioCallback (&player);

        editor.reset (dynamic_cast<OrvantaAudioProcessorEditor*> (processor->createEditorIfNeeded()));
        window = std::make_unique<DriverWindow>();
        window->setContentNonOwned (editor.get(), true);
        window->setTopLeftPosition (0, 0);
        window->setVisible (true);
    }

    virtual ~JackEditorHost()
    {
        deviceManager.removeAudioCallback (&player);
        player.setProcessor (nullptr);
        deviceManager.closeAudioDevice();
        window->clearContentComponent();
        processor->editorBeingDeleted (editor.get());
        editor.reset();
        window.reset();
        processor.reset();
    }

protected:
    juce::AudioDeviceManager deviceManager;
    juce::AudioProcessorPlayer player;
    std::unique_ptr<OrvantaAudioProcessor> processor;
    std::unique_ptr<OrvantaAudioProcessorEditor> editor;
    std::unique_ptr<DriverWindow> window;

    JUCE_DECLARE_NON_COPYABLE (JackEditorHost)
};

} // namespace orvanta::hosttest
