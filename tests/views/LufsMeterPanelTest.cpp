// The loudness meter panel: setters, drag, formats, colours, layout, pixels,
// and which parts a tick repaints.

#include "views/LufsMeterPanel.h"

#include "services/SettingsStore.h"
#include "support/RenderHelpers.h"
#include "support/FakeLufsSource.h"
#include "support/RepaintRecorder.h"
#include "support/UiTestHelpers.h"
#include "ui/MonoTypefaces.h"
#include "ui/ThemePalette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orvanta::test
{

namespace
{
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

/** A mouse event at `position` whose press was at `downPosition`. */
juce::MouseEvent dragEvent (juce::Component& c, juce::Point<float> downPosition, juce::Point<float> position)
{
    const auto now = juce::Time::getCurrentTime();
    // The last argument marks the event as dragged when it has left the press point, so a move
    // that returns there counts as undragged. Both times are the same instant, and the click count
    // is 1.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position,
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now,
                             downPosition, now, 1, position != downPosition);
}

// The default scale, target and mode stay as constructed, because several tests check values that
// depend on them, such as the -7 LUFS target. Tests call the mouse and timer handlers directly, so
// no message loop has to run.
class LufsMeterPanelTest : public PaletteRestoringTest
{
protected:
    void SetUp() override
    {
        panel.setBounds (0, 0, 180, 484);
        panel.setVisible (true);
    }

    /** A whole drag on the target label: press, the moves, release. */
    void dragTarget (std::initializer_list<float> dys)
    {
        // The start is read once, before the press. Each entry in `dys` is an offset from this
        // point and not from the previous move, so { -2, 0 } ends back at the press.
        const auto start = panel.getLayout().targetLabel.getCentre().toFloat();
        panel.mouseDown (dragEvent (panel, start, start));
        // Starting from the press point lets an empty list of moves release where it pressed.
        juce::Point<float> last = start;
        for (const float dy : dys)
        {
            last = start.translated (0.0f, dy);
            panel.mouseDrag (dragEvent (panel, start, last));
        }
        panel.mouseUp (dragEvent (panel, start, last));
    }

    // Declared before the panel, which takes it in its constructor: members are built in this
    // order and destroyed in reverse, so the source outlives the panel.
    FakeLufsSource source;
    LufsMeterPanel panel { source };
};
} // namespace

TEST_F (LufsMeterPanelTest, SettersClampAndFallBackToTheDefaults)
{
    struct ScaleCase
    {
        float a, b, expectedMin, expectedMax;
    };
    // The minimum is held to -60..6 and the maximum to between the minimum plus 6 and 12: for {
    // -20, -18 } the maximum becomes -20 + 6 = -14. A value that is not finite takes its default,
    // -15 or 2, before that gap is applied, so { -inf, -10 } gives -15 and then -15 + 6 = -9.
    const ScaleCase scales[] = {
        { kNaN, kNaN, -15.0f, 2.0f },  { 10.0f, 11.0f, 6.0f, 12.0f }, { -20.0f, -18.0f, -20.0f, -14.0f },
        { -70.0f, 50.0f, -60.0f, 12.0f }, { -30.0f, kInf, -30.0f, 2.0f }, { -kInf, -10.0f, -15.0f, -9.0f },
    };
    for (const auto& c : scales)
    {
        panel.setScaleRange (c.a, c.b);
        EXPECT_FLOAT_EQ (panel.getScaleMin(), c.expectedMin) << c.a << ", " << c.b;
        EXPECT_FLOAT_EQ (panel.getScaleMax(), c.expectedMax) << c.a << ", " << c.b;
    }

    struct TargetCase
    {
        float x, expected;
    };
    // The range is -40..0. The NaN case follows one that leaves -40 behind, so it shows that a bad
    // value falls back to the default -7 and does not keep the previous target. The last case sets
    // the number the tooltip check below expects.
    const TargetCase targets[] = { { kInf, -7.0f }, { 5.0f, 0.0f }, { -55.0f, -40.0f }, { kNaN, -7.0f },
                                   { -14.5f, -14.5f } };
    for (const auto& c : targets)
    {
        panel.setRelativeReference (c.x);
        EXPECT_FLOAT_EQ (panel.getTarget(), c.expected) << c.x;
    }
    EXPECT_EQ (panel.getLuPill().getTooltip(),
               "Absolute LUFS, or LU relative to -14.5 LUFS (set in Meters preferences)");
}

