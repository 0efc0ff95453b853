/*
 * Drives the spectrum view with hand-made mouse and wheel events and checks what it reports,
 * stores and paints. The fixture puts the view inside a parent that counts forwarded wheel events,
 * and its callbacks append to vectors, so a test can check both the values and the order of calls.
 * The gesture tests compare those records with the view's getters. The later tests render the view
 * to an image and compare single pixels with colours blended from the theme. Since records and
 * latched bands outlive a gesture, table-driven tests reset them between cases.
 */
#include "visualizers/SpectrumAnalyzer.h"
#include "SpectrumTestSignals.h"
#include "support/UiTestHelpers.h"
#include "ui/HintManager.h"
#include "visualizers/BandHints.h"
#include "visualizers/HoverReadout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace orvanta::test
{

namespace
{
constexpr double kRate = 48000.0;
// Independent of the plot, which begins at y = 24. A press at this height therefore reaches the
// strip and one at y = 200 the plot.
constexpr float kStripY = 11.0f; // the middle of the band strip

using Mods = juce::ModifierKeys;
const Mods kLeft { Mods::leftButtonModifier };
const Mods kRight { Mods::rightButtonModifier };
const Mods kCommand { Mods::commandModifier };

// The arguments of one onBandAudition call. An "off" call carries numbers too, so the tests check
// centre, q and reject for it as well.
struct BandCall
{
    bool on;
    float centre, q;
    bool reject;
};

struct FrequencyCall
{
    bool on;
    float frequency, q;
};

/** Records what a parent receives: the wheel events the view hands on. */
class WheelRecorder : public juce::Component
{
public:
    // Does not call the base class, which would pass the event further up. The count rises by one
    // for an event the view declines and stays put for one it consumes.
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++received; }
    int received = 0;
};

/** An 800 x 400 plot at (40, 24) on 20 Hz .. 20 kHz, with the callbacks recorded. */
class SpectrumGestures : public PaletteRestoringTest
{
protected:
    void SetUp() override
    {
        parent.setSize (862, 450);
        parent.addAndMakeVisible (analyzer);
        analyzer.setBounds (0, 0, 862, 450);
        analyzer.setSampleRate (kRate);
        // The tick is made by hand, so no test has to wait for a running timer. It follows the
        // sample rate and precedes the switch below, which takes the axis off half the sample rate
        // (24 kHz here) and leaves it ending at 20 kHz, the value the drag test expects at the
        // right edge.
        analyzer.timerCallback();
        analyzer.setFollowNyquist (false);
        analyzer.onBandAudition = [this] (bool on, float c, float q, bool r) { bandCalls.push_back ({ on, c, q, r }); };
        analyzer.onFrequencyAudition = [this] (bool on, float f, float q) { frequencyCalls.push_back ({ on, f, q }); };
        analyzer.onRangeChanged = [this] { ++rangeChanges; };
    }

    void TearDown() override
    {
        // The parent does not own the view, which is a member of the fixture. It is detached
        // before the base class restores the palette.
        parent.removeChildComponent (&analyzer);
        PaletteRestoringTest::TearDown();
    }

    // Asked anew on each call, because the piano strip changes the plot's height in the middle of
    // a test.
    juce::Rectangle<float> plot() const { return analyzer.getPlotArea(); }
    // The range works in pixels from the plot's left edge, so the plot's x is added to get view
    // coordinates. 20 Hz gives 40 and 20 kHz gives 840.
    float xFor (float hz) const { return plot().getX() + analyzer.getRange().frequencyToX (hz, plot().getWidth()); }
    juce::Point<float> bandPoint (int band) const
    {
        return { xFor (frequencyBands()[(size_t) band].centreHz()), kStripY };
    }

    void press (juce::Point<float> p, Mods mods) { analyzer.mouseDown (makeMouseEvent (analyzer, p, mods)); }
    void drag (juce::Point<float> p, Mods mods) { analyzer.mouseDrag (makeMouseEvent (analyzer, p, mods)); }
    void release (juce::Point<float> p, Mods mods) { analyzer.mouseUp (makeMouseEvent (analyzer, p, mods)); }
    void move (juce::Point<float> p) { analyzer.mouseMove (makeMouseEvent (analyzer, p)); }

    // Returns true when the view handed the event on to its parent. Only the growth of the counter
    // matters, so earlier wheel events in the same test do not disturb the result.
    bool wheel (juce::Point<float> p, float deltaY, Mods mods, bool reversed = false)
    {
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        details.isReversed = reversed;
        const int before = parent.received;
        analyzer.mouseWheelMove (makeMouseEvent (analyzer, p, mods), details);
        return parent.received > before;
    }

    /** Puts a loud sine into the traces so a reset is visible. */
    void feedSine()
    {
        // Four FFT lengths are enough to fill the analysis window several times over. The signal
        // goes in as blocks of 1024 samples, the same in both channels, with a tick after each
        // block so the display keeps pace. The loop condition drops a last piece shorter than
        // 1024, which keeps copyFrom inside the vector.
        const int n = analyzer.getFftSize();
        const auto sine = makeBinSine (4 * n, 40, n, 0.5);
        for (int from = 0; from + 1024 <= (int) sine.size(); from += 1024)
        {
            juce::AudioBuffer<float> block (2, 1024);
            block.copyFrom (0, 0, sine.data() + from, 1024);
            block.copyFrom (1, 0, sine.data() + from, 1024);
            analyzer.pushSamples (block);
            analyzer.timerCallback();
        }
    }

    float loudestDisplayedDb() const
    {
        // The level list must not be empty, since the result of max_element is dereferenced.
        const auto& db = analyzer.getDisplayDb (0);
        return *std::max_element (db.begin(), db.end());
    }

    void expectBandCall (size_t index, BandCall expected)
    {
        // A failed ASSERT leaves only this helper, not the calling test. It is there to keep the
        // index below within the vector when a call is missing.
        ASSERT_GT (bandCalls.size(), index);
        const auto& c = bandCalls[index];
        EXPECT_EQ (c.on, expected.on);
        EXPECT_NEAR (c.centre, expected.centre, 1.0e-3f);
        EXPECT_NEAR (c.q, expected.q, 1.0e-4f);
        EXPECT_EQ (c.reject, expected.reject);
    }

    // Declared before the view, so it is destroyed after it.
    WheelRecorder parent;
    SpectrumAnalyzer analyzer;
    std::vector<BandCall> bandCalls;
    std::vector<FrequencyCall> frequencyCalls;
    int rangeChanges = 0;
};
} // namespace

