#pragma once

#include "engine/AudioSinks.h"
#include "engine/DataSinkRegistry.h"
#include "engine/EngineInterfaces.h"
#include "engine/OrvantaDSP.h"
#include "engine/ParameterListener.h"
#include "engine/ReferencePlayer.h"
#include "engine/TestSignalGenerator.h"
#include "services/AnalyticsManager.h"
#include "services/UpdateChecker.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

namespace orvanta
{

/** The single audio processor: buses, the thirteen parameters, the display
    state, the monitoring chain and the registry through which the views
    receive audio. Only the editor holds the processor itself; everyone else
    gets one of its small interfaces. */
class OrvantaAudioProcessor : public juce::AudioProcessor,
                              public juce::ChangeBroadcaster,
                              public IPeakLevelSource,
                              public ILufsSource,
                              public IChannelDisplayState
{
public:
    OrvantaAudioProcessor();
    ~OrvantaAudioProcessor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    //==============================================================================
    const juce::String getName() const override { return "Orvanta"; }
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& block, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    void reset() override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    // Sink registry (message thread; each waits for the registry's lock)
    /** A sink added after the processor was prepared is told the current rate
        at once: the registry itself announces it only from prepareToPlay. */
    void addAudioDataSink (IAudioDataSink* sink, SinkFeed feed);
    void removeAudioDataSink (IAudioDataSink* sink) { sinkRegistry.removeAudioSink (sink); }
    void addGhostDataSink (IGhostDataSink* sink) { sinkRegistry.addGhostSink (sink); }
    void removeGhostDataSink (IGhostDataSink* sink) { sinkRegistry.removeGhostSink (sink); }

    //==============================================================================
    // IPeakLevelSource
    float getMidPeakDb() override { return dsp.getMidPeakDb(); }
    float getSidePeakDb() override { return dsp.getSidePeakDb(); }

    // ILufsSource: plain reads of what the audio thread last wrote; any thread.
    float getMomentaryLufs() override { return dsp.getLoudnessMeter().getMomentaryLufs(); }
    float getShortTermLufs() override { return dsp.getLoudnessMeter().getShortTermLufs(); }
    float getIntegratedLufs() override { return dsp.getLoudnessMeter().getIntegratedLufs(); }
    float getMixIntegratedLufs() override { return mixLoudness.getIntegratedLufs(); }
    float getPeakDb() override { return dsp.getLoudnessMeter().getPeakDb(); }
    float getPeakToShortTermRatio() override { return dsp.getLoudnessMeter().getPeakToShortTermRatio(); }
    float getCrestFactorDb() override { return dsp.getLoudnessMeter().getCrestFactorDb(); }
    float getHeadroomDb() override;
    float getLoudnessRange() override { return dsp.getLoudnessMeter().getLoudnessRange(); }
    float getMaxMomentaryLufs() override { return dsp.getLoudnessMeter().getMaxMomentaryLufs(); }
    float getMaxShortTermLufs() override { return dsp.getLoudnessMeter().getMaxShortTermLufs(); }
    float getMaxPeakDb() override { return dsp.getLoudnessMeter().getMaxPeakDb(); }
    float getPeakToLoudnessRatio() override { return dsp.getLoudnessMeter().getPeakToLoudnessRatio(); }
    float getDcOffsetDb() override { return dsp.getDcLevelDb(); }
    int copyShortTermHistory (float* destination, int maxCount) override
    {
        return dsp.getLoudnessMeter().copyShortTermHistory (destination, maxCount);
    }
    void requestLoudnessReset() override;

    // IChannelDisplayState (message thread)
    void setChannelMode (int mode) override;
    void setPrimaryVisible (bool visible) override;
    bool isPrimaryVisible() override;
    void setSecondaryVisible (bool visible) override;
    bool isSecondaryVisible() override;

    //==============================================================================
    // Audition filters (message thread, no lock): the audio thread takes the
    // settings at its next block.

    /** Audition filter A, the frequency audition: always a band-pass. */
    void setAuditionBandPass (bool enabled, float centreHz, float q);
    /** Audition filter B, the band audition: a band-pass, or a notch when rejecting. */
    void setAuditionFilter (bool enabled, float centreHz, float q, bool notch);

    //==============================================================================
    /** A deep copy of the display state. A host may save the state off the
        message thread while the editor replaces the tree, so every access goes
        through a lock that the audio thread never takes. */
    juce::ValueTree getDisplayState() const;
    /** Replaces the display state by a deep copy of the tree. */
    void setDisplayState (const juce::ValueTree& newState);

    juce::AudioProcessorValueTreeState& getParameters() noexcept { return parameters; }
    OrvantaDSP& getDSP() noexcept { return dsp; }
    const TestSignalGenerator& getTestSignal() const noexcept { return testSignal; }
    DataSinkRegistry& getSinkRegistry() noexcept { return sinkRegistry; }
    ParameterListener* getParameterListener() noexcept { return parameterListener.get(); }
    /** The usage-event sender; null when none was created, and callers then
        skip their events. */
    AnalyticsManager* getAnalyticsManager() const noexcept { return analyticsManager.get(); }
    /** The editor sets and clears its result callback here. */
    UpdateChecker& getUpdateChecker() noexcept { return updateChecker; }

    /** Keeps what an editor set up for the whole process alive until this
        processor is destroyed: a host may hide an editor and show it again,
        or deliver window events after it closed, so such things live until
        the last processor that had an editor is gone. Message thread. */
    void keepUntilDestroyed (std::shared_ptr<void> resource);

    //==============================================================================
    // Fields shared with the editor. Every one is an atomic: the audio thread
    // reads or writes each once per block.

    /** Counts accepted state restores; an editor only stores its display state
        while the generation it recorded is the current one. */
    std::atomic<int> stateGeneration { 0 };
    /** Block timing for the performance display. */
    ProcessingLoadStats loadStats;
    /** The user listens to the secondary signal in place of the input. */
    std::atomic<bool> referenceListening { false };
    std::atomic<ReferenceSource> referenceSource { ReferenceSource::Sidechain };
    /** Plays the loaded reference region on the audio thread; the reference
        strip hands it buffers and sets its play flag and gain. */
    ReferencePlayer referencePlayer;
    /** The last block came with a sidechain bus of at least one channel. */
    std::atomic<bool> sidechainActive { false };
    /** The last block had a secondary signal (reference playback or sidechain). */
    std::atomic<bool> secondaryActive { false };
    /** Last tempo the host reported, beats per minute. */
    std::atomic<double> hostBpm { 120.0 };
    /** Reset the loudness meter when the host transport starts. */
    std::atomic<bool> resetLoudnessOnPlay { false };

private:
    /** A view of one input bus's channels in the host's block, limited to the
        channels the host really passed. Refers to existing memory. */
    juce::AudioBuffer<float> inputBusView (juce::AudioBuffer<float>& block, int busIndex) const;

    struct TransportReading
    {
        double positionAtBlockEnd = 0.0;
        bool playing = false;
        double loopLength = 0.0;
        double loopStart = 0.0;
    };
    TransportReading readTransport (int numSamples);

    void crossfadeToGhost (juce::AudioBuffer<float>& mainBus, const juce::AudioBuffer<float>& ghost, int numSamples);

    static constexpr double kCrossfadeSeconds = 0.01;
    static constexpr int kStateVersion = 1;

    //==============================================================================
    // First: released after everything else of the processor.
    std::vector<std::shared_ptr<void>> keptForLifetime;

    juce::AudioProcessorValueTreeState parameters;

    juce::CriticalSection displayStateLock;
    juce::ValueTree displayState;

    OrvantaDSP dsp;
    std::unique_ptr<ParameterListener> parameterListener;
    DataSinkRegistry sinkRegistry;

    // The two network threads: declared here so that the update checker stops
    // first and the usage-event sender next, each cancelling its request.
    std::unique_ptr<AnalyticsManager> analyticsManager;
    UpdateChecker updateChecker { kProductVersion };
    /** Replaces the input while "testSignalEnable" is on; audio thread. */
    TestSignalGenerator testSignal;

    /** Raw values of the test-signal parameters, read on the audio thread: the
        switch, and the six the generator reads, set once at construction. */
    std::atomic<float>* testSignalEnable = nullptr;
    TestSignalParameterValues testSignalParameters;

    /** Two channels the reference player renders into; sized at prepare. */
    juce::AudioBuffer<float> referenceScratch;
    /** The input as it came in, for Analysis sinks while the crossfade runs. */
    juce::AudioBuffer<float> analysisScratch;

    /** The input as it comes in, before the reference joins it: what MATCH
        compares the reference with. Prepared with the monitoring chain's meter
        and reset with it; audio thread. */
    LoudnessMeter mixLoudness;

    /** 0 = input heard, 1 = secondary signal heard; glides over 10 ms. */
    juce::LinearSmoothedValue<float> crossfadeRamp;
    /** Host transport state of the previous block; audio thread only. */
    bool wasPlaying = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvantaAudioProcessor)
};

} // namespace orvanta
