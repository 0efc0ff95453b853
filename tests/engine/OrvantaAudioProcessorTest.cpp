/*
 * Exercises the plugin processor the way a host and an editor would: parameters, bus layouts,
 * saved state, display state and audio blocks. The parameter tests change a value and read it back
 * from the DSP, or shift the DSP on purpose and demand that it is brought back. The block tests
 * prepare the processor, attach sinks or a play head, push buffers through it, then read the
 * altered buffer, the sinks' records and the load statistics. A play head or the listening switch
 * stays in force between the blocks of a test, so the order of calls matters.
 */
#include "engine/ParameterIDs.h"
#include "support/FakePlayHead.h"
#include "support/ProcessorFixture.h"
#include "support/TestSinks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orvanta::test
{

//==============================================================================
class ParametersTest : public ProcessorFixture
{
};

// Row order is part of the check: entry i must be the same object as the processor's i-th
// parameter, so adding, removing or moving a parameter means editing this table in step. Values
// are in the parameter's own units, such as 1000 for the frequency, not the 0 to 1 a host
// automates.
TEST_F (ParametersTest, FreshProcessorHasTheDocumentedDefaults)
{
    struct Expected
    {
        const char* id;
        const char* name;
        float value;
        bool automatable;
    };
    const Expected table[] = {
        { ParameterIDs::gain, "Gain", 0.0f, true },
        { ParameterIDs::dryWet, "Dry/Wet", 100.0f, true },
        { ParameterIDs::bypass, "Bypass", 0.0f, true },
        { ParameterIDs::outputPrimaryEnable, "mid", 1.0f, true },
        { ParameterIDs::outputSecondaryEnable, "Side", 1.0f, true },
        { ParameterIDs::transientLength, "Transient Length", 1.0f, true },
        { ParameterIDs::testSignalEnable, "Test Signal", 0.0f, false },
        { ParameterIDs::testSignalType, "Test Type", 0.0f, false },
        { ParameterIDs::testSignalFreq, "Test Freq", 1000.0f, false },
        { ParameterIDs::testSignalLevelDb, "Test Level", -18.0f, false },
        { ParameterIDs::testSignalStereoMode, "Stereo", 0.0f, false },
        { ParameterIDs::testSignalSweepRate, "Sweep Rate", 10.0f, false },
        { ParameterIDs::testSignalDcOffset, "DC Offset", 0.0f, false },
    };

    const auto& all = processor->getParameters().processor.getParameters();
    // A wrong count ends the test here, because the loop below indexes both the table and the list
    // up to 12.
    ASSERT_EQ (all.size(), 13);

    for (int i = 0; i < 13; ++i)
    {
        const auto& e = table[i];
        auto* p = processor->getParameters().getParameter (e.id);
        ASSERT_NE (p, nullptr) << e.id;
        EXPECT_EQ (p, all[i]) << e.id << " is out of order";
        EXPECT_EQ (p->getName (100), e.name);
        EXPECT_NEAR (processor->getParameters().getRawParameterValue (e.id)->load(), e.value, 1.0e-4f) << e.id;
        EXPECT_EQ (p->isAutomatable(), e.automatable) << e.id;
        EXPECT_EQ (p->getVersionHint(), 1);
    }
}

TEST_F (ParametersTest, RangesMapAsDocumented)
{
    auto& params = processor->getParameters();
    auto* freq = dynamic_cast<juce::RangedAudioParameter*> (params.getParameter (ParameterIDs::testSignalFreq));
    ASSERT_NE (freq, nullptr);
    EXPECT_NEAR (freq->convertFrom0to1 (0.5f), 1000.0f, 0.5f);

    auto* dc = dynamic_cast<juce::RangedAudioParameter*> (params.getParameter (ParameterIDs::testSignalDcOffset));
    ASSERT_NE (dc, nullptr);
    EXPECT_NEAR (dc->convertFrom0to1 (0.5f), 0.0f, 1.0e-6f);
    // The curve must mirror around zero: the value a quarter of the way up is the negative of the
    // one at three quarters. The round trip after it shows that the range does not snap coarsely;
    // with steps of 0.1, 1.23 would come back as 1.2 and miss the tolerance.
    EXPECT_NEAR (dc->convertFrom0to1 (0.25f), -dc->convertFrom0to1 (0.75f), 0.011f);
    EXPECT_NEAR (dc->convertFrom0to1 (dc->convertTo0to1 (1.23f)), 1.23f, 1.0e-4f);

    EXPECT_EQ (params.getParameter (ParameterIDs::gain)->getLabel(), " dB");
    EXPECT_EQ (params.getParameter (ParameterIDs::testSignalLevelDb)->getLabel(), " dBFS");
}

TEST_F (ParametersTest, ListenerForwardsMappedValuesToTheDsp)
{
    prepare (false);
    auto& dsp = processor->getDSP();

    setParameter (ParameterIDs::dryWet, 50.0f);
    EXPECT_FLOAT_EQ (dsp.getWetProportion(), 0.5f);

    setParameter (ParameterIDs::bypass, 1.0f);
    EXPECT_TRUE (dsp.isBypassed());

    setParameter (ParameterIDs::gain, -6.0f);
    EXPECT_NEAR (dsp.getGainLinear(), std::pow (10.0f, -6.0f / 20.0f), 1.0e-5f);

    setParameter (ParameterIDs::outputSecondaryEnable, 0.0f);
    EXPECT_FALSE (dsp.isSecondaryOutputEnabled());
    EXPECT_TRUE (dsp.isPrimaryOutputEnabled());

    setParameter (ParameterIDs::transientLength, 2.0f);
    // One-pole coefficient for a time constant given in milliseconds: 2 ms at 48 kHz is 96
    // samples, so the result is 1 - e^(-1/96), about 0.01036.
    const float expected = 1.0f - std::exp (-1.0f / (48000.0f * 2.0f * 0.001f));
    EXPECT_NEAR (dsp.getFastCoefficient(), expected, 1.0e-6f);
}

namespace
{
/** Sets every value the listener forwards directly on the DSP, behind the
    parameters' back, to something the parameter does not hold. */
void moveDspAwayFromTheParameters (OrvantaAudioProcessor& processor)
{
    auto& dsp = processor.getDSP();
    const auto value = [&] (const char* id) { return processor.getParameters().getRawParameterValue (id)->load(); };
    // The targets are worked out from the current parameter values, because a fixed one could
    // match by chance and hide a missing sync. With the gain parameter at -6 the DSP gets 1 dB.
    dsp.setGainDb (value (ParameterIDs::gain) + 7.0f);
    // Picks the far side of the mix: a parameter at 40 gives 0.9 instead of 0.4, one at 70 gives
    // 0.1 instead of 0.7.
    dsp.setDryWet (value (ParameterIDs::dryWet) > 50.0f ? 0.1f : 0.9f);
    dsp.setBypass (value (ParameterIDs::bypass) < 0.5f);
    dsp.setPrimaryOutputEnabled (value (ParameterIDs::outputPrimaryEnable) < 0.5f);
    dsp.setSecondaryOutputEnabled (value (ParameterIDs::outputSecondaryEnable) < 0.5f);
    // Adding keeps the length positive. The DSP ignores a length of zero or less and would then
    // stay in step with the parameter.
    dsp.setTransientLengthMs (value (ParameterIDs::transientLength) + 5.0f);
}

/** The DSP holds what each of the six parameters it follows says. */
void expectDspAtTheParameters (OrvantaAudioProcessor& processor)
{
    const auto& dsp = processor.getDSP();
    const auto value = [&] (const char* id) { return processor.getParameters().getRawParameterValue (id)->load(); };
    EXPECT_NEAR (dsp.getGainLinear(), std::pow (10.0f, value (ParameterIDs::gain) / 20.0f), 1.0e-5f);
    EXPECT_FLOAT_EQ (dsp.getWetProportion(), value (ParameterIDs::dryWet) / 100.0f);
    EXPECT_EQ (dsp.isBypassed(), value (ParameterIDs::bypass) > 0.5f);
    EXPECT_EQ (dsp.isPrimaryOutputEnabled(), value (ParameterIDs::outputPrimaryEnable) > 0.5f);
    EXPECT_EQ (dsp.isSecondaryOutputEnabled(), value (ParameterIDs::outputSecondaryEnable) > 0.5f);
    // The rate comes from the processor, so it must have been prepared before this helper runs. A
    // length of 3 ms at 48 kHz gives 144 samples.
    const float samples = (float) processor.getSampleRate() * value (ParameterIDs::transientLength) * 0.001f;
    EXPECT_NEAR (dsp.getFastCoefficient(), 1.0f - std::exp (-1.0f / samples), 1.0e-6f);
}
} // namespace

TEST_F (ParametersTest, SyncAllBringsTheDspBackToEveryParameter)
{
    prepare (false);
    setParameter (ParameterIDs::gain, -6.0f);
    setParameter (ParameterIDs::dryWet, 40.0f);
    setParameter (ParameterIDs::bypass, 1.0f);
    setParameter (ParameterIDs::outputPrimaryEnable, 0.0f);
    setParameter (ParameterIDs::transientLength, 3.0f);

    // No parameter changes, so no listener fires: only the sync can act.
    moveDspAwayFromTheParameters (*processor);
    processor->getParameterListener()->syncAll();
    expectDspAtTheParameters (*processor);
}

TEST_F (ParametersTest, RestoringTheSameValuesStillResyncsTheDsp)
{
    prepare (false);
    setParameter (ParameterIDs::gain, -4.5f);
    setParameter (ParameterIDs::dryWet, 70.0f);
    setParameter (ParameterIDs::outputSecondaryEnable, 0.0f);
    setParameter (ParameterIDs::transientLength, 2.5f);
    juce::MemoryBlock state;
    // The state has to be saved after the parameters are set and before the DSP is moved, so that
    // restoring it asks for just the values already in place.
    processor->getStateInformation (state);

    // A restore of the values the parameters already hold changes no
    // parameter and fires no listener.
    moveDspAwayFromTheParameters (*processor);
    processor->setStateInformation (state.getData(), (int) state.getSize());
    expectDspAtTheParameters (*processor);
}

//==============================================================================
TEST (ProcessorLayoutTest, AcceptsAndRejectsLayouts)
{
    OrvantaAudioProcessor processor;
    const auto stereo = juce::AudioChannelSet::stereo();
    const auto mono = juce::AudioChannelSet::mono();
    const auto off = juce::AudioChannelSet::disabled();

    struct Case
    {
        juce::AudioChannelSet in, sidechain, out;
        // With twoInputs false the sidechain entry is not added at all, which separates a layout
        // that lacks the bus from one that has it disabled. Both have to be accepted.
        bool twoInputs, accepted;
        const char* what;
    };
    const Case cases[] = {
        { stereo, off, stereo, false, true, "stereo in and out without a sidechain bus" },
        { stereo, off, stereo, true, true, "disabled sidechain" },
        { stereo, stereo, stereo, true, true, "stereo sidechain" },
        { mono, off, mono, true, false, "mono output" },
        { mono, off, stereo, true, false, "mono input under stereo output" },
        { stereo, mono, stereo, true, false, "mono sidechain" },
    };

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        if (c.twoInputs)
            layout.inputBuses.add (c.sidechain);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor.isBusesLayoutSupported (layout), c.accepted) << c.what;
    }

    EXPECT_EQ (processor.getName(), "Orvanta");
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (true, 1)->getName(), "Sidechain");
    EXPECT_FALSE (processor.getBus (true, 1)->isEnabledByDefault());
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
}

