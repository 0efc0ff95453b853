/*
 * Drives the spectrum analyser as an editor would: blocks of audio are pushed, then a timer tick
 * analyses the windows that have become due and refreshes the traces. The first analysis needs a
 * full window, later ones come a hop apart, and changes of size or mode start the traces again
 * from the floor. A second input, the ghost, runs through the same analysis for comparison.
 * Several tests run a separate engine over the same windows and demand identical readings. The
 * rest cover freezing, layout, limits on settings, guide lines, allocation and threads.
 */
#include "visualizers/SpectrumAnalyzer.h"
#include "SpectrumTestSignals.h"
#include "support/AllocationCounter.h"
#include "support/UiTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <atomic>
#include <random>
#include <thread>

namespace orvanta::test
{

namespace
{
constexpr double kRate = 48000.0;

/** A shown, laid-out analyser at 48 kHz, fed in ticks as the editor's timer would. */
class SpectrumAnalyzerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The margins take 62 pixels of the width and 50 of the height: the plot starts at (40,
        // 24), which leaves 22 on the right and 26 at the bottom.
        analyzer.setBounds (0, 0, 862, 450); // an 800 x 400 plot
        analyzer.setVisible (true);
        analyzer.setSampleRate (kRate);
        // One tick without samples, so that the new rate is in effect before the first block
        // arrives.
        analyzer.timerCallback();
    }

    /** Pushes samples [from, from + n) of a stereo signal and runs one tick. */
    void tick (const std::vector<float>& left, const std::vector<float>& right, int from, int n, bool ghost = false)
    {
        // from + n must not run past either vector, since the copies below read raw pointers.
        juce::AudioBuffer<float> block (2, n);
        block.copyFrom (0, 0, left.data() + from, n);
        block.copyFrom (1, 0, right.data() + from, n);
        if (ghost)
            analyzer.pushGhostSamples (block);
        analyzer.pushSamples (block);
        analyzer.timerCallback();
    }

    /** Feeds the whole signal in ticks of the given size. */
    void feed (const std::vector<float>& signal, int tickSize, bool ghost = false)
    {
        // A remainder shorter than one tick is left out: 4864 samples in ticks of 768 feed 4608
        // and drop 256.
        for (int from = 0; from + tickSize <= (int) signal.size(); from += tickSize)
            tick (signal, signal, from, tickSize, ghost);
    }

    SpectrumAnalyzer analyzer;
};

float maxBeyond (const std::vector<float>& db, int centre, int distance)
{
    // Far below the floors used here; it is returned as is when no bin lies further than distance
    // from the centre.
    float worst = -1000.0f;
    for (int k = 0; k < (int) db.size(); ++k)
        if (std::abs (k - centre) > distance)
            worst = std::max (worst, db[(size_t) k]);
    return worst;
}

std::vector<float> noise (int n, unsigned seed)
{
    // A fixed seed makes the signal the same on each run, and different seeds keep two channels or
    // stages distinguishable.
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> d (-0.5f, 0.5f);
    std::vector<float> out ((size_t) n);
    for (auto& v : out)
        v = d (rng);
    return out;
}
} // namespace

// Windows analysed partway through a tick must be contiguous audio: with a ring
// only fftSize long they would be rotations with a jump in the middle, and the
// leakage floor would rise to -72 dB at order 13 and -18 dB at order 8.
TEST_F (SpectrumAnalyzerFixture, SineOnABinReadsExactlyWithAnyTickSize)
{
    analyzer.setDbRange (-200.0f, 3.0f); // a floor low enough to measure the leakage
    for (int order : { 8, 13, 16 })
    {
        // 512 divides the hop of order 13 evenly, but 768 does not, so with it hops end partway
        // through a tick. At order 8 a single tick spans several hops of 64.
        for (int tickSize : { 512, 768 })
        {
            for (double amplitude : { 1.0, 0.5 })
            {
                SCOPED_TRACE (testing::Message() << "order " << order << ", ticks of " << tickSize << ", amplitude "
                                                 << amplitude);
                analyzer.setFftOrder (order);
                const int n = 1 << order;
                const int bin = accuracyBinForOrder (order);
                // One window plus room for six hops or six ticks, whichever is longer: 8192 + 6 x
                // 2048 = 20480 at order 13, and 256 + 6 x 768 = 4864 at order 8 with ticks of 768.
                const auto sine = makeBinSine (n + 6 * std::max (n / 4, tickSize), bin, n, amplitude);
                // The count runs on through the loops, so only the difference says how many
                // analyses this case had. At least three have to be there before the reading is
                // trusted to have been refreshed.
                const int before = analyzer.getMainAnalysisCount();
                feed (sine, tickSize);
                ASSERT_GE (analyzer.getMainAnalysisCount() - before, 3);

                const auto& db = analyzer.getAnalysisDb (0);
                // Half the amplitude is 20 x log10 (0.5) = -6.02 dB.
                EXPECT_NEAR (db[(size_t) bin], amplitude == 1.0 ? 0.0f : -6.02f, 0.05f);
                // Eight bins on either side are left out, because the window spreads the tone
                // itself over its neighbours; what remains is leakage.
                EXPECT_LE (maxBeyond (db, bin, 8), -90.0f);
            }
        }
    }
}

