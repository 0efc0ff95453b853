// The waveform strip: the clamped loop edit, the mouse gestures that use it,
// and pixel probes of its drawing at positions from its layout rules (a
// 1000 px strip over a 100 s file: 10 px per second; centre line at y 14).

#include "views/ReferenceWaveform.h"

#include "support/UiTestHelpers.h"
#include "ui/ThemePalette.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvanta::test
{

namespace
{
constexpr int kWidth = 1000;
constexpr int kHeight = 28;

struct Report
{
    double start, end;
    bool finished;
};

juce::Colour over (juce::Colour dst, juce::Colour src)
{
    return dst.overlaidWith (src);
}

/** A press, drag steps and release at the given x positions (y 14). */
juce::MouseEvent dragEvent (juce::Component& c, float downX, float x)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { x, 14.0f },
                             juce::ModifierKeys::leftButtonModifier, juce::MouseInputSource::defaultPressure, 0.0f,
                             0.0f,
                             0.0f, 0.0f, &c, &c, now, { downX, 14.0f }, now, 1, true);
}

class ReferenceWaveformTest : public PaletteRestoringTest
{
protected:
    void SetUp() override
    {
        waveform.setBounds (0, 0, kWidth, kHeight);
        waveform.setVisible (true);
        waveform.onLoopChanged = [this] (double s, double e, bool f) { reports.push_back ({ s, e, f }); };
        waveform.onClickEmpty = [this] { ++emptyClicks; };
    }

    void showFile (double duration, float level = 0.0f, int buckets = 2048)
    {
        juce::Array<float> lows, highs;
        for (int i = 0; i < buckets; ++i)
        {
            lows.add (-level);
            highs.add (level);
        }
        waveform.setData (lows, highs, duration);
    }

    /** Press at downX, drag through each x, release at the last. */
    void gesture (float downX, std::initializer_list<float> path)
    {
        waveform.mouseDown (makeMouseEvent (waveform, { downX, 14.0f }, juce::ModifierKeys::leftButtonModifier));
        float last = downX;
        for (auto x : path)
        {
            waveform.mouseDrag (dragEvent (waveform, downX, x));
            last = x;
        }
        waveform.mouseUp (dragEvent (waveform, downX, last));
    }

    juce::Image render()
    {
        juce::Image image (juce::Image::ARGB, kWidth, kHeight, true);
        juce::Graphics g (image);
        waveform.paintEntireComponent (g, false);
        return image;
    }

    ReferenceWaveform waveform;
    std::vector<Report> reports;
    int emptyClicks = 0;
};
} // namespace

TEST_F (ReferenceWaveformTest, SetLoopKeepsTheLoopInsideTheFileBetweenItsMinimumAndSixtySeconds)
{
    struct Case
    {
        double duration, start, end;
        double expectedStart, expectedEnd;
    };
    const Case cases[] = {
        { 0.4, 5.0, 10.0, 0.0, 0.4 },       // a file under a second: the whole file
        { 100.0, 10.0, 10.2, 10.0, 11.0 },  // one second at least
        { 300.0, 10.0, 100.0, 10.0, 70.0 }, // sixty seconds at most
        { 100.0, 95.0, 115.0, 95.0, 100.0 },
        { 100.0, 99.5, 100.0, 99.0, 100.0 }, // the start leaves room for the minimum
        { 100.0, -3.0, 5.0, 0.0, 5.0 },
        { 100.0, 50.0, 20.0, 50.0, 51.0 }, // an end before the start
    };
    for (const auto& c : cases)
    {
        showFile (c.duration);
        waveform.setLoopDirect (-1.0, -1.0);
        reports.clear();
        waveform.setLoop (c.start, c.end, false);
        EXPECT_DOUBLE_EQ (waveform.getLoopStart(), c.expectedStart) << c.duration << " " << c.start << " " << c.end;
        EXPECT_DOUBLE_EQ (waveform.getLoopEnd(), c.expectedEnd) << c.duration << " " << c.start << " " << c.end;
        ASSERT_EQ (reports.size(), 1u);
        EXPECT_FALSE (reports[0].finished);
    }

    // The same loop again reports nothing, unless it finishes a gesture.
    reports.clear();
    waveform.setLoop (50.0, 51.0000001, false);
    EXPECT_TRUE (reports.empty());
    waveform.setLoop (50.0, 51.0, true);
    ASSERT_EQ (reports.size(), 1u);
    EXPECT_TRUE (reports[0].finished);

    // Without a file nothing moves.
    waveform.setData ({}, {}, 0.0);
    reports.clear();
    waveform.setLoop (1.0, 2.0, true);
    EXPECT_TRUE (reports.empty());
    EXPECT_DOUBLE_EQ (waveform.getLoopStart(), 50.0);
}

