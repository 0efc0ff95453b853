// Headless renders of the spectrum view, probed at positions computed from its
// layout: plot at (40, 24), 62 pixels narrower and 50 (66 with the piano strip)
// shorter than the view.

#include "visualizers/SpectrumAnalyzer.h"
#include "services/SettingsStore.h"
#include "support/RenderHelpers.h"
#include "support/UiTestHelpers.h"
#include "ui/ThemePalette.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orvanta::test
{

namespace
{
constexpr int kWidth = 862;
constexpr int kHeight = 450; // an 800 x 400 plot
constexpr float kPlotX = 40.0f;
constexpr float kPlotY = 24.0f;
constexpr float kPlotW = 800.0f;
constexpr float kPlotH = 400.0f;

/** Share of pixel row r covered by the band [top, bottom]. */
float rowCoverage (int r, float top, float bottom)
{
    return std::max (0.0f, std::min ((float) r + 1.0f, bottom) - std::max ((float) r, top));
}

juce::uint8 alphaOf (float x) { return (juce::uint8) juce::roundToInt (255.0f * juce::jlimit (0.0f, 1.0f, x)); }

class SpectrumRenderingTest : public PaletteRestoringTest
{
protected:
    void SetUp() override
    {
        analyzer.setBounds (0, 0, kWidth, kHeight);
        analyzer.setVisible (true);
        analyzer.setSampleRate (48000.0);
        analyzer.timerCallback();
    }

    float xOf (float hz) const { return kPlotX + analyzer.getRange().frequencyToX (hz, kPlotW); }
    int columnOf (float hz) const { return (int) xOf (hz); }
    float yOf (float db, float paneY = kPlotY, float paneH = kPlotH) const
    {
        const auto& r = analyzer.getRange();
        return paneY + (1.0f - (db - r.minDb) / (r.maxDb - r.minDb)) * paneH;
    }

    /** Level of a unit impulse in the middle of the first analysis window. */
    static float unitImpulseLevel()
    {
        static const float level = []
        {
            SpectrumAnalyzer probe;
            probe.setBounds (0, 0, kWidth, kHeight);
            probe.setVisible (true);
            probe.setSampleRate (48000.0);
            probe.timerCallback();
            feedImpulse (probe, 1.0f, 0.0f);
            return probe.getDisplayDb (0)[500];
        }();
        return level;
    }

    /** One tick of a whole window of silence with an impulse in its middle, in
        the main signal and the ghost: the first analysis ends with this tick,
        so both traces come out flat at the impulses' levels. */
    static void feedImpulse (SpectrumAnalyzer& a, float mainAmplitude, float ghostAmplitude, int length = 8192)
    {
        juce::AudioBuffer<float> main (2, length), ghost (2, length);
        main.clear();
        ghost.clear();
        for (int ch = 0; ch < 2; ++ch)
        {
            main.setSample (ch, 4096, mainAmplitude);
            ghost.setSample (ch, 4096, ghostAmplitude);
        }
        a.pushGhostSamples (ghost);
        a.pushSamples (main);
        a.timerCallback();
    }

    /** Main and ghost traces flat at the given levels (dB). */
    void flatTraces (float mainDb, float ghostDb = -1000.0f)
    {
        const auto amplitude = [] (float db)
        { return db > -500.0f ? std::pow (10.0f, (db - unitImpulseLevel()) / 20.0f) : 0.0f; };
        feedImpulse (analyzer, amplitude (mainDb), amplitude (ghostDb));
        if (mainDb < -500.0f)
            return;
        ASSERT_NEAR (analyzer.getDisplayDb (0)[300], mainDb, 0.01f);
        ASSERT_NEAR (analyzer.getDisplayDb (0)[3000], mainDb, 0.01f);
    }

    juce::Colour bg() const { return ThemePalette::background; }
    juce::Colour grid() const { return ThemePalette::grid.withAlpha ((juce::uint8) 0x80); }
    juce::Colour minorFrequencyGrid() const { return ThemePalette::grid.withAlpha ((juce::uint8) 92); }

    SpectrumAnalyzer analyzer;
};
} // namespace

TEST_F (SpectrumRenderingTest, BackgroundAndFrameAroundThePlot)
{
    const auto image = render (analyzer);
    EXPECT_TRUE (coloursNear (image.getPixelAt (1, 1), bg()));
    EXPECT_TRUE (coloursNear (image.getPixelAt (858, 300), bg()));
    EXPECT_TRUE (coloursNear (image.getPixelAt (20, 440), bg()));

    // The frame covers the pixels just around the plot.
    const auto frame = over (bg(), ThemePalette::gridStrong);
    EXPECT_TRUE (coloursNear (image.getPixelAt (39, 300), frame));
    EXPECT_TRUE (coloursNear (image.getPixelAt (840, 300), frame));
    EXPECT_TRUE (coloursNear (image.getPixelAt (400, 23), frame));
    EXPECT_TRUE (coloursNear (image.getPixelAt (400, 424), frame));
    EXPECT_TRUE (coloursNear (image.getPixelAt (38, 300), bg()));
    EXPECT_TRUE (coloursNear (image.getPixelAt (841, 300), bg()));
}

// Frequency lines at their computed columns on both scales, at 48 and 96 kHz:
// a major line (drawn over the minor line at the same frequency), a minor-only
// line, an empty column between, and the major line's label under the plot.
TEST_F (SpectrumRenderingTest, FrequencyGridOnBothScalesAndAt96kHz)
{
    struct Case
    {
        int scale;
        double rate;
        float major;
        float minorOnly;
        float between;
        float absentMajor; // a label frequency outside the range: no label there
    };
    const Case cases[] = {
        { 0, 48000.0, 1000.0f, 22000.0f, 1250.0f, 30000.0f },
        { 1, 48000.0, 10000.0f, 10250.0f, 10125.0f, 28000.0f },
        { 0, 96000.0, 40000.0f, 47000.0f, 1250.0f, 0.0f },
        { 1, 96000.0, 44000.0f, 45000.0f, 44500.0f, 0.0f },
    };

    const int row = (int) yOf (-87.5f); // between the -90 and -85 dB lines
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.scale) + " at " + juce::String (c.rate));
        analyzer.setFrequencyScale (c.scale);
        analyzer.setSampleRate (c.rate);
        analyzer.timerCallback();
        ASSERT_EQ (analyzer.getRange().maxFreq, (float) c.rate * 0.5f);

        const auto image = render (analyzer);
        const auto majorColour = over (over (bg(), minorFrequencyGrid()), grid());
        EXPECT_TRUE (coloursNear (image.getPixelAt (columnOf (c.major), row), majorColour));
        EXPECT_TRUE (coloursNear (image.getPixelAt (columnOf (c.minorOnly), row), over (bg(), minorFrequencyGrid())));
        EXPECT_TRUE (coloursNear (image.getPixelAt (columnOf (c.between), row), bg()));

        const juce::Rectangle<int> label (columnOf (c.major) - 15, 430, 30, 16);
        EXPECT_TRUE (hasInk (image, label, bg()));
        EXPECT_FALSE (hasInk (image, label.translated (0, 17), bg())); // nothing under the labels
    }

    // The labels at 96 kHz: "30k" and "40k" on the log scale, all 17 on the linear one.
    analyzer.setFrequencyScale (1);
    const auto linear = render (analyzer);
    for (float hz = 2000.0f; hz <= 48000.0f; hz += (hz < 20000.0f ? 2000.0f : 4000.0f))
        EXPECT_TRUE (hasInk (linear, { columnOf (hz) - 15, 430, 30, 16 }, bg())) << hz;
}

