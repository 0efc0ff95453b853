// Loads the built Orvanta.vst3 through JUCE's VST3 hosting, the way a DAW
// does, and checks what a host sees. Exits non-zero on the first failed group.

#include "HostState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <thread>

// Runs a built plug-in bundle through one host session and tallies the results in a single failure
// counter that decides the exit code. main redirects HOME, starts JUCE, scans the bundle and then
// works on one instance: description, buses, parameters, audio level, state. The saved state is
// the thread through the second half: its XML gets a display section, goes back into the instance,
// passes through checkEditor while an audio thread runs, and is loaded into a second instance for
// comparison. A failed check does not stop the run, so code that depends on a result tests it
// again before using it.
void tolerateXErrors();

namespace
{
using namespace orvanta::hosttest;

// Only check() changes this, and the audio thread in checkEditor never calls check(), so a plain
// int is enough.
int failures = 0;

// Records a result and returns in either case. A caller about to dereference what it has just
// checked needs its own guard.
void check (bool condition, const juce::String& what)
{
    // std::endl flushes each line, so the log still shows the last check reached if the plug-in
    // brings the process down.
    std::cout << (condition ? "  ok   " : "  FAIL ") << what << std::endl;
    if (! condition)
        ++failures;
}

// One row per parameter, matched by index and not by name, so the rows must stay in the order in
// which the plug-in lists its parameters.
struct ExpectedParameter
{
    const char* name;
    // Written as distance from the range's minimum over its width. Gain runs from -60 to 12 dB, so
    // a default of 0 dB is (0 + 60) / 72 = 0.8333.
    float defaultNormalised;
    bool automatable;
};

// Names and defaults as a host lists them (normalised 0..1).
const ExpectedParameter kExpectedParameters[] = {
    { "Gain", 60.0f / 72.0f, true },         { "Dry/Wet", 1.0f, true },
    { "Bypass", 0.0f, true },                { "mid", 1.0f, true },
    { "Side", 1.0f, true },                  { "Transient Length", 0.9f / 9.9f, true },
    { "Test Signal", 0.0f, false },          { "Test Type", 0.0f, false },
    { "Test Freq", 0.5f, false },            { "Test Level", 42.0f / 60.0f, false },
    { "Stereo", 0.0f, false },               { "Sweep Rate", 9.0f / 59.0f, false },
    { "DC Offset", 0.5f, false },
};

// Measures the whole block. 512 samples of a 1 kHz sine at 48 kHz hold about 10.67 cycles, so the
// result strays slightly from the ideal value, which the callers' 0.01 tolerance absorbs.
float rms (const juce::AudioBuffer<float>& buffer, int channel)
{
    return buffer.getRMSLevel (channel, 0, buffer.getNumSamples());
}

// The caller keeps the phase between calls, so consecutive blocks join into one unbroken sine.
// Restarting at zero for each block would put a jump at every block edge and disturb the measured
// level.
void fillSine (juce::AudioBuffer<float>& buffer, double& phase, double frequency, double sampleRate, float amplitude)
{
    // Radians per sample: 1000 Hz at 48000 Hz gives 2 pi / 48, about 0.1309, so one cycle takes 48
    // samples.
    const double step = juce::MathConstants<double>::twoPi * frequency / sampleRate;
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const float v = amplitude * (float) std::sin (phase);
        phase += step;
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            buffer.setSample (ch, i, v);
    }
}

/** Three seconds of a quiet stereo sine as a 16-bit WAV file, written by hand
    (the host links no audio-format readers or writers). */