TEST_F (ReferenceWaveformTest, GesturesMoveResizeAndPlaceTheLoop)
{
    showFile (100.0);

    // A click outside a 20 s loop moves it to start there and keeps its length.
    waveform.setLoopDirect (10.0, 30.0);
    gesture (500.0f, {});
    EXPECT_DOUBLE_EQ (waveform.getLoopStart(), 50.0);
    EXPECT_DOUBLE_EQ (waveform.getLoopEnd(), 70.0);
    ASSERT_FALSE (reports.empty());
    EXPECT_TRUE (reports.front().finished);
    EXPECT_TRUE (reports.back().finished);
    EXPECT_DOUBLE_EQ (reports.back().start, 50.0);

    // ... or as much of it as fits.
    waveform.setLoopDirect (10.0, 30.0);
    gesture (950.0f, {});
    EXPECT_DOUBLE_EQ (waveform.getLoopStart(), 95.0);
    EXPECT_DOUBLE_EQ (waveform.getLoopEnd(), 100.0);

    // Moving a loop against the end shortens it; moving it back keeps the short length.
    waveform.setLoopDirect (50.0, 70.0);
    reports.clear();
    gesture (510.0f, { 800.0f, 1000.0f, 500.0f }); // grabbed 1 s after its start
    EXPECT_DOUBLE_EQ (waveform.getLoopStart(), 49.0);
    EXPECT_DOUBLE_EQ (waveform.getLoopEnd(), 50.0);
    ASSERT_EQ (reports.size(), 4u);
    EXPECT_FALSE (reports[0].finished);
    EXPECT_DOUBLE_EQ (reports[1].start, 99.0);
    EXPECT_DOUBLE_EQ (reports[1].end, 100.0);
    EXPECT_TRUE (reports[3].finished);

    // The start edge pushes the end ahead by the minimum length.
    waveform.setLoopDirect (10.0, 30.0);
    gesture (100.0f, { 295.0f });
    EXPECT_DOUBLE_EQ (waveform.getLoopStart(), 29.5);
    EXPECT_DOUBLE_EQ (waveform.getLoopEnd(), 30.5);

    // Held beyond the end, the start creeps forward: 1 ms before the end each event.
    waveform.setLoopDirect (10.0, 30.0);
    gesture (100.0f, { 600.0f, 600.0f });
    EXPECT_NEAR (waveform.getLoopStart(), 30.998, 1.0e-9);
    EXPECT_NEAR (waveform.getLoopEnd(), 31.998, 1.0e-9);

    // Empty file area: the end edge of a loop at 10 s stops at 70 s and at 11 s.
    showFile (300.0);
    waveform.setLoopDirect (10.0, 30.0);
    const auto endX = (float) waveform.secondsToX (30.0);
    gesture (endX, { (float) waveform.secondsToX (100.0) });
    EXPECT_DOUBLE_EQ (waveform.getLoopEnd(), 70.0);
    gesture ((float) waveform.secondsToX (70.0), { (float) waveform.secondsToX (5.0) });
    EXPECT_DOUBLE_EQ (waveform.getLoopEnd(), 11.0);

    // A file of 0.4 s: any click reports the whole file, finished.
    showFile (0.4);
    reports.clear();
    waveform.mouseDown (makeMouseEvent (waveform, { 700.0f, 14.0f }, juce::ModifierKeys::leftButtonModifier));
    ASSERT_EQ (reports.size(), 1u);
    EXPECT_DOUBLE_EQ (reports[0].start, 0.0);
    EXPECT_DOUBLE_EQ (reports[0].end, 0.4);
    EXPECT_TRUE (reports[0].finished);
}