TEST_F (SpectrumAnalyzerFixture, FirstAnalysisAfterOneWindowThenEveryHop)
{
    ASSERT_EQ (analyzer.getFftSize(), 8192);
    ASSERT_EQ (analyzer.getHopSize(), 2048);
    const auto signal = noise (8192 + 6 * 2048, 1);

    std::vector<int> analysedAtSample;
    int count = 0;
    // Ticks of 512 divide both the window and the hop, so an analysis shows up at the very sample
    // count where it falls due.
    for (int from = 0; from + 512 <= (int) signal.size(); from += 512)
    {
        tick (signal, signal, from, 512);
        if (analyzer.getMainAnalysisCount() != count)
        {
            count = analyzer.getMainAnalysisCount();
            analysedAtSample.push_back (from + 512);
        }
    }
    // The first entry is the full window of 8192, then one follows each 2048 samples, up to the
    // signal's end at 20480.
    EXPECT_EQ (analysedAtSample, (std::vector<int> { 8192, 10240, 12288, 14336, 16384, 18432, 20480 }));
}

// After the warm-up a tick of 3000 samples analyses once, for the window ending
// with the 2048th new sample, and leaves 952 samples counted toward the next hop.
TEST_F (SpectrumAnalyzerFixture, AnalysesTheWindowEndingAtTheHop)
{
    const auto left = noise (8192 + 3000, 2);
    const auto right = noise (8192 + 3000, 3);
    // Exactly one window in a single tick: one analysis, with nothing carried over toward the next
    // hop.
    tick (left, right, 0, 8192);
    ASSERT_EQ (analyzer.getMainAnalysisCount(), 1);
    EXPECT_EQ (analyzer.getHopCounter(), 0);

    tick (left, right, 8192, 3000);
    EXPECT_EQ (analyzer.getMainAnalysisCount(), 2);
    EXPECT_EQ (analyzer.getHopCounter(), 952);

    // The reference runs the same two windows in the same order from the same floor, because a
    // reading can depend on the one before it through the decay. The second window starts at 2048
    // and ends at 10240, not at the last sample pushed, 11192.
    SpectrumEngine reference;
    reference.setOrder (13, -90.0f);
    reference.setSampleRate (kRate);
    // A transform of 8192 samples has 8192 / 2 + 1 = 4097 bins.
    std::vector<float> a (4097, -90.0f), b (4097, -90.0f);
    reference.analyse (left.data(), right.data(), 8192, 0, a, b);
    reference.analyse (left.data() + 2048, right.data() + 2048, 8192, 0, a, b);
    EXPECT_EQ (analyzer.getAnalysisDb (0), a);
    EXPECT_EQ (analyzer.getAnalysisDb (1), b);
}

// A trace resting on silence skips the transform, which would give back what
// is there; the readings stay those of an engine that analyses every window,
// through the rest, a change of setting in silence and the return of audio.
TEST_F (SpectrumAnalyzerFixture, ReadingsThroughSilenceEqualAnEngineThatAnalysesEveryWindow)
{
    analyzer.setCurveDecay (0.5f); // comes to rest within a few dozen analyses
    SpectrumEngine reference;
    reference.setOrder (13, -90.0f);
    reference.setSampleRate (kRate);
    reference.decay = 0.5f;
    std::vector<float> a (4097, -90.0f), b (4097, -90.0f);

    // Noise for 10240 samples, then 80 hops of silence, then four hops of noise again, so the
    // trace falls, rests and has to rise.
    auto signal = noise (8192 + 2048, 10);
    signal.resize (signal.size() + 80 * 2048, 0.0f);
    const auto resumed = noise (4 * 2048, 11);
    signal.insert (signal.end(), resumed.begin(), resumed.end());

    // The right channel is half as loud, so swapped channels or one reused for the other would
    // fail the comparison.
    auto right = signal;
    for (auto& v : right)
        v *= 0.5f;
    for (int end = 8192; end <= (int) signal.size(); end += 2048)
    {
        SCOPED_TRACE (end);
        // This is sample 131072. Windows have held nothing but silence since 18432, 55 hops
        // earlier, so the trace has long come to rest on the old floor when the floor moves.
        if (end == 8192 + 60 * 2048)
        {
            // A new floor in silence: the resting trace is analysed anew.
            analyzer.setDbRange (-100.0f, 3.0f);
            reference.floorDb = -100.0f;
        }
        // The first tick brings a whole window and later ones a single hop, which keeps analyser
        // and reference at one analysis per pass.
        tick (signal, right, end == 8192 ? 0 : end - 2048, end == 8192 ? 8192 : 2048);
        reference.analyse (signal.data() + end - 8192, right.data() + end - 8192, 8192, 0, a, b);
        // Asserted rather than expected, since a difference would carry over into the following
        // passes.
        ASSERT_EQ (analyzer.getAnalysisDb (0), a);
        ASSERT_EQ (analyzer.getAnalysisDb (1), b);
    }
}

