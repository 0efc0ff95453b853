// Capture, window lengths, setters and robustness of the oscilloscope, driven
// with a ramp (value = sample index) so every trace value tells which sample
// it came from.

#include "views/OscilloscopeTestRig.h"

#include "services/SettingsStore.h"
#include "support/AllocationCounter.h"
#include "support/ScopedRealtime.h"
#include "support/SimulatedWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <thread>

namespace orvanta::test
{

namespace
{
constexpr double kInf = std::numeric_limits<double>::infinity();

/** The trace holds consecutive ramp values from `firstValue` on pos [from, to). */
::testing::AssertionResult holdsRamp (const std::vector<float>& trace, int from, int to, double firstValue,
                                      double scale = 1.0)
{
    for (int pos = from; pos < to; ++pos)
    {
        const double expected = scale * (firstValue + (pos - from));
        if (trace[(size_t) pos] != (float) expected)
            return ::testing::AssertionFailure() << "pos " << pos << " holds " << trace[(size_t) pos] << ", not "
                                                 << expected;
    }
    return ::testing::AssertionSuccess();
}
} // namespace

//==============================================================================
TEST (OscilloscopeCaptureTest, WritesEachSampleAtItsBeatPhaseWithTheNewestAtTheWriteHead)
{
    OscilloscopeRig rig;
    for (int i = 0; i < 10; ++i)
        rig.playBlock (OscilloscopeRig::kBlock);

    auto& view = rig.view;
    ASSERT_EQ (view.getTraceLength(), 24000); // "1/4" at 120 bpm and 48 kHz
    const int end = 10 * OscilloscopeRig::kBlock;
    EXPECT_EQ (view.getWritePosition(), end);
    EXPECT_EQ (view.getPrimaryTrace()[(size_t) end - 1], (float) (rig.next - 1));
    EXPECT_TRUE (holdsRamp (view.getPrimaryTrace(), 0, end, 0.0));
    EXPECT_TRUE (holdsRamp (view.getSecondaryTrace(), 0, end, 0.0, -1.0));
    EXPECT_EQ (view.getPrimaryTrace()[(size_t) end], 0.0f);

    // The host started mid-beat: the first samples land where the phase puts them.
    OscilloscopeRig late;
    late.push (5000);
    late.view.setTransportInfo (late.ppqAt (13000.0), true, 0.0, 0.0);
    late.view.timerCallback();
    EXPECT_EQ (late.view.getWritePosition(), 13000);
    EXPECT_TRUE (holdsRamp (late.view.getPrimaryTrace(), 13000 - 5000, 13000, 0.0));
}

// A host position that strays from playing on by a host's jitter moves no
// sample: the block plays on where the last one ended. A stray beyond 1 % of
// the rate is a relocation, and the block ends where the host says it does.
TEST (OscilloscopeCaptureTest, AStrayWithinTheJitterPlaysOnALargerOneRelocates)
{
    OscilloscopeRig rig;
    auto& view = rig.view;
    for (int i = 0; i < 8; ++i)
        rig.playBlock (OscilloscopeRig::kBlock);
    const int end = view.getWritePosition();
    ASSERT_EQ (end, 8 * OscilloscopeRig::kBlock);

    // 20 samples back from where the block would end.
    const auto before = view.getPrimaryTrace();
    rig.playBlock (256, -20.0);
    EXPECT_EQ (view.getWritePosition(), end + 256);
    EXPECT_TRUE (holdsRamp (view.getPrimaryTrace(), end, end + 256, (double) end));
    EXPECT_TRUE (std::equal (before.begin(), before.begin() + end, view.getPrimaryTrace().begin()));

    // 600 back (20 of them already there): the host relocated, and the block
    // ends where it says.
    const int relocatedEnd = end + 512 - 600;
    rig.playBlock (256, -600.0);
    EXPECT_EQ (view.getWritePosition(), relocatedEnd);
    EXPECT_TRUE (holdsRamp (view.getPrimaryTrace(), relocatedEnd - 256, relocatedEnd, (double) (rig.next - 256)));
    // What the block before wrote beyond it stays.
    EXPECT_TRUE (holdsRamp (view.getPrimaryTrace(), relocatedEnd, end + 256, (double) relocatedEnd));
}

TEST (OscilloscopeCaptureTest, ADivisionChangeWhilePlayingKeepsEverySampleAtItsBeatPhase)
{
    OscilloscopeRig rig;
    auto& view = rig.view;
    view.setGhostActive (true);
    view.setGhostVisible (true);
    for (int i = 0; i < 20; ++i) // "1/4" up to sample 15360, 320 ms into the beat
        rig.playBlock (OscilloscopeRig::kBlock, 0.0, true);

    view.setTimeDivision (3); // "1/2": 48000 samples, the host still at 15360
    for (int i = 0; i < 3; ++i)
        rig.playBlock (OscilloscopeRig::kBlock, 0.0, true);

    // The host started at beat 0, so sample s sits at pos s; only what came
    // after the change is there, and before it the window stays empty.
    ASSERT_EQ (view.getTraceLength(), 48000);
    const int now = (int) rig.next;
    const int changedAt = 20 * OscilloscopeRig::kBlock;
    EXPECT_EQ (view.getWritePosition(), now);
    EXPECT_TRUE (holdsRamp (view.getPrimaryTrace(), changedAt, now, (double) changedAt));
    EXPECT_TRUE (holdsRamp (view.getGhostPrimaryTrace(), changedAt, now, (double) changedAt, 2.0));
    for (const auto* trace : { &view.getPrimaryTrace(), &view.getGhostPrimaryTrace() })
        EXPECT_TRUE (std::all_of (trace->begin(), trace->begin() + changedAt, [] (float v) { return v == 0.0f; }));

    // Round the window: the next pass fills it from pos 0.
    while (rig.next < 48000 + 2000)
        rig.playBlock (OscilloscopeRig::kBlock, 0.0, true);
    const int wrapped = (int) rig.next - 48000;
    EXPECT_EQ (view.getWritePosition(), wrapped);
    EXPECT_TRUE (holdsRamp (view.getPrimaryTrace(), 0, wrapped, 48000.0));
    EXPECT_TRUE (holdsRamp (view.getGhostPrimaryTrace(), 0, wrapped, 48000.0, 2.0));
    // The block that wrapped also closed the first pass up to its last pos.
    EXPECT_TRUE (holdsRamp (view.getPrimaryTrace(), changedAt, 48000, (double) changedAt));
    EXPECT_TRUE (holdsRamp (view.getGhostPrimaryTrace(), changedAt, 48000, (double) changedAt, 2.0));
}

// A host plays blocks of one size, each followed by a tick. Whatever the block
// size and the window, after a few passes every pos of every trace holds the
// newest sample of its phase (the host started at beat 0, so sample s has
// phase s mod n), the block that wraps included, and the trace image is drawn
// to the window's right end.
TEST (OscilloscopeCaptureTest, EveryPassIsWrittenToItsEndWhateverTheHostsBlockSize)
{
    struct Division
    {
        int index;
        const char* label;
        int length;
    };
    for (const auto& division :
         { Division { 0, "1/16", 6000 }, Division { 2, "1/4", 24000 }, Division { 4, "1bar", 96000 } })
    {
        for (const int block : { 512, 768, 1000, 2048, 4096 })
        {
            SCOPED_TRACE (juce::String (division.label) + ", blocks of " + juce::String (block));
            OscilloscopeRig rig;
            auto& view = rig.view;
            view.setGhostActive (true);
            view.setGhostVisible (true);
            view.setTimeDivision (division.index);
            rig.playBlock (block, 0.0, true);
            const int n = view.getTraceLength();
            ASSERT_EQ (n, division.length);
            paintInFull (view); // the trace image exists from here on, and each tick adds to it

            while (rig.next < 7 * n / 2)
                rig.playBlock (block, 0.0, true);

            const auto newest = (int) rig.next - 1;
            int stale = 0;
            for (int pos = 0; pos < n; ++pos)
            {
                const auto s = (float) (newest - wrapIndex (newest - pos, n));
                const bool holds = view.getPrimaryTrace()[(size_t) pos] == s
                                   && view.getSecondaryTrace()[(size_t) pos] == -s
                                   && view.getGhostPrimaryTrace()[(size_t) pos] == 2.0f * s
                                   && view.getGhostSecondaryTrace()[(size_t) pos] == -2.0f * s;
                stale += holds ? 0 : 1;
            }
            EXPECT_EQ (stale, 0) << "pos not holding the newest sample of their phase";
            EXPECT_EQ (view.getRenderedExtent(), n);
            EXPECT_EQ (emptyColumns (view.getTraceImage()), 0);
        }
    }
}

// The host relocates from the middle of the window back near its start: the
// block before the jump plays on in the middle, the block after it starts at
// the new place, and the window's end keeps what it showed.
TEST (OscilloscopeCaptureTest, AJumpBackWritesNoPassEnd)
{
    OscilloscopeRig rig;
    auto& view = rig.view;
    for (int i = 0; i < 16; ++i) // up to pos 12288 of 24000
        rig.playBlock (OscilloscopeRig::kBlock);
    const auto before = view.getPrimaryTrace();
    const int stoppedAt = view.getWritePosition();

    // Both blocks reach the view in one tick.
    rig.pushInput (1548);
    view.setTransportInfo (rig.ppqAt ((double) rig.next), true, 0.0, 0.0);
    rig.pushInput (500);
    view.setTransportInfo (rig.ppqAt (500.0), true, 0.0, 0.0);
    view.timerCallback();

    EXPECT_EQ (view.getWritePosition(), 500);
    EXPECT_TRUE (holdsRamp (view.getPrimaryTrace(), 0, 500, (double) (rig.next - 500)));
    EXPECT_TRUE (holdsRamp (view.getPrimaryTrace(), stoppedAt, stoppedAt + 1548, (double) stoppedAt));
    EXPECT_TRUE (std::equal (before.begin() + stoppedAt + 1548, before.end(),
                             view.getPrimaryTrace().begin() + stoppedAt + 1548));
}

TEST (OscilloscopeCaptureTest, HoldsWhenTheHostStopsAfterPlaying)
{
    OscilloscopeRig rig;
    auto& view = rig.view;
    for (int i = 0; i < 4; ++i)
        rig.playBlock (OscilloscopeRig::kBlock);
    const auto before = view.getPrimaryTrace();
    const int end = view.getWritePosition();

    for (int i = 0; i < 4; ++i)
    {
        rig.push (OscilloscopeRig::kBlock);
        view.setTransportInfo (rig.ppqAt ((double) rig.next), false, 0.0, 0.0);
        view.timerCallback();
    }
    EXPECT_TRUE (view.isHolding());
    EXPECT_EQ (view.getPrimaryTrace(), before);
    EXPECT_EQ (view.getWritePosition(), end);

    rig.playBlock (OscilloscopeRig::kBlock);
    EXPECT_FALSE (view.isHolding());
    EXPECT_EQ (view.getPrimaryTrace()[(size_t) view.getWritePosition() - 1], (float) (rig.next - 1));
}

TEST (OscilloscopeCaptureTest, RollsAndWrapsWhenTheHostNeverPlayed)
{
    OscilloscopeRig rig;
    auto& view = rig.view;
    view.setTimeDivision (0); // "1/16": 6000 samples
    view.setGhostActive (true);
    view.setGhostVisible (true);
    for (int i = 0; i < 10; ++i)
    {
        rig.push (OscilloscopeRig::kBlock, true);
        view.timerCallback();
    }
    ASSERT_EQ (view.getTraceLength(), 6000);
    const int wrapped = 10 * OscilloscopeRig::kBlock - 6000;
    EXPECT_EQ (view.getWritePosition(), wrapped);
    EXPECT_TRUE (holdsRamp (view.getPrimaryTrace(), 0, wrapped, 6000.0));
    EXPECT_TRUE (holdsRamp (view.getPrimaryTrace(), wrapped, 6000, (double) wrapped));
    // The ghost's newest sample lands on the same pos as the input's.
    EXPECT_TRUE (holdsRamp (view.getGhostPrimaryTrace(), 0, wrapped, 6000.0, 2.0));
    EXPECT_TRUE (holdsRamp (view.getGhostPrimaryTrace(), wrapped, 6000, (double) wrapped, 2.0));
}

TEST (OscilloscopeCaptureTest, GhostLinesUpWithTheInputWhilePlaying)
{
    OscilloscopeRig rig;
    auto& view = rig.view;
    view.setGhostActive (true);
    view.setGhostVisible (true);
    for (int i = 0; i < 6; ++i)
        rig.playBlock (OscilloscopeRig::kBlock, 0.0, true);
    const int end = view.getWritePosition();
    EXPECT_TRUE (holdsRamp (view.getGhostPrimaryTrace(), 0, end, 0.0, 2.0));
    EXPECT_TRUE (holdsRamp (view.getGhostSecondaryTrace(), 0, end, 0.0, -2.0));

    // Without an active ghost nothing of it is written.
    OscilloscopeRig inactive;
    inactive.view.setGhostVisible (true);
    inactive.playBlock (OscilloscopeRig::kBlock, 0.0, true);
    EXPECT_EQ (inactive.view.getGhostPrimaryTrace()[100], 0.0f);
}

TEST (OscilloscopeCaptureTest, FrozenOrHiddenTakesNothingAndDrainsTheGhost)
{
    OscilloscopeRig rig;
    auto& view = rig.view;
    view.setGhostActive (true);
    view.setGhostVisible (true);
    rig.playBlock (OscilloscopeRig::kBlock, 0.0, true);
    const auto before = view.getPrimaryTrace();

    view.setFrozen (true);
    for (int i = 0; i < 30; ++i) // far more than the ghost FIFO holds
    {
        rig.push (OscilloscopeRig::kBlock, true);
        view.setTransportInfo (rig.ppqAt ((double) rig.next), true, 0.0, 0.0);
        view.timerCallback();
        EXPECT_EQ (view.getGhostPendingSamples(), 0);
    }
    EXPECT_EQ (view.getPrimaryTrace(), before);

    view.setFrozen (false);
    view.setVisible (false);
    rig.playBlock (OscilloscopeRig::kBlock, 0.0, true);
    EXPECT_EQ (view.getPrimaryTrace(), before);
    EXPECT_EQ (view.getGhostPendingSamples(), 0);
}

// A steady tone has settled into the tonal part; a channel-mode change starts
// the split afresh, so the same tone reads as an onset again, in the input and
// in the ghost alike.
TEST (OscilloscopeCaptureTest, AChannelModeChangeRestartsTheTonalTransientSplit)
{
    for (const int via : { 2, 0 })
    {
        SCOPED_TRACE ("via mode " + juce::String (via));
        OscilloscopeRig rig;
        auto& view = rig.view;
        view.setGhostActive (true);
        view.setGhostVisible (true);
        view.setChannelMode (2);

        juce::AudioBuffer<float> steady (2, OscilloscopeRig::kBlock);
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (steady.getWritePointer (ch), 0.5f, OscilloscopeRig::kBlock);
        const auto tick = [&] {
            const int first = view.getWritePosition();
            view.pushGhostSamples (steady);
            view.pushSamples (steady);
            view.timerCallback();
            return (size_t) first;
        };

        for (int i = 0; i < 60; ++i) // about twelve slow time constants
            tick();
        auto pos = tick();
        ASSERT_LT (view.getPrimaryTrace()[pos], 0.01f);
        ASSERT_LT (view.getGhostPrimaryTrace()[pos], 0.01f);

        view.setChannelMode (via);
        if (via != 2)
        {
            tick();
            view.setChannelMode (2);
        }
        pos = tick();
        // The first sample of the restarted split is nearly all transient.
        EXPECT_GT (view.getPrimaryTrace()[pos], 0.45f);
        EXPECT_LT (view.getSecondaryTrace()[pos], 0.05f);
        EXPECT_GT (view.getGhostPrimaryTrace()[pos], 0.45f);
        EXPECT_LT (view.getGhostSecondaryTrace()[pos], 0.05f);
    }
}

TEST (OscilloscopeCaptureTest, AHostLoopLongerThanIntCountsAsNoLoop)
{
    OscilloscopeRig rig;
    auto& view = rig.view;
    view.setTimeDivision (4); // "1bar"
    // 1e9 beats are 2.4e13 samples: compared in double it is simply longer than
    // the window, and writing goes on as without a loop. Converted to int first
    // it would be undefined (x86-64 happens to give INT_MIN, which also reads as
    // no loop): the sanitizer build (./test.sh --asan) stops on that.
    for (int i = 0; i < 3; ++i)
    {
        rig.push (OscilloscopeRig::kBlock);
        view.setTransportInfo (rig.ppqAt ((double) rig.next), true, 1.0e9, 0.5);
        view.timerCallback();
    }
    EXPECT_EQ (view.getWritePosition(), (int) rig.next);
    EXPECT_TRUE (holdsRamp (view.getPrimaryTrace(), 0, (int) rig.next, 0.0));
}

//==============================================================================
TEST (OscilloscopeWindowTest, WindowLengthsFollowTempoAndDivision)
{
    struct Case
    {
        double bpm;
        int division;
        float expectedMs;
        int expectedLength;
    };
    for (const auto& c : { Case { 120.0, 0, 125.0f, 6000 }, Case { 120.0, 2, 500.0f, 24000 },
                           Case { 120.0, 7, 16000.0f, 768000 }, Case { 20.0, 7, 96000.0f, 1048576 },
                           Case { 10.0, 2, 3000.0f, 144000 } })
    {
        OscilloscopeRig rig;
        rig.view.setBpm (c.bpm);
        rig.view.setTimeDivision (c.division);
        rig.push (16);
        rig.view.timerCallback();
        EXPECT_FLOAT_EQ (rig.view.getWindowLengthMs(), c.expectedMs) << c.bpm << " bpm, division " << c.division;
        EXPECT_EQ (rig.view.getTraceLength(), c.expectedLength) << c.bpm << " bpm, division " << c.division;
    }
}

TEST (OscilloscopeWindowTest, AbsurdTemposStillGiveAUsableWindow)
{
    for (const double bpm : { kInf, -kInf, 0.0, std::nan (""), 1.0e12, 1.0e300 })
    {
        OscilloscopeRig rig;
        rig.view.setBpm (bpm);
        rig.view.setTimeDivision (7);
        EXPECT_TRUE (std::isfinite (rig.view.getBpm()) && rig.view.getBpm() >= 20.0) << bpm;
        EXPECT_TRUE (std::isfinite (rig.view.getWindowLengthMs())) << bpm;
        for (int i = 0; i < 3; ++i)
            rig.playBlock (OscilloscopeRig::kBlock);
        EXPECT_GE (rig.view.getTraceLength(), 1) << bpm;
        EXPECT_LE (rig.view.getTraceLength(), OscilloscopeView::kHistorySize) << bpm;
        for (const float v : rig.view.getPrimaryTrace())
            ASSERT_TRUE (std::isfinite (v)) << bpm;

        // Painting such a window must not divide by zero or draw NaN.
        juce::Image image (juce::Image::ARGB, rig.view.getWidth(), rig.view.getHeight(), true);
        juce::Graphics g (image);
        rig.view.paintEntireComponent (g, false);
    }
    // Infinity is not a tempo of its own: it counts as 20.
    OscilloscopeRig rig;
    rig.view.setBpm (kInf);
    EXPECT_EQ (rig.view.getBpm(), 20.0);
}

TEST (OscilloscopeWindowTest, MovingTheOffsetRotatesTheCaptureInPlace)
{
    OscilloscopeRig rig;
    auto& view = rig.view;
    for (int i = 0; i < 40; ++i) // more than a full window: every pos holds data
        rig.playBlock (OscilloscopeRig::kBlock);
    const auto before = view.getPrimaryTrace();
    const int writeBefore = view.getWritePosition();
    const auto* storage = view.getPrimaryTrace().data();

    view.setTimeOffset (0.25); // 6000 samples at 120 bpm and 48 kHz
    EXPECT_EQ (view.getTimeOffset(), 0.25);
    EXPECT_EQ (view.getPrimaryTrace()[0], before[6000]);
    EXPECT_EQ (view.getPrimaryTrace()[24000 - 6000], before[0]);
    EXPECT_EQ (view.getWritePosition(), wrapIndex (writeBefore - 6000, 24000));
    EXPECT_EQ (view.getPrimaryTrace().data(), storage); // rotated in place

    // The next block continues at the same musical position under the new start.
    rig.playBlock (OscilloscopeRig::kBlock);
    EXPECT_EQ (view.getPrimaryTrace()[(size_t) view.getWritePosition() - 1], (float) (rig.next - 1));
}

//==============================================================================
TEST (OscilloscopeControlsTest, SettersClampAndMapBadValuesToDefaults)
{
    OscilloscopeView view;
    struct FloatCase
    {
        void (OscilloscopeView::*set) (float);
        float (OscilloscopeView::*get)() const;
        float value;
        float expected;
    };
    constexpr float nanF = std::numeric_limits<float>::quiet_NaN();
    for (const auto& c : { FloatCase { &OscilloscopeView::setVerticalScale, &OscilloscopeView::getVerticalScale,
                                       0.05f, 0.1f },
                           FloatCase { &OscilloscopeView::setVerticalScale, &OscilloscopeView::getVerticalScale,
                                       7.0f, 5.0f },
                           FloatCase { &OscilloscopeView::setVerticalScale, &OscilloscopeView::getVerticalScale,
                                       nanF, 0.75f },
                           FloatCase { &OscilloscopeView::setBrightness, &OscilloscopeView::getBrightness, -1.0f,
                                       0.0f },
                           FloatCase { &OscilloscopeView::setBrightness, &OscilloscopeView::getBrightness, 3.0f,
                                       2.0f },
                           FloatCase { &OscilloscopeView::setBrightness, &OscilloscopeView::getBrightness, nanF,
                                       1.0f } })
    {
        (view.*c.set) (c.value);
        EXPECT_EQ ((view.*c.get)(), c.expected) << c.value;
    }

    struct IntCase
    {
        void (OscilloscopeView::*set) (int);
        int (OscilloscopeView::*get)() const;
        int value;
        int expected;
    };
    for (const auto& c : { IntCase { &OscilloscopeView::setTimeDivision, &OscilloscopeView::getTimeDivision, -3, 0 },
                           IntCase { &OscilloscopeView::setTimeDivision, &OscilloscopeView::getTimeDivision, 12, 7 },
                           IntCase { &OscilloscopeView::setChannelMode, &OscilloscopeView::getChannelMode, 7, 0 },
                           IntCase { &OscilloscopeView::setChannelMode, &OscilloscopeView::getChannelMode, 2, 2 },
                           IntCase { &OscilloscopeView::setChannelMode, &OscilloscopeView::getChannelMode, -1, 0 } })
    {
        (view.*c.set) (c.value);
        EXPECT_EQ ((view.*c.get)(), c.expected) << c.value;
    }

    struct DoubleCase
    {
        void (OscilloscopeView::*set) (double);
        double (OscilloscopeView::*get)() const;
        double value;
        double expected;
    };
    view.setBpm (120.0);
    for (const auto& c : { DoubleCase { &OscilloscopeView::setTimeOffset, &OscilloscopeView::getTimeOffset, 33.5, 1.5 },
                           DoubleCase { &OscilloscopeView::setTimeOffset, &OscilloscopeView::getTimeOffset, -0.5,
                                        31.5 },
                           DoubleCase { &OscilloscopeView::setTimeOffset, &OscilloscopeView::getTimeOffset, kInf, 0.0 },
                           DoubleCase { &OscilloscopeView::setBpm, &OscilloscopeView::getBpm, 10.0, 20.0 },
                           DoubleCase { &OscilloscopeView::setBpm, &OscilloscopeView::getBpm, 120.0, 120.0 },
                           // A change below 0.01 bpm is ignored.
                           DoubleCase { &OscilloscopeView::setBpm, &OscilloscopeView::getBpm, 120.005, 120.0 },
                           DoubleCase { &OscilloscopeView::setBpm, &OscilloscopeView::getBpm, std::nan (""), 20.0 } })
    {
        (view.*c.set) (c.value);
        EXPECT_EQ ((view.*c.get)(), c.expected) << c.value;
    }
}

TEST (OscilloscopeControlsTest, DrawOrderIsReadFromTheSpectrumsCurveOrder)
{
    struct Case
    {
        const char* text;
        std::vector<int> expected;
    };
    for (const auto& c : { Case { "1,2,0,3,4", { 1, 2, 0 } }, Case { "", { 0, 1, 2 } }, Case { "0,1", { 0, 1, 2 } },
                           Case { "2,2,2", { 2, 2, 2 } }, Case { "x,1,2", { 0, 1, 2 } },
                           Case { " 2, 1 ,0", { 2, 1, 0 } }, Case { "2,1,0,0", { 0, 1, 2 } },
                           Case { "3,4,2,9,1,0", { 2, 1, 0 } } })
        EXPECT_EQ (OscilloscopeView::parseDrawOrder (c.text), c.expected) << '"' << c.text << '"';

    writeCurveDrawOrderSetting ("2,0,1");
    OscilloscopeView view;
    EXPECT_EQ (view.drawOrder, (std::vector<int> { 2, 0, 1 }));
    writeCurveDrawOrderSetting ("1,2,0,3,4");
}

//==============================================================================
TEST (OscilloscopeRobustnessTest, OneNaNSampleLeavesEveryTraceAndHueFiniteAndDecaying)
{
    for (int mode = 0; mode < 4; ++mode)
    {
        OscilloscopeRig rig;
        auto& view = rig.view;
        view.setChannelMode (mode);
        view.setSpectralColoring (true);
        view.setGhostActive (true);
        view.setGhostVisible (true);

        juce::AudioBuffer<float> block (2, OscilloscopeRig::kBlock);
        block.clear();
        block.setSample (0, 10, std::numeric_limits<float>::quiet_NaN());
        block.setSample (1, 11, std::numeric_limits<float>::infinity());
        view.pushGhostSamples (block);
        view.pushSamples (block);
        view.timerCallback();
        block.clear();
        // Less than a window of silence: the bad sample's pos is still in the trace.
        for (int i = 0; i < 20; ++i)
        {
            view.pushGhostSamples (block);
            view.pushSamples (block);
            view.timerCallback();
        }

        for (const auto* v : { &view.getPrimaryTrace(), &view.getSecondaryTrace(), &view.getGhostPrimaryTrace(),
                               &view.getGhostSecondaryTrace(), &view.getPrimaryHue(), &view.getSecondaryHue() })
            for (const float x : *v)
                ASSERT_TRUE (std::isfinite (x)) << "mode " << mode;
        // The silence after the bad sample reads as silence.
        const int newest = wrapIndex (view.getWritePosition() - 1, view.getTraceLength());
        EXPECT_EQ (view.getPrimaryTrace()[(size_t) newest], 0.0f) << "mode " << mode;
        EXPECT_TRUE (std::isfinite (view.getSplitState().fast) && std::isfinite (view.getSplitState().slow));
        EXPECT_LT (view.getSplitState().fast, 1.0e-6f);
        EXPECT_TRUE (std::isfinite (view.getGhostSplitState().fast));
    }
}

//==============================================================================
TEST (OscilloscopeHueTest, HueWorkIsBoundedPerTickAndHuesMoveWithTheirSamples)
{
    OscilloscopeRig rig;
    auto& view = rig.view;
    view.setTimeDivision (4); // "1bar": 96000 pos, 188 hue blocks
    for (int i = 0; i < 130; ++i)
    {
        rig.push (OscilloscopeRig::kBlock);
        view.timerCallback();
    }
    ASSERT_EQ (view.getRenderedExtent(), 96000);

    const auto measured = [&view]
    {
        return (int) std::count_if (view.getPrimaryHue().begin(), view.getPrimaryHue().end(),
                                    [] (float h) { return h != OscilloscopeView::kNoHue; });
    };
    constexpr int kPerTick = OscilloscopeView::kMaxHueBlocksPerTick * OscilloscopeView::kHueBlock;
    view.setSpectralColoring (true);
    EXPECT_EQ (measured(), kPerTick);
    view.timerCallback(); // no new audio: the backlog goes on
    EXPECT_EQ (measured(), 2 * kPerTick);
    for (int i = 0; i < 30; ++i)
        view.timerCallback();
    EXPECT_EQ (measured(), 96000);

    // Moving the offset carries each hue along with its sample and measures nothing.
    const auto before = view.getPrimaryHue();
    view.setTimeOffset (0.25);
    EXPECT_EQ (view.getPrimaryHue()[0], before[6000]);
    EXPECT_EQ (measured(), 96000);
}

// The block that wraps closes its pass: the end of the pass is coloured by
// the samples that were written there, not left unmeasured or stale.
TEST (OscilloscopeHueTest, TheEndOfEachPassIsColouredByItsOwnSamples)
{
    OscilloscopeRig rig;
    auto& view = rig.view;
    view.setSpectralColoring (true);
    // Blocks of 1000: the last block of each "1/4" pass wraps exactly at the
    // window's end and lands entirely in its last 1000 pos.
    constexpr int kBlockSize = 1000;
    const auto playSine = [&] (double frequency, int samples)
    {
        for (int done = 0; done < samples; done += kBlockSize)
        {
            juce::AudioBuffer<float> block (2, kBlockSize);
            for (int i = 0; i < kBlockSize; ++i)
            {
                const auto t = (double) (rig.next + i) / OscilloscopeRig::kRate;
                const auto v = (float) std::sin (juce::MathConstants<double>::twoPi * frequency * t);
                block.setSample (0, i, 0.5f * v);
                block.setSample (1, i, 0.25f * v);
            }
            view.pushSamples (block);
            rig.next += kBlockSize;
            view.setTransportInfo (rig.ppqAt ((double) rig.next), true, 0.0, 0.0);
            view.timerCallback();
        }
    };
    playSine (150.0, 24000);   // the first pass
    playSine (12000.0, 24000); // the second, wrapping into the third
    playSine (150.0, 4000);
    ASSERT_EQ (view.getWritePosition(), 4000);

    for (const auto* hues : { &view.getPrimaryHue(), &view.getSecondaryHue() })
    {
        const float high = (*hues)[12000];
        const float low = (*hues)[2000];
        ASSERT_GT (std::abs (high - low), 0.1f);
        for (int pos = 23000; pos < 24000; ++pos)
            ASSERT_LT (std::abs ((*hues)[(size_t) pos] - high), std::abs (high - low) / 4.0f) << "pos " << pos;
    }
}

//==============================================================================
TEST (OscilloscopeRepaintTest, RepaintsOnlyWhenThePictureChanges)
{
    OscilloscopeRig rig;
    auto& view = rig.view;

    // Rolling with new samples: the write head moves.
    rig.push (OscilloscopeRig::kBlock);
    EXPECT_TRUE (view.tickAndReportRepaint());
    // No samples and nothing moving: nothing to repaint.
    EXPECT_FALSE (view.tickAndReportRepaint());

    // Frozen: samples arrive but the picture stands.
    view.setFrozen (true);
    rig.push (OscilloscopeRig::kBlock);
    EXPECT_FALSE (view.tickAndReportRepaint());
    view.setFrozen (false);

    // Playing: each block moves the write head...
    rig.push (OscilloscopeRig::kBlock);
    view.setTransportInfo (rig.ppqAt ((double) rig.next), true, 0.0, 0.0);
    EXPECT_TRUE (view.tickAndReportRepaint());
    // ...samples whose position has not come yet wait for it...
    rig.push (64);
    EXPECT_FALSE (view.tickAndReportRepaint());
    view.setTransportInfo (rig.ppqAt ((double) rig.next), true, 0.0, 0.0);
    EXPECT_TRUE (view.tickAndReportRepaint());
    // ...and a stopped host holds the picture.
    rig.push (OscilloscopeRig::kBlock);
    view.setTransportInfo (rig.ppqAt ((double) rig.next), false, 0.0, 0.0);
    EXPECT_FALSE (view.tickAndReportRepaint());
}

//==============================================================================
// The sink calls of many blocks while no tick drains anything: the sample
// FIFOs and the block-record queue fill up and drop what does not fit, still
// without allocating, locking or freeing.
TEST (OscilloscopeAudioThreadTest, SinkCallsNeverAllocate)
{
    // Counted here, or checked for locks and blocking calls as well under
    // RealtimeSanitizer (where the counter stays at zero).
    if (! AllocationCounter::isAvailable() && ! ScopedRealtime::isChecked())
        GTEST_SKIP() << "neither the allocation counter nor RealtimeSanitizer is in this build";

    OscilloscopeView view;
    juce::AudioBuffer<float> block (2, 8192);
    block.clear();
    const int sizes[] = { 1, 64, 512, 4095, 8192 };
    // Two records a block: more records than the queue holds.
    const int blocks = OscilloscopeView::kBlockQueueCapacity / 2;
    AllocationCounter::resetCounts();
    {
        AllocationCounter::ScopedArm arm;
        const ScopedRealtime realtime;
        for (int i = 0; i < blocks; ++i)
        {
            const juce::AudioBuffer<float> part (block.getArrayOfWritePointers(), 2, sizes[i % std::size (sizes)]);
            view.pushSamples (part);
            // Every other ghost comes before its block's position and waits
            // in the record queue for it.
            if (i % 2 == 1)
                view.pushGhostSamples (part);
            view.setTransportInfo (i * 0.1, true, 4.0, 0.0);
            if (i % 2 == 0)
                view.pushGhostSamples (part);
        }
    }
    EXPECT_EQ (AllocationCounter::getAllocationCount(), 0u);
    EXPECT_EQ (AllocationCounter::getFreeCount(), 0u);
    EXPECT_EQ (view.getPendingBlockRecords(), OscilloscopeView::kBlockQueueCapacity - 1);
}

TEST (OscilloscopeAudioThreadTest, ProducerThreadPushesWhileTheViewTicks)
{
    OscilloscopeRig rig;
    auto& view = rig.view;
    view.setTimeDivision (0);
    view.setSpectralColoring (true);
    view.setGhostActive (true);
    view.setGhostVisible (true);

    constexpr int kBlocks = 400;
    constexpr int kBlockSize = 256;
    std::atomic<bool> done { false };
    std::thread producer ([&]
    {
        juce::AudioBuffer<float> block (2, kBlockSize);
        for (int b = 0; b < kBlocks; ++b)
        {
            for (int i = 0; i < kBlockSize; ++i)
            {
                block.setSample (0, i, (float) std::sin (0.05 * (b * kBlockSize + i)));
                block.setSample (1, i, 0.5f);
            }
            view.pushSamples (block);
            view.pushGhostSamples (block);
            view.setTransportInfo ((b + 1) * kBlockSize * 120.0 / (60.0 * OscilloscopeRig::kRate), b > kBlocks / 2,
                                   0.0, 0.0);
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
        done = true;
    });

    while (! done)
    {
        view.timerCallback();
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    producer.join();
    view.timerCallback();

    ASSERT_EQ (view.getTraceLength(), 6000);
    for (const float v : view.getPrimaryTrace())
        ASSERT_TRUE (std::isfinite (v) && std::abs (v) <= 1.0f);
    // The right channel is a constant 0.5 throughout.
    EXPECT_EQ (view.getSecondaryTrace()[(size_t) view.getWritePosition() - 1], 0.5f);
}

} // namespace orvanta::test
