// The waterfall's analysis and row timing: what a row shows, when rows come,
// which settings keep the history, and when the view asks for a repaint.

#include "views/WaterfallTestSupport.h"
#include "support/RenderHelpers.h"
#include "support/UiTestHelpers.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <random>

namespace orvanta::test
{

namespace
{
constexpr int kPlotW = 800;
constexpr int kPlotH = 300;

class WaterfallViewTest : public PaletteRestoringTest
{
protected:
    void SetUp() override
    {
        view.setBounds (0, 0, kPlotW + 62, kPlotH + 50);
        view.setVisible (true);
        setRate (48000.0);
    }

    void setRate (double rate)
    {
        view.setSampleRate (rate);
        view.timerCallback();
        tone.rate = rate;
    }

    void feedTone (int ticks, int samplesPerTick = kTickSamples)
    {
        for (int i = 0; i < ticks; ++i)
            feedTick (view, samplesPerTick, [this] { return tone.next(); });
    }

    int columnOf (float hz) const { return (int) std::lround (view.getRange().frequencyToX (hz, (float) kPlotW)); }
    std::vector<float> newestRow() const { return paneRow (view.getMainPane(), 0); }
    static float loudest (const std::vector<float>& row) { return *std::max_element (row.begin(), row.end()); }

    WaterfallProbe view;
    ToneSource tone;
};
} // namespace

TEST_F (WaterfallViewTest, FreshViewShowsASineInItsColumnWithReassignment)
{
    ASSERT_TRUE (view.getReassign());
    ASSERT_EQ (view.getFftSize(), 4096);
    feedTone (12);

    const auto row = newestRow();
    ASSERT_EQ ((int) row.size(), kPlotW);
    EXPECT_NEAR (loudestColumn (row), columnOf (1000.0f), 1);
    // A 0.5 sine reads -6 dB: 0.94 of the -100..0 dB range.
    EXPECT_NEAR (row[(size_t) loudestColumn (row)], 0.94f, 0.02f);
}

TEST_F (WaterfallViewTest, TransientModeShowsABurstAfterSilenceInItsFirstRows)
{
    view.setChannelMode (2);
    ToneSource silence;
    silence.amplitude = 0.0;
    for (int i = 0; i < 12; ++i)
        feedTick (view, kTickSamples, [&] { return silence.next(); });
    const auto silent = newestRow();
    ASSERT_FALSE (isEmptyRow (silent));
    ASSERT_EQ (*std::max_element (silent.begin(), silent.end()), 0.0f);

    const int before = view.getMainPane().writeRow;
    feedTone (1);
    ASSERT_NE (view.getMainPane().writeRow, before);
    const auto first = newestRow();
    EXPECT_NEAR (loudestColumn (first), columnOf (1000.0f), 1);
    EXPECT_GT (first[(size_t) loudestColumn (first)], 0.4f);
}

TEST_F (WaterfallViewTest, TransientModeUsesTheEngineEvenWithReassignmentOn)
{
    // A steady tone has no transient part: it fades from the rows in mode 2,
    // while the reassigned rows of mode 0 keep it.
    feedTone (20);
    EXPECT_GT (loudest (newestRow()), 0.9f);

    view.setChannelMode (2);
    ASSERT_TRUE (view.getReassign());
    feedTone (40);
    EXPECT_LT (loudest (newestRow()), 0.5f);
}

TEST_F (WaterfallViewTest, FftOrderIsLimitedAndTheSameOrderKeepsTheHistory)
{
    struct Case
    {
        int order, expectedOrder, expectedSize;
    };
    for (const auto c : { Case { 10, 11, 2048 }, Case { 14, 13, 8192 }, Case { -5, 11, 2048 }, Case { 12, 12, 4096 } })
    {
        view.setFftOrder (c.order);
        EXPECT_EQ (view.getFftOrder(), c.expectedOrder) << c.order;
        EXPECT_EQ (view.getFftSize(), c.expectedSize) << c.order;
        EXPECT_EQ (view.getNumBins(), c.expectedSize / 2 + 1) << c.order;
        EXPECT_EQ (view.getEngine().getFftSize(), c.expectedSize) << c.order;
        EXPECT_EQ (view.getReassigned().getFftSize(), c.expectedSize) << c.order;
    }

    feedTone (12);
    const auto row = newestRow();
    view.setFftOrder (12);
    EXPECT_EQ (newestRow(), row);
    EXPECT_EQ (view.getWarmupRemaining(), 0);
}

TEST_F (WaterfallViewTest, HopFollowsRateAndSpeedAndStaysWithinTheFft)
{
    struct Case
    {
        double rate;
        int order, rowsPerSecond, expectedSpeed, expectedHop;
    };
    const Case cases[] = {
        { 48000.0, 12, 30, 30, 1600 },    { 48000.0, 12, 60, 60, 800 },    { 48000.0, 12, 120, 120, 400 },
        { 48000.0, 12, 240, 240, 200 },   { 44100.0, 12, 120, 120, 368 },  { 48000.0, 11, 1, 1, 2048 },
        { 48000.0, 13, 0, 1, 8192 },      { 48000.0, 12, 5000, 1000, 48 }, { 48000.0, 12, -3, 1, 4096 },
    };
    for (const auto& c : cases)
    {
        setRate (c.rate);
        view.setFftOrder (c.order);
        view.setScrollSpeed (c.rowsPerSecond);
        EXPECT_EQ (view.getRowsPerSecond(), c.expectedSpeed) << c.rate << " " << c.rowsPerSecond;
        EXPECT_EQ (view.getHopSize(), c.expectedHop) << c.rate << " " << c.rowsPerSecond;
    }
}

TEST_F (WaterfallViewTest, NoRowBeforeAWholeFftArrivedAfterAnOrderChange)
{
    view.setFftOrder (13);
    ASSERT_EQ (view.getWarmupRemaining(), 8192);
    for (int sent = 0; sent < 8191;)
    {
        const int n = std::min (kTickSamples, 8191 - sent);
        feedTone (1, n);
        sent += n;
    }
    EXPECT_EQ (view.getMainPane().writeRow, 0);
    EXPECT_TRUE (isEmptyRow (paneRow (view.getMainPane(), kPlotH - 1)));

    // The tick that completes the FFT counts all its samples toward the first hop.
    feedTone (1, view.getHopSize() - 1);
    EXPECT_EQ (view.getMainPane().writeRow, 0);
    feedTone (1, 1);
    EXPECT_EQ (view.getMainPane().writeRow, kPlotH - 1);
    EXPECT_FALSE (isEmptyRow (newestRow()));
}

TEST_F (WaterfallViewTest, ATickOfTenHopsWritesAsManyIdenticalRowsAsATickMay)
{
    std::mt19937 rng (7);
    std::normal_distribution<float> noise (0.0f, 0.2f);
    const auto gen = [&] { return noise (rng); };
    for (int i = 0; i < 8; ++i)
        feedTick (view, kTickSamples, gen);
    const int before = view.getMainPane().writeRow;
    const int carried = view.getHopAccumulator();
    ASSERT_LT (carried, view.getHopSize());

    constexpr int kRows = WaterfallView::kMaxRowsPerTick;
    feedTick (view, 10 * view.getHopSize(), gen);
    EXPECT_EQ ((before - view.getMainPane().writeRow + kPlotH) % kPlotH, kRows);
    EXPECT_EQ (view.getHopAccumulator(), carried);
    const auto newest = paneRow (view.getMainPane(), 0);
    for (int age = 1; age < kRows; ++age)
        EXPECT_EQ (paneRow (view.getMainPane(), age), newest) << age;
    EXPECT_NE (paneRow (view.getMainPane(), kRows), newest);
}

namespace
{
/** A view of its own at 48 kHz and the given speed, narrow to keep the
    analyses cheap. */
std::unique_ptr<WaterfallProbe> viewAtSpeed (int rowsPerSecond)
{
    auto v = std::make_unique<WaterfallProbe>();
    v->setBounds (0, 0, 262, 150);
    v->setVisible (true);
    v->setSampleRate (48000.0);
    v->timerCallback();
    v->setScrollSpeed (rowsPerSecond);
    return v;
}

std::function<float()> toneOf (double hz)
{
    auto source = std::make_shared<ToneSource>();
    source->hz = hz;
    return [source] { return source->next(); };
}

constexpr double kTickSeconds = 0.016;
constexpr int kTicksPerSecond = 62; // 0.992 s
constexpr int kSamplesPerSecond = 48000;
constexpr int kSamplesPerMs = kSamplesPerSecond / 1000;

/** Tick intervals in samples, spread evenly between the shortest and the
    longest, the same every run: a message thread that other work delays by
    varying amounts. */
struct TickIntervals
{
    int shortestMs, longestMs;
    std::minstd_rand rng {};