TEST_F (LufsMeterPanelTest, SettingTheSameValuesAgainRepaintsNothing)
{
    panel.setRelativeMode (true);
    panel.setRelativeReference (-14.0f);
    panel.setScaleRange (-20.0f, 0.0f);
    // Installed only after the first round of setters, so the repaints those cause are not
    // counted.
    auto& recorder = RepaintRecorder::installOn (panel);

    panel.setRelativeReference (-14.0f);
    panel.setScaleRange (-20.0f, 0.0f);
    panel.setRelativeMode (true);
    EXPECT_EQ (recorder.wholeRepaints, 0);
    EXPECT_TRUE (recorder.areas.empty());

    // A real change has to repaint the whole panel, since in relative mode the printed loudness
    // values are differences from this reference. It also proves that the recorder was listening
    // during the silent calls above.
    panel.setRelativeReference (-13.0f);
    EXPECT_EQ (recorder.wholeRepaints, 1);
}

TEST_F (LufsMeterPanelTest, ThePillsSwitchTheModeAndReportOnlyUserChanges)
{
    std::vector<bool> reports;
    panel.onRelativeModeChanged = [&] (bool relative) { reports.push_back (relative); };

    click (panel.getLuPill(), { 4.0f, 4.0f });
    EXPECT_TRUE (panel.isRelativeMode());
    // A second click on the pill that is already on must neither switch back nor report, so the
    // list still holds a single entry.
    click (panel.getLuPill(), { 4.0f, 4.0f });
    EXPECT_EQ (reports, std::vector<bool> { true });
    EXPECT_TRUE (panel.getLuPill().getToggleState());
    EXPECT_FALSE (panel.getLufsPill().getToggleState());

    click (panel.getLufsPill(), { 4.0f, 4.0f });
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ (reports, (std::vector<bool> { true, false }));

    // A mode set from code updates both pills but does not call back, so an owner can restore a
    // saved mode without being told of its own change.
    panel.setRelativeMode (true);
    EXPECT_TRUE (panel.isRelativeMode());
    EXPECT_TRUE (panel.getLuPill().getToggleState());
    EXPECT_FALSE (panel.getLufsPill().getToggleState());
    EXPECT_EQ (reports.size(), 2u);
}