TEST_F (SpectrumAnalyzerFixture, FrozenAndHiddenViewsDrainTheGhostAndAnalyseNothing)
{
    const auto signal = noise (8192 * 4, 4);
    // Exactly one window, so the counts below start from a finished analysis and the curve has a
    // path to compare.
    feed (std::vector<float> (signal.begin(), signal.begin() + 8192), 512, true);
    const int analyses = analyzer.getMainAnalysisCount();
    const int ghostAnalyses = analyzer.getGhostAnalysisCount();
    const auto frozenPath = analyzer.getCurvePath (0).getBounds();

    // The first pass freezes the view, the second hides it; both must behave alike.
    for (int stopped = 0; stopped < 2; ++stopped)
    {
        if (stopped == 0)
            analyzer.setFrozen (true);
        else
            analyzer.setVisible (false);

        // 4096 samples are two hops, enough for two analyses if the view were still running.
        for (int from = 8192; from < 8192 + 4096; from += 512)
        {
            tick (signal, signal, from, 512, true);
            // The ghost's queue has to be emptied even while nothing is analysed, or it would fill
            // up and hand over old audio on resuming.
            EXPECT_EQ (analyzer.getGhost().fifo.getNumPending(), 0);
        }
        EXPECT_EQ (analyzer.getMainAnalysisCount(), analyses);
        EXPECT_EQ (analyzer.getGhostAnalysisCount(), ghostAnalyses);
        EXPECT_EQ (analyzer.getCurvePath (0).getBounds(), frozenPath);

        // Undoes either state, so the second pass starts from a running view.
        analyzer.setFrozen (false);
        analyzer.setVisible (true);
    }

    // Resumed: the next analysis comes at the normal hop.
    const int counter = analyzer.getHopCounter();
    // The tick limit ends the loop even if no analysis comes. The count includes the tick that
    // triggers the analysis.
    int ticks = 0;
    for (int from = 16384; analyzer.getMainAnalysisCount() == analyses && ticks < 10; from += 512, ++ticks)
        tick (signal, signal, from, 512);
    // What was left of the interrupted hop is what is needed now: the pause neither restarts the
    // window nor brings an analysis early.
    EXPECT_EQ ((ticks) * 512, 2048 - counter);
}

TEST_F (SpectrumAnalyzerFixture, GhostIsAnalysedWithTheSameSettingsAndShownWhenVisible)
{
    // In this mode component 0 is the left channel and component 1 the right, which the one-sided
    // ghost below makes visible.
    analyzer.setChannelMode (1);
    const int n = 8192 + 4096;
    const auto sine = makeBinSine (n, 500, 8192, 0.5);
    const std::vector<float> silence ((size_t) n, 0.0f);

    // Ghost: left only; main: silence.
    for (int from = 0; from < n; from += 512)
    {
        // The ghost is pushed apart from tick() because it differs from the main signal: the sine
        // on the left and a cleared right channel, while the main input stays silent.
        juce::AudioBuffer<float> ghostBlock (2, 512);
        ghostBlock.copyFrom (0, 0, sine.data() + from, 512);
        ghostBlock.clear (1, 0, 512);
        analyzer.pushGhostSamples (ghostBlock);
        tick (silence, silence, from, 512);
    }

    const auto& ghost = analyzer.getGhost();
    EXPECT_GT (analyzer.getGhostAnalysisCount(), 0);
    EXPECT_NEAR (ghost.analysisDb[0][500], -6.02f, 0.05f);
    EXPECT_EQ (*std::max_element (ghost.analysisDb[1].begin(), ghost.analysisDb[1].end()), -90.0f);
    EXPECT_TRUE (ghost.path[0].isEmpty()); // hidden: analysed but not laid out

    analyzer.setGhostVisible (true);
    EXPECT_EQ (ghost.displayDb[0], ghost.analysisDb[0]); // shown at its level, not gliding in
    // The path is laid out by a tick, not by the call that makes the ghost visible.
    tick (silence, silence, 0, 512);
    EXPECT_FALSE (ghost.path[0].isEmpty());
}