TEST_F (SpectrumRenderingTest, BandStripOnlyWithBandHints)
{
    const juce::Rectangle<int> strip ((int) kPlotX, 3, (int) kPlotW, 16);
    EXPECT_TRUE (hasInk (render (analyzer), strip, bg()));

    analyzer.setBandHints (false);
    EXPECT_FALSE (hasInk (render (analyzer), strip, bg()));

    analyzer.setBandHints (true);
    EXPECT_TRUE (hasInk (render (analyzer), strip, bg()));
}

TEST_F (SpectrumRenderingTest, LevelGridAndLabels)
{
    const auto image = render (analyzer);
    const int column = columnOf (1250.0f);
    const auto minor = ThemePalette::grid.withAlpha ((juce::uint8) 58);

    EXPECT_TRUE (coloursNear (image.getPixelAt (column, (int) yOf (-30.0f)), over (bg(), grid())));
    EXPECT_TRUE (coloursNear (image.getPixelAt (column, (int) yOf (-25.0f)), over (bg(), minor)));
    EXPECT_TRUE (coloursNear (image.getPixelAt (column, (int) yOf (-27.5f)), bg()));

    // "-30" right-aligned in the label column; nothing for -100, outside the range.
    EXPECT_TRUE (hasInk (image, { 6, (int) yOf (-30.0f) - 7, 26, 14 }, bg()));
    EXPECT_FALSE (hasInk (image, { 0, 0, 38, 20 }, bg()));
}

