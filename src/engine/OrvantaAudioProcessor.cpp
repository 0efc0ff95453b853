/*
 * Runs the plug-in: it passes the main input through, measures and broadcasts it, and can fade it
 * over to a second signal, either the sidechain or a loaded reference. processBlock() works in a
 * fixed order, in which the mix is measured and copied before the crossfade or the test signal
 * changes the bus, and the DSP comes last. Scratch buffers and the ramp are set up in
 * prepareToPlay(), so the audio path checks block sizes against them. The audio side publishes
 * flags and the tempo as atomics, while the display state is a tree behind a lock. Saving and
 * restoring carry the parameters and that tree.
 */
#include "engine/OrvantaAudioProcessor.h"

#include "editor/OrvantaAudioProcessorEditor.h"
#include "engine/GainMath.h"
#include "engine/ParameterIDs.h"
#include "services/DisplayState.h"
#include "services/StructureLimits.h"
#include "services/ValueChecks.h"

#include <cmath>

namespace orvanta
{

namespace
{
// These names are written into saved projects, and setStateInformation() looks for them again; a
// renamed one makes older projects fail to restore.
const juce::Identifier kPluginStateType { "PluginState" };
const juce::Identifier kParametersType { "Parameters" };
const juce::Identifier kVersionProperty { "version" };

// The binary state block: magic, text length, text, a closing zero byte.
constexpr int kStateLengthOffset = 4;
// Four bytes of magic and four of text length; the text starts right after them.
constexpr int kStateHeaderBytes = 8;

constexpr double kSecondsPerMinute = 60.0;
constexpr double kMsPerSecond = 1000.0;
constexpr float kBoolThreshold = 0.5f;

// JUCE uses the version hint to order parameters in Audio Unit hosts, so a changed hint can
// disturb projects saved there.
juce::ParameterID pid (const char* id)
{
    return { id, ParameterIDs::kVersionHint };
}

juce::AudioParameterFloatAttributes floatAttributes (const char* label, bool automatable)
{
    return juce::AudioParameterFloatAttributes().withLabel (label).withAutomatable (automatable);
}

} // namespace

//==============================================================================
OrvantaAudioProcessor::OrvantaAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withInput ("Sidechain", juce::AudioChannelSet::stereo(), false)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, kParametersType, createParameterLayout()),
      displayState (DisplayStateIds::display)
{
    // Needs the parameters to exist already, which the initialiser list has seen to. syncAll()
    // runs again whenever a state is restored.
    parameterListener = std::make_unique<ParameterListener> (parameters, dsp);
    parameterListener->syncAll();

    // Pointers to the parameters' atomic values, looked up once so that processBlock() can read
    // them without a search by name. They stay valid as long as the parameters do.
    testSignalEnable = parameters.getRawParameterValue (ParameterIDs::testSignalEnable);
    testSignalParameters.type = parameters.getRawParameterValue (ParameterIDs::testSignalType);
    testSignalParameters.frequency = parameters.getRawParameterValue (ParameterIDs::testSignalFreq);
    testSignalParameters.levelDb = parameters.getRawParameterValue (ParameterIDs::testSignalLevelDb);
    testSignalParameters.stereoMode = parameters.getRawParameterValue (ParameterIDs::testSignalStereoMode);
    testSignalParameters.sweepRate = parameters.getRawParameterValue (ParameterIDs::testSignalSweepRate);
    testSignalParameters.dcOffset = parameters.getRawParameterValue (ParameterIDs::testSignalDcOffset);

    // Its thread starts at once and queues "plugin_loaded" (only with consent).
    analyticsManager = std::make_unique<AnalyticsManager> (AnalyticsManager::Sender {}, wrapperType);
    // Last: starts the update-check thread unless today's check already succeeded.
    updateChecker.checkIfDue();
}

OrvantaAudioProcessor::~OrvantaAudioProcessor() = default;

// Holds a share of the resource until the processor is destroyed. Null is ignored, and a resource
// already held is not added again, so repeated calls do not make the list grow.
void OrvantaAudioProcessor::keepUntilDestroyed (std::shared_ptr<void> resource)
{
    if (resource == nullptr)
        return;
    for (const auto& kept : keptForLifetime)
        if (kept == resource)
            return;
    // Moved only after the search, which still compares against it.
    keptForLifetime.push_back (std::move (resource));
}