// A comparison trace is only worth its name when it reads what the main trace
// reads: fed the same steady sine, both agree at every analysis once a whole
// window has arrived, from the start and after every kind of reset.
TEST_F (SpectrumAnalyzerFixture, GhostReadsLikeTheMainTraceAfterEveryKindOfReset)
{
    constexpr int kTick = 512;
    constexpr float kLevel = -6.02f; // amplitude 0.5
    // 5859.375 Hz: bin 1000 at order 13 and bin 500 at order 12.
    const auto sine = makeBinSine (48000 * 5, 1000, 8192, 0.5);
    // Runs on through the stages, so the sine has no jump between them. Six stages of 40 ticks and
    // the 7 frozen ticks use 126464 of the 240000 samples.
    int from = 0;

    const auto runStage = [&] (const char* stage, int bin)
    {
        SCOPED_TRACE (stage);
        int mainCount = analyzer.getMainAnalysisCount();
        int ghostCount = analyzer.getGhostAnalysisCount();
        // Counted per stage and used in the messages, which tell whether the first reading after a
        // reset or a later one is off.
        int mainSince = 0, ghostSince = 0;
        for (int t = 0; t < 40; ++t, from += kTick)
        {
            tick (sine, sine, from, kTick, true);
            const float mainDb = analyzer.getAnalysisDb (0)[(size_t) bin];
            const float ghostDb = analyzer.getGhost().analysisDb[0][(size_t) bin];
            if (analyzer.getMainAnalysisCount() != mainCount)
            {
                ++mainSince;
                EXPECT_NEAR (mainDb, kLevel, 0.05f) << "main analysis " << mainSince;
            }
            if (analyzer.getGhostAnalysisCount() != ghostCount)
            {
                ++ghostSince;
                EXPECT_NEAR (ghostDb, kLevel, 0.05f) << "ghost analysis " << ghostSince;
            }
            // The traces are compared only when both have been analysed in this stage, since one
            // of them may still rest at the floor after a reset.
            if (mainSince > 0 && ghostSince > 0)
                EXPECT_NEAR (ghostDb, mainDb, 0.05f) << "tick " << t;
            mainCount = analyzer.getMainAnalysisCount();
            ghostCount = analyzer.getGhostAnalysisCount();
        }
        // A stage feeds 20480 samples. At order 13 a full warm-up of 8192 still leaves six hops,
        // so seven analyses are expected and five are a lower bound that also holds at order 12.
        EXPECT_GE (ghostSince, 5);
        EXPECT_GE (mainSince, 5);
    };

    runStage ("from construction", 1000);

    click (analyzer, { 400.0f, 200.0f });
    runStage ("after a click in the plot", 1000);

    analyzer.setChannelMode (1);
    runStage ("after a channel-mode change", 1000);

    analyzer.setInfinitePeak (true);
    runStage ("after switching peak hold on", 1000);

    analyzer.setFftOrder (12);
    runStage ("after an FFT size change", 500);

    analyzer.setFrozen (true);
    // 7 x 512 = 3584 samples are three and a half hops of 1024 at order 12, so the freeze ends in
    // the middle of a hop.
    for (int t = 0; t < 7; ++t, from += kTick)
        tick (sine, sine, from, kTick, true);
    analyzer.setFrozen (false);
    runStage ("after a freeze", 500);
}

// The old size's traces must not stay drawn while the new size warms up.
TEST_F (SpectrumAnalyzerFixture, FftSizeChangeClearsEveryTracePath)
{
    // Peak hold and the visible ghost are both needed, or their paths would be empty from the
    // start.
    analyzer.setInfinitePeak (true);
    analyzer.setGhostVisible (true);
    const auto signal = noise (8192 + 2048, 8);
    for (int from = 0; from + 512 <= (int) signal.size(); from += 512)
        tick (signal, signal, from, 512, true);
    for (int c = 0; c < 2; ++c)
    {
        // The paths must hold something first; otherwise finding them empty afterwards would prove
        // nothing.
        ASSERT_FALSE (analyzer.getCurvePath (c).isEmpty());
        ASSERT_FALSE (analyzer.getPeakPath (c).isEmpty());
        ASSERT_FALSE (analyzer.getGhostPeakPath (c).isEmpty());
        ASSERT_FALSE (analyzer.getGhost().path[(size_t) c].isEmpty());
    }

    // No tick follows before the checks, so the setter itself has to clear the paths.
    analyzer.setFftOrder (14);
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_TRUE (analyzer.getCurvePath (c).isEmpty()) << c;
        EXPECT_TRUE (analyzer.getPeakPath (c).isEmpty()) << c;
        EXPECT_TRUE (analyzer.getGhostPeakPath (c).isEmpty()) << c;
        EXPECT_TRUE (analyzer.getGhost().path[(size_t) c].isEmpty()) << c;
    }
}

