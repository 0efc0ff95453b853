#include "engine/ReferencePlayer.h"

#include "support/ReferenceBufferProbe.h"
#include "support/ScopedRealtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

namespace orvanta::test
{

namespace
{
constexpr double kRate = 48000.0;
constexpr int kSwitchFadeSamples = 480; // 10 ms at 48 kHz
constexpr int kGainRampSamples = 2400;  // 50 ms at 48 kHz

/** Sample i of the test regions: distinct per index, right = -left. */
float leftAt (int i)
{
    return 0.1f + 1.0e-5f * (float) i;
}

std::unique_ptr<ReferenceBuffer> makeRegion (int length, double regionStart = 0.0, float scale = 1.0f)
{
    auto buffer = std::make_unique<ReferenceBuffer>();
    buffer->audio.setSize (2, length);
    for (int i = 0; i < length; ++i)
    {
        buffer->audio.setSample (0, i, scale * leftAt (i));
        buffer->audio.setSample (1, i, -scale * leftAt (i));
    }
    buffer->regionStart = regionStart;
    buffer->loudness = -14.0f;
    return buffer;
}

/** Renders n samples in blocks of at most blockSize; returns channel 0 and
    checks that channel 1 mirrors it. */
std::vector<float> render (ReferencePlayer& player, int n, int blockSize = 512)
{
    std::vector<float> left;
    juce::AudioBuffer<float> out (2, blockSize);
    for (int done = 0; done < n;)
    {
        const int size = std::min (blockSize, n - done);
        bool produced = false;
        {
            const ScopedRealtime realtime;
            produced = player.process (out, size);
        }
        EXPECT_TRUE (produced);
        for (int i = 0; i < size; ++i)
        {
            left.push_back (out.getSample (0, i));
            EXPECT_EQ (out.getSample (1, i), -out.getSample (0, i));
        }
        done += size;
    }
    return left;
}

class ReferencePlayerTest : public ::testing::Test
{
protected:
    void SetUp() override { player.prepare (kRate); }

    void startPlaying (int length)
    {
        player.setBuffer (makeRegion (length));
        player.setPlaying (true);
    }