juce::AudioProcessorValueTreeState::ParameterLayout OrvantaAudioProcessor::createParameterLayout()
{
    using Float = juce::AudioParameterFloat;
    using Bool = juce::AudioParameterBool;
    using Choice = juce::AudioParameterChoice;

    // Names for the flag below: the test signal's parameters are kept out of host automation, the
    // others are open to it.
    constexpr bool automatable = true;
    constexpr bool fixed = false;

    // Puts 1 kHz at the centre of the normalised test-frequency range.
    const float testFreqSkew = (float) (std::log (0.5) / std::log (980.0 / 19980.0));

    // The exponent above is about 0.23: 1 kHz lies 980 / 19980 = 0.049 of the way up the range,
    // and 0.049 to that power is 0.5.
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // Each range gives minimum, maximum, step and skew; a step of 0 is continuous. The symmetric
    // skew of the DC offset spreads out the values near 0, so that 1 % already sits at about 0.70
    // of the travel. Choices are saved by index: inserting or reordering names changes what an
    // existing project selects.
    layout.add (std::make_unique<Float> (pid (ParameterIDs::gain), "Gain",
                                         juce::NormalisableRange<float> (-60.0f, 12.0f, 0.1f, 1.0f), 0.0f,
                                         floatAttributes (" dB", automatable)),
                std::make_unique<Float> (pid (ParameterIDs::dryWet), "Dry/Wet",
                                         juce::NormalisableRange<float> (0.0f, 100.0f, 1.0f, 1.0f), 100.0f,
                                         floatAttributes ("%", automatable)),
                std::make_unique<Bool> (pid (ParameterIDs::bypass), "Bypass", false),
                std::make_unique<Bool> (pid (ParameterIDs::outputPrimaryEnable), "mid", true),
                std::make_unique<Bool> (pid (ParameterIDs::outputSecondaryEnable), "Side", true),
                std::make_unique<Float> (pid (ParameterIDs::transientLength), "Transient Length",
                                         juce::NormalisableRange<float> (0.1f, 10.0f, 0.1f, 1.0f), 1.0f,
                                         floatAttributes (" ms", automatable)),
                std::make_unique<Bool> (pid (ParameterIDs::testSignalEnable), "Test Signal", false,
                                        juce::AudioParameterBoolAttributes().withAutomatable (fixed)),
                std::make_unique<Choice> (pid (ParameterIDs::testSignalType), "Test Type",
                                          juce::StringArray { "Sine", "Sweep", "White Noise", "Pink Noise", "Silence" },
                                          0, juce::AudioParameterChoiceAttributes().withAutomatable (fixed)),
                std::make_unique<Float> (pid (ParameterIDs::testSignalFreq), "Test Freq",
                                         juce::NormalisableRange<float> (20.0f, 20000.0f, 0.0f, testFreqSkew), 1000.0f,
                                         floatAttributes (" Hz", fixed)),
                std::make_unique<Float> (pid (ParameterIDs::testSignalLevelDb), "Test Level",
                                         juce::NormalisableRange<float> (-60.0f, 0.0f, 0.1f, 1.0f), -18.0f,
                                         floatAttributes (" dBFS", fixed)),
                std::make_unique<Choice> (
                    pid (ParameterIDs::testSignalStereoMode), "Stereo",
                    juce::StringArray { "Mono", "Anti-Phase", "L Only", "R Only", "Decorrelated", "Quadrature" }, 0,
                    juce::AudioParameterChoiceAttributes().withAutomatable (fixed)),
                std::make_unique<Float> (pid (ParameterIDs::testSignalSweepRate), "Sweep Rate",
                                         juce::NormalisableRange<float> (1.0f, 60.0f, 0.5f, 1.0f), 10.0f,
                                         floatAttributes (" s/dec", fixed)),
                std::make_unique<Float> (pid (ParameterIDs::testSignalDcOffset), "DC Offset",
                                         juce::NormalisableRange<float> (-10.0f, 10.0f, 0.01f, 0.4f, true), 0.0f,
                                         floatAttributes (" %", fixed)));
    return layout;
}