TEST_F (SpectrumAnalyzerFixture, ResetsAndPeakHold)
{
    const auto loud = makeBinSine (8192 + 2048, 300, 8192, 0.5);
    std::vector<float> quiet (loud);
    // A tenth of the amplitude is 20 dB less, about -26 dB at the same bin.
    for (auto& v : quiet)
        v *= 0.1f;

    analyzer.setInfinitePeak (true);
    feed (loud, 512);
    const float peak = analyzer.getPeakHold().primary[0][300];
    EXPECT_NEAR (peak, -6.02f, 0.05f);
    EXPECT_FALSE (analyzer.getPeakPath (0).isEmpty());

    // Quieter frames leave the peak where it was.
    for (int from = 0; from < 8192; from += 512)
        tick (quiet, quiet, from, 512);
    EXPECT_EQ (analyzer.getPeakHold().primary[0][300], peak);

    // Switching peak hold, the channel mode or a reset clears the traces to the floor.
    analyzer.setInfinitePeak (false);
    // Off and on again, because the reset comes with the change of state.
    analyzer.setInfinitePeak (true);
    EXPECT_EQ (analyzer.getPeakHold().primary[0][300], -90.0f);
    EXPECT_EQ (analyzer.getDisplayDb (0)[300], -90.0f);
    EXPECT_TRUE (analyzer.getCurvePath (0).isEmpty());

    // The next analysis is copied straight to the display, even while the traces
    // interpolate: no glide up from the floor.
    analyzer.setInterpolation (true);
    const int analyses = analyzer.getMainAnalysisCount();
    // Only an analysis ends this loop, so the signal must be at least one window long: 8192
    // samples are reached at the 16th tick, and loud holds 20 ticks.
    for (int from = 0; analyzer.getMainAnalysisCount() == analyses; from += 512)
        tick (loud, loud, from, 512);
    EXPECT_GT (analyzer.getAnalysisDb (0)[300], -60.0f);
    EXPECT_EQ (analyzer.getDisplayDb (0)[300], analyzer.getAnalysisDb (0)[300]);

    // An unknown mode falls back to 0 and still sends the traces to the floor.
    analyzer.setChannelMode (7);
    EXPECT_EQ (analyzer.getChannelMode(), 0);
    EXPECT_EQ (analyzer.getAnalysisDb (0)[300], -90.0f);
}

TEST_F (SpectrumAnalyzerFixture, ResizeRebuildsThePathsOfAFrozenView)
{
    feed (noise (8192 + 2048, 5), 512);
    analyzer.setFrozen (true);
    const auto before = analyzer.getCurvePath (0).getBounds();
    ASSERT_FALSE (before.isEmpty());

    // The view is frozen and no tick runs, so the resize itself has to lay out the paths again
    // from the readings it holds.
    analyzer.setSize (462, 250); // a 400 x 200 plot
    const auto after = analyzer.getCurvePath (0).getBounds();
    EXPECT_LE (after.getRight(), 401.0f);
    EXPECT_LE (after.getBottom(), 200.5f);
    // Shows that the old path did fill the 800 pixel plot, so the smaller bounds above come from
    // the resize.
    EXPECT_GT (before.getRight(), 790.0f);
}

TEST_F (SpectrumAnalyzerFixture, SplitViewPutsEachComponentInItsHalf)
{
    analyzer.setSplitView (true);
    feed (noise (8192 + 2048, 6), 512);
    // Paths are relative to the plot, so with a height of 400 the first component stays within
    // 0..200 and the second within 200..400.
    const float h = analyzer.getPlotArea().getHeight();
    const auto upper = analyzer.getCurvePath (0).getBounds();
    const auto lower = analyzer.getCurvePath (1).getBounds();
    EXPECT_GE (upper.getY(), 0.0f);
    EXPECT_LE (upper.getBottom(), h * 0.5f + 0.01f);
    EXPECT_GE (lower.getY(), h * 0.5f - 0.01f);
    EXPECT_LE (lower.getBottom(), h + 0.01f);
}