//==============================================================================
TEST_F (SpectrumGestures, BandClicksReportTheBandAndEndUnlessLatched)
{
    // The expected q is the band's centre divided by its width. For Mid, 1300 / 1400 = 0.928571;
    // for Sub, 50 / 60 = 0.833333; for Air, 16000 / 8000 = 2. The four cases cover each pairing of
    // left or right button with and without Command.
    const struct
    {
        int band;
        bool right, command;
        BandCall on;
    } cases[] = {
        { 3, false, false, { true, 1300.0f, 0.928571f, false } }, // Mid, plain left click
        { 6, true, true, { true, 16000.0f, 2.0f, true } },        // Air, Command + right: latched reject
        { 0, true, false, { true, 50.0f, 0.833333f, true } },     // Sub, right: reject until release
        { 1, false, true, { true, 190.0f, 0.863636f, false } },   // Low, Command + left: latched pass
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (frequencyBands()[(size_t) c.band].name);
        // Ends the band the previous case may have latched. The record is emptied afterwards, so a
        // call made by the clearing cannot take index 0 from the press under test.
        analyzer.clearBandAudition();
        bandCalls.clear();

        const auto mods = (c.right ? kRight : kLeft).withFlags (c.command ? Mods::commandModifier : 0);
        press (bandPoint (c.band), mods);
        expectBandCall (0, c.on);
        EXPECT_EQ (analyzer.getSelectedBand(), c.band);
        EXPECT_FLOAT_EQ (analyzer.getSelectedBandLowHz(), frequencyBands()[(size_t) c.band].lowHz);
        EXPECT_FLOAT_EQ (analyzer.getSelectedBandHighHz(), frequencyBands()[(size_t) c.band].highHz);

        release (bandPoint (c.band), mods);
        // With Command the release must add no call and the band stays selected. Without it the
        // release reports "off" with the neutral values 1000 Hz, q 1 and no reject, whatever band
        // was playing.
        if (c.command)
        {
            EXPECT_EQ (bandCalls.size(), 1u);
            EXPECT_EQ (analyzer.getSelectedBand(), c.band);
            EXPECT_TRUE (analyzer.isBandLatched());
        }
        else
        {
            expectBandCall (1, { false, 1000.0f, 1.0f, false });
            EXPECT_EQ (analyzer.getSelectedBand(), -1);
            EXPECT_FALSE (analyzer.isBandReject());
        }
        EXPECT_TRUE (frequencyCalls.empty());
    }
}