TEST_F (ReferenceWaveformTest, AStartEdgeWinsWhenBothEdgesAreInReach)
{
    showFile (1000.0); // 1 px per second: a 1 s loop has its edges 1 px apart
    waveform.setLoopDirect (500.0, 501.0);
    EXPECT_EQ (waveform.hitZone (500.5f), ReferenceWaveform::dragStartEdge);
    EXPECT_EQ (waveform.hitZone (506.5f), ReferenceWaveform::dragEndEdge);
    EXPECT_EQ (waveform.hitZone (508.0f), ReferenceWaveform::dragNone);

    showFile (100.0);
    waveform.setLoopDirect (10.0, 30.0);
    EXPECT_EQ (waveform.hitZone (200.0f), ReferenceWaveform::dragMove);
    EXPECT_EQ (waveform.hitZone (94.0f), ReferenceWaveform::dragStartEdge);
    EXPECT_EQ (waveform.hitZone (306.0f), ReferenceWaveform::dragEndEdge);
    EXPECT_EQ (waveform.hitZone (307.0f), ReferenceWaveform::dragNone);
}

TEST_F (ReferenceWaveformTest, APressWithoutAFileOnlyAsksToBrowse)
{
    waveform.setLoopDirect (10.0, 30.0);
    gesture (150.0f, { 400.0f });
    EXPECT_EQ (emptyClicks, 1);
    EXPECT_TRUE (reports.empty());
    EXPECT_DOUBLE_EQ (waveform.getLoopStart(), 10.0);

    // A file arriving after that press starts no gesture of its own.
    showFile (100.0);
    waveform.mouseDrag (dragEvent (waveform, 150.0f, 600.0f));
    waveform.mouseUp (dragEvent (waveform, 150.0f, 600.0f));
    EXPECT_TRUE (reports.empty());
}

TEST_F (ReferenceWaveformTest, PaintShowsSilenceAsALineTheLoopTintedAndThePlayHead)
{
    showFile (100.0); // silence: every bucket spans 0 only
    waveform.setLoopDirect (20.0, 40.0);
    waveform.setPlayheadSeconds (50.0);
    const auto image = render();

    const auto base = ThemePalette::controlBackground;
    const auto band = over (base, ThemePalette::referenceMid.withAlpha ((juce::uint8) 26));
    // Silence: a one-pixel line at the centre, nothing above or below.
    const auto outsideColumn = over (base, ThemePalette::textDim.withAlpha ((juce::uint8) 89));
    EXPECT_TRUE (coloursNear (image.getPixelAt (100, 14), outsideColumn));
    EXPECT_TRUE (coloursNear (image.getPixelAt (100, 13), base));
    EXPECT_TRUE (coloursNear (image.getPixelAt (100, 15), base));
    // Inside the loop: tinted band, strong line.
    EXPECT_TRUE (coloursNear (image.getPixelAt (300, 14),
                              over (band, ThemePalette::referenceMid.withAlpha ((juce::uint8) 217))));
    EXPECT_TRUE (coloursNear (image.getPixelAt (300, 6), band));
    // Loop edges at x 200 and 399, the play head at 500.
    EXPECT_TRUE (coloursNear (image.getPixelAt (200, 6), ThemePalette::referenceMid));
    EXPECT_TRUE (coloursNear (image.getPixelAt (399, 6), ThemePalette::referenceMid));
    EXPECT_TRUE (coloursNear (image.getPixelAt (500, 6), ThemePalette::primary));
    EXPECT_TRUE (coloursNear (image.getPixelAt (501, 6), base));
    // The outline.
    EXPECT_TRUE (coloursNear (image.getPixelAt (500, 0), ThemePalette::border, 40));
}

