// Loads the built Orvanta.vst3 the way a DAW does and plays into it with the
// host's transport running at 120 bpm: the oscilloscope, locked to that
// transport, must draw every pass of its window to the window's right end,
// whatever the host's block size.
//
//   OrvantaScopeHost BLOCK OUTDIR
//       opens the editor on the oscilloscope ("1/4", Left/Right), plays a sine
//       in each channel, a step louder in each pass, in blocks of BLOCK
//       samples at 48 kHz in real time for ten passes, then stops the
//       transport early in a pass (the picture holds); writes OUTDIR/scope-BLOCK.txt with the plot's rectangle on the
//       screen and the write head's share of the window, waits for
//       OUTDIR/scope-BLOCK.done (the screenshot) and quits. Needs an X display.

#include "HostState.h"
#include "editor/EditorLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <iostream>
#include <thread>

void tolerateXErrors();

namespace
{
using namespace orvanta;
using namespace orvanta::hosttest;

constexpr double kRate = 48000.0;
constexpr double kBpm = 120.0;
constexpr double kSamplesPerBeat = 60.0 * kRate / kBpm;
/** Passes of the one-beat window played before the transport stops. */
constexpr int kPasses = 10;
/** Where in its pass the transport stops: the write head and the fade ahead
    of it stand well left of the window's right end. */
constexpr double kStopPhase = 0.4;
/** The oscilloscope's plot within its view (its left, top, right and bottom
    margins for the axis labels). */
constexpr int kPlotLeft = 40, kPlotTop = 24, kPlotRight = 22, kPlotBottom = 26;

/** The sine's amplitude in each pass of the window: one step louder every
    pass, so a part of the window that kept an older pass stands lower. */
float passLevel (int pass)
{
    return 0.3f + 0.05f * (float) juce::jlimit (0, kPasses, pass);
}

/** The transport of a host that plays from beat 0 and can be stopped. */
class Transport : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        const auto samples = position.load();
        PositionInfo info;
        info.setBpm (kBpm);
        info.setTimeSignature (juce::AudioPlayHead::TimeSignature {});
        info.setTimeInSamples (samples);
        info.setTimeInSeconds ((double) samples / kRate);
        info.setPpqPosition ((double) samples / kSamplesPerBeat);
        info.setIsPlaying (playing.load());
        return info;
    }

    std::atomic<juce::int64> position { 0 };
    std::atomic<bool> playing { true };
};

/** The settings file of a first start, with both side panels hidden: the
    oscilloscope takes the editor's whole width. */
void writeSettings()
{
    const auto settings = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                              .getChildFile ("Vexlune/Orvanta/Orvanta.settings");
    settings.getParentDirectory().createDirectory();
    settings.replaceWithText (R"(<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="meteringVisible" val="0"/>
  <VALUE name="lufsVisible" val="0"/>
</PROPERTIES>
)");
}

/** The instance's state with the display on the oscilloscope: "1/4", Left/Right,
    no reference strip. */