TEST_F (SpectrumRenderingTest, SplitViewDrawsTwoLevelGridsAndASeparator)
{
    const int column = columnOf (1250.0f);
    const int middle = (int) (kPlotY + kPlotH / 2); // 224
    const juce::Rectangle<int> lowerZeroLabel (6, (int) yOf (0.0f, kPlotY + kPlotH / 2, kPlotH / 2) - 7, 26, 14);

    // Hidden traces: the floor-level primary trace would lie on the upper pane's bottom.
    analyzer.setPrimaryVisible (false);
    analyzer.setSecondaryVisible (false);
    const auto single = render (analyzer);
    EXPECT_TRUE (coloursNear (single.getPixelAt (column, middle), bg()));
    EXPECT_FALSE (hasInk (single, lowerZeroLabel, bg()));

    analyzer.setSplitView (true);
    const auto split = render (analyzer);
    // The upper pane's -90 dB line, the lower pane's +3 dB line and the separator.
    EXPECT_TRUE (coloursNear (split.getPixelAt (column, middle), over (over (over (bg(), grid()), grid()), grid())));
    EXPECT_TRUE (hasInk (split, { 6, (int) yOf (0.0f, kPlotY, kPlotH / 2) - 7, 26, 14 }, bg()));
    EXPECT_TRUE (hasInk (split, lowerZeroLabel, bg()));
}

TEST_F (SpectrumRenderingTest, LevelLabelsNeverPrintOverEachOther)
{
    // The label column (x 6 to 32) down to where the frequency labels begin,
    // 6 pixels under the plot: each run of inked rows must be one label.
    constexpr int kLineHeight = 12;
    struct Case
    {
        int height;
        float minDb, maxDb;
    };
    const Case cases[] = { { 450, -90.0f, 3.0f },  { 300, -90.0f, 3.0f }, { 620, -90.0f, 3.0f },
                           { 1000, -90.0f, 3.0f }, { 450, -130.0f, 10.0f }, { 450, -60.0f, 0.0f } };
    for (const bool split : { false, true })
        for (const auto& c : cases)
        {
            analyzer.setSplitView (split);
            analyzer.setSize (kWidth, c.height);
            analyzer.setDbRange (c.minDb, c.maxDb);
            const auto plot = analyzer.getPlotArea();
            const int separator = (int) (plot.getY() + plot.getHeight() / 2.0f);
            const auto runs = inkRows (render (analyzer), { 6, 0, 26, (int) plot.getBottom() + 6 }, bg());

            int upper = 0, lower = 0;
            for (const auto& run : runs)
            {
                EXPECT_LE (run.getLength(), kLineHeight) << c.height << " " << run.getStart() << " split " << split;
                if (split) // each pane's labels on its own side of the separator
                    EXPECT_FALSE (run.contains (separator)) << c.height << " " << run.getStart();
                ++(run.getEnd() <= separator ? upper : lower);
            }
            EXPECT_GE (upper, 2) << c.height;
            EXPECT_GE (lower, 2) << c.height;
        }

    // A 400-pixel plot split in two: each pane shows -90 to 0 in steps of 10,
    // its 3 dB labels give way; unsplit, all thirteen have room.
    analyzer.setSize (kWidth, kHeight);
    analyzer.setDbRange (-90.0f, 3.0f);
    EXPECT_EQ (inkRows (render (analyzer), { 6, 0, 26, 430 }, bg()).size(), 20u);
    analyzer.setSplitView (false);
    EXPECT_EQ (inkRows (render (analyzer), { 6, 0, 26, 430 }, bg()).size(), 13u);
}