TEST_F (LufsMeterPanelTest, ATargetDragReportsOnceAndStoresTheSettingOnce)
{
    // As the editor wires it: each report is one write of "lufsTarget".
    int reports = 0;
    panel.onTargetChanged = [&] (float target)
    {
        ++reports;
        SettingsStore::setLufsTarget (target);
    };
    HintManager hints;
    panel.setHintManager (&hints);
    panel.setRelativeMode (true);
    // Without a label the drags would hit nothing, and the cases that expect -7 would pass for the
    // wrong reason.
    ASSERT_TRUE (panel.hasTargetLabel());

    struct Case
    {
        std::initializer_list<float> moves; // pointer y minus press y, in order
        float expectedTarget;
    };
    // Four pixels make one step of 0.5 LU, counted from the press. Six pixels up are 1.5 steps,
    // rounded to 2, so -7 becomes -6. Twelve up are 3 steps, giving -5.5 however many moves it
    // took. 400 up would be 100 steps and end far above zero, so the limit holds it at 0.
    const Case cases[] = {
        { { -1.0f }, -7.0f },                        // 1 px up: nothing
        { { -2.0f }, -6.5f },                        // 0.5 step rounds away from zero
        { { -6.0f }, -6.0f },                        // 1.5 steps round to 2
        { { 4.0f }, -7.5f },                         // down lowers
        { { -1.0f, -4.0f, -8.0f, -12.0f }, -5.5f },  // several steps, one report
        { { -2.0f, 0.0f }, -7.0f },                  // back where it started: no report
        { { -400.0f, -500.0f }, 0.0f },              // stops at 0 LUFS
    };
    for (const auto& c : cases)
    {
        panel.setRelativeReference (-7.0f);
        // The store is reset along with the panel, because a case without a report must find the
        // old value still there.
        SettingsStore::setLufsTarget (-7.0f);
        reports = 0;
        dragTarget (c.moves);

        EXPECT_FLOAT_EQ (panel.getTarget(), c.expectedTarget);
        const bool moved = c.expectedTarget != -7.0f;
        EXPECT_EQ (reports, moved ? 1 : 0) << "target " << c.expectedTarget;
        // 99 lies outside the target's range, so a load that leaves the variable untouched fails
        // the comparison.
        float stored = 99.0f;
        SettingsStore::loadLufsTarget (stored);
        EXPECT_FLOAT_EQ (stored, c.expectedTarget);
    }
}

TEST_F (LufsMeterPanelTest, DragStepsPostTheTargetHintAndStopAtTheLimit)
{
    HintManager hints;
    panel.setHintManager (&hints);
    panel.setRelativeMode (true);
    panel.setRelativeReference (-1.0f);
    int reports = 0;
    panel.onTargetChanged = [&] (float) { ++reports; };

    // Read after relative mode is on, because the label has no place in the layout before that.
    const auto start = panel.getLayout().targetLabel.getCentre().toFloat();
    panel.mouseDown (dragEvent (panel, start, start));
    panel.mouseDrag (dragEvent (panel, start, start.translated (0.0f, -4.0f)));
    EXPECT_EQ (hints.getTopContent().label, "DRAG");
    EXPECT_EQ (hints.getTopContent().text, "LU target -0.5 LUFS  |  also in Meters tab");
    EXPECT_EQ (reports, 0); // nothing reported before the release

    // Measured from the press again, this is 10 steps, or +5 LU from -1. The target stops at 0 and
    // the hint shows the limited value, not the 4 LUFS that the distance alone would give.
    panel.mouseDrag (dragEvent (panel, start, start.translated (0.0f, -40.0f)));
    EXPECT_EQ (hints.getTopContent().text, "LU target 0.0 LUFS  |  also in Meters tab");
    panel.mouseUp (dragEvent (panel, start, start.translated (0.0f, -40.0f)));
    EXPECT_EQ (reports, 1);
    EXPECT_FLOAT_EQ (panel.getTarget(), 0.0f);
}

TEST_F (LufsMeterPanelTest, PressesOutsideRelativeModeAndOnMaxRows)
{
    int reports = 0;
    panel.onTargetChanged = [&] (float) { ++reports; };
    // If the press did take hold, 20 pixels would be 5 steps and the target would end at -4.5.
    dragTarget ({ -20.0f }); // absolute mode: the label is not there
    EXPECT_FLOAT_EQ (panel.getTarget(), -7.0f);
    EXPECT_EQ (reports, 0);

    const auto row = [&] (int i) { return panel.getLayout().maxRows[(size_t) i].getCentre().toFloat(); };
    panel.mouseDown (makeMouseEvent (panel, row (1)));
    EXPECT_EQ (panel.getSelectedMaxTracker(), 1);
    panel.mouseDown (makeMouseEvent (panel, row (2)));
    EXPECT_EQ (panel.getSelectedMaxTracker(), 2);
    // Pressing another row moves the mark, while pressing the marked row again clears it, which
    // reads as -1.
    panel.mouseDown (makeMouseEvent (panel, row (2)));
    EXPECT_EQ (panel.getSelectedMaxTracker(), -1);
}