//==============================================================================
void OrvantaAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // A host may announce a maximum of 0; everything downstream gets at least one sample.
    const int blockLength = std::max (1, maximumExpectedSamplesPerBlock);
    const int inputChannels = getTotalNumInputChannels();

    // The sample rate and block length given here hold until the next prepareToPlay(); the meter,
    // the generator and the player each get the same rate.
    dsp.prepare ({ sampleRate, (juce::uint32) blockLength, (juce::uint32) std::max (0, inputChannels) });
    mixLoudness.prepare (sampleRate);
    testSignal.prepare (sampleRate);
    referencePlayer.prepare (sampleRate);

    // Reallocates only when the size changes, as hosts may prepare repeatedly with the same
    // settings. The contents are cleared either way.
    if (referenceScratch.getNumChannels() != 2 || referenceScratch.getNumSamples() != blockLength)
        referenceScratch.setSize (2, blockLength);
    referenceScratch.clear();

    // Holds a copy of the main bus from before the crossfade, so it needs at least its two
    // channels.
    const int analysisChannels = std::max (2, inputChannels);
    if (analysisScratch.getNumChannels() != analysisChannels || analysisScratch.getNumSamples() != blockLength)
        analysisScratch.setSize (analysisChannels, blockLength);
    analysisScratch.clear();

    // reset() only sets the ramp's length and would stay at the old target, so the value is put to
    // 0 explicitly. Playback starts with the plain mix, and if the user is still listening to the
    // reference, the first block begins a new fade.
    crossfadeRamp.reset (rampStepsFor (sampleRate, kCrossfadeSeconds));
    crossfadeRamp.setCurrentAndTargetValue (0.0f);

    // A transport that is already running at the first block then counts as a start, including the
    // loudness reset if that option is on.
    wasPlaying = false;

    sinkRegistry.broadcastSampleRate (sampleRate);
}

void OrvantaAudioProcessor::addAudioDataSink (IAudioDataSink* sink, SinkFeed feed)
{
    if (sink == nullptr)
        return;

    // Editors open after the host prepared the processor, so without this
    // every view would analyse at its default rate until the next prepare.
    if (const double rate = getSampleRate(); rate > 0.0)
        sink->setSampleRate (rate);
    // Registered only after it has the rate, so that its first audio does not arrive ahead of it.
    sinkRegistry.addAudioSink (sink, feed);
}

// Clears the DSP and the test signal only. The mix meter, the reference player and the crossfade
// run on.
void OrvantaAudioProcessor::reset()
{
    dsp.reset();
    testSignal.reset();
}

bool OrvantaAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // The main output must be stereo and the main input must match it, so the main bus is never
    // mono in an accepted layout.
    const auto mainOut = layouts.getMainOutputChannelSet();
    if (mainOut != juce::AudioChannelSet::stereo())
        return false;

    if (layouts.getMainInputChannelSet() != mainOut)
        return false;

    // The sidechain is optional: the layout may lack the bus, or have it disabled, but when it is
    // on it must be stereo.
    if (layouts.inputBuses.size() > 1)
    {
        const auto& sidechain = layouts.inputBuses.getReference (1);
        if (! sidechain.isDisabled() && sidechain != juce::AudioChannelSet::stereo())
            return false;
    }
    return true;
}

//==============================================================================
juce::AudioBuffer<float> OrvantaAudioProcessor::inputBusView (juce::AudioBuffer<float>& block, int busIndex) const
{
    // The result refers to the block's own memory and copies nothing, so writing to the view
    // changes the block, and the view must not outlive it. A missing or disabled bus gives a view
    // with 0 channels, which callers use as the test for its presence.
    const int numSamples = block.getNumSamples();
    const auto* bus = getBus (true, busIndex);
    if (bus == nullptr || ! bus->isEnabled())
        return juce::AudioBuffer<float> (block.getArrayOfWritePointers(), 0, numSamples);

    const int first = getChannelIndexInProcessBlockBuffer (true, busIndex, 0);
    // A host may pass fewer channels than its layout promised.
    const int available = juce::jlimit (0, bus->getNumberOfChannels(), block.getNumChannels() - first);
    // With a stereo main bus the sidechain starts at channel 2: a block of three channels leaves
    // it one, a block of two none. When none is left the offset is dropped too, so the pointer
    // stays inside the channel array.
    return juce::AudioBuffer<float> (block.getArrayOfWritePointers() + (available > 0 ? first : 0), available,
                                     numSamples);
}