void writeReferenceFile (const juce::File& file)
{
    constexpr int rate = 48000, channels = 2, frames = 3 * rate;
    // Two bytes per sample: 144000 frames * 2 channels * 2 bytes = 576000 bytes.
    constexpr int dataBytes = frames * channels * 2;
    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    // The RIFF size leaves out its own 8-byte header: 4 bytes for "WAVE", 24 for the format chunk
    // and 8 for the data chunk's header make 36. Here it is 576036 in a file of 576044 bytes.
    // writeInt and writeShort write little-endian, as WAV requires.
    out.writeInt (36 + dataBytes);
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    // Format tag 1 is uncompressed PCM, which is why the format chunk above is the plain 16-byte
    // one.
    out.writeShort (1);
    out.writeShort (channels);
    out.writeInt (rate);
    // Bytes per second, 192000 here. The next field is the size of one frame across both channels,
    // 4 bytes. Both must agree with the rate, channel count and sample width.
    out.writeInt (rate * channels * 2);
    out.writeShort (channels * 2);
    out.writeShort (16);
    out.write ("data", 4);
    out.writeInt (dataBytes);
    for (int i = 0; i < frames; ++i)
    {
        // A peak of 8000 out of 32767 is about -12 dB below full scale, so the cast to short
        // cannot overflow.
        const auto v = (short) (8000.0 * std::sin (juce::MathConstants<double>::twoPi * 440.0 * i / rate));
        for (int ch = 0; ch < channels; ++ch)
            out.writeShort (v);
    }
    file.replaceWithData (out.getData(), out.getDataSize());
}

/** Opens the plug-in's editor in a desktop window the way a DAW does (the
    VST3 view is attached once the window shows), restores a state while it is
    open and while an audio thread runs, then closes it. Needs an X display. */
juce::MemoryBlock checkEditor (juce::AudioPluginInstance& instance, const juce::MemoryBlock& restoredState,
                               double sampleRate, int blockSize)
{
    // The empty block returned here tells main that no editor ran, and main then carries on with
    // the state it already had.
    if (std::getenv ("DISPLAY") == nullptr)
    {
        std::cout << "  skip the editor: no display" << std::endl;
        return {};
    }
    tolerateXErrors();

    const auto settings = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                              .getChildFile ("Vexlune/Orvanta/Orvanta.settings");
    // With any earlier file gone, finding one at the end proves that this editor session wrote it.
    settings.deleteFile();

    instance.prepareToPlay (sampleRate, blockSize);
    // These two atomics are how the threads talk: this thread clears the flag to stop the loop,
    // and the audio thread counts its finished blocks.
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    // The thread captures locals by reference, so it must be joined before this function returns.
    // A 512-sample block lasts about 10.7 ms at 48 kHz, so with a pause of only 2 ms the loop can
    // run faster than real time and overlap often with the calls made on the message thread.
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        double phase = 0.0;
        while (running.load())
        {
            fillSine (buffer, phase, 440.0, sampleRate, 0.25f);
            instance.processBlock (buffer, midi);
            blocks.fetch_add (1);
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });
    // Windows, timers and posted messages only make progress while this loop dispatches them. A
    // plain sleep would leave the editor frozen.
    const auto pump = [] (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); };

    {
        // The caller owns the returned editor, hence the unique_ptr.
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance.createEditorIfNeeded());
        check (editor != nullptr, "the host creates an editor through the wrapper");
        if (editor != nullptr)
        {
            juce::DocumentWindow window ("Orvanta host test", juce::Colours::black, 0);
            // The window only borrows the editor, and the second argument makes the window follow
            // the editor's size.
            window.setContentNonOwned (editor.get(), true);
            window.setVisible (true);
            pump (800);
            check (editor->getWidth() == 1100 && editor->getHeight() == 600,
                   "the attached editor has the default size (got " + juce::String (editor->getWidth()) + " x "
                       + juce::String (editor->getHeight()) + ")");

            // Called on the message thread while processBlock keeps running on the other one, as
            // happens when a DAW user loads a preset during playback.
            instance.setStateInformation (restoredState.getData(), (int) restoredState.getSize());
            pump (400);

            // Detach first, then destroy, so the window is not left holding a deleted component.
            // The pump afterwards handles messages still queued from the closing before the state
            // is read.
            window.clearContentComponent();
            editor.reset();
            pump (200);
        }
    }

    juce::MemoryBlock after;
    instance.getStateInformation (after);
    // Each step passes a missing result on as null, so an unreadable state shows up as a failed
    // check below and not as a crash.
    const auto component = extractComponentState (after);
    const auto xml = component ? pluginXml (*component) : nullptr;
    const auto* display = xml != nullptr ? xml->getChildByName ("Display") : nullptr;
    check (display != nullptr && display->getStringAttribute ("presetName") == "Host preset",
           "closing the editor keeps the state restored while it was open");

    // At a 2 ms pause per block, 300 ms allows at most about 150 blocks. Asking for more than 10
    // proves that the thread still runs and leaves room for a slow machine.
    const int closedAt = blocks.load();
    pump (300);
    check (blocks.load() > closedAt + 10, "the audio thread runs on after the editor closed");
    // Clear the flag before joining, or join would wait forever. Destroying a thread that is still
    // joinable would end the process.
    running = false;
    audio.join();

    const auto written = juce::parseXML (settings);
    check (written != nullptr, "the editor wrote the settings file " + settings.getFullPathName());
    if (written != nullptr)
    {
        // Gathers the name/val pairs for lookup by key. A missing key reads as an empty string and
        // so fails the comparisons below.
        juce::PropertySet values;
        for (auto* e : written->getChildWithTagNameIterator ("VALUE"))
            values.setValue (e->getStringAttribute ("name"), e->getStringAttribute ("val"));
        // The same 1100 x 600 that the attached editor was checked for above; the two expectations
        // must change together.
        check (values.getValue ("editorWidth") == "1100" && values.getValue ("editorHeight") == "600",
               "the window size is in the settings");
        check (values.getValue ("meteringPanelW") == "180" && values.containsKey ("meteringVisible")
                   && values.containsKey ("lufsVisible"),
               "the side-column settings are in the settings");
    }
    // The state as a host would save it after the editor session. main uses it in place of its own
    // earlier save.
    return after;
}