TEST_F (LufsMeterPanelTest, ResetButtonRequestsOneResetAndKeepsTheMarkedMaximum)
{
    panel.mouseDown (makeMouseEvent (panel, panel.getLayout().maxRows[0].getCentre().toFloat()));
    click (panel.getResetButton(), { 4.0f, 4.0f });
    EXPECT_EQ (source.resets, 1);
    EXPECT_EQ (panel.getSelectedMaxTracker(), 0);
    EXPECT_EQ (panel.getResetButton().getName(), "LufsReset");
    // The button acts once per click and does not latch.
    EXPECT_FALSE (panel.getResetButton().getToggleState());
}

TEST (LufsMeterColours, StatusColoursFollowTheirThresholds)
{
    const juce::Colour red (LufsMeterPanel::kRed), orange (LufsMeterPanel::kOrange), green (LufsMeterPanel::kGreen);
    const auto dim = ThemePalette::textDim;
    struct Case
    {
        // A function pointer lets one table cover all four colour rules, which are free functions
        // and need no panel.
        juce::Colour (*rule) (float);
        float value;
        juce::Colour expected;
    };
    // The cases sit on both sides of each limit to fix which side owns it: loudness is red from
    // -1, orange from -8 and green from -23, and dim below. Dynamics run the other way, as low
    // values are the bad ones: 3.9 is red, 4.0 orange and 8.0 green. Values that are not finite,
    // and the -100 floor, are dim.
    const Case cases[] = {
        { loudnessColour, -0.5f, red },      { loudnessColour, -1.0f, red },     { loudnessColour, -1.1f, orange },
        { loudnessColour, -8.0f, orange },   { loudnessColour, -8.1f, green },   { loudnessColour, -23.0f, green },
        { loudnessColour, -23.1f, dim },     { loudnessColour, -99.5f, dim },    { loudnessColour, kNaN, dim },
        { peakColour, 0.0f, red },           { peakColour, -0.5f, orange },      { peakColour, -1.0f, orange },
        { peakColour, -1.1f, green },        { peakColour, -100.0f, dim },       { dynamicsColour, 3.9f, red },
        { dynamicsColour, 4.0f, orange },    { dynamicsColour, 7.9f, orange },   { dynamicsColour, 8.0f, green },
        { dynamicsColour, kNaN, dim },       { dcOffsetColour, -40.0f, red },    { dcOffsetColour, -60.0f, orange },
        { dcOffsetColour, -60.1f, green },   { dcOffsetColour, -100.0f, dim },   { dcOffsetColour, kInf, dim },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.rule (c.value), c.expected) << c.value;
}

TEST_F (LufsMeterPanelTest, NumberFormats)
{
    struct Case
    {
        float d;
        const char* expected;
    };
    // The sign belongs to the rounded value: -0.04 rounds to zero and prints "+0.0", not "-0.0",
    // while -0.05 rounds to "-0.1".
    const Case signedCases[] = { { 0.0f, "+0.0" },   { -0.04f, "+0.0" }, { -2.26f, "-2.3" }, { 1.5f, "+1.5" },
                                 { -0.05f, "-0.1" }, { kNaN, "--" },     { kInf, "--" } };
    for (const auto& c : signedCases)
        EXPECT_EQ (formatSignedLu (c.d), c.expected) << c.d;

    EXPECT_EQ (panel.formatLoudness (-14.2f), "-14.2");
    EXPECT_EQ (panel.formatLoudness (-100.0f), "--");
    EXPECT_EQ (panel.formatLoudness (kNaN), "--");
    panel.setRelativeMode (true);
    panel.setRelativeReference (-14.0f);
    // The difference is what gets rounded: -14.04 - (-14) = -0.04 gives "+0.0", and -16.26 - (-14)
    // = -2.26 gives "-2.3".
    EXPECT_EQ (panel.formatLoudness (-14.04f), "+0.0");
    EXPECT_EQ (panel.formatLoudness (-16.26f), "-2.3");
    EXPECT_EQ (panel.formatLoudness (kNaN), "--");
}