TEST_F (SpectrumGestures, PlainClickInThePlotEndsALatchedBandAndClearsTheTraces)
{
    // Peak hold is switched on so that there is a peak path to lose. The two ASSERTs below prove
    // that traces and peaks are there before the click, as otherwise the checks for an empty view
    // would pass without any reset.
    analyzer.setInfinitePeak (true);
    feedSine();
    ASSERT_GT (loudestDisplayedDb(), -30.0f);
    ASSERT_FALSE (analyzer.getPeakPath (0).isEmpty());

    press (bandPoint (6), kRight.withFlags (Mods::commandModifier));
    release (bandPoint (6), kRight.withFlags (Mods::commandModifier));
    // Still one call after the release: the band is latched, so the "off" checked below can only
    // come from the click in the plot.
    ASSERT_EQ (bandCalls.size(), 1u);

    const juce::Point<float> inPlot (xFor (1000.0f), 200.0f);
    press (inPlot, kLeft);
    release (inPlot, kLeft);
    expectBandCall (1, { false, 1000.0f, 1.0f, false });
    EXPECT_EQ (bandCalls.size(), 2u);
    EXPECT_EQ (analyzer.getSelectedBand(), -1);
    // A reset puts the whole trace on the floor, so even its loudest point equals the lower end of
    // the level axis.
    EXPECT_FLOAT_EQ (loudestDisplayedDb(), analyzer.getMinDb());
    EXPECT_TRUE (analyzer.getPeakPath (0).isEmpty());
    EXPECT_TRUE (frequencyCalls.empty());
}

TEST_F (SpectrumGestures, AnotherBandReplacesALatchedOneAndDecidesLatchingAnew)
{
    press (bandPoint (1), kLeft.withFlags (Mods::commandModifier));
    // Released without Command on purpose. The latch was decided at the press, so this release
    // must not end the band; if it did, an "off" would sit at index 1, where the next band's "on"
    // is expected.
    release (bandPoint (1), kLeft);
    press (bandPoint (3), kLeft);
    expectBandCall (1, { true, 1300.0f, 0.928571f, false }); // no "off" in between
    EXPECT_FALSE (analyzer.isBandLatched());
    release (bandPoint (3), kLeft);
    expectBandCall (2, { false, 1000.0f, 1.0f, false });
    EXPECT_EQ (bandCalls.size(), 3u);
}

TEST_F (SpectrumGestures, DraggingAlongTheStripFollowsTheBandsKeepingRejectAndLatch)
{
    const auto mods = kRight.withFlags (Mods::commandModifier);
    press (bandPoint (1), mods);
    // Two pixels do not leave the band, so the view must not report it again. Of the three drags
    // only the one to band 4 adds a call, which makes two with the press.
    drag (bandPoint (1) + juce::Point<float> (2.0f, 0.0f), mods); // same band: nothing new
    drag (bandPoint (4), mods);
    drag ({ xFor (4000.0f), 200.0f }, mods); // into the plot: the band stays
    expectBandCall (1, { true, 4000.0f, 1.0f, true });
    EXPECT_EQ (bandCalls.size(), 2u);
    EXPECT_TRUE (analyzer.isBandLatched());
    EXPECT_TRUE (frequencyCalls.empty()); // a right press in the strip is no frequency audition
}

TEST_F (SpectrumGestures, StripIsInertWithoutBandHintsAndOutsideTheBands)
{
    analyzer.setBandHints (false);
    press (bandPoint (3), kLeft);
    release (bandPoint (3), kLeft);
    EXPECT_TRUE (bandCalls.empty());

    // Below 20 Hz (a range that starts lower) no band is found.
    analyzer.setBandHints (true);
    // The axis now reaches down to 5 Hz, so 10 Hz is a real position in the strip that lies below
    // the lowest band's 20 Hz edge.
    analyzer.setFrequencyRange (5.0f, 20000.0f);
    press ({ xFor (10.0f), kStripY }, kLeft);
    EXPECT_TRUE (bandCalls.empty());
}

TEST_F (SpectrumGestures, PressLeftOfThePlotDoesNothing)
{
    feedSine();
    const float loudest = loudestDisplayedDb();
    // x = 20 is in the level label column, left of the plot's edge at 40. A left press there must
    // not reset the traces, hence the sine fed in beforehand, and a right press must not start an
    // audition.
    press ({ 20.0f, 200.0f }, kLeft);
    press ({ 20.0f, 200.0f }, kRight);
    EXPECT_FLOAT_EQ (loudestDisplayedDb(), loudest);
    EXPECT_TRUE (bandCalls.empty());
    EXPECT_TRUE (frequencyCalls.empty());
}