void OrvantaAudioProcessor::processBlock (juce::AudioBuffer<float>& block, juce::MidiBuffer&)
{
    const int numSamples = block.getNumSamples();
    // An empty block leaves everything as it was, including the flags and the load statistics.
    if (numSamples == 0)
        return;

    const auto startTicks = juce::Time::getHighResolutionTicks();
    juce::ScopedNoDenormals noDenormals;

    // Output channels without a matching input can hold leftover data on entry.
    for (int ch = getTotalNumInputChannels(); ch < block.getNumChannels(); ++ch)
        block.clear (ch, 0, numSamples);

    auto mainBus = inputBusView (block, 0);
    auto sidechainBus = inputBusView (block, 1);

    const bool hasSidechain = sidechainBus.getNumChannels() > 0;
    // Tells whether sidechain channels really arrived in this block, not merely whether the bus is
    // enabled.
    sidechainActive.store (hasSidechain);

    const bool listening = referenceListening.load();

    // The reference plays only live, only while the chosen source allows it,
    // and only into a scratch buffer prepared for this block length.
    bool produced = false;
    if (! isNonRealtime() && referencePlayer.hasBuffer()
        && (referenceSource.load() == ReferenceSource::File || ! hasSidechain)
        && referenceScratch.getNumChannels() >= 2 && referenceScratch.getNumSamples() >= numSamples)
        produced = referencePlayer.process (referenceScratch, numSamples);

    const juce::AudioBuffer<float> referenceView (referenceScratch.getArrayOfWritePointers(), produced ? 2 : 0,
                                                  produced ? numSamples : 0);
    // The signal to fade to and to show beside the mix. The reference wins whenever it produced
    // audio; otherwise this is the sidechain, possibly with 0 channels. Both are views, so nothing
    // is copied here.
    const juce::AudioBuffer<float>& ghostSource = produced ? referenceView : sidechainBus;

    const bool hasSecondary = produced || hasSidechain;
    secondaryActive.store (hasSecondary);

    // Setting an unchanged target does not restart the ramp. If the second signal disappears while
    // the user listens to it, the target falls to 0 and the mix fades back in by itself.
    crossfadeRamp.setTargetValue (listening && hasSecondary ? 1.0f : 0.0f);

    // Read before the mix is measured, so that a reset on play covers this
    // block in both meters.
    const auto transport = readTransport (numSamples);
    // Acts on the change from stopped to playing only; testing the playing flag alone would reset
    // the meters in every block.
    if (transport.playing && ! wasPlaying && resetLoudnessOnPlay.load())
        requestLoudnessReset();
    wasPlaying = transport.playing;

    // The mix, measured before the reference can take its place: while the
    // user listens to the reference this keeps measuring the input.
    mixLoudness.process (mainBus.getNumChannels() > 0 ? mainBus.getReadPointer (0) : nullptr,
                         mainBus.getNumChannels() > 1 ? mainBus.getReadPointer (1) : nullptr, numSamples);

    bool copied = false;
    // At rest on 0 the whole step is skipped and the mix passes through untouched. The second test
    // keeps it going when the ramp rests on 1.
    if (crossfadeRamp.isSmoothing() || crossfadeRamp.getCurrentValue() > 0.0f)
    {
        // The copy must come before crossfadeToGhost() overwrites the bus. A block that is larger
        // than the host announced does not fit and is not copied, since allocating on the audio
        // thread could stall it; the fade itself still runs.
        if (numSamples <= analysisScratch.getNumSamples() && mainBus.getNumChannels() <= analysisScratch.getNumChannels())
        {
            for (int ch = 0; ch < mainBus.getNumChannels(); ++ch)
                analysisScratch.copyFrom (ch, 0, mainBus, ch, 0, numSamples);
            copied = true;
        }
        crossfadeToGhost (mainBus, ghostSource, numSamples);
    }

    bool testSignalRan = false;
    // The value is 0 or 1 as a float, hence the comparison with the middle. The pointer is null if
    // the parameter was not found.
    if (testSignalEnable != nullptr && testSignalEnable->load() > kBoolThreshold)
    {
        testSignal.render (mainBus, testSignalParameters);
        testSignalRan = true;
    }
    else
    {
        testSignal.markInactive();
    }

    // Sinks get two signals, the one to analyse and the bus as it now stands. During a fade the
    // first is the untouched mix, so the displays do not follow what the user listens to. Once the
    // test signal has run, both are the bus.
    if (copied && ! testSignalRan)
    {
        const juce::AudioBuffer<float> analysisView (analysisScratch.getArrayOfWritePointers(),
                                                     mainBus.getNumChannels(), numSamples);
        sinkRegistry.broadcastAudio (analysisView, mainBus);
    }
    else
    {
        sinkRegistry.broadcastAudio (mainBus, mainBus);
    }

    sinkRegistry.broadcastTransport (transport.positionAtBlockEnd, transport.playing, transport.loopLength,
                                     transport.loopStart);
    // Sent in every block, also without a second signal; the flag then says so and the view has no
    // channels.
    sinkRegistry.broadcastGhost (ghostSource, hasSecondary);

    // Works on the whole block, sidechain channels included, and comes after the broadcasts, so
    // the sinks have received the signal as it was before the DSP.
    dsp.process (block);

    const double elapsedMs = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - startTicks)
                             * kMsPerSecond;
    const double sampleRate = getSampleRate();
    // The time the block lasts when played: 512 samples at 48 kHz are about 10.67 ms. Without a
    // known rate it is taken as infinite, which avoids dividing by 0.
    const double blockMs = sampleRate > 0.0 ? numSamples * kMsPerSecond / sampleRate
                                            : std::numeric_limits<double>::infinity();
    loadStats.record (elapsedMs, blockMs);
}

