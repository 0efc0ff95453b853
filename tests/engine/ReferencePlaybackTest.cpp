// The reference track inside processBlock: playback into the scratch buffer,
// the ghost source, the listening crossfade and what each kind of sink sees.

#include "engine/ReferenceFileLoader.h"

#include "support/AllocationCounter.h"
#include "support/ProcessorFixture.h"
#include "support/ReferenceBufferProbe.h"
#include "support/ScopedRealtime.h"
#include "support/TestSinks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <vector>

namespace orvanta::test
{

namespace
{
constexpr float kRefLeft = 0.25f;
constexpr float kRefRight = 0.5f;

std::unique_ptr<ReferenceBuffer> constantRegion (int length, float left = kRefLeft, float right = kRefRight)
{
    auto buffer = std::make_unique<ReferenceBuffer>();
    buffer->audio.setSize (2, length);
    juce::FloatVectorOperations::fill (buffer->audio.getWritePointer (0), left, length);
    juce::FloatVectorOperations::fill (buffer->audio.getWritePointer (1), right, length);
    buffer->loudness = -18.0f;
    return buffer;
}

/** Records the last ghost block's first channel values. */
class GhostProbe : public IGhostDataSink
{
public:
    void pushGhostSamples (const juce::AudioBuffer<float>& block) override
    {
        ++blocks;
        channels = block.getNumChannels();
        samples = block.getNumSamples();
        last0 = channels > 0 ? block.getSample (0, samples - 1) : 0.0f;
        last1 = channels > 1 ? block.getSample (1, samples - 1) : 0.0f;
    }
    int blocks = 0, channels = 0, samples = 0;
    float last0 = 0.0f, last1 = 0.0f;
};

class ReferencePlaybackTest : public ProcessorFixture
{
protected:
    void startReference (int length = 48000)
    {
        auto& player = processor->referencePlayer;
        player.setBuffer (constantRegion (length));
        player.setPlaying (true);
    }
};
} // namespace

TEST_F (ReferencePlaybackTest, ListeningCrossfadesToTheReferenceWhileAnalysisSinksKeepTheInput)
{
    prepare (false, kSampleRate, 480);
    CountingSink analysis, monitor;
    GhostProbe ghost;
    processor->addAudioDataSink (&analysis, SinkFeed::Analysis);
    processor->addAudioDataSink (&monitor, SinkFeed::Monitor);
    processor->addGhostDataSink (&ghost);

    startReference();
    // Not listening yet: the reference plays (past its own 10 ms fade-in) and is
    // the ghost signal, but the input is heard.
    for (int i = 0; i < 3; ++i)
    {
        auto block = makeBlock (480, 1.0f);
        process (block);
        EXPECT_FLOAT_EQ (block.getSample (0, 479), 1.0f);
    }
    EXPECT_TRUE (processor->secondaryActive.load());
    EXPECT_EQ (ghost.channels, 2);
    EXPECT_EQ (ghost.samples, 480);
    EXPECT_FLOAT_EQ (ghost.last0, kRefLeft);
    EXPECT_FLOAT_EQ (ghost.last1, kRefRight);

    processor->referenceListening = true;
    auto block = makeBlock (480, 1.0f);
    process (block);
    // Linear over 10 ms (480 samples) from the input to the reference.
    EXPECT_NEAR (block.getSample (0, 239), 0.5f * 1.0f + 0.5f * kRefLeft, 1.0e-3f);
    EXPECT_NEAR (block.getSample (1, 239), 0.5f * 1.0f + 0.5f * kRefRight, 1.0e-3f);
    EXPECT_NEAR (block.getSample (0, 479), kRefLeft, 1.0e-5f);
    EXPECT_NEAR (block.getSample (1, 479), kRefRight, 1.0e-5f);
    EXPECT_FLOAT_EQ (analysis.lastLastSample, 1.0f);
    EXPECT_NEAR (monitor.lastLastSample, kRefLeft, 1.0e-5f);

    // Fully over: the reference is heard, analysis sinks still see the input.
    block = makeBlock (480, 1.0f);
    process (block);
    EXPECT_NEAR (block.getSample (0, 0), kRefLeft, 1.0e-5f);
    EXPECT_FLOAT_EQ (analysis.lastFirstSample, 1.0f);
    EXPECT_NEAR (monitor.lastFirstSample, kRefLeft, 1.0e-5f);

    // Clearing the player stops the reference at once: no more secondary signal,
    // so the crossfade returns to the input.
    processor->referencePlayer.clear();
    block = makeBlock (480, 1.0f);
    process (block);
    EXPECT_FALSE (processor->secondaryActive.load());
    EXPECT_NEAR (block.getSample (0, 479), 1.0f, 1.0e-5f);

    processor->removeGhostDataSink (&ghost);
}

TEST_F (ReferencePlaybackTest, ChosenSourceDecidesWhetherTheFilePlaysBesideASidechain)
{
    prepare (true, kSampleRate, 256);
    GhostProbe ghost;
    processor->addGhostDataSink (&ghost);
    startReference();
    auto& player = processor->referencePlayer;

    auto block = makeBlock (256, 0.0f, 0.75f);
    process (block);
    // The sidechain is the source and it is active: the file does not advance.
    EXPECT_EQ (player.getPlayPosition(), 0);
    EXPECT_FLOAT_EQ (ghost.last0, 0.75f);

    processor->referenceSource = ReferenceSource::File;
    for (int i = 0; i < 3; ++i)
    {
        block = makeBlock (256, 0.0f, 0.75f);
        process (block);
    }
    EXPECT_EQ (player.getPlayPosition(), 768);
    EXPECT_FLOAT_EQ (ghost.last0, kRefLeft);

    // Back to the sidechain: the file stops where it was and resumes from there.
    processor->referenceSource = ReferenceSource::Sidechain;
    process (block);
    EXPECT_EQ (player.getPlayPosition(), 768);
    processor->referenceSource = ReferenceSource::File;
    process (block);
    EXPECT_EQ (player.getPlayPosition(), 1024);

    processor->removeGhostDataSink (&ghost);
}

TEST_F (ReferencePlaybackTest, OfflineRendersAndOversizedBlocksNeverPlayTheReference)
{
    prepare (false, kSampleRate, 256);
    startReference();
    auto& player = processor->referencePlayer;

    processor->setNonRealtime (true);
    auto block = makeBlock (256, 0.5f);
    process (block);
    EXPECT_EQ (player.getPlayPosition(), 0);
    EXPECT_FALSE (processor->secondaryActive.load());

    processor->setNonRealtime (false);
    auto big = makeBlock (1024, 0.5f); // beyond the prepared maximum
    process (big);
    EXPECT_EQ (player.getPlayPosition(), 0);

    process (block);
    EXPECT_EQ (player.getPlayPosition(), 256);
    EXPECT_TRUE (processor->secondaryActive.load());
}

TEST_F (ReferencePlaybackTest, ACdRateRegionLoopsOnTimeAtFullBrightnessThroughItsSeam)
{
    // A 44.1 kHz file of a 1 kHz and a 15 kHz sine, its second second looped
    // at 48 kHz and listened to: what is heard is the file's sound at the
    // player's position, from the region's first sample through the loop's
    // equal-power crossfade and around again.
    constexpr double kFileRate = 44100.0;
    constexpr double kStart = 1.0;
    const auto sound = [] (double t)
    {
        return 0.3 * std::sin (juce::MathConstants<double>::twoPi * 1000.0 * t)
               + 0.2 * std::sin (juce::MathConstants<double>::twoPi * 15000.0 * t);
    };

    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("orvanta-playback-test-" + juce::Uuid().toString());
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto file = folder.getChildFile ("bright.wav");
    {
        juce::AudioBuffer<float> audio (2, (int) (3 * kFileRate));
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            audio.setSample (0, i, (float) sound (i / kFileRate));
            audio.setSample (1, i, (float) -sound (i / kFileRate));
        }
        juce::WavAudioFormat wav;
        auto stream = std::make_unique<juce::FileOutputStream> (file);
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), kFileRate, 2, 24, {}, 0));
        ASSERT_NE (writer, nullptr);
        stream.release();
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }

    std::unique_ptr<ReferenceBuffer> region;
    {
        ReferenceFileLoader loader;
        loader.loadFile (file.getFullPathName());
        ReferenceLoadResult info;
        for (int waited = 0; waited < 20000 && ! loader.takeFileInfo (info); ++waited)
            juce::Thread::sleep (1);
        ASSERT_TRUE (info.ok);
        loader.requestRegion (kStart, kStart + 1.0, kSampleRate);
        for (int waited = 0; waited < 20000 && (region = loader.takeDecodedRegion()) == nullptr; ++waited)
            juce::Thread::sleep (1);
    }
    folder.deleteRecursively();
    ASSERT_NE (region, nullptr);
    const int length = region->audio.getNumSamples();
    ASSERT_EQ (length, 48000);

    prepare (false, kSampleRate, 480);
    processor->referencePlayer.setBuffer (std::move (region));
    processor->referencePlayer.setPlaying (true);
    processor->referenceListening = true;

    // The player's index: the crossfade runs over the last 5 ms, then the
    // loop goes on 5 ms into the region, where the crossfade left it.
    const int fade = (int) (kSampleRate * 0.005);
    const int loop = length - fade;
    const auto at = [&] (int i) { return sound (kStart + i / kSampleRate); };
    float worst = 0.0f;
    int worstAt = 0, worstIndex = 0, index = 0, heard = 0;
    // Two and a half passes; the first 10 ms fade the reference in.
    for (int block = 0; block < 250; ++block)
    {
        auto io = makeBlock (480, 0.0f);
        process (io);
        for (int k = 0; k < 480; ++k, ++heard)
        {
            const int i = index;
            double expected = at (i);
            if (i >= loop)
            {
                const auto a = (float) (i - loop) / (float) fade * juce::MathConstants<float>::halfPi;
                expected = std::cos (a) * at (i) + std::sin (a) * at (i - loop);
            }
            if (++index == length)
                index = fade;
            if (heard < 480)
                continue;
            const auto error =
                (float) std::max (std::abs (io.getSample (0, k) - expected), std::abs (io.getSample (1, k) + expected));
            if (error > worst)
                std::tie (worst, worstAt, worstIndex) = std::tie (error, heard, i);
        }
    }
    EXPECT_LT (worst, 1.0e-3f) << "output sample " << worstAt << " (region sample " << worstIndex << ") is off by "
                               << worst;
}