    int next()
    {
        const auto ms = shortestMs + (int) (rng() % (unsigned) (longestMs - shortestMs + 1));
        return ms * kSamplesPerMs;
    }
};
} // namespace

// Audio arriving in real time in host blocks between ticks scrolls at the
// speed's pace whatever the block size, also when a busy message thread ticks
// late and unevenly, down to 30 ticks a second: a tick writes a bounded number
// of rows from one analysis, and the hops a block brings beyond those wait for
// the next ticks.
TEST_F (WaterfallViewTest, RowsKeepTheSpeedWithHostBlocksBetweenTicks)
{
    struct Case
    {
        int shortestTickMs, longestTickMs;
        std::vector<int> speeds, blockSizes;
    };
    const Case cases[] = {
        { 16, 16, { 60, 120, 240 }, { 512, 1024, 2048, 4096 } },
        // A busy host's message thread, and its slowest steady pace.
        { 20, 33, { 120, 240 }, { 64, 512, 4096 } },
        { 33, 33, { 240 }, { 64, 4096 } },
    };
    constexpr int kSeconds = 10;
    for (const auto& c : cases)
        for (const int speed : c.speeds)
            for (const int blockSize : c.blockSizes)
            {
                SCOPED_TRACE (testing::Message() << speed << " rows/s, blocks of " << blockSize << ", ticks every "
                                                 << c.shortestTickMs << " to " << c.longestTickMs << " ms");
                auto v = viewAtSpeed (speed);
                RealTimeHost host (*v, blockSize, toneOf (1000.0));
                TickIntervals intervals { c.shortestTickMs, c.longestTickMs };
                while (host.samplesElapsed < kSamplesPerSecond) // past the warm-up
                    host.tick (intervals.next());

                const long long start = host.samplesElapsed;
                int rows = 0;
                while (host.samplesElapsed - start < kSeconds * kSamplesPerSecond)
                {
                    const auto tick = host.tick (intervals.next());
                    ASSERT_LE (tick.rows, WaterfallView::kMaxRowsPerTick);
                    ASSERT_LE (tick.analyses, 1);
                    rows += tick.rows;
                }
                const double seconds = (double) (host.samplesElapsed - start) / kSamplesPerSecond;
                EXPECT_NEAR (rows / seconds, speed, 0.03 * speed);
            }
}

// A message thread that stalls for two seconds while the audio keeps coming:
// its next tick writes no more rows than any tick, from one analysis, and the
// ticks after it repeat at most a quarter of a second's worth of rows on top
// of the speed's pace instead of replaying the two seconds.
TEST_F (WaterfallViewTest, AStalledMessageThreadDoesNotReplayWhatItMissed)
{
    for (const int speed : { 120, 240 })
        for (const int blockSize : { 512, 4096 })
        {
            auto v = viewAtSpeed (speed);
            RealTimeHost host (*v, blockSize, toneOf (1000.0));
            for (int t = 0; t < kTicksPerSecond; ++t)
                host.tick();

            host.stall (2 * kTicksPerSecond);
            const auto late = host.tick();
            EXPECT_EQ (late.rows, WaterfallView::kMaxRowsPerTick) << speed << " rows/s, blocks of " << blockSize;
            EXPECT_EQ (late.analyses, 1) << speed << " rows/s, blocks of " << blockSize;

            constexpr int kTicks = 2 * kTicksPerSecond;
            const long long deliveredBefore = host.samplesDelivered;
            int rows = 0;
            for (int t = 0; t < kTicks; ++t)
            {
                const auto tick = host.tick();
                ASSERT_LE (tick.rows, WaterfallView::kMaxRowsPerTick) << speed << " rows/s, blocks of " << blockSize;
                ASSERT_LE (tick.analyses, 1) << speed << " rows/s, blocks of " << blockSize;
                rows += tick.rows;
            }
            // The speed's pace resumes, and the rows beyond the hops of the
            // audio that came after the stall are at most a quarter second's.
            EXPECT_GE (rows, 0.97 * kTicks * kTickSeconds * speed) << speed << " rows/s, blocks of " << blockSize;
            const double hopsArrived = (double) (host.samplesDelivered - deliveredBefore) / v->getHopSize();
            EXPECT_LE (rows, hopsArrived + speed / 4 + 1) << speed << " rows/s, blocks of " << blockSize;
        }
}

// Hops a tick cannot write wait for the next ticks, which write them as copies
// of the newest row also without new audio; freezing, hiding, a new speed and
// a history clear drop them.
TEST_F (WaterfallViewTest, RowsOwedFromATickWaitForTheNextTicksUnlessDropped)
{
    struct Case
    {
        const char* name;
        std::function<void (WaterfallProbe&)> apply;
        int rowsAfter;
    };
    // Two and a half ticks' rows: the owed ones take the next two ticks.
    constexpr int kHops = 5 * WaterfallView::kMaxRowsPerTick / 2;
    constexpr int kOwed = kHops - WaterfallView::kMaxRowsPerTick;
    const Case cases[] = {
        { "nothing", [] (WaterfallProbe&) {}, kOwed },
        { "freeze",
          [] (WaterfallProbe& v)
          {
              v.setFrozen (true);
              v.setFrozen (false);
          },
          0 },
        { "hide",
          [] (WaterfallProbe& v)
          {
              v.setVisible (false);
              v.timerCallback();
              v.setVisible (true);
          },
          0 },
        { "speed", [] (WaterfallProbe& v) { v.setScrollSpeed (60); }, 0 },
        { "clear", [] (WaterfallProbe& v) { v.clearHistory(); }, 0 },
    };
    for (const auto& c : cases)
    {
        auto v = viewAtSpeed (120);
        const auto gen = toneOf (1000.0);
        for (int i = 0; i < 8; ++i)
            feedTick (*v, kTickSamples, gen);
        const int height = v->getMainPane().image.getHeight();
        const auto rowsSince = [&] (int before) { return (before - v->getMainPane().writeRow + height) % height; };

        int before = v->getMainPane().writeRow;
        feedTick (*v, kHops * v->getHopSize(), gen);
        ASSERT_EQ (rowsSince (before), WaterfallView::kMaxRowsPerTick) << c.name;
        const auto newest = paneRow (v->getMainPane(), 0);

        c.apply (*v);
        const int analysed = v->getAnalysedRowCount();
        before = v->getMainPane().writeRow;
        for (int i = 0; i < 3; ++i)
            v->timerCallback();
        EXPECT_EQ (rowsSince (before), c.rowsAfter) << c.name;
        EXPECT_EQ (v->getAnalysedRowCount(), analysed) << c.name;
        for (int age = 0; age < c.rowsAfter; ++age)
            EXPECT_EQ (paneRow (v->getMainPane(), age), newest) << c.name << ", age " << age;
    }
}

TEST_F (WaterfallViewTest, FrozenAddsNoRowsAndResumesWithTheNewestAudio)
{
    feedTone (12);
    const int writeRow = view.getMainPane().writeRow;
    const int carried = view.getHopAccumulator();

    view.setFrozen (true);
    tone.hz = 3000.0;
    ToneSource ghost;
    for (int i = 0; i < 10; ++i)
        feedTick (view, kTickSamples, [this] { return tone.next(); }, [&] { return ghost.next(); });
    EXPECT_EQ (view.getMainPane().writeRow, writeRow);
    EXPECT_EQ (view.getHopAccumulator(), carried);
    EXPECT_EQ (view.getGhostFifo().getNumPending(), 0);

    view.setFrozen (false);
    feedTone (1, view.getHopSize());
    EXPECT_NE (view.getMainPane().writeRow, writeRow);
    EXPECT_NEAR (loudestColumn (newestRow()), columnOf (3000.0f), 1);
}

TEST_F (WaterfallViewTest, HiddenViewAddsNoRows)
{
    view.setVisible (false);
    feedTone (12);
    EXPECT_EQ (view.getMainPane().writeRow, 0);
    EXPECT_TRUE (isEmptyRow (newestRow()));
}

TEST_F (WaterfallViewTest, SettingsThatMakeRowsIncomparableClearTheHistory)
{
    struct Case
    {
        const char* name;
        std::function<void (WaterfallView&)> apply;
        bool clears;
    };
    const Case cases[] = {
        { "same FFT order", [] (WaterfallView& v) { v.setFftOrder (12); }, false },
        { "FFT order", [] (WaterfallView& v) { v.setFftOrder (13); }, true },
        { "scroll speed", [] (WaterfallView& v) { v.setScrollSpeed (30); }, false },
        { "colour map", [] (WaterfallView& v) { v.setColourMap (2); }, false },
        { "brightness", [] (WaterfallView& v) { v.setBrightness (2.0f); }, false },
        { "frozen", [] (WaterfallView& v) { v.setFrozen (true); }, false },
        { "mode 9 is mode 0", [] (WaterfallView& v) { v.setChannelMode (9); }, false },
        { "channel mode", [] (WaterfallView& v) { v.setChannelMode (1); }, true },
        { "same reassignment", [] (WaterfallView& v) { v.setReassign (true); }, false },
        { "reassignment", [] (WaterfallView& v) { v.setReassignment (false); }, true },
        { "same follow-Nyquist", [] (WaterfallView& v) { v.setFollowNyquist (true); }, false },
        { "follow-Nyquist", [] (WaterfallView& v) { v.setFollowNyquist (false); }, true },
        { "split view", [] (WaterfallView& v) { v.setSplitView (true); }, true },
        { "theme colours", [] (WaterfallView& v) { v.refreshThemeColours(); }, true },
        { "sample rate",
          [] (WaterfallView& v)
          {
              v.setSampleRate (44100.0);
              v.timerCallback();
          },
          true },
    };
    for (const auto& c : cases)
    {
        WaterfallProbe v;
        v.setBounds (view.getBounds());
        v.setVisible (true);
        v.setSampleRate (48000.0);
        v.timerCallback();
        ToneSource source;
        for (int i = 0; i < 12; ++i)
            feedTick (v, kTickSamples, [&] { return source.next(); });
        ASSERT_FALSE (isEmptyRow (paneRow (v.getMainPane(), 0))) << c.name;

        c.apply (v);
        EXPECT_EQ (isEmptyRow (paneRow (v.getMainPane(), 0)), c.clears) << c.name;
    }

    view.setChannelMode (9);
    EXPECT_EQ (view.getChannelMode(), 0);
    view.setChannelMode (3);
    EXPECT_EQ (view.getEngine().channelMode, 3);
}

TEST_F (WaterfallViewTest, FollowNyquistSetsTheTopOfTheAxis)
{
    struct Case
    {
        double rate;
        int order;
        bool follow;
        float minHz, maxHz;
    };
    const Case cases[] = {
        { 96000.0, 12, true, 23.4375f, 48000.0f },  { 96000.0, 12, false, 23.4375f, 20000.0f },
        { 44100.0, 12, true, 20.0f, 22050.0f },     { 48000.0, 11, true, 23.4375f, 24000.0f },
        { 768000.0, 13, true, 93.75f, 384000.0f },
    };
    for (const auto& c : cases)
    {
        setRate (c.rate);
        view.setFftOrder (c.order);
        view.setFollowNyquist (c.follow);
        EXPECT_FLOAT_EQ (view.getRange().minFreq, c.minHz) << c.rate;
        EXPECT_FLOAT_EQ (view.getRange().maxFreq, c.maxHz) << c.rate;
        EXPECT_FLOAT_EQ (view.getRange().octaveSpan, std::log2 (c.maxHz / c.minHz)) << c.rate;
    }
}

TEST_F (WaterfallViewTest, RequestsARepaintOnlyWhenRowsWereWritten)
{
    // Warm-up: samples arrive, no row yet.
    feedTone (1);
    EXPECT_FALSE (view.requestedRepaint);
    for (int i = 0; i < 6; ++i)
        feedTone (1);
    EXPECT_TRUE (view.requestedRepaint);

    // Less than a hop: nothing new to show.
    feedTone (1, view.getHopSize() - view.getHopAccumulator() - 1);
    EXPECT_FALSE (view.requestedRepaint);
    view.timerCallback();
    EXPECT_FALSE (view.requestedRepaint);

    view.setFrozen (true);
    feedTone (3);
    EXPECT_FALSE (view.requestedRepaint);
    view.setFrozen (false);
    feedTone (1);
    EXPECT_TRUE (view.requestedRepaint);
}

TEST_F (WaterfallViewTest, ASilenceThatFilledThePaneRepaintsNothingMore)
{
    ToneSource silence;
    silence.amplitude = 0.0;
    const auto feedSilence = [&] { feedTick (view, kTickSamples, [&] { return silence.next(); }); };

    // At least one row a tick: the pane's height in ticks fills it with the floor.
    for (int i = 0; i < view.getMainPane().image.getHeight(); ++i)
        feedSilence();
    const auto filled = render (view);
    for (int i = 0; i < 5; ++i)
    {
        feedSilence();
        EXPECT_FALSE (view.requestedRepaint) << i;
    }
    // The rows still moved through the ring, and the picture is the same.
    const auto kept = render (view);
    int differing = 0;
    for (int y = 0; y < kept.getHeight(); ++y)
        for (int x = 0; x < kept.getWidth(); ++x)
            differing += kept.getPixelAt (x, y) != filled.getPixelAt (x, y) ? 1 : 0;
    EXPECT_EQ (differing, 0);

    feedTone (1);
    EXPECT_TRUE (view.requestedRepaint);
}

TEST_F (WaterfallViewTest, NonFiniteInputAndBrightnessNeverReachTheColourIndex)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    int n = 0;
    for (int i = 0; i < 12; ++i)
        feedTick (view, kTickSamples, [&] { return (++n % 97) == 0 ? nan : tone.next(); });
    for (int age = 0; age < 6; ++age)
        for (float v : paneRow (view.getMainPane(), age))
            ASSERT_TRUE (v >= 0.0f && v <= 1.0f) << v;
    EXPECT_NEAR (loudestColumn (newestRow()), columnOf (1000.0f), 1);

    view.brightness = nan; // the editor may write the field directly
    feedTone (1);
    for (float v : newestRow())
        ASSERT_EQ (v, 0.0f);

    view.setBrightness (nan);
    EXPECT_EQ (view.brightness, 1.0f);
    view.setBrightness (5.0f);
    EXPECT_EQ (view.brightness, 2.0f);
    view.setBrightness (-1.0f);
    EXPECT_EQ (view.brightness, 0.0f);
}

} // namespace orvanta::test