void OrvantaAudioProcessor::crossfadeToGhost (juce::AudioBuffer<float>& mainBus, const juce::AudioBuffer<float>& ghost,
                                              int numSamples)
{
    const int mainChannels = mainBus.getNumChannels();
    // A second signal shorter than the block is treated as having no channels, so nothing is read
    // past its end.
    const int ghostChannels = ghost.getNumSamples() >= numSamples ? ghost.getNumChannels() : 0;

    for (int j = 0; j < numSamples; ++j)
    {
        // Taken once per sample, outside the channel loop: a call per channel would give left and
        // right different gains and finish the ramp too early.
        const float g = crossfadeRamp.getNextValue();
        for (int i = 0; i < mainChannels; ++i)
        {
            auto* out = mainBus.getWritePointer (i);
            // Linear: at g = 0.25 the output is 0.75 of the mix plus 0.25 of the other signal. A
            // channel which the other signal lacks simply fades to silence.
            out[j] = (1.0f - g) * out[j] + (i < ghostChannels ? g * ghost.getSample (i, j) : 0.0f);
        }
    }
}

OrvantaAudioProcessor::TransportReading OrvantaAudioProcessor::readTransport (int numSamples)
{
    TransportReading reading;

    auto* playHead = getPlayHead();
    // Without a playhead or a position, the reading goes back with the defaults of its type, and
    // hostBpm keeps the last tempo.
    if (playHead == nullptr)
        return reading;

    const auto position = playHead->getPosition();
    if (! position.hasValue())
        return reading;

    const auto bpm = position->getBpm();
    // A host may report nonsense; only a usable tempo is kept.
    const bool tempoUsable = bpm.hasValue() && std::isfinite (*bpm) && *bpm > 0.0;
    // An unusable tempo does not overwrite the last good one.
    if (tempoUsable)
        hostBpm.store (*bpm);

    if (const auto ppq = position->getPpqPosition(); bpm.hasValue() && ppq.hasValue())
    {
        // A position the host reports but that cannot be used is not position
        // 0: the block played somewhere unknown, and the oscilloscope must not
        // draw it at the start of its window.
        const double end = *ppq + numSamples * *bpm / (getSampleRate() * kSecondsPerMinute);
        // NaN stands for an unknown position. It compares unequal to everything, itself included,
        // so users of the value must test for it with std::isnan or std::isfinite.
        reading.positionAtBlockEnd = tempoUsable && std::isfinite (end) ? end
                                                                        : std::numeric_limits<double>::quiet_NaN();
    }

    // A host may report loop points while looping is switched off; they are taken over only when
    // it is on.
    if (const auto loop = position->getLoopPoints(); position->getIsLooping() && loop.hasValue())
    {
        const double length = loop->ppqEnd - loop->ppqStart;
        if (std::isfinite (length) && std::isfinite (loop->ppqStart))
        {
            reading.loopLength = length;
            reading.loopStart = loop->ppqStart;
        }
    }

    reading.playing = position->getIsPlaying();
    return reading;
}