TEST_F (LufsMeterPanelTest, TargetLabelShortensToFitAndVanishes)
{
    panel.setRelativeMode (true);
    const auto full = panel.targetLabelText (1000);
    EXPECT_EQ (full, "TARGET -7.0 LUFS");
    const auto font = monoFontBold (10.0f);
    // The width is passed as a whole number of pixels. Rounding down could leave the text a
    // fraction too wide and select the next shorter form.
    EXPECT_EQ (panel.targetLabelText ((int) std::ceil (font.getStringWidthFloat ("TARGET -7.0"))), "TARGET -7.0");
    EXPECT_EQ (panel.targetLabelText ((int) std::ceil (font.getStringWidthFloat ("-7.0"))), "-7.0");
    EXPECT_EQ (panel.targetLabelText (0), "");

    panel.setSize (90, 484); // no room for the label beside the pills
    EXPECT_FALSE (panel.hasTargetLabel());
}

TEST_F (LufsMeterPanelTest, LayoutFollowsTheHeight)
{
    struct Case
    {
        int w, h;
        int contentHeight;
        int blockTops[7];
        int blockHeights[7];
        int maxAreaHeight;
        int rowTops[3];
        int rowHeight;
    };
    // The content height is the panel height minus 57. At 484 the rows take 3 x 39 plus two gaps
    // of 3, which is 123, and end at 472, the content's bottom edge. At 700 the blocks and rows
    // have stopped growing, so the spare height opens between them. At 100 the first block takes
    // all 43 pixels, the others collapse to nothing at y = 88, and the rows keep their 34 pixels
    // below it.
    const Case cases[] = {
        { 180, 100, 43, { 45, 88, 88, 88, 88, 88, 88 }, { 43, 0, 0, 0, 0, 0, 0 }, 0, { 88, 125, 162 }, 34 },
        { 180, 436, 379, { 45, 89, 141, 176, 211, 246, 281 }, { 44, 44, 35, 35, 35, 35, 35 }, 108, { 316, 353, 390 }, 34 },
        { 180, 484, 427, { 45, 94, 154, 193, 232, 271, 310 }, { 49, 49, 39, 39, 39, 39, 39 }, 123, { 349, 391, 433 }, 39 },
        { 320, 700, 643, { 45, 95, 157, 197, 237, 277, 317 }, { 50, 50, 40, 40, 40, 40, 40 }, 126, { 562, 605, 648 }, 40 },
    };
    for (const auto& c : cases)
    {
        panel.setSize (c.w, c.h);
        const auto& l = panel.getLayout();
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        EXPECT_EQ (l.separatorY, 33);
        EXPECT_EQ (l.meterColumn, juce::Rectangle<int> (6, 45, 48, c.contentHeight));
        EXPECT_EQ (l.readoutColumn, juce::Rectangle<int> (60, 45, c.w - 66, c.contentHeight));
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ (l.blocks[(size_t) i], juce::Rectangle<int> (60, c.blockTops[i], c.w - 66, c.blockHeights[i]))
                << "block " << i;
        EXPECT_EQ (l.maxRowsArea.getHeight(), c.maxAreaHeight);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (l.maxRows[(size_t) i], juce::Rectangle<int> (60, c.rowTops[i], c.w - 66, c.rowHeight))
                << "row " << i;

        EXPECT_EQ (l.resetButton, juce::Rectangle<int> (c.w - 24, 8, 18, 18));
        EXPECT_EQ (l.lufsPill.getPosition(), juce::Point<int> (6, 6));
        EXPECT_EQ (l.lufsPill.getHeight(), 22);
        // The pills' widths are not fixed by this test, so their neighbours are checked relative
        // to them.
        EXPECT_EQ (l.luPill.getX(), l.lufsPill.getRight() + 4);
        EXPECT_EQ (l.targetLabel.getX(), l.luPill.getRight() + 6);
        EXPECT_EQ (l.targetLabel.getRight(), c.w - 6 - 18 - 6);
    }
}