TEST_F (SpectrumAnalyzerFixture, FrequencyRangeFollowsNyquistWithinLimits)
{
    // The displayed maximum follows half the sample rate, while the maximum that was set stays 20
    // kHz and returns once following is switched off.
    EXPECT_EQ (analyzer.getDisplayMaxFrequency(), 24000.0f);
    EXPECT_EQ (analyzer.getMaxFrequency(), 20000.0f);

    analyzer.setSampleRate (768000.0);
    analyzer.timerCallback();
    EXPECT_EQ (analyzer.getDisplayMaxFrequency(), 384000.0f);

    analyzer.setFollowNyquist (false);
    EXPECT_EQ (analyzer.getDisplayMaxFrequency(), 20000.0f);
    // The minimum is raised to 1 Hz, as a logarithmic axis cannot start at zero, and the maximum
    // is held at 400 kHz.
    analyzer.setFrequencyRange (0.0f, 1.0e6f);
    EXPECT_EQ (analyzer.getMinFrequency(), 1.0f);
    EXPECT_EQ (analyzer.getDisplayMaxFrequency(), 400000.0f);

    // Values that are no numbers count as the defaults and never reach the geometry.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    analyzer.setFrequencyRange (nan, nan);
    EXPECT_EQ (analyzer.getMinFrequency(), 20.0f);
    EXPECT_EQ (analyzer.getDisplayMaxFrequency(), 20000.0f);
    analyzer.setDbRange (nan, std::numeric_limits<float>::infinity());
    EXPECT_EQ (analyzer.getMinDb(), -90.0f);
    EXPECT_EQ (analyzer.getMaxDb(), 3.0f);
    // One non-finite limit would spread into the position of the bins and from there into the
    // paths.
    for (float x : analyzer.getBinPositions())
        ASSERT_TRUE (std::isfinite (x));
}

TEST_F (SpectrumAnalyzerFixture, SubBassGlowFollowsTheLevelBelow20Hz)
{
    // Bin 2 at 48 kHz / 8192 is 11.7 Hz: inside the glow's bins 0..4.
    const auto rumble = makeBinSine (8192 + 4 * 2048, 2, 8192, 1.0);
    // Just one window is fed, so the glow has made one step from 0 toward 1. A second step would
    // bring it to 0.6 + 0.6 x 0.4 = 0.84.
    feed (std::vector<float> (rumble.begin(), rumble.begin() + 8192), 512);
    EXPECT_NEAR (analyzer.getSubBassGlow(), 0.6f, 1.0e-4f); // rises 60 % of the gap per analysis
}

TEST_F (SpectrumAnalyzerFixture, ATickAllocatesNothingOnceWarm)
{
    if (! AllocationCounter::isAvailable())
        GTEST_SKIP() << "the allocation counter is not available under sanitizers";

    for (int order : { 13, 16 })
    {
        SCOPED_TRACE (order);
        analyzer.setFftOrder (order);
        // The hop becomes 8192 / 64 = 128 samples at order 13, so a tick of 768 runs six analyses;
        // at order 16 it is 1024, and some ticks run none.
        analyzer.setOverlapFactor (64);
        analyzer.setSmoothingMode (1);
        analyzer.setSlopeDb (3.0f);
        analyzer.setInfinitePeak (true);
        analyzer.setGhostVisible (true);
        analyzer.setInterpolation (true);
        const int n = 1 << order;
        const auto signal = noise (n + 40 * 768, 7);
        // The warm-up covers more than one window, so buffers and paths have reached their working
        // size before counting starts. 36 ticks remain to be measured.
        feed (std::vector<float> (signal.begin(), signal.begin() + n + 4 * 768), 768, true);

        // Allocated before the counter is armed; the copies into it also happen outside the armed
        // scope.
        juce::AudioBuffer<float> block (2, 768);
        std::size_t allocations = 0;
        for (int from = n + 4 * 768; from + 768 <= (int) signal.size(); from += 768)
        {
            block.copyFrom (0, 0, signal.data() + from, 768);
            block.copyFrom (1, 0, signal.data() + from, 768);
            AllocationCounter::resetCounts();
            {
                // Counts until the inner block closes, which leaves just the two pushes and the
                // tick.
                AllocationCounter::ScopedArm arm;
                analyzer.pushSamples (block);
                analyzer.pushGhostSamples (block);
                analyzer.timerCallback();
            }
            // Frees count as well, since a tick that releases memory is as unwelcome as one that
            // takes it.
            allocations += AllocationCounter::getAllocationCount() + AllocationCounter::getFreeCount();
        }
        EXPECT_EQ (allocations, 0u);
    }
}

