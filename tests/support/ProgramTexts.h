#pragma once

// The XML texts this program writes, as it writes them: a project's state, a
// preset, and a settings file with an audio setup and eight long non-ASCII
// recent paths. Written under the current HOME (tests and benchmarks run with
// a HOME of their own); the preset folder and settings file are removed after.

#include "engine/OrvantaAudioProcessor.h"
#include "services/PresetManager.h"
#include "services/SettingsStore.h"

#include <string>

namespace orvanta::test
{

struct ProgramTexts
{
    std::string state, preset, settings;
};

inline std::string bytesOfFile (const juce::File& file)
{
    juce::MemoryBlock block;
    if (! file.loadFileAsData (block))
        return {};
    return std::string (static_cast<const char*> (block.getData()), block.getSize());
}

/** The XML text inside a state block of the form JUCE's copyXmlToBinary makes.
 */
inline std::string textOfStateBlock (const juce::MemoryBlock& block)
{
    constexpr int headerBytes = 8;
    if (block.getSize() <= (size_t) headerBytes)
        return {};
    const auto length = juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (block.getData(), 4));
    return std::string (static_cast<const char*> (block.getData()) + headerBytes, length);
}

/** A state block as a host hands it back, around `text`. */
inline juce::MemoryBlock stateBlockOf (const std::string& text)
{
    constexpr juce::uint32 magic = 0x21324356;
    juce::MemoryOutputStream out;
    out.writeInt ((int) magic);
    out.writeInt ((int) text.size());
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

inline juce::String longNonAsciiPath (int index)
{
    return juce::String (juce::CharPointer_UTF8 ("/home/\xe3\x83\xa6\xe3\x83\xbc\xe3\x82\xb6\xe3\x83\xbc/"))
           + juce::String::repeatedString (juce::CharPointer_UTF8 ("\xe9\x9f\xb3"), 380) + juce::String (index)
           + ".wav";
}

inline ProgramTexts writeProgramTexts()
{
    ProgramTexts texts;
    OrvantaAudioProcessor processor;
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        texts.state = textOfStateBlock (block);
    }

    PresetManager::getDefaultPresetFolder().deleteRecursively();
    {
        PresetManager presets (processor.getParameters());
        if (presets.savePreset ("Written"))
            if (const auto list = presets.getPresetList(); ! list.isEmpty())
                texts.preset = bytesOfFile (list.getFirst().file);
    }
    PresetManager::getDefaultPresetFolder().deleteRecursively();

    SettingsStore::getSettingsFile().deleteFile();
    {
        auto access = SettingsStore::open();
        access->setValue ("uiTheme", 2);
        juce::XmlElement setup ("DEVICESETUP");
        setup.setAttribute ("deviceType", "JACK");
        setup.setAttribute ("audioOutputDeviceName",
                            juce::CharPointer_UTF8 ("Orvanta \xc2\xab"
                                                    "Ausgang\xc2\xbb \xe5\x87\xba\xe5\x8a\x9b"));
        setup.setAttribute ("audioDeviceRate", 48000);
        access->setValue ("audioSetup", &setup);
        access->saveIfNeeded();
    }
    for (int i = 0; i < SettingsStore::kMaxRecentReferenceFiles; ++i)
        SettingsStore::addRecentReferenceFile (longNonAsciiPath (i));
    texts.settings = bytesOfFile (SettingsStore::getSettingsFile());
    SettingsStore::getSettingsFile().deleteFile();
    return texts;
}

} // namespace orvanta::test