TEST_F (LufsMeterPanelTest, TickStepFollowsTheBarHeight)
{
    // The bar is the panel height minus 69 pixels (margins, header, gaps).
    struct Case
    {
        int barHeight;
        float scaleMin, scaleMax;
        float step;
    };
    // The step grows until the marks are far enough apart. At 200 pixels over 17 units a step of 1
    // gives 11.8 pixels and is passed over, while 2 gives 23.5. At 10 pixels even 20 gives only
    // 11.8, yet it is still returned as the largest step.
    const Case cases[] = {
        { 300, -15.0f, 2.0f, 1.0f },  { 200, -15.0f, 2.0f, 2.0f },  { 100, -15.0f, 2.0f, 3.0f },
        { 60, -15.0f, 2.0f, 5.0f },   { 30, -15.0f, 2.0f, 10.0f },  { 12, -15.0f, 2.0f, 20.0f },
        { 10, -15.0f, 2.0f, 20.0f },  { 300, -60.0f, 12.0f, 5.0f },
    };
    for (const auto& c : cases)
    {
        panel.setSize (180, c.barHeight + 69);
        panel.setScaleRange (c.scaleMin, c.scaleMax);
        ASSERT_FLOAT_EQ (panel.barBounds().getHeight(), (float) c.barHeight);
        EXPECT_FLOAT_EQ (panel.tickStep(), c.step) << c.barHeight;
    }
}

// Nothing ticks the panel before the render, so this is its state straight after construction.
TEST_F (LufsMeterPanelTest, BeforeTheFirstTickNoValueHasAStatusColour)
{
    // Every value is "--" in the dim text until the source has been read.
    const auto image = render (panel);
    const auto& l = panel.getLayout();
    for (const auto& area : { l.blocks[0], l.blocks[1], l.blocks[3], l.blocks[4], l.blocks[5], l.blocks[6],
                              l.maxRows[0], l.maxRows[1], l.maxRows[2] })
        for (const auto status : { LufsMeterPanel::kRed, LufsMeterPanel::kOrange, LufsMeterPanel::kGreen })
            EXPECT_FALSE (anyPixelNear (image, area, juce::Colour (status), 40)) << area.toString();
}

TEST_F (LufsMeterPanelTest, BarFillAndIntegratedMarkerPixels)
{
    source.shortTerm = -5.0f;
    source.integrated = -11.0f;
    // Makes the panel read the source now, with no audio passed in.
    panel.processNewSamples (0);
    const auto image = render (panel);
    const auto bar = panel.barBounds();
    const int cx = (int) bar.getCentreX();

    // The probes stay 3 pixels away from each edge, clear of blended edge pixels.
    const float fillTop = panel.levelToY (-5.0f);
    EXPECT_TRUE (coloursNear (image.getPixelAt (cx, (int) fillTop + 3), ThemePalette::primary));
    EXPECT_TRUE (coloursNear (image.getPixelAt (cx, (int) bar.getBottom() - 3), ThemePalette::primary));
    EXPECT_TRUE (coloursNear (image.getPixelAt (cx, (int) fillTop - 3), ThemePalette::panelBackground));

    // The marker points left at the bar: its tip one pixel right of the bar,
    // its base five further, 10 pixels high.
    const float iy = panel.levelToY (-11.0f);
    // This column is near the marker's base, where it is tallest, about 5 pixels either side of
    // `iy`. The probe 8 pixels up is therefore outside it.
    const int baseX = (int) (bar.getRight() + 1.0f + 4.0f);
    EXPECT_TRUE (coloursNear (image.getPixelAt (baseX, (int) iy), ThemePalette::secondary, 40));
    EXPECT_TRUE (coloursNear (image.getPixelAt (baseX, (int) iy - 8), ThemePalette::background));

    // No reading: no fill and no marker.
    source.shortTerm = kNaN;
    // Both forms of a missing reading are covered, NaN and the -100 floor.
    source.integrated = -100.0f;
    panel.processNewSamples (0);
    const auto empty = render (panel);
    EXPECT_TRUE (coloursNear (empty.getPixelAt (cx, (int) bar.getBottom() - 3), ThemePalette::panelBackground));
    EXPECT_TRUE (coloursNear (empty.getPixelAt (baseX, (int) iy), ThemePalette::background));
}