TEST_F (SpectrumGestures, RightDragAuditionsWithQFromTheHeight)
{
    const float top = plot().getY();
    const float h = plot().getHeight();
    const float x = xFor (1000.0f);

    // Q runs linearly from 10 at the top of the plot to 0.5 at its bottom: q = 0.5 + 9.5 * (1 - (y
    // - top) / h). Half way down that is 0.5 + 4.75 = 5.25. One pixel above the bottom of a 400
    // pixel plot it is 0.5 + 9.5 / 400 = 0.52375.
    const struct { float y; float q; } presses[] = {
        { top, 10.0f }, { top + h * 0.5f, 5.25f }, { top + h - 1.0f, 0.5f + 9.5f / h },
    };
    for (const auto& p : presses)
    {
        frequencyCalls.clear();
        // The hover comes first so that the readout is showing; only then does its absence after
        // the press prove that the audition hides it.
        move ({ x, p.y });
        ASSERT_TRUE (analyzer.isTooltipVisible());
        press ({ x, p.y }, kRight);
        ASSERT_EQ (frequencyCalls.size(), 1u);
        EXPECT_TRUE (frequencyCalls[0].on);
        EXPECT_NEAR (frequencyCalls[0].frequency, 1000.0f, 1.0f);
        EXPECT_NEAR (frequencyCalls[0].q, p.q, 1.0e-4f) << p.y;
        EXPECT_FALSE (analyzer.isTooltipVisible());
        EXPECT_TRUE (analyzer.getAudition().active);
        release ({ x, p.y }, kRight);
        ASSERT_EQ (frequencyCalls.size(), 2u);
        // The "off" call carries a q of 0.5 rather than that of the press: the first case was
        // pressed at q 10 and still ends with 0.5.
        EXPECT_FALSE (frequencyCalls[1].on);
        EXPECT_FLOAT_EQ (frequencyCalls[1].frequency, 1000.0f);
        EXPECT_FLOAT_EQ (frequencyCalls[1].q, 0.5f);
        EXPECT_FALSE (analyzer.getAudition().active);
    }

    // The drag clamps to the plot: from the top to below the bottom and beyond the right edge.
    frequencyCalls.clear();
    press ({ x, top }, kRight);
    // Each axis is clamped by itself. 100 pixels beyond the right edge still gives 20 kHz, x = 0
    // gives 20 Hz, and 50 pixels above or below the plot gives the q of its top or bottom edge.
    const struct { juce::Point<float> at; float frequency, q; } drags[] = {
        { { x, top + h * 0.5f }, 1000.0f, 5.25f },
        { { x, top + h + 50.0f }, 1000.0f, 0.5f },
        { { x, top - 50.0f }, 1000.0f, 10.0f },
        { { plot().getRight() + 100.0f, top + h }, 20000.0f, 0.5f },
        { { 0.0f, top }, 20.0f, 10.0f },
    };
    for (size_t i = 0; i < std::size (drags); ++i)
    {
        drag (drags[i].at, kRight);
        // Index 0 holds the press and each drag adds one call, so after drag i there are i + 2.
        // The tolerance on the frequency is relative, 0.1 percent, because a pixel spans more Hz
        // at the upper end.
        ASSERT_EQ (frequencyCalls.size(), i + 2);
        EXPECT_TRUE (frequencyCalls.back().on);
        EXPECT_NEAR (frequencyCalls.back().frequency, drags[i].frequency, drags[i].frequency * 1.0e-3f);
        EXPECT_NEAR (frequencyCalls.back().q, drags[i].q, 1.0e-4f);
    }

    // Releasing another button keeps the audition; the right button ends it.
    release ({ x, top }, kLeft);
    EXPECT_TRUE (analyzer.getAudition().active);
    EXPECT_TRUE (frequencyCalls.back().on);
    release ({ x, top }, kRight);
    EXPECT_FALSE (frequencyCalls.back().on);
    EXPECT_TRUE (bandCalls.empty());
}

TEST_F (SpectrumGestures, RightPressOutsideThePlotStartsNoAudition)
{
    // Five pixels beyond the bottom and the right edge. The clamping applies to a drag that began
    // in the plot, not to where a press may begin.
    press ({ xFor (1000.0f), plot().getBottom() + 5.0f }, kRight);
    press ({ plot().getRight() + 5.0f, 200.0f }, kRight);
    EXPECT_TRUE (frequencyCalls.empty());
    EXPECT_FALSE (analyzer.getAudition().active);
}