/** Every display property away from its default, as an editor would store it. */
void setNonDefaultDisplay (juce::XmlElement& display, const juce::File& referenceFile)
{
    // A property given its default here would pass the later comparison even if the restore had
    // dropped it, so new properties need a value that differs from the default.
    display.setAttribute ("channelMode", 2);
    display.setAttribute ("viewMode", 2);
    display.setAttribute ("vScale", 3);
    display.setAttribute ("timeDivision", 5);
    display.setAttribute ("timeOffset", 0.25);
    display.setAttribute ("spectralColoring", 1);
    display.setAttribute ("primaryVisible", 0);
    display.setAttribute ("secondaryVisible", 0);
    display.setAttribute ("ghostVisible", 0);
    display.setAttribute ("infinitePeak", 1);
    display.setAttribute ("wtfFftIndex", 2);
    display.setAttribute ("wtfScrollSpeed", 0);
    display.setAttribute ("wtfReassign", 0);
    display.setAttribute ("wtfColorScheme", 2);
    display.setAttribute ("fftOrder", 14);
    display.setAttribute ("overlapFactor", 16);
    display.setAttribute ("curveDecay", 0.85);
    display.setAttribute ("slope", 4.5);
    display.setAttribute ("smoothing", 2);
    display.setAttribute ("refPanelVisible", 1);
    display.setAttribute ("refFilePath", referenceFile.getFullPathName());
    display.setAttribute ("refLoopStart", 0.5);
    display.setAttribute ("refLoopEnd", 1.5);
    display.setAttribute ("refMatchLoudness", 1);
    display.setAttribute ("refTrimDb", -3.0);
    display.setAttribute ("refPlaying", 1);
    display.setAttribute ("refSource", 1);
    // This name is the marker that checkEditor and main look for to recognise the restored state.
    display.setAttribute ("presetName", "Host preset");
}

/** The attributes of `expected` that `actual` lacks or holds otherwise (reals
    to float precision; booleans as the tree writes them). */
juce::String displayDifferences (const juce::XmlElement& actual, const juce::XmlElement& expected)
{
    // Walks the expected attributes only, so extra ones in the actual element are not reported. An
    // empty result means that everything matched.
    juce::StringArray differences;
    for (int i = 0; i < expected.getNumAttributes(); ++i)
    {
        const auto name = expected.getAttributeName (i);
        const auto want = expected.getAttributeValue (i);
        const auto got = actual.getStringAttribute (name, "(none)");
        // Both sides must look like numbers. The "(none)" fallback, file paths and "true" contain
        // other characters and go to the text comparison, where "1" also matches "true" and "0"
        // matches "false".
        const bool numeric = want.containsOnly ("-0123456789.") && got.containsOnly ("-0123456789.");
        // A value that passed through a float comes back slightly off: 0.85 becomes about
        // 0.850000024, well within the 1e-6 allowed.
        const bool same = numeric ? std::abs (got.getDoubleValue() - want.getDoubleValue()) < 1.0e-6
                                  : got == want || (want == "1" && got == "true") || (want == "0" && got == "false");
        if (! same)
            differences.add (name + " " + got + " (expected " + want + ")");
    }
    return differences.joinIntoString (", ");
}
} // namespace