TEST_F (LufsMeterPanelTest, ATickRepaintsOnlyWhatChanged)
{
    source.shortTerm = -10.0f;
    panel.processNewSamples (0);
    auto& recorder = RepaintRecorder::installOn (panel);
    const auto& l = panel.getLayout();
    // Six pixels more than the column reach the readouts at x = 60 and take in the integrated
    // marker, which is drawn to the right of the bar.
    const auto meterArea = l.meterColumn.withWidth (l.meterColumn.getWidth() + 6);

    panel.timerCallback(); // no audio, same readings
    EXPECT_EQ (recorder.wholeRepaints, 0);
    EXPECT_TRUE (recorder.areas.empty());

    source.shortTerm = -9.0f;
    panel.timerCallback();
    EXPECT_EQ (recorder.wholeRepaints, 0);
    // The comparison includes order: the readout block is repainted first, then the meter.
    EXPECT_EQ (recorder.areas, (std::vector<juce::Rectangle<int>> { l.blocks[0], meterArea }));

    recorder.clear();
    source.dc = -70.0f;
    source.maxPeak = -3.0f;
    panel.timerCallback();
    // The bar area is absent because this maximum is not marked yet.
    EXPECT_EQ (recorder.areas, (std::vector<juce::Rectangle<int>> { l.blocks[6], l.maxRows[2] }));

    // The marked maximum also moves on the bar.
    panel.mouseDown (makeMouseEvent (panel, l.maxRows[2].getCentre().toFloat()));
    // Drops whatever the press itself repainted, leaving only the tick's areas.
    recorder.clear();
    source.maxPeak = -2.0f;
    panel.timerCallback();
    EXPECT_EQ (recorder.areas, (std::vector<juce::Rectangle<int>> { l.maxRows[2], meterArea }));

    // A NaN that stays NaN is no change.
    source.crest = kNaN;
    // This tick takes in the change from a number to NaN. The next one compares NaN with NaN,
    // which a plain != would report as a change on every tick.
    panel.timerCallback();
    recorder.clear();
    panel.timerCallback();
    EXPECT_TRUE (recorder.areas.empty());
}

TEST_F (LufsMeterPanelTest, HoverHints)
{
    HintManager hints;
    panel.setHintManager (&hints);
    panel.mouseEnter (makeMouseEvent (panel, { 100.0f, 200.0f }));
    EXPECT_EQ (hints.getTopContent().label, "HOVER");
    EXPECT_EQ (hints.getTopContent().text, "M=400ms  |  S=3s  |  I=gated  |  LRA=EBU 3342");

    panel.setRelativeMode (true);
    panel.mouseMove (makeMouseEvent (panel, panel.getLayout().targetLabel.getCentre().toFloat()));
    EXPECT_EQ (hints.getTopContent().label, "DRAG");
    // The drag hint takes the place of the hover hint and is not stacked on it, so leaving the
    // panel has just one to remove.
    EXPECT_EQ (hints.getNumHints(), 1);

    panel.mouseExit (makeMouseEvent (panel, { -5.0f, -5.0f }));
    EXPECT_EQ (hints.getNumHints(), 0);
}

} // namespace orvanta::test