TEST_F (SpectrumGestures, CommandWheelZoomsTheLevelAxisWithinItsClamps)
{
    const juce::Point<float> inPlot (xFor (1000.0f), 200.0f);
    const juce::Point<float> outside (20.0f, 200.0f);
    // One notch scales both ends by 1 - 0.08 * delta: up gives 0.92, so -90 becomes -82.8 and 3
    // becomes 2.76; down gives 1.08. A delta of 50 would give -3 and is held at 0.1: the upper end
    // goes from 10 to 1, while the lower end stops at -12 instead of -10. Outward the ends stop at
    // -120 and 12. A result spanning less than 12 dB is dropped: -20 .. -10 would shrink to 9.2
    // dB.
    const struct
    {
        const char* what;
        float minDb, maxDb;
        juce::Point<float> at;
        float delta;
        bool command, reversed;
        float newMin, newMax;
        bool changed, toParent;
    } cases[] = {
        { "up narrows", -90.0f, 3.0f, inPlot, 1.0f, true, false, -82.8f, 2.76f, true, false },
        { "down widens", -90.0f, 3.0f, inPlot, -1.0f, true, false, -97.2f, 3.24f, true, false },
        { "reversed wheel", -90.0f, 3.0f, inPlot, 1.0f, true, true, -97.2f, 3.24f, true, false },
        { "widening clamps", -110.0f, 12.0f, inPlot, -1.0f, true, false, -118.8f, 12.0f, true, false },
        { "fully clamped: ignored", -120.0f, 12.0f, inPlot, -1.0f, true, false, -120.0f, 12.0f, false, false },
        { "factor clamped to 0.1", -100.0f, 10.0f, inPlot, 50.0f, true, false, -12.0f, 1.0f, true, false },
        { "narrower than 12 dB: ignored", -20.0f, -10.0f, inPlot, 1.0f, true, false, -20.0f, -10.0f, false, false },
        { "dead zone", -90.0f, 3.0f, inPlot, 0.000001f, true, false, -90.0f, 3.0f, false, false },
        { "no Command: to the parent", -90.0f, 3.0f, inPlot, 1.0f, false, false, -90.0f, 3.0f, false, true },
        { "outside the plot: to the parent", -90.0f, 3.0f, outside, 1.0f, true, false, -90.0f, 3.0f, false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The range is set before the counter is cleared, so a report caused by the setup is not
        // taken for one caused by the wheel.
        analyzer.setDbRange (c.minDb, c.maxDb);
        rangeChanges = 0;
        const bool handedOn = wheel (c.at, c.delta, c.command ? kCommand : Mods(), c.reversed);
        // A zoom that changes nothing is still consumed. Only a wheel without Command or outside
        // the plot reaches the parent, so a zoom at its limit does not scroll whatever lies behind
        // the view.
        EXPECT_EQ (handedOn, c.toParent);
        EXPECT_NEAR (analyzer.getMinDb(), c.newMin, 1.0e-3f);
        EXPECT_NEAR (analyzer.getMaxDb(), c.newMax, 1.0e-3f);
        EXPECT_EQ (rangeChanges, c.changed ? 1 : 0);
    }
}

TEST_F (SpectrumGestures, HoverSetsFrequencyAndLevelOfThePaneUnderThePointer)
{
    const auto area = plot();
    const float x = xFor (440.0f);
    move ({ x, area.getY() + area.getHeight() * 0.25f });
    EXPECT_TRUE (analyzer.isTooltipVisible());
    EXPECT_NEAR (analyzer.getHoverFrequency(), 440.0f, 0.5f);
    // A quarter of the way down leaves three quarters of the 93 dB span below the pointer: -90 +
    // 69.75 = -20.25 dB.
    EXPECT_NEAR (analyzer.getHoverDb(), -90.0f + 0.75f * 93.0f, 1.0e-3f);

    analyzer.setSplitView (true);
    // Each pane carries the full -90 .. 3 dB over half the height. A quarter of the plot is thus
    // half of the upper pane, -90 + 46.5 = -43.5 dB, and three quarters gives the same level in
    // the lower one. The exact middle belongs to the lower pane.
    const struct { float y; float db; } cases[] = {
        { area.getY(), 3.0f },
        { area.getY() + area.getHeight() * 0.25f, -90.0f + 0.5f * 93.0f },
        { area.getY() + area.getHeight() * 0.5f, 3.0f }, // the lower pane's own top
        { area.getY() + area.getHeight() * 0.75f, -90.0f + 0.5f * 93.0f },
    };
    for (const auto& c : cases)
    {
        move ({ x, c.y });
        EXPECT_NEAR (analyzer.getHoverDb(), c.db, 1.0e-3f) << c.y;
    }

    move ({ x, area.getBottom() + 10.0f });
    EXPECT_FALSE (analyzer.isTooltipVisible());
}

TEST_F (SpectrumGestures, HintsCursorAndHoveredBandFollowTheZone)
{
    HintManager hints;
    // The view is given a plain pointer to a manager that is local to this test. It is set back to
    // null further down, before the manager goes out of scope, as TearDown still works with the
    // view.
    analyzer.hintManager = &hints;

    move ({ xFor (1000.0f), 200.0f });
    // The zones seen here are 2 for the plot, 1 for the band strip and 0 for neither.
    EXPECT_EQ (analyzer.getHoverZone(), 2);
    EXPECT_EQ (hints.getTopContent().label, "R CLICK | DRAG");
    EXPECT_EQ (hints.getTopContent().text, "Audition freq  |  Change Q");
    EXPECT_TRUE (analyzer.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::NormalCursor));

    move (bandPoint (3));
    EXPECT_EQ (analyzer.getHoverZone(), 1);
    // One hint and not two: entering the strip takes away the plot's hint before its own is shown.
    // Moving on to band 5 must not add another either.
    EXPECT_EQ (hints.getNumHints(), 1);
    EXPECT_EQ (hints.getTopContent().label, "CLICK | DRAG");
    EXPECT_EQ (hints.getTopContent().text, "L: pass  R: reject  |  Cmd: keep");
    EXPECT_TRUE (analyzer.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    EXPECT_EQ (analyzer.getHoveredBand(), 3);
    EXPECT_FALSE (analyzer.isTooltipVisible());

    move (bandPoint (5));
    EXPECT_EQ (analyzer.getHoveredBand(), 5);
    EXPECT_EQ (hints.getNumHints(), 1);

    analyzer.mouseExit (makeMouseEvent (analyzer, { 0.0f, 0.0f }));
    EXPECT_EQ (hints.getNumHints(), 0);
    EXPECT_EQ (analyzer.getHoverZone(), 0);
    EXPECT_EQ (analyzer.getHoveredBand(), -1);
    EXPECT_TRUE (analyzer.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::NormalCursor));

    // Without a hint manager the rest still works.
    analyzer.hintManager = nullptr;
    move (bandPoint (2));
    EXPECT_EQ (analyzer.getHoveredBand(), 2);
}