//==============================================================================
class ChannelDisplayStateTest : public ProcessorFixture
{
};

TEST_F (ChannelDisplayStateTest, ModeAndVisibilityLiveInTheDisplayState)
{
    EXPECT_TRUE (processor->isPrimaryVisible());
    EXPECT_TRUE (processor->isSecondaryVisible());

    // An index that is not a mode reaches the DSP as given, while the display state stores 0. That
    // fits how the DSP treats 7, which it runs as Mid/Side, the same as mode 0.
    processor->setChannelMode (7);
    EXPECT_EQ (processor->getDSP().getChannelMode(), 7);
    EXPECT_EQ ((int) processor->getDisplayState().getProperty ("channelMode"), 0);

    processor->setChannelMode (2);
    EXPECT_EQ ((int) processor->getDisplayState().getProperty ("channelMode"), 2);

    processor->setSecondaryVisible (false);
    EXPECT_FALSE (processor->isSecondaryVisible());
    EXPECT_TRUE (processor->isPrimaryVisible());
}

//==============================================================================
class ProcessBlockTest : public ProcessorFixture
{
};

// An empty block must leave no trace: no load measurement, no audio and no transport call,
// although a sink is attached and the processor is prepared.
TEST_F (ProcessBlockTest, ZeroSampleBlockDoesNothing)
{
    prepare (true);
    CountingSink sink;
    processor->addAudioDataSink (&sink, SinkFeed::Analysis);
    auto block = makeBlock (0, 0.0f);
    process (block);
    EXPECT_EQ (processor->loadStats.blockCount, 0);
    EXPECT_EQ (sink.audioBlocks, 0);
    EXPECT_EQ (sink.transportCalls, 0);
}