TEST_F (SpectrumRenderingTest, PianoStripShortensThePlotAndMovesTheLabelsBelowIt)
{
    analyzer.setPianoKeyboard (true);
    EXPECT_EQ (analyzer.getPlotArea(), juce::Rectangle<float> (40.0f, 24.0f, 800.0f, 384.0f));
    EXPECT_EQ (analyzer.pianoStripBounds(), juce::Rectangle<float> (40.0f, 408.0f, 800.0f, 16.0f));

    const auto image = render (analyzer);
    const auto frame = over (bg(), ThemePalette::gridStrong);
    EXPECT_TRUE (coloursNear (image.getPixelAt (400, 408), frame));
    EXPECT_FALSE (coloursNear (image.getPixelAt (400, 424), frame));

    // Grid lines stop at the plot; the labels sit 6 pixels under the strip.
    const int x1k = columnOf (1000.0f);
    EXPECT_FALSE (coloursNear (image.getPixelAt (x1k, 415), over (over (bg(), minorFrequencyGrid()), grid())));
    EXPECT_TRUE (hasInk (image, { x1k - 15, 408 + 16 + 6, 30, 16 }, bg()));
}

// A filled primary trace and a horizontal guide line through the fill: the
// layer drawn later lies on top.
TEST_F (SpectrumRenderingTest, CurveLayersFollowTheDrawOrder)
{
    analyzer.setFillMode (2);
    flatTraces (-40.0f);

    // A flat guide line exactly on pixel row 413.
    const float lineDb = 3.0f - 93.0f * (413.5f - kPlotY) / kPlotH;
    analyzer.setLineEnabled (0, true);
    analyzer.setLineAnchorDb (0, lineDb);
    analyzer.setLineSlope (0, 0.0f);

    const int x = columnOf (1250.0f);
    const auto fill = analyzer.getMidColour().withAlpha (alphaOf (0.5f));
    const auto line = analyzer.getLineColour (0).withAlpha ((juce::uint8) 0xD9);

    EXPECT_EQ (analyzer.getCurveDrawOrder().order, (std::vector<int> { 1, 2, 0, 3, 4 }));
    auto image = render (analyzer);
    EXPECT_TRUE (coloursNear (image.getPixelAt (x, 413), over (over (bg(), fill), line), 4));
    EXPECT_TRUE (coloursNear (image.getPixelAt (x, 410), over (bg(), fill), 4));

    analyzer.getCurveDrawOrder().setOrder ({ 4, 1, 2, 0, 3 });
    EXPECT_TRUE (analyzer.isCurveImageDirty());
    image = render (analyzer);
    EXPECT_TRUE (coloursNear (image.getPixelAt (x, 413), over (over (bg(), line), fill), 4));

    // An order without the primary layer draws no primary trace.
    analyzer.getCurveDrawOrder().setOrder ({ 4, 0, 2, 0, 3 });
    image = render (analyzer);
    EXPECT_TRUE (coloursNear (image.getPixelAt (x, 413), over (bg(), line), 4));
    EXPECT_TRUE (coloursNear (image.getPixelAt (x, 410), bg(), 4));
    analyzer.getCurveDrawOrder().resetToDefault();
}