TEST_F (SpectrumGestures, PianoKeyboardSwitchTakesItsHeightFromThePlot)
{
    const float before = plot().getHeight();
    analyzer.setPianoKeyboard (true);
    EXPECT_FLOAT_EQ (plot().getHeight(), before - 16.0f);
    EXPECT_EQ (analyzer.pianoStripBounds(), juce::Rectangle<float> (plot().getX(), plot().getBottom(),
                                                                    plot().getWidth(), 16.0f));
    // Switching on what is already on must not take another 16 pixels, and switching off must give
    // back exactly what was taken.
    analyzer.setPianoKeyboard (true);
    EXPECT_FLOAT_EQ (plot().getHeight(), before - 16.0f);
    analyzer.setPianoKeyboard (false);
    EXPECT_FLOAT_EQ (plot().getHeight(), before);
}

//==============================================================================
namespace
{
// Sum of the red, green and blue differences, from 0 to 765; alpha is left out. The 8-bit channels
// are promoted to int before the subtraction, so a negative difference does not wrap.
int distance (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen())
           + std::abs (a.getBlue() - b.getBlue());
}

// The upper colour comes first. Its alpha decides how much of the lower one shows through.
juce::Colour over (juce::Colour top, juce::Colour bottom) { return bottom.overlaidWith (top); }

/** True when some pixel of the area is within tolerance of the colour. */
bool anyPixelNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    // Clipping keeps the loop on the image. An area wholly outside becomes empty and gives false.
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (distance (image.getPixelAt (x, y), colour) <= tolerance)
                return true;
    return false;
}
} // namespace

TEST_F (SpectrumGestures, BandAuditionEdgesAreSolidWhenPassingAndDashedRedWhenRejecting)
{
    const auto background = ThemePalette::background;
    for (const bool reject : { false, true })
    {
        SCOPED_TRACE (reject ? "reject" : "pass");
        analyzer.clearBandAudition();
        // Latched with Command and not released, so the band is still playing while the image is
        // rendered.
        press (bandPoint (3), (reject ? kRight : kLeft).withFlags (Mods::commandModifier));
        const auto image = renderThroughParent (analyzer);
        const auto rgb = reject ? juce::Colour (0xFFE05A4F) : ThemePalette::accent;

        // 600 Hz is the lower edge of band 3, where one of the two vertical lines stands.
        const int x0 = (int) xFor (600.0f);
        int tinted = 0, rows = 0;
        for (int y = (int) plot().getY() + 2; y < (int) plot().getY() + 200; ++y, ++rows)
        {
            // A dashed line of thickness 1 may straddle two columns.
            const auto a = image.getPixelAt (x0, y);
            const auto b = image.getPixelAt (x0 + 1, y);
            const auto nearest = distance (a, rgb) < distance (b, rgb) ? a : b;
            // A row counts as drawn when its better column is closer to the line's colour than the
            // background is by more than 60. The margin leaves room for a line whose colour is
            // shared between two columns.
            if (distance (nearest, rgb) + 60 < distance (background, rgb))
                ++tinted;
        }
        const float share = (float) tinted / (float) rows;
        if (reject)
        {
            // 4 / 7 is about 0.57. The wide limits allow for blurred dash ends and for the last
            // dash being cut off.
            EXPECT_GT (share, 0.35f); // 4 of every 7 pixels drawn
            EXPECT_LT (share, 0.8f);
        }
        else
        {
            EXPECT_GT (share, 0.95f);
        }

        // The ramp: nothing at the plot's top, alpha 38 at its bottom.
        const int midX = (int) xFor (1100.0f);
        EXPECT_TRUE (coloursNear (image.getPixelAt (midX, (int) plot().getY() + 1), background, 4));
        EXPECT_TRUE (coloursNear (image.getPixelAt (midX, (int) plot().getBottom() - 2),
                                  over (rgb.withAlpha ((juce::uint8) 38), background), 6));
    }
}