TEST_F (ReferencePlaybackTest, AudioThreadNeitherAllocatesNorFreesWhileTheReferencePlays)
{
    // Counted here, or checked for locks and blocking calls as well under
    // RealtimeSanitizer (where the counter stays at zero).
    if (! AllocationCounter::isAvailable() && ! ScopedRealtime::isChecked())
        GTEST_SKIP() << "neither the allocation counter nor RealtimeSanitizer is in this build";

    prepare (true, kSampleRate, 512);
    std::array<CountingSink, 3> sinks;
    processor->addAudioDataSink (&sinks[0], SinkFeed::Analysis);
    processor->addAudioDataSink (&sinks[1], SinkFeed::Monitor);
    processor->addGhostDataSink (&sinks[2]);

    auto& player = processor->referencePlayer;
    player.setPlaying (true);
    const int audioFreesBefore = ReferenceBufferProbe::getDestroyedOnAudioThreadCount();

    juce::AudioBuffer<float> block (4, 512);
    juce::MidiBuffer midi;
    juce::Random random (3);
    std::size_t events = 0;
    int producedBlocks = 0;

    for (int round = 0; round < 400; ++round)
    {
        // Message-thread work between blocks: hand-overs, clears, frees, settings.
        switch (round % 9)
        {
            case 0: player.setBuffer (constantRegion (100 + random.nextInt (20000))); break;
            case 3: player.setBuffer (constantRegion (3)); break;
            case 5: player.freeRetired(); break;
            case 7: if (round % 27 == 7) player.clear(); break;
            default: break;
        }
        player.setGainDb (random.nextFloat() * 24.0f - 18.0f);
        player.setPlaying (round % 11 != 0);
        processor->referenceListening = (round / 5) % 2 == 0;
        processor->referenceSource = (round % 13 == 0) ? ReferenceSource::Sidechain : ReferenceSource::File;

        const int size = 1 + random.nextInt (512);
        // A sidechain on some blocks only: hosts may pass just the main channels.
        juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), round % 4 == 0 ? 2 : 4, size);
        for (int ch = 0; ch < view.getNumChannels(); ++ch)
            for (int i = 0; i < size; ++i)
                view.setSample (ch, i, random.nextFloat() - 0.5f);

        AllocationCounter::resetCounts();
        {
            AllocationCounter::ScopedArm arm;
            const ScopedRealtime realtime;
            processor->processBlock (view, midi);
        }
        events += AllocationCounter::getAllocationCount() + AllocationCounter::getFreeCount();
        producedBlocks += processor->secondaryActive.load() && view.getNumChannels() == 2 ? 1 : 0;
    }

    EXPECT_EQ (events, 0u);
    EXPECT_GT (producedBlocks, 0);
    EXPECT_EQ (ReferenceBufferProbe::getDestroyedOnAudioThreadCount(), audioFreesBefore);

    processor->removeGhostDataSink (&sinks[2]);
}

} // namespace orvanta::test