TEST_F (SpectrumRenderingTest, FillModesAndBrightness)
{
    flatTraces (-37.5f); // between the -35 and -40 dB lines
    const int x = columnOf (1250.0f);
    const int row = 240; // between the -45 and -50 dB lines, 42 pixels under the trace
    const auto mid = analyzer.getMidColour();
    const float traceY = yOf (-37.5f);
    const int strokeRow = (int) traceY;
    const float strokeCoverage = rowCoverage (strokeRow, traceY - 0.5f, traceY + 0.5f);
    ASSERT_GT (strokeCoverage, 0.5f);

    for (int mode : { 0, 1, 2 })
    {
        for (float b : { 0.0f, 0.5f, 1.0f, 2.0f })
        {
            SCOPED_TRACE ("fill mode " + juce::String (mode) + ", brightness " + juce::String (b));
            analyzer.setFillMode (mode);
            analyzer.setBrightness (b);
            const auto image = render (analyzer);
            const auto lifted = mid.withMultipliedBrightness (std::max (b, 1.0f));

            juce::Colour fill = juce::Colours::transparentBlack;
            float fillShare = 1.0f;
            if (mode == 2)
                fill = lifted.withAlpha (alphaOf (0.5f * b));
            if (mode == 1)
            {
                // The ramp runs from the lifted colour at alpha 0.3 b at the plot's
                // top to alpha 0 at its bottom.
                fill = lifted.withAlpha (alphaOf (0.3f * b));
                fillShare = 1.0f - ((float) row + 0.5f - kPlotY) / kPlotH;
            }
            EXPECT_TRUE (coloursNear (image.getPixelAt (x, row), over (bg(), fill, fillShare), 4));

            // The stroke: the lifted colour, its alpha times the brightness; at
            // brightness 0 the trace disappears in every mode.
            const auto stroke = lifted.withAlpha ((juce::uint8) std::min (255, juce::roundToInt (255.0f * b)));
            if (b == 0.0f)
                EXPECT_TRUE (coloursNear (image.getPixelAt (x, strokeRow), bg(), 3));
            else if (mode == 0)
                EXPECT_TRUE (coloursNear (image.getPixelAt (x, strokeRow), over (bg(), stroke, strokeCoverage), 5));
        }
    }
}

TEST_F (SpectrumRenderingTest, GhostFillAndStrokeAlphas)
{
    analyzer.setGhostVisible (true);
    // Ghost at -55 dB; the live signal silent, so its traces lie on the floor.
    flatTraces (-1000.0f, -55.0f);
    ASSERT_NEAR (analyzer.getGhost().displayDb[0][800], -55.0f, 0.01f);

    const int x = columnOf (1250.0f);
    const auto refMid = analyzer.getRefMidColour();
    const auto image = render (analyzer);

    // Fill alpha round (255 x 0.08) = 20; fill mode and brightness do not apply.
    EXPECT_TRUE (coloursNear (image.getPixelAt (x, 305), over (bg(), refMid.withAlpha ((juce::uint8) 20))));

    // Stroke alpha round (255 x 0.35) = 89, over the fill's part of the row.
    const float y = yOf (-55.0f);
    const int r = (int) std::floor (y);
    const auto expected = over (over (bg(), refMid.withAlpha ((juce::uint8) 20), rowCoverage (r, y, 1.0e6f)),
                                refMid.withAlpha ((juce::uint8) 89), rowCoverage (r, y - 0.5f, y + 0.5f));
    EXPECT_TRUE (coloursNear (image.getPixelAt (x, r), expected, 4));

    // Hidden primary: no primary ghost either.
    analyzer.setPrimaryVisible (false);
    EXPECT_TRUE (coloursNear (render (analyzer).getPixelAt (x, 305), bg()));
}

TEST_F (SpectrumRenderingTest, PeakHoldColour)
{
    analyzer.setCurveDecay (0.0f);
    analyzer.setInfinitePeak (true);
    flatTraces (-37.5f);

    // A quieter frame: the live trace falls, the held peak stays.
    juce::AudioBuffer<float> silence (2, 2048);
    silence.clear();
    analyzer.pushSamples (silence);
    analyzer.timerCallback();
    const float peakDb = analyzer.getPeakHold().primary[0][700];
    ASSERT_NEAR (peakDb, -37.5f, 0.01f);
    ASSERT_LT (analyzer.getDisplayDb (0)[700], -45.0f);

    for (float b : { 1.0f, 2.0f })
    {
        analyzer.setBrightness (b);
        const auto image = render (analyzer);
        const auto peakColour = analyzer.getMidColour()
                                    .interpolatedWith (juce::Colours::white, 0.45f)
                                    .withMultipliedBrightness (b)
                                    .withAlpha (alphaOf (0.8f * b));
        const float y = yOf (peakDb);
        const int r = (int) std::floor (y);
        const int x = columnOf (1250.0f);
        for (int row : { r, r + 1 })
            EXPECT_TRUE (coloursNear (image.getPixelAt (x, row),
                                      over (bg(), peakColour, rowCoverage (row, y - 0.5f, y + 0.5f)), 5))
                << "brightness " << b << ", row " << row;
    }
}