TEST_F (SpectrumGestures, HoveredBandLightsOnlyWhileNoBandPlays)
{
    move (bandPoint (3));
    // 700 Hz belongs to band 3 but is well to the left of its centre.
    const int x = (int) xFor (700.0f);
    const int y = 4; // the strip's top row, above the band name
    auto image = renderThroughParent (analyzer);
    EXPECT_TRUE (coloursNear (image.getPixelAt (x, y),
                              over (ThemePalette::accent.withAlpha ((juce::uint8) 46), ThemePalette::background), 3));

    // Band 5 is latched and the pointer goes back to band 3. The same pixel must now be plain
    // background, although band 3 is hovered again.
    press (bandPoint (5), kLeft.withFlags (Mods::commandModifier));
    move (bandPoint (3));
    image = renderThroughParent (analyzer);
    EXPECT_TRUE (coloursNear (image.getPixelAt (x, y), ThemePalette::background, 3));
}

TEST_F (SpectrumGestures, PianoHighlightCoversAWhiteKeyFullyAndABlackKeyAtTheTop)
{
    analyzer.setPianoKeyboard (true);
    // The trace markers of a silent view sit on the strip's top edge.
    analyzer.setPrimaryVisible (false);
    analyzer.setSecondaryVisible (false);
    const auto strip = analyzer.pianoStripBounds();
    const auto accent = ThemePalette::accent.withAlpha (0.55f);
    const juce::Colour whiteKey (0xFF8DA492), blackKey (0xFF0F1D15);

    move ({ xFor (440.0f), 200.0f }); // A4, white
    auto image = renderThroughParent (analyzer);
    // On a logarithmic axis 800 pixels for about ten octaves leave some 6.7 pixels per semitone.
    // Three pixels to the right is therefore clear of the hover line and still on the A4 key.
    const int a4 = (int) xFor (440.0f) + 3;
    EXPECT_TRUE (coloursNear (image.getPixelAt (a4, (int) strip.getBottom() - 2), over (accent, whiteKey), 4));
    EXPECT_TRUE (coloursNear (image.getPixelAt (juce::roundToInt (xFor (440.0f)), (int) strip.getY() + 2),
                              ThemePalette::accent, 4)); // the line at the hovered frequency

    move ({ xFor (466.16f), 200.0f }); // A#4, black: only the top 62 %
    image = renderThroughParent (analyzer);
    const int aSharp = juce::roundToInt (xFor (466.16f)) - 1; // beside the hover line, inside the key
    EXPECT_TRUE (coloursNear (image.getPixelAt (aSharp, (int) strip.getY() + 2), over (accent, blackKey), 4));
    // 62 percent of the strip's 16 pixels is about 10, so a pixel two above the bottom lies under
    // the black key. It must show the white key without any highlight.
    EXPECT_TRUE (coloursNear (image.getPixelAt (aSharp, (int) strip.getBottom() - 2), whiteKey, 4));
}