    ReferencePlayer player;
};
} // namespace

//==============================================================================
TEST_F (ReferencePlayerTest, NothingToPlayWritesNothing)
{
    juce::AudioBuffer<float> out (2, 64);
    out.clear();
    out.setSample (0, 0, 0.5f);
    EXPECT_FALSE (player.process (out, 64));
    EXPECT_EQ (out.getSample (0, 0), 0.5f);
    EXPECT_FALSE (player.hasBuffer());

    // An empty region is refused outright: it could never sound.
    auto empty = std::make_unique<ReferenceBuffer>();
    player.setBuffer (std::move (empty));
    EXPECT_FALSE (player.hasBuffer());
}

TEST_F (ReferencePlayerTest, HandOverPublishesLengthAndLoudness)
{
    player.setBuffer (makeRegion (1000, 12.5));
    EXPECT_TRUE (player.hasBuffer());
    EXPECT_EQ (player.getLength(), 1000);
    EXPECT_FLOAT_EQ (player.getBufferLoudness(), -14.0f);

    // Paused: it renders silence and reports the region start as its position.
    juce::AudioBuffer<float> out (2, 100);
    EXPECT_TRUE (player.process (out, 100));
    EXPECT_EQ (out.getMagnitude (0, 100), 0.0f);
    EXPECT_DOUBLE_EQ (player.getPositionSeconds(), 12.5);
}

TEST_F (ReferencePlayerTest, LoopPointIsCrossfadedOverFiveMilliseconds)
{
    // 1 s at 48 kHz: X = 240, M = 47760.
    constexpr int length = 48000, crossfade = 240, loopLength = length - crossfade;
    startPlaying (length);
    const auto out = render (player, length + 1000);

    // Past the switch fade, the region plays unchanged up to M.
    EXPECT_FLOAT_EQ (out[1000], leftAt (1000));
    EXPECT_FLOAT_EQ (out[loopLength - 1], leftAt (loopLength - 1));

    // Inside the crossfade: cos/sin blend of the tail with the head.
    for (int i : { loopLength, loopLength + 1, loopLength + 120, length - 1 })
    {
        const float a = (float) (i - loopLength) / (float) crossfade * juce::MathConstants<float>::halfPi;
        EXPECT_NEAR (out[(size_t) i], std::cos (a) * leftAt (i) + std::sin (a) * leftAt (i - loopLength), 1.0e-6f)
            << "at " << i;
    }

    // After the last sample playback continues at X.
    EXPECT_FLOAT_EQ (out[length], leftAt (crossfade));
    EXPECT_FLOAT_EQ (out[length + 10], leftAt (crossfade + 10));
}

TEST_F (ReferencePlayerTest, ShortRegionsGetAQuarterOfTheirLengthOrNone)
{
    struct Case
    {
        int length, expectedCrossfade;
    };
    // X = min(240, L / 4): 960 keeps 240, 500 gets 125, 3 gets none and loops hard.
    for (const auto c : { Case { 960, 240 }, Case { 500, 125 }, Case { 3, 0 } })
    {
        ReferencePlayer p;
        p.prepare (kRate);
        p.setBuffer (makeRegion (c.length));
        p.setPlaying (true);
        // Let the switch fade finish, then look at two whole loops.
        const int settle = kSwitchFadeSamples + c.length;
        const auto out = render (p, settle + 3 * c.length, 97);

        const int loopLength = c.length - c.expectedCrossfade;
        // Follow the read index from 0: every sample beyond the fade must match.
        int i = 0;
        for (int s = 0; s < (int) out.size(); ++s)
        {
            float expected = leftAt (i);
            if (c.expectedCrossfade > 0 && i >= loopLength)
            {
                const float a =
                    (float) (i - loopLength) / (float) c.expectedCrossfade * juce::MathConstants<float>::halfPi;
                expected = std::cos (a) * leftAt (i) + std::sin (a) * leftAt (i - loopLength);
            }
            if (s >= kSwitchFadeSamples)
                ASSERT_NEAR (out[(size_t) s], expected, 1.0e-6f) << "length " << c.length << " sample " << s;
            if (++i >= c.length)
                i -= loopLength;
        }
    }
}

TEST_F (ReferencePlayerTest, StartAndStopFadeOverTenMillisecondsAndStopRewinds)
{
    startPlaying (48000);
    auto out = render (player, 1000);
    // Linear fade-in: step k carries (k + 1) / 480 of the signal.
    EXPECT_NEAR (out[0], leftAt (0) / kSwitchFadeSamples, 1.0e-7f);
    EXPECT_NEAR (out[239], leftAt (239) * 0.5f, 1.0e-6f);
    EXPECT_FLOAT_EQ (out[479], leftAt (479));
    EXPECT_EQ (player.getPlayPosition(), 1000);

    player.setPlaying (false);
    out = render (player, 1000);
    EXPECT_NEAR (out[239], leftAt (1239) * (240.0f / kSwitchFadeSamples), 1.0e-6f);
    EXPECT_EQ (out[479], 0.0f);
    EXPECT_EQ (out[999], 0.0f);
    // The block after the fade ended rewound to the region start.
    EXPECT_EQ (player.getPlayPosition(), 0);

    player.setPlaying (true);
    out = render (player, 600);
    EXPECT_FLOAT_EQ (out[500], leftAt (500));
}

TEST_F (ReferencePlayerTest, GainMovesLinearlyOverFiftyMilliseconds)
{
    startPlaying (48000);
    render (player, 1000); // past the switch fade

    player.setGainDb (-12.0f);
    const auto out = render (player, 3000);
    const float target = std::pow (10.0f, -12.0f / 20.0f);
    const float halfway = 1.0f + (target - 1.0f) * 0.5f;
    EXPECT_NEAR (out[kGainRampSamples / 2 - 1] / leftAt (1000 + kGainRampSamples / 2 - 1), halfway, 1.0e-4f);
    EXPECT_NEAR (out[kGainRampSamples - 1] / leftAt (1000 + kGainRampSamples - 1), target, 1.0e-5f);
    EXPECT_NEAR (out[2999] / leftAt (3999), target, 1.0e-5f);

    // -100 dB and below is silence.
    player.setGainDb (-100.0f);
    const auto silent = render (player, 3000);
    EXPECT_EQ (silent[2999], 0.0f);
}

TEST_F (ReferencePlayerTest, NewBufferWaitsForTheOldOneToFadeOut)
{
    startPlaying (48000);
    render (player, 1000);

    player.setBuffer (makeRegion (48000, 30.0, 2.0f));
    auto out = render (player, kSwitchFadeSamples);
    // The old region keeps playing while it fades out.
    EXPECT_NEAR (out[239], leftAt (1239) * 0.5f, 1.0e-6f);
    EXPECT_EQ (out[479], 0.0f);
    EXPECT_DOUBLE_EQ (player.getPositionSeconds(), 30.0);

    // The new one starts at its beginning and fades in.
    out = render (player, 1000);
    EXPECT_NEAR (out[0], 2.0f * leftAt (0) / kSwitchFadeSamples, 1.0e-7f);
    EXPECT_FLOAT_EQ (out[999], 2.0f * leftAt (999));
    EXPECT_NEAR (player.getPositionSeconds(), 30.0 + 1000.0 / kRate, 1.0e-9);
}

TEST_F (ReferencePlayerTest, BuffersAreFreedOnTheMessageThreadOnly)
{
    const int liveBefore = ReferenceBufferProbe::getLiveCount();
    const int audioFreesBefore = ReferenceBufferProbe::getDestroyedOnAudioThreadCount();

    // Two hand-overs before the audio thread runs: the first is freed by the second.
    player.setBuffer (makeRegion (1000));
    player.setBuffer (makeRegion (2000));
    EXPECT_EQ (ReferenceBufferProbe::getLiveCount(), liveBefore + 1);
    EXPECT_EQ (player.getLength(), 2000);

    player.setPlaying (true);
    render (player, 1000);
    player.setBuffer (makeRegion (3000));
    render (player, 2000); // the switch retires the 2000-sample buffer
    EXPECT_EQ (ReferenceBufferProbe::getLiveCount(), liveBefore + 2);
    player.freeRetired();
    EXPECT_EQ (ReferenceBufferProbe::getLiveCount(), liveBefore + 1);

    EXPECT_EQ (ReferenceBufferProbe::getDestroyedOnAudioThreadCount(), audioFreesBefore);
}

TEST (ReferenceBufferObserverTest, EveryBlockIsMarkedAndTheProbeCountsAFreeInsideOne)
{
    // The marking the other tests rely on, seen directly: one paired entry per block.
    struct Marks final : ReferenceBuffer::Observer
    {
        void bufferCreated() noexcept override {}
        void bufferDestroyed() noexcept override {}
        void audioThreadEntered() noexcept override { ++entered; }
        void audioThreadLeft() noexcept override { ++left; }
        int entered = 0, left = 0;
    } marks;
    {
        ReferencePlayer player;
        player.prepare (kRate);
        juce::AudioBuffer<float> out (2, 16);
        ReferenceBuffer::setObserver (&marks);
        player.process (out, 16);
        player.process (out, 16);
        ReferenceBufferProbe::install();
    }
    EXPECT_EQ (marks.entered, 2);
    EXPECT_EQ (marks.left, 2);

    // The probe's positive control: a free inside a marked scope is counted.
    const int before = ReferenceBufferProbe::getDestroyedOnAudioThreadCount();
    const int liveBefore = ReferenceBufferProbe::getLiveCount();
    auto buffer = std::make_unique<ReferenceBuffer>();
    EXPECT_EQ (ReferenceBufferProbe::getLiveCount(), liveBefore + 1);
    {
        const ReferenceBuffer::ScopedAudioThread onAudioThread;
        buffer.reset();
    }
    EXPECT_EQ (ReferenceBufferProbe::getDestroyedOnAudioThreadCount(), before + 1);
    EXPECT_EQ (ReferenceBufferProbe::getLiveCount(), liveBefore);
}

TEST_F (ReferencePlayerTest, ClearStopsAtOnceAndIsHonouredBeforeTheNextBuffer)
{
    startPlaying (48000);
    render (player, 1000);

    player.clear();
    EXPECT_FALSE (player.hasBuffer());
    EXPECT_EQ (player.getLength(), 0);
    EXPECT_FLOAT_EQ (player.getBufferLoudness(), -100.0f);

    // A buffer handed over after the clear starts from its beginning, with no
    // fade-out of the cleared one in between.
    player.setBuffer (makeRegion (5000, 0.0, 3.0f));
    const auto out = render (player, 600);
    EXPECT_NEAR (out[0], 3.0f * leftAt (0) / kSwitchFadeSamples, 1.0e-7f);
    EXPECT_FLOAT_EQ (out[599], 3.0f * leftAt (599));
}

TEST (ReferencePlayerRateTest, ZeroRateRunsAt44100WithImmediateRamps)
{
    ReferencePlayer player;
    player.prepare (0.0);
    player.setBuffer (makeRegion (44100, 1.0));
    player.setPlaying (true);
    player.setGainDb (-6.0f);

    juce::AudioBuffer<float> out (2, 10);
    ASSERT_TRUE (player.process (out, 10));
    EXPECT_FLOAT_EQ (out.getSample (0, 0), leftAt (0) * std::pow (10.0f, -6.0f / 20.0f));
    EXPECT_NEAR (player.getPositionSeconds(), 1.0 + 10.0 / 44100.0, 1.0e-12);
}

namespace
{
/** Parks buffers directly, standing in for a message thread that has fallen
    far behind with freeing them. */
class CloggedPlayer : public ReferencePlayer
{
public:
    void clog (int buffers)
    {
        const ReferenceBuffer::ScopedAudioThread onAudioThread;
        for (int i = 0; i < buffers; ++i)
            retire (makeRegion (16).release());
    }
    int placesLeft() const { return freeParkingPlaces(); }
};
} // namespace

TEST (ReferencePlayerParkingTest, FullParkingDefersInsteadOfFreeing)
{
    const int audioFreesBefore = ReferenceBufferProbe::getDestroyedOnAudioThreadCount();
    const int liveBefore = ReferenceBufferProbe::getLiveCount();
    {
        CloggedPlayer player;
        player.prepare (kRate);
        player.setPlaying (true);
        juce::AudioBuffer<float> out (2, 16);

        player.setBuffer (makeRegion (4000));
        ASSERT_TRUE (player.process (out, 16));
        player.clog (5); // the retired slot and all four backlog entries
        ASSERT_EQ (player.placesLeft(), 0);

        // A new buffer while one plays needs no parking yet: it waits as next
        // (the hand-over itself freed one parked buffer; clog that place again)...
        player.setBuffer (makeRegion (4000, 0.0, 2.0f));
        player.clog (1);
        // ...but the switch to it must park the old one: after its fade-out
        // the old one stays, silent, instead of being freed here.
        for (int i = 0; i < 60; ++i)
            EXPECT_TRUE (player.process (out, 16));
        EXPECT_EQ (out.getMagnitude (0, 16), 0.0f);
        EXPECT_EQ (player.placesLeft(), 0);

        // A clear with nowhere to park its buffers is deferred too.
        player.clear();
        player.setBuffer (makeRegion (4000, 0.0, 5.0f));
        EXPECT_FALSE (player.process (out, 16));
        EXPECT_FALSE (player.process (out, 16));

        // As the message thread catches up, the clear is honoured and the newest buffer plays.
        for (int i = 0; i < 8; ++i)
        {
            player.freeRetired();
            player.process (out, 16);
        }
        render (player, 2000, 16);
        const int position = player.getPlayPosition();
        const auto last = render (player, 1, 16);
        EXPECT_NEAR (last[0], 5.0f * leftAt (position), 1.0e-5f);
    }
    EXPECT_EQ (ReferenceBufferProbe::getDestroyedOnAudioThreadCount(), audioFreesBefore);
    EXPECT_EQ (ReferenceBufferProbe::getLiveCount(), liveBefore);
}

TEST (ReferencePlayerThreadTest, HandOverUnderRealThreads)
{
    const int audioFreesBefore = ReferenceBufferProbe::getDestroyedOnAudioThreadCount();
    const int liveBefore = ReferenceBufferProbe::getLiveCount();
    {
        ReferencePlayer player;
        player.prepare (kRate);
        player.setPlaying (true);
        std::atomic<bool> stop { false };
        std::atomic<int> blocks { 0 };
        std::atomic<bool> badSample { false };

        // The audio thread: blocks of 64 to 255 samples whenever a buffer is there.
        std::thread audio (
            [&]
            {
                juce::AudioBuffer<float> out (2, 256);
                while (! stop.load())
                {
                    if (player.hasBuffer() && player.process (out, 64 + blocks.load() % 192))
                        for (int i = 0; i < 64; ++i)
                            if (! std::isfinite (out.getSample (0, i)) || std::abs (out.getSample (0, i)) > 8.0f)
                                badSample = true;
                    blocks.fetch_add (1);
                }
            });

        std::mt19937 random (7);
        const auto deadline = juce::Time::getMillisecondCounter() + 1500;
        int handOvers = 0;
        while (juce::Time::getMillisecondCounter() < deadline)
        {
            switch (random() % 6)
            {
                case 0: player.clear(); break;
                case 1: player.freeRetired(); break;
                case 2: player.setPlaying ((random() % 2) == 0); break;
                case 3: player.setGainDb ((float) (random() % 24) - 18.0f); break;
                default:
                    player.setBuffer (makeRegion (1 + (int) (random() % 3000), 0.0, 1.0f + (float) (random() % 4)));
                    ++handOvers;
                    break;
            }
            (void) player.getPositionSeconds();
            if (random() % 4 == 0)
                std::this_thread::yield();
        }
        stop = true;
        audio.join();

        EXPECT_GT (handOvers, 100);
        EXPECT_GT (blocks.load(), 100);
        EXPECT_FALSE (badSample.load());
    }
    EXPECT_EQ (ReferenceBufferProbe::getDestroyedOnAudioThreadCount(), audioFreesBefore);
    EXPECT_EQ (ReferenceBufferProbe::getLiveCount(), liveBefore);
}

} // namespace orvanta::test