TEST_F (SpectrumRenderingTest, SubBassGlowAlphaAndWidth)
{
    flatTraces (0.0f); // full level below 20 Hz: the glow rises 60 % of the way at once
    const float glow = analyzer.getSubBassGlow();
    ASSERT_NEAR (glow, 0.6f, 1.0e-5f);

    const auto image = render (analyzer);
    const float width = kPlotW * 0.18f * glow;
    const auto orange = juce::Colour ((juce::uint8) 0xFF, (juce::uint8) 0x44, (juce::uint8) 0x00, alphaOf (0.45f * glow));
    const int row = (int) yOf (-87.5f);
    for (int x : { 45, 60, 100 })
    {
        const float share = 1.0f - ((float) x + 0.5f - kPlotX) / width;
        EXPECT_TRUE (coloursNear (image.getPixelAt (x, row), over (bg(), orange, share), 4)) << x;
    }
    EXPECT_TRUE (coloursNear (image.getPixelAt ((int) (kPlotX + width) + 2, row), bg()));

    // Silence: the glow falls 5 % per analysis; at 0.001 or less none is drawn.
    juce::AudioBuffer<float> silence (2, 65536);
    silence.clear();
    while (analyzer.getSubBassGlow() > 0.001f)
    {
        analyzer.pushSamples (silence);
        analyzer.timerCallback();
    }
    EXPECT_GT (analyzer.getSubBassGlow(), 0.0f);
    EXPECT_TRUE (coloursNear (render (analyzer).getPixelAt (41, row), bg(), 1));
}

TEST_F (SpectrumRenderingTest, AViewWithoutSizeReleasesItsCurveImage)
{
    render (analyzer);
    ASSERT_TRUE (analyzer.getCurveImage().isValid());
    const auto plot = analyzer.getPlotArea();

    analyzer.setSize (0, 0);
    juce::Image image (juce::Image::ARGB, 10, 10, true);
    juce::Graphics g (image);
    analyzer.paintContent (g);
    EXPECT_TRUE (analyzer.getCurveImage().isNull());
    EXPECT_TRUE (analyzer.isCurveImageDirty());
    EXPECT_EQ (analyzer.getPlotArea(), plot); // the last layout stays
}

TEST_F (SpectrumRenderingTest, CurveImageFollowsThePhysicalScale)
{
    juce::Component holder;
    holder.setSize (2 * kWidth, 2 * kHeight);
    holder.addAndMakeVisible (analyzer);
    analyzer.setTopLeftPosition (0, 0);
    analyzer.setTransform (juce::AffineTransform::scale (2.0f));

    juce::Image image (juce::Image::ARGB, 2 * kWidth, 2 * kHeight, true);
    {
        juce::Graphics g (image);
        holder.paintEntireComponent (g, false);
    }
    EXPECT_EQ (analyzer.getCurveImage().getBounds(), juce::Rectangle<int> (0, 0, 2 * kWidth, 2 * kHeight));
    EXPECT_EQ (analyzer.getGridImage().getBounds(), juce::Rectangle<int> (0, 0, 2 * kWidth, 2 * kHeight));
    const int grids = analyzer.getGridRenderCount();
    EXPECT_FLOAT_EQ (analyzer.getGridPixelScale(), 2.0f);

    // The frame at physical resolution: two crisp columns left of the plot.
    const auto frame = over (bg(), ThemePalette::gridStrong);
    EXPECT_TRUE (coloursNear (image.getPixelAt (78, 600), frame));
    EXPECT_TRUE (coloursNear (image.getPixelAt (79, 600), frame));
    EXPECT_TRUE (coloursNear (image.getPixelAt (77, 600), bg()));

    // Without high-DPI rendering the curves are drawn at logical resolution.
    analyzer.setHighDpiRendering (false);
    {
        juce::Graphics g (image);
        holder.paintEntireComponent (g, false);
    }
    EXPECT_EQ (analyzer.getCurveImage().getBounds(), juce::Rectangle<int> (0, 0, kWidth, kHeight));
    EXPECT_EQ (analyzer.getGridRenderCount(), grids); // the switch concerns the curves only

    // Back at 1x (another monitor, another UI scale): the grid is rendered anew.
    analyzer.setTransform ({});
    render (analyzer);
    EXPECT_EQ (analyzer.getGridRenderCount(), grids + 1);
    EXPECT_EQ (analyzer.getGridImage().getBounds(), juce::Rectangle<int> (0, 0, kWidth, kHeight));
    holder.removeChildComponent (&analyzer);
}

