#include "engine/ParameterIDs.h"
#include "engine/TestSignalGenerator.h"
#include "support/ProcessorFixture.h"
#include "support/TestSinks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orvanta::test
{

namespace
{
/** The six parameter values as the processor's raw atomics would hold them. */
struct Settings
{
    std::atomic<float> type { 0.0f }, frequency { 1000.0f }, levelDb { -18.0f }, stereoMode { 0.0f },
        sweepRate { 10.0f }, dcOffset { 0.0f };

    TestSignalParameterValues values() const
    {
        return { &type, &frequency, &levelDb, &stereoMode, &sweepRate, &dcOffset };
    }
};

class TestSignalGeneratorTest : public ::testing::Test
{
protected:
    juce::AudioBuffer<float> render (int numSamples, int channels = 2)
    {
        juce::AudioBuffer<float> b (channels, numSamples);
        for (int ch = 0; ch < channels; ++ch)
            juce::FloatVectorOperations::fill (b.getWritePointer (ch), 0.123f, numSamples);
        generator.render (b, settings.values());
        return b;
    }

    TestSignalGenerator generator;
    Settings settings;
};
} // namespace

TEST_F (TestSignalGeneratorTest, FirstWhiteNoiseValuesAndSecondPhase)
{
    generator.prepare (48000.0);
    EXPECT_NEAR (generator.getSecondPhase(), 0.1855802, 1.0e-6);

    settings.type = (float) TestSignalType::WhiteNoise;
    settings.levelDb = 0.0f;
    const auto b = render (3);
    EXPECT_NEAR (b.getSample (0, 0), 0.8436408f, 1.0e-6f);
    EXPECT_NEAR (b.getSample (0, 1), 0.6526976f, 1.0e-6f);
    EXPECT_NEAR (b.getSample (0, 2), 0.9873041f, 1.0e-6f);

    // Every later prepare or reset draws a new second phase.
    const double first = generator.getSecondPhase();
    generator.reset();
    EXPECT_NE (generator.getSecondPhase(), first);
}

TEST_F (TestSignalGeneratorTest, SilenceWithDcInEveryStereoMode)
{
    struct Case
    {
        int mode;
        float left, right;
    };
    const Case table[] = { { 0, 0.05f, 0.05f }, { 1, 0.05f, -0.05f }, { 2, 0.05f, 0.0f }, { 3, 0.0f, 0.05f },
                           { 4, 0.05f, 0.05f }, { 5, 0.05f, 0.05f }, { 6, 0.0f, 0.0f } };

    generator.prepare (48000.0);
    settings.type = (float) TestSignalType::Silence;
    settings.dcOffset = 5.0f;
    for (const auto& c : table)
    {
        settings.stereoMode = (float) c.mode;
        const auto b = render (16);
        EXPECT_FLOAT_EQ (b.getSample (0, 15), c.left) << "mode " << c.mode;
        EXPECT_FLOAT_EQ (b.getSample (1, 15), c.right) << "mode " << c.mode;
    }

    // A negligible offset is none at all.
    settings.stereoMode = 0.0f;
    settings.dcOffset = 0.00005f;
    EXPECT_EQ (render (4).getSample (0, 3), 0.0f);
}

TEST_F (TestSignalGeneratorTest, SweepPassTakesThreeTimesTheRateThenWraps)
{
    constexpr double rate = 8000.0;
    generator.prepare (rate);
    EXPECT_EQ (generator.getSweepFrequency(), 20.0);
    settings.type = (float) TestSignalType::Sweep;
    settings.sweepRate = 10.0f;

    // 10 s per decade: 20 Hz to 20 kHz in 30 s.
    render ((int) (29.9 * rate));
    EXPECT_NEAR (generator.getSweepFrequency(), 20.0 + 19980.0 * 29.9 / 30.0, 0.5);
    render ((int) (0.2 * rate));
    EXPECT_GT (generator.getSweepFrequency(), 20.0);
    EXPECT_LT (generator.getSweepFrequency(), 20.0 + 19980.0 * 0.11 / 30.0);

    // A rate outside 1 .. 60 s/dec is clamped.
    generator.prepare (rate);
    settings.sweepRate = 500.0f;
    render ((int) rate);
    EXPECT_NEAR (generator.getSweepFrequency(), 20.0 + 19980.0 / 180.0, 0.01);
}

TEST_F (TestSignalGeneratorTest, QuadratureLagsAQuarterPeriod)
{
    generator.prepare (48000.0);
    settings.stereoMode = (float) TestStereoMode::Quadrature;
    settings.levelDb = 0.0f;
    const auto b = render (480); // 1 kHz: 48 samples a period
    for (int i = 0; i < 400; i += 13)
        EXPECT_NEAR (b.getSample (1, i + 12), b.getSample (0, i), 1.0e-4f) << i;
    EXPECT_NEAR (b.getMagnitude (0, 0, 480), 1.0f, 1.0e-3f);
}

TEST_F (TestSignalGeneratorTest, LevelsAndFrequencyClamp)
{
    const std::pair<float, float> levels[] = { { -60.0f, 0.001f }, { 0.0f, 1.0f }, { -100.0f, 0.0f } };
    for (const auto& [db, amplitude] : levels)
    {
        generator.prepare (48000.0);
        settings.levelDb = db;
        EXPECT_NEAR (render (480).getMagnitude (0, 0, 480), amplitude, amplitude * 1.0e-3f + 1.0e-9f) << db;
    }

    // 5 Hz is played as 20 Hz: the phase advances by 20 Hz steps.
    generator.prepare (48000.0);
    settings.levelDb = 0.0f;
    settings.frequency = 5.0f;
    render (100);
    EXPECT_NEAR (generator.getPhase(), 100 * juce::MathConstants<double>::twoPi * 20.0 / 48000.0, 1.0e-9);
}

TEST_F (TestSignalGeneratorTest, NoiseGeneratorsPerStereoMode)
{
    generator.prepare (48000.0);
    settings.levelDb = 0.0f;
    for (const auto type : { TestSignalType::WhiteNoise, TestSignalType::PinkNoise })
    {
        settings.type = (float) type;
        const auto rightState = generator.getRightNoiseState();
        for (int mode = 0; mode < 4; ++mode)
        {
            settings.stereoMode = (float) mode;
            render (64);
        }
        EXPECT_EQ (generator.getRightNoiseState(), rightState) << "modes 0 to 3 use the left generator only";

        settings.stereoMode = (float) TestStereoMode::Mono;
        const auto mono = render (64);
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ (mono.getSample (0, i), mono.getSample (1, i));

        settings.stereoMode = (float) TestStereoMode::Decorrelated;
        const auto decorrelated = render (64);
        EXPECT_NE (generator.getRightNoiseState(), rightState);
        EXPECT_NE (decorrelated.getSample (0, 5), decorrelated.getSample (1, 5));
    }

}

TEST (PinkNoiseFilterTest, ImpulseResponseFollowsTheGoldenSteps)
{
    // Paul Kellet's refined pink filter, its impulse response evaluated in
    // closed form in double precision: six one-pole sections, the direct part
    // and the one-sample delay. Each section dominates somewhere along these
    // steps, so a changed pole or weight moves at least one of them.
    struct Step
    {
        int n;
        double output;
    };
    const Step golden[] = { { 0, 0.181190416 },   { 1, 0.106707325 },   { 2, 0.0724311245 },   { 3, 0.062372763 },
                            { 10, 0.0342883289 }, { 30, 0.0196988368 }, { 100, 0.0103994016 }, { 300, 0.00544428885 },
                            { 1000, 0.00196199598 }, { 3000, 0.000199384486 } };
    // Float rounding over 3000 recursions stays far inside this.
    constexpr double kRelativeTolerance = 1.0e-3;

    PinkNoiseFilter pink;
    size_t next = 0;
    for (int n = 0; next < std::size (golden); ++n)
    {
        const float out = pink.process (n == 0 ? 1.0f : 0.0f);
        if (n == golden[next].n)
        {
            EXPECT_NEAR (out, golden[next].output, kRelativeTolerance * golden[next].output) << "step " << n;
            ++next;
        }
    }
}

TEST_F (TestSignalGeneratorTest, BusShapesAndContinuity)
{
    generator.prepare (48000.0);
    settings.levelDb = 0.0f;

    // One channel: only channel 0 is written. Four: channels 2 and 3 are cleared.
    const auto one = render (32, 1);
    EXPECT_NE (one.getSample (0, 10), 0.123f);
    const auto four = render (32, 4);
    EXPECT_EQ (four.getMagnitude (2, 0, 32), 0.0f);
    EXPECT_EQ (four.getMagnitude (3, 0, 32), 0.0f);

    // Off and on again continues from the phase where it stopped.
    const double phase = generator.getPhase();
    generator.markInactive();
    EXPECT_FALSE (generator.isActive());
    EXPECT_EQ (generator.getPhase(), phase);
    const auto next = render (1);
    EXPECT_TRUE (generator.isActive());
    EXPECT_NEAR (next.getSample (0, 0),
                 std::sin (phase + juce::MathConstants<double>::twoPi * 1000.0 / 48000.0), 1.0e-6);

    // A parameter that does not exist keeps the previous value (0 dBFS here, not the -18 default).
    juce::AudioBuffer<float> unset (2, 480);
    generator.render (unset, TestSignalParameterValues {});
    EXPECT_NEAR (unset.getMagnitude (0, 0, 480), 1.0f, 1.0e-3f);
}

TEST_F (TestSignalGeneratorTest, NonFiniteParametersKeepThePreviousValues)
{
    generator.prepare (48000.0);
    settings.levelDb = 0.0f;
    render (10);
    settings.frequency = std::numeric_limits<float>::quiet_NaN();
    settings.levelDb = std::numeric_limits<float>::infinity();
    const auto b = render (10);
    EXPECT_TRUE (std::isfinite (generator.getPhase()));
    EXPECT_LE (b.getMagnitude (0, 0, 10), 1.0f);
}

//==============================================================================
class TestSignalProcessorTest : public ProcessorFixture
{
};

TEST_F (TestSignalProcessorTest, ReplacesTheInputForEveryViewEvenWhileListening)
{
    prepare (true);
    CountingSink analysis, monitor;
    processor->addAudioDataSink (&analysis, SinkFeed::Analysis);
    processor->addAudioDataSink (&monitor, SinkFeed::Monitor);
    processor->referenceListening = true;

    setParameter (ParameterIDs::testSignalType, (float) TestSignalType::Silence);
    setParameter (ParameterIDs::testSignalDcOffset, 5.0f);
    setParameter (ParameterIDs::testSignalStereoMode, (float) TestStereoMode::ROnly);
    setParameter (ParameterIDs::testSignalEnable, 1.0f);

    auto block = makeBlock (kBlockSize, 0.9f, 0.3f);
    process (block);
    EXPECT_TRUE (processor->getTestSignal().isActive());
    // Both feeds receive the test signal, not the input kept before the crossfade.
    EXPECT_FLOAT_EQ (analysis.lastFirstSample, 0.0f);
    EXPECT_FLOAT_EQ (monitor.lastFirstSample, 0.0f);
    // What is heard is the test signal through the chain (unity here).
    EXPECT_FLOAT_EQ (block.getSample (0, 100), 0.0f);
    EXPECT_NEAR (block.getSample (1, 100), 0.05f, 1.0e-6f);

    // The chain's DC meter sees the offset building up (half a second: about -46 dBFS).
    for (int i = 0; i < 50; ++i)
    {
        auto more = makeBlock (kBlockSize, 0.9f, 0.3f);
        process (more);
    }
    EXPECT_GT (processor->getDcOffsetDb(), -60.0f);
    EXPECT_LT (processor->getDcOffsetDb(), -26.0f);

    setParameter (ParameterIDs::testSignalEnable, 0.0f);
    auto plain = makeBlock (kBlockSize, 0.2f);
    process (plain);
    EXPECT_FALSE (processor->getTestSignal().isActive());
    EXPECT_FLOAT_EQ (analysis.lastFirstSample, 0.2f);
}

TEST_F (TestSignalProcessorTest, PrepareAndResetRestartTheGenerator)
{
    prepare (false, 96000.0);
    EXPECT_EQ (processor->getTestSignal().getSampleRate(), 96000.0);
    setParameter (ParameterIDs::testSignalEnable, 1.0f);
    auto block = makeBlock (kBlockSize, 0.0f);
    process (block);
    EXPECT_GT (processor->getTestSignal().getPhase(), 0.0);
    processor->reset();
    EXPECT_EQ (processor->getTestSignal().getPhase(), 0.0);
}

} // namespace orvanta::test
