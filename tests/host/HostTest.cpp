// Loads the built Orvanta.vst3 through JUCE's VST3 hosting, the way a DAW
// does, and checks what a host sees. Exits non-zero on the first failed group.

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <iostream>

namespace
{
int failures = 0;

void check (bool condition, const juce::String& what)
{
    std::cout << (condition ? "  ok   " : "  FAIL ") << what << std::endl;
    if (! condition)
        ++failures;
}

struct ExpectedParameter
{
    const char* name;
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

float rms (const juce::AudioBuffer<float>& buffer, int channel)
{
    return buffer.getRMSLevel (channel, 0, buffer.getNumSamples());
}

void fillSine (juce::AudioBuffer<float>& buffer, double& phase, double frequency, double sampleRate, float amplitude)
{
    const double step = juce::MathConstants<double>::twoPi * frequency / sampleRate;
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const float v = amplitude * (float) std::sin (phase);
        phase += step;
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            buffer.setSample (ch, i, v);
    }
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    const juce::File bundle (argc > 1 ? juce::String (argv[1]) : juce::String (ORVANTA_VST3_PATH));
    std::cout << "Loading " << bundle.getFullPathName() << std::endl;
    check (bundle.isDirectory(), "the bundle exists");

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundle.getFullPathName());
    check (types.size() == 1, "the bundle holds exactly one plug-in");
    if (types.isEmpty())
        return 1;

    const auto& desc = *types[0];
    check (desc.name == "Orvanta", "name is Orvanta (got " + desc.name + ")");
    check (desc.manufacturerName == "Vexlune", "vendor is Vexlune (got " + desc.manufacturerName + ")");
    check (desc.version == "1.3.3", "version is 1.3.3 (got " + desc.version + ")");
    check (desc.category.contains ("Fx"), "category is Fx (got " + desc.category + ")");
    check (! desc.isInstrument, "it is an effect");

    juce::String error;
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    auto instance = format.createInstanceFromDescription (desc, sampleRate, blockSize, error);
    check (instance != nullptr, "an instance is created " + error);
    if (instance == nullptr)
        return 1;

    // Buses and layouts.
    check (instance->getBusCount (true) == 2, "two input buses");
    check (instance->getBusCount (false) == 1, "one output bus");
    if (instance->getBusCount (true) == 2 && instance->getBusCount (false) == 1)
    {
        check (instance->getBus (true, 0)->getName() == "Input", "first input is Input");
        check (instance->getBus (true, 1)->getName() == "Sidechain", "second input is Sidechain");
        check (instance->getBus (false, 0)->getName() == "Output", "output is Output");
    }

    const auto stereo = juce::AudioChannelSet::stereo();
    const auto mono = juce::AudioChannelSet::mono();
    const auto off = juce::AudioChannelSet::disabled();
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
    instance->prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    double phase = 0.0;
    constexpr float amplitude = 0.5f;
    const float inputRms = amplitude / std::sqrt (2.0f);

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
        const float expected = inputRms * std::pow (10.0f, -12.0f / 20.0f);
        check (std::abs (rms (buffer, 0) - expected) < 0.01f,
               "gain -12 dB lowers the level (rms " + juce::String (rms (buffer, 0), 4) + ", expected "
                   + juce::String (expected, 4) + ")");
    }

    instance->releaseResources();
    instance.reset();

    std::cout << (failures == 0 ? "PASS" : "FAILED: " + juce::String (failures) + " check(s)") << std::endl;
    return failures == 0 ? 0 : 1;
}