TEST_F (SpectrumRenderingTest, SteadyFramesReuseBothImages)
{
    render (analyzer);
    const int grids = analyzer.getGridRenderCount();
    const int curves = analyzer.getCurveRenderCount();
    const auto* pixels = analyzer.getCurveImage().getPixelData();

    render (analyzer);
    EXPECT_EQ (analyzer.getGridRenderCount(), grids);
    EXPECT_EQ (analyzer.getCurveRenderCount(), curves);

    // New audio redraws the curves into the same image, not the grid.
    flatTraces (-40.0f);
    render (analyzer);
    EXPECT_EQ (analyzer.getGridRenderCount(), grids);
    EXPECT_EQ (analyzer.getCurveRenderCount(), curves + 1);
    EXPECT_EQ (analyzer.getCurveImage().getPixelData(), pixels);

    // A new theme renders the grid anew, in the theme's colours.
    setTheme (ThemePalette::kDark);
    analyzer.refreshThemeColours();
    const auto image = render (analyzer);
    EXPECT_GT (analyzer.getGridRenderCount(), grids);
    EXPECT_TRUE (coloursNear (image.getPixelAt (1, 1), ThemePalette::background));
    EXPECT_TRUE (coloursNear (image.getPixelAt (columnOf (1250.0f), (int) yOf (-30.0f)),
                              over (ThemePalette::background, ThemePalette::grid.withAlpha ((juce::uint8) 0x80))));
}

TEST_F (SpectrumRenderingTest, OnlyTheDrawnPartOfTheCurveImageIsClearedAndComposited)
{
    // Loud traces, then quiet ones: the rows between them must lose the loud
    // frame's fill although only what was drawn gets cleared.
    analyzer.setFillMode (2);
    analyzer.setGhostVisible (true);
    analyzer.setLineEnabled (0, true);
    analyzer.setCurveDecay (0.0f); // each analysis shown as it is, not decayed toward
    flatTraces (-15.0f, -30.0f);
    render (analyzer);
    flatTraces (-60.0f, -70.0f);
    const auto frame = render (analyzer);

    SpectrumAnalyzer fresh;
    fresh.setBounds (0, 0, kWidth, kHeight);
    fresh.setVisible (true);
    fresh.setSampleRate (48000.0);
    fresh.setFillMode (2);
    fresh.setGhostVisible (true);
    fresh.setLineEnabled (0, true);
    fresh.setCurveDecay (0.0f);
    fresh.timerCallback();
    const auto amplitude = [] (float db) { return std::pow (10.0f, (db - unitImpulseLevel()) / 20.0f); };
    feedImpulse (fresh, amplitude (-60.0f), amplitude (-70.0f));
    const auto expectedFresh = render (fresh);

    // What the curve layer covers, drawn whole over what lies under it.
    const auto curves = analyzer.getCurveImage().createCopy();
    analyzer.setPrimaryVisible (false);
    analyzer.setSecondaryVisible (false);
    analyzer.setLineEnabled (0, false);
    auto expectedWhole = render (analyzer);
    {
        juce::Graphics g (expectedWhole);
        g.drawImageAt (curves, 0, 0);
    }

    // Right of the sub-bass glow, whose smoothing differs between the two views.
    const int left = (int) (kPlotX + 0.2f * kPlotW);
    int staleOrMissing = 0, differsFromWhole = 0;
    for (int y = (int) kPlotY; y < (int) (kPlotY + kPlotH); ++y)
        for (int x = left; x < (int) (kPlotX + kPlotW); ++x)
        {
            staleOrMissing += coloursNear (frame.getPixelAt (x, y), expectedFresh.getPixelAt (x, y), 2) ? 0 : 1;
            differsFromWhole += frame.getPixelAt (x, y) == expectedWhole.getPixelAt (x, y) ? 0 : 1;
        }
    EXPECT_EQ (staleOrMissing, 0);
    EXPECT_EQ (differsFromWhole, 0);
    EXPECT_TRUE (coloursNear (frame.getPixelAt (columnOf (1250.0f), (int) yOf (-45.0f) + 3), bg(), 8));
}