// The audio thread pushes both signals and the preparing thread sets rates while
// the message thread ticks and changes the FFT size (run under --tsan too).
TEST_F (SpectrumAnalyzerFixture, AudioThreadsRunAgainstTheTick)
{
    // The audio thread pushes about two ticks' worth of blocks per tick, so the
    // work per tick stays bounded however slow the build (TSan) runs.
    std::atomic<bool> stop { false };
    // The budget the message thread hands out: four blocks of 480 samples per tick, used up one by
    // one by the audio thread.
    std::atomic<int> blocksAllowed { 0 };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> block (2, 480);
        juce::Random random (9);
        while (! stop)
        {
            // Without budget the thread yields and looks at the stop flag again, so it can end
            // even when no more blocks are granted.
            if (blocksAllowed.load() <= 0)
            {
                std::this_thread::yield();
                continue;
            }
            --blocksAllowed;
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < block.getNumSamples(); ++i)
                    block.setSample (ch, i, random.nextFloat() - 0.5f);
            analyzer.pushSamples (block);
            analyzer.pushGhostSamples (block);
            // The rate changes between blocks while the other thread may be inside a tick, which
            // is the overlap this test is after.
            analyzer.setSampleRate (random.nextBool() ? 48000.0 : 44100.0);
        }
    });

    analyzer.setGhostVisible (true);
    for (int t = 0; t < 120; ++t)
    {
        // Switches at ticks 20, 60 and 100, to orders 9, 11 and 9. These short windows fill
        // quickly enough for analyses to happen between the switches.
        if (t % 40 == 20)
            analyzer.setFftOrder (t % 80 == 20 ? 9 : 11);
        blocksAllowed += 4;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
        analyzer.timerCallback();
    }
    stop = true;
    // The thread uses locals of this test by reference and must be finished before they go. After
    // the join the readings below have no concurrent writer.
    audio.join();

    EXPECT_GT (analyzer.getMainAnalysisCount(), 0);
    EXPECT_GT (analyzer.getGhostAnalysisCount(), 0);
    for (float v : analyzer.getDisplayDb (0))
        ASSERT_TRUE (std::isfinite (v));
}

TEST (SpectrumAnalyzerSettingsTest, InterfaceClamps)
{
    SpectrumAnalyzer a;
    a.setChannelMode (7);
    EXPECT_EQ (a.getChannelMode(), 0);

    // A maximum below the minimum is moved to 1 dB above it, so the level axis never has a zero or
    // negative span.
    a.setDbRange (-60.0f, -60.5f);
    EXPECT_EQ (a.getMinDb(), -60.0f);
    EXPECT_EQ (a.getMaxDb(), -59.0f);

    a.setOverlapFactor (0);
    EXPECT_EQ (a.getOverlapFactor(), 2);
    a.setOverlapFactor (100);
    EXPECT_EQ (a.getOverlapFactor(), 64);
    // 8192 / 64 = 128: the hop follows the clamped overlap, not the 100 asked for.
    EXPECT_EQ (a.getHopSize(), 128);

    a.setSlopeDb (12.0f);
    EXPECT_EQ (a.getSlopeDb(), 9.0f);
    a.setSlopeDb (-12.0f);
    EXPECT_EQ (a.getSlopeDb(), -9.0f);
    a.setCurveDecay (1.5f);
    EXPECT_EQ (a.getCurveDecay(), 1.0f);
    a.setCurveDecay (-0.5f);
    EXPECT_EQ (a.getCurveDecay(), 0.0f);
    a.setBrightness (-1.0f);
    EXPECT_EQ (a.getBrightness(), 0.0f);
    a.setBrightness (3.0f);
    EXPECT_EQ (a.getBrightness(), 2.0f);

    a.setFftOrder (3);
    EXPECT_EQ (a.getFftOrder(), 8);
    EXPECT_EQ (a.getFftSize(), 256);
    a.setFftOrder (17);
    EXPECT_EQ (a.getFftOrder(), 16);
    // 65536 / 2 + 1 bins, and the warm-up is again a whole window of the new size.
    EXPECT_EQ (a.getNumBins(), 32769);
    EXPECT_EQ (a.getWarmupRemaining(), 65536);

    // A scale that is not known becomes 0, unlike the smoothing mode below, where an unknown value
    // leaves the last one in place.
    a.setFrequencyScale (2);
    EXPECT_EQ (a.getFrequencyScale(), 0);
    a.setFrequencyScale (1);
    EXPECT_EQ (a.getFrequencyScale(), 1);

    a.setSmoothingMode (2);
    a.setSmoothingMode (9);
    EXPECT_EQ (a.getSmoothingMode(), 2);
}