//==============================================================================
juce::AudioProcessorEditor* OrvantaAudioProcessor::createEditor()
{
    // Sent when an editor is created, so opening the window again counts again.
    if (analyticsManager != nullptr)
        analyticsManager->trackEvent (AnalyticsEvent ("editor_opened"));
    // The caller takes ownership and deletes the editor, as JUCE prescribes.
    return new OrvantaAudioProcessorEditor (*this);
}

//==============================================================================
void OrvantaAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // Editors are created and deleted on the message thread only, so there the
    // active editor needs no lock. The callback lock would do harm: wrappers
    // hold it around every audio block, so the audio thread would wait while
    // the editor captures its views.
    if (auto* mm = juce::MessageManager::getInstanceWithoutCreating(); mm != nullptr && mm->isThisTheMessageThread())
        if (auto* editor = dynamic_cast<OrvantaAudioProcessorEditor*> (getActiveEditor()))
            editor->storeDisplayState();

    // The saved tree is a root with the version and up to two children, the parameters and the
    // display state. setStateInformation() finds the children by type, not by position.
    juce::ValueTree state (kPluginStateType);
    state.setProperty (kVersionProperty, kStateVersion, nullptr);
    state.appendChild (parameters.copyState(), nullptr);

    // A detached copy, so appending it here cannot move the live tree to another parent.
    if (auto display = getDisplayState(); display.isValid())
        state.appendChild (display, nullptr);

    // Writes the magic and the text length in front of the text, the very layout that
    // setStateInformation() checks.
    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void OrvantaAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // The block is outside input: anything short, foreign, truncated or
    // malformed is ignored as a whole, before anything changes.
    if (data == nullptr || sizeInBytes <= kStateHeaderBytes)
        return;

    // The length stored in the block is not believed until it is compared with the real size: a
    // block of 100 bytes can hold at most 92 bytes of text. The checks below read only within that
    // length.
    const auto textLength = juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, kStateLengthOffset));
    if (textLength == 0 || textLength > (juce::uint32) (sizeInBytes - kStateHeaderBytes))
        return;
    const auto* text = juce::addBytesToPointer (static_cast<const char*> (data), kStateHeaderBytes);
    if (! juce::CharPointer_UTF8::isValidString (text, (int) textLength))
        return;
    // A project handed on by someone else can be made to nest deep enough to
    // overflow the parser's stack, or wide enough to stall it: refused before
    // it is parsed, as any damage is.
    if (! StructureLimits::xmlIsWithin (text, textLength, StructureLimits::XmlLimits::forState()))
        return;

    // Also checks the magic at the start of the block, and gives null for a foreign block or text
    // that does not parse.
    auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr)
        return;

    const auto state = juce::ValueTree::fromXml (*xml);
    // The version must match exactly. A state without one reads as 0.
    if (! state.hasType (kPluginStateType) || ValueChecks::readInt (state.getProperty (kVersionProperty, 0)) != kStateVersion)
        return;

    // A copy, so that the clean-up below works on a tree of its own. A missing child gives an
    // invalid copy, and the whole state is refused.
    auto parameterState = state.getChildWithName (parameters.state.getType()).createCopy();
    if (! parameterState.isValid())
        return;

    // NaN or infinity from a host would reach the DSP; such a parameter takes
    // its default instead.
    ValueChecks::removeNonFiniteParameterValues (parameterState);
    // The first line that changes the processor. A new check that can refuse the state belongs
    // above it, or a bad block would be half applied.
    parameters.replaceState (parameterState);

    // "Display" wins over the older "DisplaySettings"; either is adopted as a
    // "Display" tree so the next restore still finds its child.
    auto display = state.getChildWithName (DisplayStateIds::display);
    if (! display.isValid())
        display = state.getChildWithName (DisplayStateIds::legacyDisplay);
    if (display.isValid())
    {
        // The type of a ValueTree cannot be changed, so the contents move into a new tree of the
        // current type. A state with neither child leaves the present display state in place.
        juce::ValueTree adopted (DisplayStateIds::display);
        adopted.copyPropertiesAndChildrenFrom (display, nullptr);
        DisplayState::normaliseTypes (adopted);
        setDisplayState (adopted);
    }

    // A project never reopens with the test signal running.
    if (auto* testParam = parameters.getParameter (ParameterIDs::testSignalEnable); testParam != nullptr
                                                                                   && testParam->getValue() > 0.0f)
        testParam->setValueNotifyingHost (0.0f);

    // Comes after both the restored parameters and the switched-off test signal, so it works from
    // the final values.
    parameterListener->syncAll();
    // Raised only when the whole state is in place, so whoever sees a new count finds the restored
    // values. The change message follows asynchronously on the message thread.
    stateGeneration.fetch_add (1);
    sendChangeMessage();
}