TEST_F (ReferenceWaveformTest, ColumnsSpanEachBucketsPeaksAndRepeatBucketsWhenFewerThanColumns)
{
    // Ten buckets over 1000 columns: bucket 3 (columns 300..399) peaks at +-0.5.
    juce::Array<float> lows, highs;
    for (int i = 0; i < 10; ++i)
    {
        lows.add (i == 3 ? -0.5f : 0.0f);
        highs.add (i == 3 ? 0.5f : 0.0f);
    }
    waveform.setData (lows, highs, 100.0);
    waveform.setLoopDirect (80.0, 90.0);
    const auto image = render();

    const auto column = over (ThemePalette::controlBackground, ThemePalette::textDim.withAlpha ((juce::uint8) 89));
    // Scale 14 - 2 = 12 px per unit: rows 8..19 for +-0.5.
    for (int x : { 300, 350, 399 })
    {
        EXPECT_TRUE (coloursNear (image.getPixelAt (x, 8), column)) << x;
        EXPECT_TRUE (coloursNear (image.getPixelAt (x, 19), column)) << x;
        EXPECT_TRUE (coloursNear (image.getPixelAt (x, 7), ThemePalette::controlBackground)) << x;
        EXPECT_TRUE (coloursNear (image.getPixelAt (x, 20), ThemePalette::controlBackground)) << x;
    }
    EXPECT_TRUE (coloursNear (image.getPixelAt (400, 8), ThemePalette::controlBackground));
    EXPECT_TRUE (coloursNear (image.getPixelAt (299, 8), ThemePalette::controlBackground));
}

TEST_F (ReferenceWaveformTest, PeakArraysOfDifferentLengthsDrawTheShorterLength)
{
    // One highest value against four lowest: the single bucket spans every column.
    juce::Array<float> lows { 0.0f, 0.0f, 0.0f, 0.0f };
    juce::Array<float> highs { 0.5f };
    waveform.setData (lows, highs, 100.0);
    waveform.setLoopDirect (80.0, 90.0);
    const auto image = render();
    const auto column = over (ThemePalette::controlBackground, ThemePalette::textDim.withAlpha ((juce::uint8) 89));
    for (int x : { 10, 500, 790 })
        EXPECT_TRUE (coloursNear (image.getPixelAt (x, 9), column)) << x;
}

TEST_F (ReferenceWaveformTest, WithoutAFileItShowsItsMessageAndNothingElse)
{
    waveform.setLoopDirect (20.0, 40.0);
    waveform.setPlayheadSeconds (50.0);
    auto image = render();
    EXPECT_TRUE (coloursNear (image.getPixelAt (500, 14), ThemePalette::controlBackground));

    waveform.setMessage ("File not found");
    image = render();
    int inked = 0;
    for (int x = 400; x < 600; ++x)
        for (int y = 4; y < 24; ++y)
            if (! coloursNear (image.getPixelAt (x, y), ThemePalette::controlBackground, 24))
                ++inked;
    EXPECT_GT (inked, 20);
    // No loop edge, no play head.
    EXPECT_TRUE (coloursNear (image.getPixelAt (200, 3), ThemePalette::controlBackground));
}

namespace
{
/** Records what a component invalidates instead of painting through it. */
class RepaintRecorder : public juce::CachedComponentImage
{
public:
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        areas.push_back ({ 0, 0, kWidth, kHeight });
        return false;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.push_back (area);
        return false;
    }
    void releaseResources() override {}

    std::vector<juce::Rectangle<int>> areas;
};
} // namespace

TEST_F (ReferenceWaveformTest, APlayHeadStepRepaintsOnlyTheOldAndNewColumns)
{
    showFile (100.0);
    auto* recorder = new RepaintRecorder();
    waveform.setCachedComponentImage (recorder);
    recorder->areas.clear();

    waveform.setPlayheadSeconds (10.0);
    ASSERT_EQ (recorder->areas.size(), 1u);
    EXPECT_TRUE (recorder->areas[0].contains (juce::Rectangle<int> (100, 0, 1, kHeight)));
    EXPECT_LE (recorder->areas[0].getWidth(), 3);

    recorder->areas.clear();
    waveform.setPlayheadSeconds (10.00005); // below the 0.1 ms threshold
    EXPECT_TRUE (recorder->areas.empty());

    waveform.setPlayheadSeconds (10.5);
    ASSERT_EQ (recorder->areas.size(), 2u);
    EXPECT_TRUE (recorder->areas[0].contains (juce::Rectangle<int> (100, 0, 1, kHeight)));
    EXPECT_TRUE (recorder->areas[1].contains (juce::Rectangle<int> (105, 0, 1, kHeight)));

    recorder->areas.clear();
    waveform.setPlayheadSeconds (-1.0);
    ASSERT_EQ (recorder->areas.size(), 1u);
    waveform.setPlayheadSeconds (-1.0);
    EXPECT_EQ (recorder->areas.size(), 1u);

    waveform.setCachedComponentImage (nullptr);
}

} // namespace orvanta::test
