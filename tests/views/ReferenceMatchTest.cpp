// MATCH with the processor and the reference strip wired as the editor wires
// them: the strip's real loader and the processor's player, white noise fed
// in blocks as hosts pass them, and what the processor sends out measured as
// a listener hears it. Whatever the monitor chain does after the point where
// the reference meets the mix, it does to both, so after MATCH both are heard
// alike.

#include "engine/LoudnessMeter.h"
#include "engine/ParameterIDs.h"
#include "support/ProcessorFixture.h"
#include "support/UiTestHelpers.h"
#include "views/ReferenceTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace orvanta::test
{

namespace
{
constexpr double kRate = 48000.0;
constexpr int kMaxBlock = 4096;
/** Host block sizes, taken in turn. */
constexpr int kBlockSizes[] = { 64, 512, 4096, 100, 1024, 480, 2048 };
/** The strip's timer, in samples of audio between two ticks. */
constexpr int kTickSamples = (int) (kRate * ReferencePanel::kTimerIntervalMs / 1000);
constexpr double kHeardSeconds = 12.0;
constexpr float kHeardToleranceLu = 0.3f;
/** Uniform noise: the reference file about 12 dB above the input. */
constexpr float kInputAmplitude = 0.1f;
constexpr float kReferenceAmplitude = 0.4f;

/** 24-bit stereo white noise at 48 kHz, the channels independent. */
bool writeNoiseWav (const juce::File& file, double seconds, float amplitude)
{
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    if (! stream->openedOk())
        return false;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), kRate, 2, 24, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release();

    juce::Random random (7);
    const int length = (int) (seconds * kRate);
    juce::AudioBuffer<float> audio (2, length);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < length; ++i)
            audio.setSample (ch, i, amplitude * (2.0f * random.nextFloat() - 1.0f));
    return writer->writeFromAudioSampleBuffer (audio, 0, length);
}

/** A monitor setting: what the chain after the meeting point does. */
struct Monitor
{
    const char* name;
    float gainDb;
    float dryWetPercent;
    int channelMode;
    bool primaryOn, secondaryOn;
    float trimDb;
};

class ReferenceMatchTest : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        ProcessorFixture::SetUp();
        prepare (false, kRate, kMaxBlock);
        ASSERT_TRUE (writeNoiseWav (folder["noise.wav"], 30.0, kReferenceAmplitude));

        panel = std::make_unique<ReferencePanel> (processor->referencePlayer, *processor);
        panel->getSampleRate = [] { return kRate; };
        panel->isAuditioning = [this] { return processor->referenceListening.load(); };
    }

    void TearDown() override
    {
        panel.reset();
        ProcessorFixture::TearDown();
    }

    void setMonitor (const Monitor& m)
    {
        setParameter (ParameterIDs::gain, m.gainDb);
        setParameter (ParameterIDs::dryWet, m.dryWetPercent);
        setParameter (ParameterIDs::outputPrimaryEnable, m.primaryOn ? 1.0f : 0.0f);
        setParameter (ParameterIDs::outputSecondaryEnable, m.secondaryOn ? 1.0f : 0.0f);
        processor->setChannelMode (m.channelMode);
    }

    /** Loads the noise file, plays it, and leaves MATCH off for the user to click. */
    void loadReference()
    {
        panel->loadFile (folder["noise.wav"].getFullPathName());
        ASSERT_TRUE (tickUntil (*panel, [this] { return processor->referencePlayer.hasBuffer(); }));
        ASSERT_TRUE (panel->isReferenceLoaded());
        panel->setPlaying (true);
        panel->setMatchEnabled (false);
    }

    /** Feeds the input for the given time, ticking the strip as its timer
        would; returns the integrated loudness of what came out. The input
        also goes to inputMeter when one is given. */
    float run (double seconds, float inputGain = 1.0f, LoudnessMeter* inputMeter = nullptr)
    {
        LoudnessMeter heard;
        heard.prepare (kRate);
        const int total = (int) (seconds * kRate);
        for (int done = 0; done < total;)
        {
            const int n = std::min (kBlockSizes[blockIndex++ % std::size (kBlockSizes)], total - done);
            auto block = makeBlock (n, 0.0f);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                    block.setSample (ch, i, inputGain * kInputAmplitude * (2.0f * input.nextFloat() - 1.0f));
            if (inputMeter != nullptr)
                inputMeter->process (block.getReadPointer (0), block.getReadPointer (1), n);
            process (block);
            heard.process (block.getReadPointer (0), block.getReadPointer (1), n);

            done += n;
            for (sinceTick += n; sinceTick >= kTickSamples; sinceTick -= kTickSamples)
                panel->timerCallback();
        }
        return heard.getIntegratedLufs();
    }

    /** What is heard of the reference once the switch and the gain have settled. */
    float hearReference()
    {
        run (0.5);
        return run (kHeardSeconds);
    }

    TemporaryFolder folder;
    std::unique_ptr<ReferencePanel> panel;
    juce::Random input { 11 };
    std::size_t blockIndex = 0;
    int sinceTick = 0;
};