//==============================================================================
juce::ValueTree OrvantaAudioProcessor::getDisplayState() const
{
    const juce::ScopedLock sl (displayStateLock);
    // ValueTree objects share their data, so returning the member itself would let callers reach
    // the tree without the lock.
    return displayState.createCopy();
}

void OrvantaAudioProcessor::setDisplayState (const juce::ValueTree& newState)
{
    // Copied before the lock is taken, which keeps the time under it short. The caller's tree
    // stays independent: later edits to it do not show up here.
    auto copy = newState.createCopy();
    const juce::ScopedLock sl (displayStateLock);
    displayState = copy;
}

void OrvantaAudioProcessor::requestLoudnessReset()
{
    // The two meters are always reset together, so that their integrated values cover the same
    // stretch of audio. The mix meter acts on it in its next process().
    dsp.requestLoudnessReset();
    mixLoudness.requestReset();
}

float OrvantaAudioProcessor::getHeadroomDb()
{
    const float peak = getPeakDb();
    // The distance from the peak up to 0 dBFS: a peak of -6 dB leaves 6 dB, one of +2 dB gives -2.
    // Without a reading the answer is 0, as the negated marker would claim 100 dB.
    return peak <= LoudnessMeter::kNoReading ? 0.0f : -peak;
}

void OrvantaAudioProcessor::setAuditionBandPass (bool enabled, float centreHz, float q)
{
    // The last argument is the notch switch, which is always off here. Filter B, set below, can be
    // either kind.
    dsp.getAuditionFilterA().setSettings (enabled, centreHz, q, false);
}

void OrvantaAudioProcessor::setAuditionFilter (bool enabled, float centreHz, float q, bool notch)
{
    dsp.getAuditionFilterB().setSettings (enabled, centreHz, q, notch);
}

void OrvantaAudioProcessor::setChannelMode (int mode)
{
    dsp.setChannelMode (mode);
    // The value kept for the project is 1 to 3, or 0 for anything else; a mode of 7 is stored as
    // 0.
    const int stored = (mode >= 1 && mode <= 3) ? mode : 0;
    const juce::ScopedLock sl (displayStateLock);
    // Lives in the display state, so it is saved with the project and replaced as a whole when
    // setDisplayState() brings in another tree.
    displayState.setProperty (DisplayStateIds::channelMode, stored, nullptr);
}

void OrvantaAudioProcessor::setPrimaryVisible (bool visible)
{
    const juce::ScopedLock sl (displayStateLock);
    displayState.setProperty (DisplayStateIds::primaryVisible, visible, nullptr);
}

bool OrvantaAudioProcessor::isPrimaryVisible()
{
    const juce::ScopedLock sl (displayStateLock);
    // Visible unless the state says otherwise, which covers a new instance and a saved state
    // without this property.
    return (bool) displayState.getProperty (DisplayStateIds::primaryVisible, true);
}

void OrvantaAudioProcessor::setSecondaryVisible (bool visible)
{
    const juce::ScopedLock sl (displayStateLock);
    // Changes only what is remembered for the display; neither the audio nor the broadcasts in
    // processBlock() look at it.
    displayState.setProperty (DisplayStateIds::secondaryVisible, visible, nullptr);
}

bool OrvantaAudioProcessor::isSecondaryVisible()
{
    const juce::ScopedLock sl (displayStateLock);
    return (bool) displayState.getProperty (DisplayStateIds::secondaryVisible, true);
}

} // namespace orvanta

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The entry point that JUCE's plug-in wrappers call, which is why it stands outside the
    // namespace. The wrapper owns the returned processor and deletes it.
    return new orvanta::OrvantaAudioProcessor();
}