TEST_F (SpectrumRenderingTest, GuideLinesInBothPanesWithTheirLabels)
{
    analyzer.setPrimaryVisible (false);
    analyzer.setSecondaryVisible (false);
    analyzer.setLineEnabled (1, true); // "Pink": -3 dB per octave through -30 dB at 1 kHz
    analyzer.setSplitView (true);
    const auto image = render (analyzer);
    const auto pink = analyzer.getLineColour (1).withAlpha ((juce::uint8) 0xD9);

    // Near 4 kHz (two octaves up, -36 dB), in each pane.
    const int x = columnOf (4000.0f) + 2;
    const float hz = analyzer.getRange().xToFrequency ((float) x + 0.5f - kPlotX, kPlotW);
    const float level = -30.0f - 3.0f * std::log2 (hz / 1000.0f);
    for (float paneY : { kPlotY, kPlotY + kPlotH / 2 })
    {
        const float y = yOf (level, paneY, kPlotH / 2);
        const int r = (int) std::floor (y);
        const int strongest = rowCoverage (r, y - 0.5f, y + 0.5f) >= 0.5f ? r : r + 1;
        EXPECT_TRUE (coloursNear (image.getPixelAt (x, strongest),
                                  over (bg(), pink, rowCoverage (strongest, y - 0.5f, y + 0.5f)), 8))
            << paneY;
    }

    // Its label is listed once, in the plot's top-left corner; an empty label is not.
    const juce::Rectangle<int> firstLabel (44, 28, 44, 16);
    EXPECT_TRUE (hasInk (image, firstLabel, bg()));
    analyzer.setLineLabel (1, {});
    EXPECT_FALSE (hasInk (render (analyzer), firstLabel, bg()));
}

//==============================================================================
TEST (CurveDrawOrderTest, StoredTexts)
{
    struct Case
    {
        const char* text;
        std::vector<int> expected;
    };
    const std::vector<int> byDefault { 1, 2, 0, 3, 4 };
    const Case cases[] = {
        { "", byDefault },
        { " 4,3,2,1,0", { 4, 3, 2, 1, 0 } },
        { "4,3,2,1", byDefault },
        { "4,3,2,1,0,1", byDefault },
        { "4,3,2,1,0,9", { 4, 3, 2, 1, 0 } },
        { "x,1,2,3,4", { 0, 1, 2, 3, 4 } },
        { "1,,2,3,4", { 1, 0, 2, 3, 4 } },
        { "1,1,1,1,1", { 1, 1, 1, 1, 1 } },
        { "+2,-0,3abc,4 ,1", { 2, 0, 3, 4, 1 } },
        { "7,8,9,-1,5", byDefault },
        { "99999999999999,1,2,3,4", byDefault },
    };

    for (const auto& c : cases)
    {
        writeCurveDrawOrderSetting (c.text);
        CurveDrawOrder order;
        order.load();
        EXPECT_EQ (order.order, c.expected) << c.text;
    }
    writeCurveDrawOrderSetting ({});
}

TEST (CurveDrawOrderTest, ChangesAreSavedAndReported)
{
    CurveDrawOrder order;
    int changes = 0;
    order.onChange = [&] { ++changes; };

    order.setOrder ({ 4, 0, 1, 2, 3 });
    EXPECT_EQ (readCurveDrawOrderSetting(), "4,0,1,2,3");
    EXPECT_EQ (changes, 1);

    order.setOrder ({ 1, 2 }); // another length: ignored
    EXPECT_EQ (order.order, (std::vector<int> { 4, 0, 1, 2, 3 }));
    EXPECT_EQ (changes, 1);

    SpectrumAnalyzer view; // a new view loads the saved order
    EXPECT_EQ (view.getCurveDrawOrder().order, (std::vector<int> { 4, 0, 1, 2, 3 }));

    order.resetToDefault();
    EXPECT_EQ (readCurveDrawOrderSetting(), "1,2,0,3,4");
    EXPECT_EQ (changes, 2);
    EXPECT_EQ (CurveDrawOrder::format ({}), "");
    writeCurveDrawOrderSetting ({});
}

} // namespace orvanta::test