int main (int argc, char** argv)
{
    // Nothing the plug-in writes may reach the user's settings.
    const auto home = juce::File::createTempFile ("orvanta-host-home");
    // createTempFile only picks an unused name; this call makes the directory.
    home.createDirectory();
    // Must come before JUCE starts and the plug-in loads, so that paths worked out from HOME land
    // in the temporary directory.
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    // Sets up the message manager on this thread. Being declared before the format and the
    // instances, it is destroyed after them.
    juce::ScopedJuceInitialiser_GUI juce;

    const juce::File bundle (argc > 1 ? juce::String (argv[1]) : juce::String (ORVANTA_VST3_PATH));
    std::cout << "Loading " << bundle.getFullPathName() << std::endl;
    check (bundle.isDirectory(), "the bundle exists");

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundle.getFullPathName());
    // Everything below describes and creates the first entry, so a second plug-in in the bundle
    // would go untested.
    check (types.size() == 1, "the bundle holds exactly one plug-in");
    if (types.isEmpty())
        return 1;

    // Refers into the types array, which must stay alive because the second instance is created
    // from this description too.
    const auto& desc = *types[0];
    check (desc.name == "Orvanta", "name is Orvanta (got " + desc.name + ")");
    check (desc.manufacturerName == "Vexlune", "vendor is Vexlune (got " + desc.manufacturerName + ")");
    check (desc.version == "1.3.3", "version is 1.3.3 (got " + desc.version + ")");
    check (desc.category.contains ("Fx"), "category is Fx (got " + desc.category + ")");
    check (! desc.isInstrument, "it is an effect");

    juce::String error;
    std::unique_ptr<juce::XmlElement> injectedDisplay;
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    auto instance = format.createInstanceFromDescription (desc, sampleRate, blockSize, error);
    check (instance != nullptr, "an instance is created " + error);
    if (instance == nullptr)
        return 1;

    // Buses and layouts.
    check (instance->getBusCount (true) == 2, "two input buses");
    check (instance->getBusCount (false) == 1, "one output bus");
    // Guards the bus lookups below, which dereference their result.
    if (instance->getBusCount (true) == 2 && instance->getBusCount (false) == 1)
    {
        check (instance->getBus (true, 0)->getName() == "Input", "first input is Input");
        check (instance->getBus (true, 1)->getName() == "Sidechain", "second input is Sidechain");
        check (instance->getBus (false, 0)->getName() == "Output", "output is Output");
    }

    const auto stereo = juce::AudioChannelSet::stereo();
    const auto mono = juce::AudioChannelSet::mono();
    const auto off = juce::AudioChannelSet::disabled();
    // The order of the input buses counts: main input first, sidechain second. A disabled
    // sidechain still takes its place in the list, so the bus count stays at two.
    auto layoutOf = [] (juce::AudioChannelSet in, juce::AudioChannelSet sidechain, juce::AudioChannelSet out) {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (in);
        l.inputBuses.add (sidechain);
        l.outputBuses.add (out);
        return l;
    };
    check (instance->checkBusesLayoutSupported (layoutOf (stereo, off, stereo)), "stereo without sidechain accepted");
    check (instance->checkBusesLayoutSupported (layoutOf (stereo, stereo, stereo)), "stereo sidechain accepted");
    check (! instance->checkBusesLayoutSupported (layoutOf (mono, off, mono)), "mono output rejected");
    check (! instance->checkBusesLayoutSupported (layoutOf (mono, off, stereo)), "mono input under stereo output rejected");
    check (! instance->checkBusesLayoutSupported (layoutOf (stereo, mono, stereo)), "mono sidechain rejected");

    // Parameters, excluding the bypass the VST3 wrapper adds for hosts.
    juce::Array<juce::AudioProcessorParameter*> params;
    for (auto* p : instance->getParameters())
        if (p != instance->getBypassParameter())
            params.add (p);

    check (params.size() == 13, "13 parameters (got " + juce::String (params.size()) + ")");
    // Bounded by both the table's 13 rows and the actual count, so a wrong number of parameters
    // fails the check above without reading past either end.
    for (int i = 0; i < juce::jmin (params.size(), 13); ++i)
    {
        const auto& expected = kExpectedParameters[i];
        auto* p = params[i];
        check (p->getName (64) == expected.name, juce::String ("parameter ") + juce::String (i) + " is " + expected.name
                                                     + " (got " + p->getName (64) + ")");
        check (std::abs (p->getDefaultValue() - expected.defaultNormalised) < 0.002f,
               juce::String (expected.name) + " default " + juce::String (expected.defaultNormalised, 4) + " (got "
                   + juce::String (p->getDefaultValue(), 4) + ")");
        check (p->isAutomatable() == expected.automatable,
               juce::String (expected.name) + (expected.automatable ? " is automatable" : " is not automatable"));
    }

    // Audio passes at unity gain, then the "gain" parameter lowers it.
    check (instance->setBusesLayout (layoutOf (stereo, off, stereo)), "stereo layout set");
    // Comes after the layout is set, so the plug-in prepares for the channels it will be given.
    instance->prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    double phase = 0.0;
    constexpr float amplitude = 0.5f;
    // A sine's RMS is its peak over the square root of two: 0.5 / 1.4142 = 0.3536.
    const float inputRms = amplitude / std::sqrt (2.0f);

    // Twenty blocks are 10240 samples, about 213 ms. Each pass overwrites the buffer, so the check
    // afterwards sees only the last block, once any start-up ramp has settled.
    for (int b = 0; b < 20; ++b)
    {
        fillSine (buffer, phase, 1000.0, sampleRate, amplitude);
        instance->processBlock (buffer, midi);
    }
    check (std::abs (rms (buffer, 0) - inputRms) < 0.01f && std::abs (rms (buffer, 1) - inputRms) < 0.01f,
           "stereo audio passes at unity gain (rms " + juce::String (rms (buffer, 0), 4) + ")");

    if (! params.isEmpty())
    {
        auto* gain = params[0];
        // -12 dB on a -60..12 dB range.
        gain->setValueNotifyingHost (48.0f / 72.0f);
        for (int b = 0; b < 20; ++b) // well past the 50 ms gain ramp
        {
            fillSine (buffer, phase, 1000.0, sampleRate, amplitude);
            instance->processBlock (buffer, midi);
        }
        // -12 dB is a factor of 10^(-0.6), about 0.2512, so the expected RMS is about 0.0888.
        const float expected = inputRms * std::pow (10.0f, -12.0f / 20.0f);
        check (std::abs (rms (buffer, 0) - expected) < 0.01f,
               "gain -12 dB lowers the level (rms " + juce::String (rms (buffer, 0), 4) + ", expected "
                   + juce::String (expected, 4) + ")");
    }

    // State: what the host saves restores into a fresh instance.
    if (params.size() >= 2)
    {
        // Far from the default of 1.0, so a fresh instance that ignored the restore would be
        // noticed.
        params[1]->setValueNotifyingHost (0.3f); // dry/wet

        juce::MemoryBlock saved;
        instance->getStateInformation (saved);
        auto component = extractComponentState (saved);
        check (component.has_value(), "the host state holds a \"VC2!\" block with its length and a zero byte");

        if (component)
        {
            auto xml = pluginXml (*component);
            check (xml != nullptr && xml->hasTagName ("PluginState") && xml->getIntAttribute ("version") == 1,
                   "the block is a PluginState of version 1");
            // Skips the 4-byte marker and the 4-byte length in front of the text. The 9 taken off
            // the size are those 8 bytes and the closing zero byte.
            const auto text = juce::String::fromUTF8 (static_cast<const char*> (component->block.getData()) + 8,
                                                      (int) component->block.getSize() - 9);
            check (! text.containsAnyOf ("\r\n"), "the XML is on one line");

            // A display state, as an editor would have stored it, enters through a host restore.
            const auto referenceFile = home.getChildFile ("reference.wav");
            writeReferenceFile (referenceFile);
            if (xml != nullptr)
            {
                auto* display = xml->getChildByName ("Display");
                if (display == nullptr)
                    display = xml->createNewChildElement ("Display");
                setNonDefaultDisplay (*display, referenceFile);
                // A separate copy of what was put in, kept as the yardstick for the state that
                // comes out of the second instance.
                injectedDisplay = std::make_unique<juce::XmlElement> (*display);
                // Only the XML block is replaced; the bytes that followed it in the component
                // state are carried over unchanged.
                ComponentState withDisplay { {}, component->trailer };
                juce::AudioProcessor::copyXmlToBinary (*xml, withDisplay.block);
                instance->setStateInformation (saved.getData(), 0); // an empty restore is ignored
                // Puts the edited component state back into the container the host saved, since
                // setStateInformation expects that whole container and not the bare XML block.
                const auto injected = withComponentState (saved, withDisplay);
                instance->setStateInformation (injected.getData(), (int) injected.getSize());
            }

            juce::MemoryBlock first;
            instance->getStateInformation (first);
            // What the open editor applied and captured again is what the
            // host saves and a fresh instance restores.
            if (auto captured = checkEditor (*instance, first, sampleRate, blockSize); captured.getSize() > 0)
                first = captured;

            // Lives alongside the first instance and never gets an editor, so what it saves can
            // only come from the restored state.
            auto fresh = format.createInstanceFromDescription (desc, sampleRate, blockSize, error);
            check (fresh != nullptr, "a second instance is created " + error);
            if (fresh != nullptr)
            {
                fresh->setStateInformation (first.getData(), (int) first.getSize());
                juce::MemoryBlock second;
                fresh->getStateInformation (second);

                const auto a = extractComponentState (first);
                const auto b = extractComponentState (second);
                const auto xa = a ? pluginXml (*a) : nullptr;
                const auto xb = b ? pluginXml (*b) : nullptr;
                check (xa != nullptr && xb != nullptr, "both instances save a readable state");
                if (xa != nullptr && xb != nullptr)
                {
                    const auto* pa = xa->getChildByName ("Parameters");
                    const auto* pb = xb->getChildByName ("Parameters");
                    // The false argument makes attribute order count as well, so both instances
                    // must write the parameters identically.
                    check (pa != nullptr && pb != nullptr && pa->isEquivalentTo (pb, false),
                           "the fresh instance has the same parameters");
                    const auto* da = xa->getChildByName ("Display");
                    const auto* db = xb->getChildByName ("Display");
                    // Looks at actual values first, because two display sections that had both
                    // lost their content would still equal each other.
                    check (da != nullptr && da->getIntAttribute ("viewMode") == 2
                               && da->getStringAttribute ("presetName") == "Host preset",
                           "the restored display state is saved again");
                    check (da != nullptr && db != nullptr && da->isEquivalentTo (db, false),
                           "the fresh instance has the same display state");
                    if (db != nullptr && injectedDisplay != nullptr)
                    {
                        // Compares with what was injected, which catches a property that both
                        // instances dropped in the same way.
                        const auto differences = displayDifferences (*db, *injectedDisplay);
                        check (differences.isEmpty(),
                               "every display property survives the editor, the host save and the restore "
                               + differences);
                    }
                }

                juce::Array<juce::AudioProcessorParameter*> freshParams;
                for (auto* p : fresh->getParameters())
                    if (p != fresh->getBypassParameter())
                        freshParams.add (p);
                // Starts from the size comparison, and the loop stops at the first mismatch, so
                // differing counts never lead to an index out of range.
                bool same = freshParams.size() == params.size();
                for (int i = 0; same && i < params.size(); ++i)
                    same = std::abs (freshParams[i]->getValue() - params[i]->getValue()) < 1.0e-4f;
                check (same, "the host sees the same parameter values in both instances");
                // Tests the value itself, since the two instances could also agree on a wrong one.
                check (std::abs (freshParams[1]->getValue() - 0.3f) < 0.01f, "dry/wet came through as set");
            }
        }
    }

    instance->releaseResources();
    // The instance goes before its home directory does, so anything it writes while closing is
    // removed with the rest.
    instance.reset();

    home.deleteRecursively();
    std::cout << (failures == 0 ? "PASS" : "FAILED: " + juce::String (failures) + " check(s)") << std::endl;
    return failures == 0 ? 0 : 1;
}