TEST_F (ProcessBlockTest, SidechainPresenceIsDetectedPerBlock)
{
    prepare (true);
    auto block = makeBlock (64, 0.1f, 0.1f);
    process (block);
    EXPECT_TRUE (processor->sidechainActive.load());
    EXPECT_TRUE (processor->secondaryActive.load());

    // The same processor is prepared again without a sidechain. Both flags have to drop with the
    // next block, so a flag that is only ever raised would fail here.
    prepare (false);
    auto plain = makeBlock (64, 0.1f);
    process (plain);
    EXPECT_FALSE (processor->sidechainActive.load());
    EXPECT_FALSE (processor->secondaryActive.load());
}

TEST_F (ProcessBlockTest, HostsThatBreakTheirPromisesAreSurvived)
{
    // Announces at most 256 samples per block and then sends 4096, sixteen times as many.
    // Listening is on, so the crossfade to the sidechain has to cope with the excess too.
    prepare (true, kSampleRate, 256);
    CountingSink sink;
    processor->addAudioDataSink (&sink, SinkFeed::Analysis);
    processor->addGhostDataSink (&sink);
    processor->referenceListening = true;

    // Larger than announced, while listening to the sidechain.
    auto big = makeBlock (4096, 0.25f, 0.5f);
    process (big);
    EXPECT_EQ (sink.lastSamples, 4096);
    for (int i = 0; i < 4096; i += 97)
        ASSERT_TRUE (std::isfinite (big.getSample (0, i)));

    // A host that passes only the main channels although the sidechain is on.
    juce::AudioBuffer<float> twoChannels (2, 128);
    twoChannels.clear();
    process (twoChannels);

    // A host that passes a single channel.
    juce::AudioBuffer<float> oneChannel (1, 128);
    oneChannel.clear();
    process (oneChannel);

    // Each of these blocks still reached the statistics.
    EXPECT_EQ (processor->loadStats.blockCount, 3);
}