TEST_F (SpectrumGestures, ReadoutBoxOnlyWithTheTooltipSettingCrosshairAlways)
{
    const juce::Point<float> at (xFor (1000.0f), 300.0f);
    // What lies under the overlay (background and grid), before any hover.
    const auto base = renderThroughParent (analyzer);
    move (at);
    const auto textColour = ThemePalette::text;
    // Begins 12 pixels right of the pointer and ends at its height, so the search for text meets
    // neither the crosshair's vertical line nor the labels under the plot.
    const auto boxArea = juce::Rectangle<int> ((int) at.x + 12, 24, 180, 276);
    // The crosshair is translucent, so the expected colour depends on what lies beneath. The
    // vertical line runs along the 1 kHz grid line, which is why each pixel is blended with its
    // own counterpart in the base image.
    const auto crosshairOver = [&] (int px, int py) {
        return over (ThemePalette::textDim.withAlpha ((juce::uint8) 0x66), base.getPixelAt (px, py));
    };

    auto image = renderThroughParent (analyzer);
    EXPECT_TRUE (anyPixelNear (image, boxArea, textColour, 40));
    EXPECT_TRUE (coloursNear (image.getPixelAt ((int) at.x, 100), crosshairOver ((int) at.x, 100), 3));
    EXPECT_TRUE (coloursNear (image.getPixelAt (100, (int) at.y), crosshairOver (100, (int) at.y), 3));

    analyzer.setShowTooltip (false);
    image = renderThroughParent (analyzer);
    EXPECT_FALSE (anyPixelNear (image, boxArea, textColour, 40));
    EXPECT_TRUE (coloursNear (image.getPixelAt ((int) at.x, 100), crosshairOver ((int) at.x, 100), 3));

    // Both traces hidden: the box stays.
    analyzer.setShowTooltip (true);
    analyzer.setPrimaryVisible (false);
    analyzer.setSecondaryVisible (false);
    image = renderThroughParent (analyzer);
    EXPECT_TRUE (anyPixelNear (image, boxArea, textColour, 40));

    // Split view: a level line in each pane at the hovered level, none at the pointer.
    analyzer.setSplitView (true);
    const float paneH = plot().getHeight() * 0.5f;
    const juce::Point<float> upper (at.x, plot().getY() + paneH * 0.25f);
    // The pointer has to leave before the new base is rendered, or the crosshair would be part of
    // it. The first base no longer serves, because split view draws a different grid.
    analyzer.mouseExit (makeMouseEvent (analyzer, { 0.0f, 0.0f }));
    const auto splitBase = renderThroughParent (analyzer);
    move (upper);
    image = renderThroughParent (analyzer);
    const auto splitOver = [&] (int px, int py) {
        return over (ThemePalette::textDim.withAlpha ((juce::uint8) 0x66), splitBase.getPixelAt (px, py));
    };
    EXPECT_TRUE (coloursNear (image.getPixelAt (100, (int) upper.y), splitOver (100, (int) upper.y), 3));
    // Both panes are 200 pixels high, so the level hovered at y = 74 in the upper pane lies at y =
    // 274 in the lower one.
    EXPECT_TRUE (coloursNear (image.getPixelAt (100, (int) (upper.y + paneH)),
                              splitOver (100, (int) (upper.y + paneH)), 3));

    // Gone when the pointer leaves.
    analyzer.mouseExit (makeMouseEvent (analyzer, { 0.0f, 0.0f }));
    image = renderThroughParent (analyzer);
    EXPECT_TRUE (coloursNear (image.getPixelAt ((int) at.x, 100), splitBase.getPixelAt ((int) at.x, 100), 3));
}

TEST_F (SpectrumGestures, AuditionBellAndLabelSitOverTheCentreAboveZeroDb)
{
    const float x = xFor (1000.0f);
    // What lies under the overlay (background and grid), before the audition.
    const auto base = renderThroughParent (analyzer);
    // The button stays down, since a release would end the audition before the image is taken. At
    // 100 pixels from the top the q is 7.625, narrow enough for the bell to reach the floor by 60
    // Hz.
    press ({ x, plot().getY() + 100.0f }, kRight);
    const auto image = renderThroughParent (analyzer);
    // With the axis at -90 .. 3 dB this is 24 + 3 / 93 * 400, about 36.9. The label is then looked
    // for from row 14 up to row 30.
    const float zeroDbY = plot().getY() + (1.0f - 90.0f / 93.0f) * plot().getHeight();

    const auto bright = ThemePalette::textBright;
    // Inside the bell, below the peak: the fill tints the background.
    const juce::Point<int> inside ((int) x, (int) (zeroDbY + 60.0f));
    EXPECT_TRUE (coloursNear (image.getPixelAt (inside.x, inside.y),
                              over (bright.withAlpha ((juce::uint8) 0x26), base.getPixelAt (inside.x, inside.y)), 4));
    // Far from the centre the bell has fallen to the floor.
    const juce::Point<int> far ((int) xFor (60.0f), (int) (zeroDbY + 60.0f));
    EXPECT_TRUE (coloursNear (image.getPixelAt (far.x, far.y), base.getPixelAt (far.x, far.y), 3));
    // The label's text lies in the 16 pixels that end 6 above the 0 dB line.
    const auto labelArea = juce::Rectangle<int> ((int) x - 40, (int) (zeroDbY - 22.0f), 80, 16);
    EXPECT_TRUE (anyPixelNear (image, labelArea, bright, 60));
    // Moved up by 20 the area starts at row -6, and anyPixelNear cuts it to the rows from 0 to 9.
    // No bright text there shows that the label sits at its own height and not merely somewhere
    // above the line.
    EXPECT_FALSE (anyPixelNear (image, labelArea.translated (0, -20), bright, 60));
}

} // namespace orvanta::test