bool showOscilloscope (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock saved;
    instance.getStateInformation (saved);
    auto component = extractComponentState (saved);
    auto xml = component ? pluginXml (*component) : nullptr;
    if (xml == nullptr)
        return false;
    auto* display = xml->getChildByName ("Display");
    if (display == nullptr)
        display = xml->createNewChildElement ("Display");
    display->setAttribute ("viewMode", 1);
    display->setAttribute ("channelMode", 1);
    display->setAttribute ("timeDivision", 2);
    display->setAttribute ("refPanelVisible", 0);
    ComponentState withDisplay { {}, component->trailer };
    juce::AudioProcessor::copyXmlToBinary (*xml, withDisplay.block);
    const auto injected = withComponentState (saved, withDisplay);
    instance.setStateInformation (injected.getData(), (int) injected.getSize());
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::cerr << "usage: OrvantaScopeHost BLOCK OUTDIR" << std::endl;
        return 2;
    }
    const int blockSize = juce::String (argv[1]).getIntValue();
    const juce::File outdir (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));
    if (blockSize < 1 || std::getenv ("DISPLAY") == nullptr)
    {
        std::cerr << "a block size and an X display are needed" << std::endl;
        return 2;
    }

    // Nothing the plug-in writes may reach the user's settings.
    const auto home = juce::File::createTempFile ("orvanta-scope-home");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    juce::ScopedJuceInitialiser_GUI juce;
    tolerateXErrors();
    writeSettings();

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, juce::File (ORVANTA_VST3_PATH).getFullPathName());
    juce::String error;
    auto instance =
        types.isEmpty() ? nullptr : format.createInstanceFromDescription (*types[0], kRate, blockSize, error);
    if (instance == nullptr || ! showOscilloscope (*instance))
    {
        std::cerr << "the plug-in did not load: " << error << std::endl;
        return 1;
    }

    Transport transport;
    instance->setPlayHead (&transport);
    instance->prepareToPlay (kRate, blockSize);

    // The host's audio thread: one block every block's duration; after ten
    // passes the transport stops early in a pass.
    std::atomic<bool> running { true };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        const auto period = std::chrono::duration<double> ((double) blockSize / kRate);
        auto due = std::chrono::steady_clock::now();
        juce::int64 played = 0;
        while (running.load())
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const auto sample = played + i;
                const double t = (double) sample / kRate;
                const auto level = passLevel ((int) ((double) sample / kSamplesPerBeat));
                buffer.setSample (0, i, level * (float) std::sin (juce::MathConstants<double>::twoPi * 220.0 * t));
                buffer.setSample (1, i,
                                  0.5f * level * (float) std::sin (juce::MathConstants<double>::twoPi * 330.0 * t));
            }
            transport.position = played;
            instance->processBlock (buffer, midi);
            if (transport.playing.load())
            {
                played += blockSize;
                const double beats = (double) played / kSamplesPerBeat;
                if (beats >= kPasses && beats - std::floor (beats) >= kStopPhase)
                    transport.playing = false;
            }
            due += std::chrono::duration_cast<std::chrono::steady_clock::duration> (period);
            std::this_thread::sleep_until (due);
        }
    });
    const auto pump = [] (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); };

    int status = 0;
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        if (editor == nullptr)
        {
            std::cerr << "no editor" << std::endl;
            status = 1;
        }
        else
        {
            juce::DocumentWindow window ("Orvanta scope host", juce::Colours::black, 0);
            window.setContentNonOwned (editor.get(), true);
            window.setTopLeftPosition (40, 40);
            window.setVisible (true);

            while (transport.playing.load())
                pump (50);
            pump (1000); // the stopped transport's picture holds; let it show

            // Where the plot lies on the screen, by the editor's own layout.
            EditorLayout::Input input;
            input.area = { 0, 0, editor->getWidth(), editor->getHeight() };
            const auto view = EditorLayout::compute (input).view.bounds + editor->getScreenPosition();
            const auto plot = juce::Rectangle<int>::leftTopRightBottom (
                view.getX() + kPlotLeft, view.getY() + kPlotTop, view.getRight() - kPlotRight,
                view.getBottom() - kPlotBottom);
            const double beats = (double) transport.position.load() / kSamplesPerBeat;

            const auto scene = "scope-" + juce::String (blockSize);
            const auto report = outdir.getChildFile (scene + ".txt");
            const auto done = outdir.getChildFile (scene + ".done");
            done.deleteFile();
            report.replaceWithText ("plot=" + juce::String (plot.getX()) + " " + juce::String (plot.getY()) + " "
                                    + juce::String (plot.getWidth()) + " " + juce::String (plot.getHeight())
                                    + "\nhead=" + juce::String (beats - std::floor (beats), 3) + "\nblock="
                                    + juce::String (blockSize) + "\n");
            std::cout << "editor " << editor->getWidth() << " x " << editor->getHeight() << ", plot "
                      << plot.toString() << ", stopped " << beats << " beats in" << std::endl;
            for (int waited = 0; ! done.existsAsFile() && waited < 600; ++waited)
                pump (100);
            if (! done.existsAsFile())
            {
                std::cerr << "no screenshot was taken" << std::endl;
                status = 1;
            }
            window.clearContentComponent();
        }
    }

    running = false;
    audio.join();
    instance->releaseResources();
    instance.reset();
    home.deleteRecursively();
    return status;
}