TEST_F (ProcessBlockTest, PrepareWithZeroMaximumStillProcesses)
{
    prepare (false, kSampleRate, 0);
    auto block = makeBlock (32, 0.5f);
    process (block);
    EXPECT_NEAR (block.getSample (1, 31), 0.5f, 1.0e-6f);
}

TEST_F (ProcessBlockTest, TransportReachesSinksAtBlockEnd)
{
    prepare (false);
    CountingSink sink;
    processor->addAudioDataSink (&sink, SinkFeed::Analysis);
    FakePlayHead head;
    processor->setPlayHead (&head);

    head.info.setBpm (120.0);
    head.info.setPpqPosition (4.0);
    head.info.setIsPlaying (true);
    head.info.setIsLooping (true);
    head.info.setLoopPoints (juce::AudioPlayHead::LoopPoints { 8.0, 16.0 });

    auto block = makeBlock (kBlockSize, 0.0f);
    process (block);
    // 512 samples at 48 kHz and 120 bpm are 0.0213... quarter notes.
    EXPECT_NEAR (sink.lastPosition, 4.0 + 512.0 * 120.0 / (48000.0 * 60.0), 1.0e-9);
    EXPECT_TRUE (sink.lastPlaying);
    EXPECT_DOUBLE_EQ (sink.lastLoopLength, 8.0);
    EXPECT_DOUBLE_EQ (sink.lastLoopStart, 8.0);
    EXPECT_DOUBLE_EQ (processor->hostBpm.load(), 120.0);

    // A host that reports no tempo or no position gets 0; one that reports
    // values that cannot be used gets an unknown (NaN) position, so no view
    // takes the block for one that played at 0.
    struct Bad
    {
        std::optional<double> bpm, ppq;
        bool positionKnown;
        const char* what;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Bad cases[] = { { std::nullopt, 4.0, true, "no tempo" },
                          { 90.0, std::nullopt, true, "no position" },
                          { nan, 4.0, false, "NaN tempo" },
                          { inf, 4.0, false, "infinite tempo" },
                          { 0.0, 4.0, false, "tempo 0" },
                          { -90.0, 4.0, false, "negative tempo" },
                          { 90.0, nan, false, "NaN position" },
                          { 90.0, inf, false, "infinite position" } };

    for (const auto& c : cases)
    {
        // Seeding 100 shows whether the block wrote a tempo: a missing, NaN or infinite one must
        // leave it alone. For 0 and -90 the test only asks that the stored tempo is finite.
        processor->hostBpm = 100.0;
        head.info = {};
        head.info.setIsPlaying (true);
        if (c.bpm)
            head.info.setBpm (*c.bpm);
        if (c.ppq)
            head.info.setPpqPosition (*c.ppq);
        auto b = makeBlock (kBlockSize, 0.0f);
        process (b);
        // Without a tempo the position cannot be advanced across the block, so even a reported 4.0
        // comes out as exactly 0.
        if (c.positionKnown)
            EXPECT_EQ (sink.lastPosition, 0.0) << c.what;
        else
            EXPECT_TRUE (std::isnan (sink.lastPosition)) << c.what;
        EXPECT_TRUE (sink.lastPlaying) << c.what;
        EXPECT_TRUE (std::isfinite (processor->hostBpm.load())) << c.what;
        if (! c.bpm || ! std::isfinite (*c.bpm))
            EXPECT_EQ (processor->hostBpm.load(), 100.0) << c.what;
    }

    // The play head now gives no position at all. Its info still says playing from the last case,
    // so a false playing flag proves that this stale data was not used.
    head.hasPosition = false;
    auto b = makeBlock (kBlockSize, 0.0f);
    process (b);
    EXPECT_EQ (sink.lastPosition, 0.0);
    EXPECT_FALSE (sink.lastPlaying);

    processor->setPlayHead (nullptr);
    process (b);
    // One block in the first part, eight cases, one block without a position and one without a
    // play head make 11, so sinks get a transport call even when there is no transport to report.
    EXPECT_EQ (sink.transportCalls, 11);
}

TEST_F (ProcessBlockTest, LoudnessResetsOnceWhenTransportStarts)
{
    constexpr int tenthOfASecond = 4800;
    prepare (false, kSampleRate, tenthOfASecond);
    FakePlayHead head;
    processor->setPlayHead (&head);
    processor->resetLoudnessOnPlay = true;

    // A 1 kHz sine: a whole number of periods per block, so every block is the same.
    auto run = [this] (int blocks)
    {
        for (int i = 0; i < blocks; ++i)
        {
            auto b = makeBlock (tenthOfASecond, 0.0f);
            const float step = juce::MathConstants<float>::twoPi * 1000.0f / 48000.0f;
            for (int ch = 0; ch < 2; ++ch)
                for (int n = 0; n < tenthOfASecond; ++n)
                    b.setSample (ch, n, 0.1f * std::sin (step * (float) n));
            process (b);
        }
    };

    head.info.setIsPlaying (false);
    run (20);
    ASSERT_GT (processor->getIntegratedLufs(), -100.0f);

    // The first playing block resets: the integrated reading restarts.
    head.info.setIsPlaying (true);
    run (1);
    EXPECT_EQ (processor->getIntegratedLufs(), -100.0f);
    // Momentary loudness shows a value at the same moment, so the -100 above belongs to the
    // integrated reading alone and not to a meter that got no signal.
    EXPECT_GT (processor->getMomentaryLufs(), -100.0f);

    // Later playing blocks do not reset again: the reading returns after 1 s and stays.
    run (9);
    // One plus nine blocks of 100 ms make one second of playing. If each playing block reset the
    // meter, the reading would still be at -100 here.
    EXPECT_GT (processor->getIntegratedLufs(), -100.0f);
    run (20);
    EXPECT_GT (processor->getIntegratedLufs(), -100.0f);
}

TEST_F (ProcessBlockTest, ListeningCrossfadesToTheSidechainOver10ms)
{
    prepare (true, kSampleRate, 480);
    CountingSink analysis, monitor;
    processor->addAudioDataSink (&analysis, SinkFeed::Analysis);
    processor->addAudioDataSink (&monitor, SinkFeed::Monitor);

    processor->referenceListening = true;
    // 10 ms at 48 kHz = 480 samples: the ramp ends with this block.
    auto block = makeBlock (480, 1.0f, 0.0f);
    // After n + 1 samples the input weighs 1 - (n + 1) / 480, so sample 239 stands at one half and
    // sample 479, the last, at 0.
    process (block);

    // Linear from input towards the (silent) sidechain.
    EXPECT_NEAR (block.getSample (0, 239), 0.5f, 0.01f);
    EXPECT_NEAR (block.getSample (0, 479), 0.0f, 1.0e-5f);
    // Analysis sinks keep the input as it came in; monitor sinks get what is heard.
    EXPECT_FLOAT_EQ (analysis.lastLastSample, 1.0f);
    EXPECT_NEAR (monitor.lastLastSample, 0.0f, 1.0e-5f);

    // Without a secondary signal nothing is crossfaded.
    prepare (false, kSampleRate, 480);
    // Listening is still switched on at this point; it is the missing sidechain that keeps the
    // input at 1.0 right to the last sample.
    auto plain = makeBlock (480, 1.0f);
    process (plain);
    EXPECT_FLOAT_EQ (plain.getSample (0, 479), 1.0f);
}

TEST_F (ProcessBlockTest, AOneChannelGhostFadesTheSecondChannelToSilence)
{
    // A host that passes only one of the two sidechain channels it promised:
    // while listening the first channel crossfades to that one, and the second,
    // which has no ghost of its own, fades to silence rather than to a copy.
    prepare (true, kSampleRate, 480);
    processor->referenceListening = true;

    // Two main channels plus one sidechain channel. 960 samples are twice the prepared size and
    // twice the 480-sample ramp, so the second half shows the state after the fade.
    juce::AudioBuffer<float> block (3, 960);
    block.clear();
    juce::FloatVectorOperations::fill (block.getWritePointer (0), 0.25f, 960);
    juce::FloatVectorOperations::fill (block.getWritePointer (1), 0.125f, 960);
    juce::FloatVectorOperations::fill (block.getWritePointer (2), 0.5f, 960);
    process (block);

    // Half way, channel 0 is the mean of 0.25 and 0.5, which is 0.375, and channel 1 is half of
    // 0.125, which is 0.0625. Three different levels make a mix-up of channels visible.
    EXPECT_NEAR (block.getSample (0, 239), 0.375f, 0.01f);
    EXPECT_NEAR (block.getSample (1, 239), 0.0625f, 0.01f);
    EXPECT_FLOAT_EQ (block.getSample (0, 959), 0.5f);
    EXPECT_EQ (block.getSample (1, 959), 0.0f);
}

TEST_F (ProcessBlockTest, LoadStatisticsFollowTheBlocks)
{
    prepare (false);
    for (int i = 0; i < 5; ++i)
    {
        auto b = makeBlock (kBlockSize, 0.1f);
        process (b);
    }
    EXPECT_EQ (processor->loadStats.blockCount, 5);
    EXPECT_GT (processor->loadStats.peakMs.load(), 0.0);
    // The average climbs from 0 by a small share of each reading, so it cannot overtake the
    // largest one.
    EXPECT_GE (processor->loadStats.peakMs.load(), processor->loadStats.averageMs.load());
    EXPECT_GT (processor->loadStats.loadPercent.load(), 0.0);

    processor->loadStats.resetAll();
    EXPECT_EQ (processor->loadStats.blockCount, 0);
    EXPECT_EQ (processor->loadStats.peakMs.load(), 0.0);
}

TEST (ProcessingLoadStatsTest, ZeroSampleRateContributesNoLoad)
{
    ProcessingLoadStats stats;
    // An infinite time budget is what a block length divided by a zero sample rate gives. 2 /
    // infinity is 0, so the load stays at 0, while the 2 ms still count towards the average and
    // the peak.
    stats.record (2.0, std::numeric_limits<double>::infinity());
    EXPECT_EQ (stats.loadPercent.load(), 0.0);
    EXPECT_DOUBLE_EQ (stats.averageMs.load(), 0.02);
    stats.record (1.0, 10.0);
    EXPECT_DOUBLE_EQ (stats.peakMs.load(), 2.0);
    // One hundredth of each new reading enters a smoothed value. The first call moved the average
    // from 0 to 0.01 * 2.0 = 0.02; here 1 ms out of 10 ms is 10 percent, so the load moves from 0
    // to 0.1.
    EXPECT_DOUBLE_EQ (stats.loadPercent.load(), 0.1);
    EXPECT_EQ (stats.blockCount.load(), 2);
}

} // namespace orvanta::test