class ReferenceMatchTableTest : public ReferenceMatchTest, public ::testing::WithParamInterface<Monitor>
{
};

const Monitor kMonitors[] = {
    { "Gain0dB", 0.0f, 100.0f, 0, true, true, 2.5f },
    { "GainMinus6dB", -6.0f, 100.0f, 0, true, true, -3.0f },
    { "GainPlus6dB", 6.0f, 100.0f, 0, true, true, 1.5f },
    { "GainMinus12dBDryWet50", -12.0f, 50.0f, 0, true, true, -6.0f },
    { "MidSideOnlySide", 0.0f, 100.0f, 0, false, true, 4.0f },
    { "LeftRightOnlyRightGainMinus6dB", -6.0f, 100.0f, 1, false, true, -1.0f },
};
} // namespace

TEST_P (ReferenceMatchTableTest, AfterMatchTheReferenceIsHeardAsLoudAsTheMixAndTrimAddsOnTop)
{
    const auto& monitor = GetParam();
    setMonitor (monitor);
    loadReference();

    // The mix plays for a while; then the user clicks MATCH.
    run (4.0);
    click (panel->getMatchButton(), { 10.0f, 14.0f });
    ASSERT_TRUE (panel->isMatchEnabled());
    const float match = panel->getMatchGainDb();
    EXPECT_EQ (processor->referencePlayer.getGainDb(), match);

    const float mix = run (kHeardSeconds);
    processor->referenceListening = true;
    const float reference = hearReference();
    EXPECT_NEAR (reference, mix, kHeardToleranceLu) << "match " << match << " dB";

    // Trim goes exactly on top of the match, and is heard as such. (While
    // the mix was heard, the periodic match followed it by a few hundredths.)
    const float matchNow = panel->getMatchGainDb();
    EXPECT_NEAR (matchNow, match, 0.05f);
    panel->setTrimDb (monitor.trimDb);
    EXPECT_EQ (panel->getMatchGainDb(), matchNow);
    EXPECT_EQ (processor->referencePlayer.getGainDb(), monitor.trimDb + matchNow);
    const float trimmed = hearReference();
    EXPECT_NEAR (trimmed - mix, monitor.trimDb, kHeardToleranceLu);

    std::printf (
        "[ heard    ] %-32s mix %7.2f LUFS, reference %7.2f LUFS (%+.2f LU), trimmed %+.2f LU (trim %+.1f dB)\n",
        monitor.name, mix, reference, reference - mix, trimmed - mix, monitor.trimDb);
}

INSTANTIATE_TEST_SUITE_P (MonitorSettings, ReferenceMatchTableTest, ::testing::ValuesIn (kMonitors),
                          [] (const ::testing::TestParamInfo<Monitor>& info) { return info.param.name; });

TEST_F (ReferenceMatchTest, WhileTheReferenceIsHeardTheMatchHoldsAndTheMixReadingNeverMeasuresIt)
{
    setMonitor ({ "", -6.0f, 100.0f, 0, true, true, 0.0f });
    loadReference();

    // A meter of the test's own on the input alone.
    LoudnessMeter inputOnly;
    inputOnly.prepare (kRate);

    run (4.0, 1.0f, &inputOnly);
    click (panel->getMatchButton(), { 10.0f, 14.0f });
    const float match = panel->getMatchGainDb();

    // Listening while the mix grows 6 dB louder: neither a forced match nor
    // the periodic one moves the reference the user is judging.
    processor->referenceListening = true;
    run (6.0, 2.0f, &inputOnly);
    panel->setMatchEnabled (true);
    run (1.0, 2.0f, &inputOnly);
    EXPECT_EQ (panel->getMatchGainDb(), match);
    EXPECT_EQ (processor->referencePlayer.getGainDb(), match);

    // All the while the mix reading measured the input, never the reference.
    EXPECT_NEAR (processor->getMixIntegratedLufs(), inputOnly.getIntegratedLufs(), 1.0e-3f);

    // Back on the mix, the periodic match follows it within a second.
    processor->referenceListening = false;
    run (1.1, 2.0f);
    EXPECT_NEAR (panel->getMatchGainDb(),
                 processor->getMixIntegratedLufs() - processor->referencePlayer.getBufferLoudness(), 0.5f);
    EXPECT_GT (panel->getMatchGainDb(), match + 3.0f);
}

} // namespace orvanta::test