TEST (SpectrumAnalyzerSettingsTest, GuideLineTables)
{
    SpectrumAnalyzer a;
    EXPECT_EQ (a.getLineCount(), 4);
    EXPECT_EQ (a.getLineLabel (0), "Flat");
    EXPECT_EQ (a.getLineSlope (2), -4.5f);
    EXPECT_FALSE (a.isLineEnabled (3));
    EXPECT_EQ (a.getLineColour (3), juce::Colour (0xffaa4444));

    // addLine returns the index of the new line. With six in use there is no free slot and it
    // returns -1.
    EXPECT_EQ (a.addLine(), 4);
    EXPECT_EQ (a.addLine(), 5);
    EXPECT_EQ (a.addLine(), -1);

    SpectrumAnalyzer b;
    // Growing the count sets up and enables the lines that are added, here 4 and 5, and leaves the
    // existing ones as they were.
    b.setLineCount (6);
    EXPECT_EQ (b.getLineLabel (4), "Line 5");
    EXPECT_EQ (b.getLineLabel (5), "Line 6");
    EXPECT_TRUE (b.isLineEnabled (5));
    EXPECT_EQ (b.getLineColour (4), juce::Colour (0xff44aaaa));
    EXPECT_EQ (b.getLineColour (5), juce::Colour (0xff8888aa));
    EXPECT_EQ (b.getLineSlope (5), 0.0f);
    EXPECT_EQ (b.getLineAnchorDb (5), -30.0f);
    EXPECT_FALSE (b.isLineEnabled (0)); // nothing new enabled

    b.setLineCount (1);
    EXPECT_EQ (b.getLineCount(), 1);
    // Shrinking puts the dropped slots back to their defaults. They are read through
    // getReferenceLine, which also reaches slots beyond the count.
    for (int slot = 1; slot < 6; ++slot)
    {
        EXPECT_EQ (b.getReferenceLine (slot).label, "Line " + juce::String (slot + 1));
        EXPECT_TRUE (b.getReferenceLine (slot).enabled);
    }

    SpectrumAnalyzer c;
    // The lines behind the removed one move down a place, so Pink goes from 1 to 0, and the slot
    // freed at the end, 3, gets its default label and colour.
    c.removeLine (0);
    EXPECT_EQ (c.getLineCount(), 3);
    EXPECT_EQ (c.getLineLabel (0), "Pink");
    EXPECT_EQ (c.getLineLabel (2), "Red");
    EXPECT_EQ (c.getReferenceLine (3).label, "Line 4");
    EXPECT_EQ (c.getReferenceLine (3).colour, juce::Colour (0xffaa4488));

    c.setLineSlope (0, 20.0f);
    EXPECT_EQ (c.getLineSlope (0), 12.0f);
    c.setLineSlope (5, 3.0f); // outside the count: ignored
    EXPECT_EQ (c.getReferenceLine (5).slopeDbPerOct, 0.0f);
    // An index outside the count gives a neutral value instead of reading the table: grey, an
    // empty label, 0 or false.
    EXPECT_EQ (c.getLineColour (7), juce::Colour (0xff808080));
    EXPECT_EQ (c.getLineLabel (-1), juce::String());
    EXPECT_EQ (c.getLineSlope (-1), 0.0f);
    EXPECT_EQ (c.getLineAnchorDb (9), 0.0f);
    EXPECT_FALSE (c.isLineEnabled (9));
}

TEST_F (SpectrumAnalyzerFixture, LayoutOfPlotAndFullscreenButton)
{
    EXPECT_EQ (analyzer.getPlotArea(), juce::Rectangle<float> (40.0f, 24.0f, 800.0f, 400.0f));
    // 24 pixels square and 4 pixels in from the plot's top right corner: 840 - 4 - 24 = 812 and 24
    // + 4 = 28.
    EXPECT_EQ (analyzer.getFullscreenButton().getBounds(), juce::Rectangle<int> (812, 28, 24, 24));
    EXPECT_TRUE (analyzer.getFullscreenButton().isVisible());
    EXPECT_TRUE (analyzer.pianoStripBounds().isEmpty());
    EXPECT_EQ (analyzer.hoverRepaintArea(), juce::Rectangle<int> (40, 24, 800, 400));

    std::vector<bool> reported;
    auto& button = analyzer.getFullscreenButton();
    button.onClick(); // no callback yet: skipped
    analyzer.onFullscreenToggled = [&] (bool on) { reported.push_back (on); };
    // Setting the state without notification does not fire the click, so onClick is called by hand
    // and each change is reported once.
    button.setToggleState (true, juce::dontSendNotification);
    button.onClick();
    button.setToggleState (false, juce::dontSendNotification);
    button.onClick();
    EXPECT_EQ (reported, (std::vector<bool> { true, false }));
}

TEST (SpectrumAnalyzerSettingsTest, BandAuditionIsForwarded)
{
    SpectrumAnalyzer a;
    a.triggerBandAudition (true, 1300.0f, 0.9f, false); // no callback: skipped

    std::vector<std::tuple<bool, float, float, bool>> calls;
    a.onBandAudition = [&] (bool on, float hz, float q, bool reject) { calls.emplace_back (on, hz, q, reject); };
    a.triggerBandAudition (true, 16000.0f, 2.0f, true);
    // Checked before indexing. One entry also shows that the request made without a callback was
    // dropped, not kept for later.
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ (calls[0], std::make_tuple (true, 16000.0f, 2.0f, true));
}

} // namespace orvanta::test
