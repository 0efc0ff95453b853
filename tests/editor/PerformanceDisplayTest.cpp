// The performance readout: its colour thresholds, the process CPU figure from
// an injected CPU clock, the click that zeroes the processor's statistics, and
// what it paints (probed per line, and written to
// tests/editor-snapshots/performance-display.png in the build tree).

#include "editor/PerformanceDisplay.h"

#include "engine/OrvantaAudioProcessor.h"
#include "support/RepaintRecorder.h"
#include "support/SnapshotFiles.h"
#include "support/UiTestHelpers.h"

#include <gtest/gtest.h>

#include <optional>

namespace orvanta::test
{

namespace
{
constexpr std::int64_t kMillisecond = 1'000'000;

/** A process CPU clock and a steady clock the test advances by hand. */
struct FakeClocks
{
    std::optional<double> cpuSeconds = 10.0;
    std::int64_t nowNs = 5'000 * kMillisecond;

    void installOn (PerformanceDisplay& display)
    {
        display.cpuTimeSource = [this] { return cpuSeconds; };
        display.clockSource = [this] { return nowNs; };
    }

    /** The process used `cpuMs` of CPU during `wallMs` of real time. */
    void advance (double cpuMs, std::int64_t wallMs)
    {
        if (cpuSeconds)
            *cpuSeconds += cpuMs / 1000.0;
        nowNs += wallMs * kMillisecond;
    }
};

/** True when some pixel inside the frame, in the row band [top, top + height),
    lies near `colour`. */
bool bandHasColour (const juce::Image& image, int top, int height, juce::Colour colour)
{
    for (int y = juce::jmax (1, top); y < top + height && y < image.getHeight() - 1; ++y)
        for (int x = 1; x < image.getWidth() - 1; ++x)
            if (coloursNear (image.getPixelAt (x, y), colour, 24))
                return true;
    return false;
}

class PerformanceDisplayTest : public PaletteRestoringTest
{
protected:
    void SetUp() override
    {
        clocks.installOn (display);
        display.setBounds (2, 2, 210, 178);
    }

    void setStats (double averageMs, double loadPercent)
    {
        processor.loadStats.averageMs.store (averageMs);
        processor.loadStats.loadPercent.store (loadPercent);
        processor.loadStats.peakMs.store (averageMs * 2.0);
        processor.loadStats.blockCount.store (1234);
    }

    /** Two samples `wallMs` apart during which the process used `cpuMs`. */
    void measureCpu (double cpuMs, std::int64_t wallMs)
    {
        display.timerCallback();
        clocks.advance (cpuMs, wallMs);
        display.timerCallback();
    }

    OrvantaAudioProcessor processor;
    FakeClocks clocks;
    PerformanceDisplay display;
};
} // namespace

TEST_F (PerformanceDisplayTest, LinesTakeTheirColourFromTheThresholds)
{
    const auto good = PerformanceDisplay::kGood;
    const auto warn = PerformanceDisplay::kWarning;
    const auto bad = PerformanceDisplay::kBad;

    struct Case
    {
        double averageMs, loadPercent, cpuMs; // CPU used over 100 ms of wall time
        const char *avgText, *dspText, *cpuText;
        juce::Colour avgColour, dspColour, cpuColour;
    };
    const Case cases[] = {
        { 0.0, 0.0, 0.0, "Avg: 0.00 ms", "DSP: 0%", "CPU: 0%", good, good, good },
        { 0.994, 24.9, 24.0, "Avg: 0.99 ms", "DSP: 25%", "CPU: 24%", good, good, good },
        { 1.0, 25.0, 26.0, "Avg: 1.00 ms", "DSP: 25%", "CPU: 26%", warn, warn, warn },
        { 2.99, 74.9, 74.0, "Avg: 2.99 ms", "DSP: 75%", "CPU: 74%", warn, warn, warn },
        { 3.0, 75.0, 76.0, "Avg: 3.00 ms", "DSP: 75%", "CPU: 76%", bad, bad, bad },
        { 12.345, 180.0, 250.0, "Avg: 12.35 ms", "DSP: 180%", "CPU: 250%", bad, bad, bad },
    };

    display.setProcessor (&processor);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.avgText);
        setStats (c.averageMs, c.loadPercent);
        measureCpu (c.cpuMs, 100);
        const auto lines = display.describeLines();
        EXPECT_EQ (lines[0].text, c.avgText);
        EXPECT_EQ (lines[0].colour, c.avgColour);
        EXPECT_EQ (lines[1].text, c.dspText);
        EXPECT_EQ (lines[1].colour, c.dspColour);
        EXPECT_EQ (lines[2].text, c.cpuText);
        EXPECT_EQ (lines[2].colour, c.cpuColour);
        EXPECT_EQ (lines[3].text, "GPU: n/a");
        EXPECT_EQ (lines[3].colour, PerformanceDisplay::kUnavailable);
    }
}

TEST_F (PerformanceDisplayTest, CpuLineIsProcessTimeOverWallTime)
{
    display.setProcessor (&processor);

    // The first sample only primes the sampler.
    display.timerCallback();
    EXPECT_EQ (display.describeLines()[2].text, "CPU: --");
    EXPECT_EQ (display.describeLines()[2].colour, PerformanceDisplay::kUnavailable);

    clocks.advance (50.0, 100);
    display.timerCallback();
    EXPECT_EQ (display.describeLines()[2].text, "CPU: 50%");
    EXPECT_EQ (display.describeLines()[2].colour, PerformanceDisplay::kWarning);

    // Several busy threads: more than one core's worth.
    clocks.advance (230.0, 100);
    display.timerCallback();
    EXPECT_EQ (display.describeLines()[2].text, "CPU: 230%");

    // A failed query shows no figure and keeps the last good sample, so the
    // next success measures across the gap.
    const auto saved = clocks.cpuSeconds;
    clocks.cpuSeconds.reset();
    clocks.nowNs += 100 * kMillisecond;
    display.timerCallback();
    EXPECT_EQ (display.describeLines()[2].text, "CPU: --");
    clocks.cpuSeconds = *saved + 0.02;
    clocks.nowNs += 100 * kMillisecond;
    display.timerCallback();
    EXPECT_EQ (display.describeLines()[2].text, "CPU: 10%");

    // A clock that did not advance leaves the figure as it was; CPU time
    // that went backwards reads as idle.
    display.timerCallback();
    EXPECT_EQ (display.describeLines()[2].text, "CPU: 10%");
    clocks.advance (-5.0, 100);
    display.timerCallback();
    EXPECT_EQ (display.describeLines()[2].text, "CPU: 0%");
}

TEST_F (PerformanceDisplayTest, TheRealClocksAdvanceWithWork)
{
    const auto before = processCpuSeconds();
    ASSERT_TRUE (before.has_value());
    const auto start = steadyClockNanoseconds();

    // Busy until the process has used 20 ms of CPU (however loaded the machine).
    volatile double sink = 0.0;
    auto now = before;
    while (now && *now - *before < 0.02 && steadyClockNanoseconds() - start < 10'000 * kMillisecond)
    {
        for (int i = 0; i < 10000; ++i)
            sink = sink + 1.0;
        now = processCpuSeconds();
    }
    ASSERT_TRUE (now.has_value());
    EXPECT_GE (*now - *before, 0.02);
    EXPECT_GT (steadyClockNanoseconds() - start, 0);
}

TEST_F (PerformanceDisplayTest, AClickZeroesTheStatistics)
{
    display.setProcessor (&processor);
    setStats (2.5, 60.0);

    click (display, { 20.0f, 20.0f });

    EXPECT_EQ (processor.loadStats.averageMs.load(), 0.0);
    EXPECT_EQ (processor.loadStats.peakMs.load(), 0.0);
    EXPECT_EQ (processor.loadStats.loadPercent.load(), 0.0);
    EXPECT_EQ (processor.loadStats.blockCount.load(), 0);
    EXPECT_EQ (display.describeLines()[0].text, "Avg: 0.00 ms");
    EXPECT_EQ (display.describeLines()[1].text, "DSP: 0%");

    // Without a processor a click changes nothing.
    display.setProcessor (nullptr);
    setStats (2.5, 60.0);
    click (display, { 20.0f, 20.0f });
    EXPECT_EQ (processor.loadStats.averageMs.load(), 2.5);
    EXPECT_EQ (processor.loadStats.blockCount.load(), 1234);
}

TEST_F (PerformanceDisplayTest, RepaintsOnlyWhenAShownFigureChanges)
{
    display.setProcessor (&processor);
    display.setVisible (true);
    setStats (0.5, 10.0);
    auto& recorder = RepaintRecorder::installOn (display);

    measureCpu (10.0, 100);
    recorder.clear();

    clocks.advance (10.0, 100);
    display.timerCallback();
    EXPECT_EQ (recorder.wholeRepaints, 0) << display.getSummary();

    // A change below the shown precision is not a change.
    processor.loadStats.averageMs.store (0.501);
    clocks.advance (10.0, 100);
    display.timerCallback();
    EXPECT_EQ (recorder.wholeRepaints, 0);

    for (auto change : { 0, 1, 2 })
    {
        SCOPED_TRACE (change);
        recorder.clear();
        if (change == 0)
            processor.loadStats.averageMs.store (0.52);
        if (change == 1)
            processor.loadStats.loadPercent.store (11.0);
        clocks.advance (change == 2 ? 30.0 : 10.0, 100);
        display.timerCallback();
        EXPECT_EQ (recorder.wholeRepaints, 1) << display.getSummary();
    }
}

TEST_F (PerformanceDisplayTest, PaintsEachLineInItsColour)
{
    display.setProcessor (&processor);
    setStats (0.42, 30.0); // good, warning
    measureCpu (90.0, 100); // bad

    const auto image = renderThroughParent (display);
    const int w = image.getWidth();
    const int h = image.getHeight();

    // Translucent black over transparent, a grey frame.
    EXPECT_TRUE (coloursNear (image.getPixelAt (w / 2, h - 10), PerformanceDisplay::kBackdrop));
    EXPECT_TRUE (coloursNear (image.getPixelAt (w / 2, 0), PerformanceDisplay::kFrame));
    EXPECT_TRUE (coloursNear (image.getPixelAt (0, h / 2), PerformanceDisplay::kFrame));

    const int top = PerformanceDisplay::kInset;
    const int line = PerformanceDisplay::kLineHeight;
    EXPECT_TRUE (bandHasColour (image, top, line, PerformanceDisplay::kGood));
    EXPECT_FALSE (bandHasColour (image, top, line, PerformanceDisplay::kWarning));
    EXPECT_TRUE (bandHasColour (image, top + line, line, PerformanceDisplay::kWarning));
    EXPECT_TRUE (bandHasColour (image, top + 2 * line, line, PerformanceDisplay::kBad));
    EXPECT_TRUE (bandHasColour (image, top + 3 * line + 2, line - 4, PerformanceDisplay::kUnavailable));
    // Nothing below the four lines but the backdrop.
    EXPECT_FALSE (bandHasColour (image, top + 4 * line + 2, 40, PerformanceDisplay::kUnavailable));

    // The picture a person would see, at twice the size.
    juce::Image big (juce::Image::ARGB, w * 2, h * 2, true);
    {
        juce::Graphics g (big);
        g.fillAll (juce::Colour (0xff1a1c24));
        g.addTransform (juce::AffineTransform::scale (2.0f));
        display.paintEntireComponent (g, false);
    }
    writePngFile (big, snapshotOutputFolder ("editor-snapshots").getChildFile ("performance-display.png"));
}

TEST_F (PerformanceDisplayTest, WithoutAProcessorOnlyTheNoticeIsDrawn)
{
    const auto image = renderThroughParent (display);
    const auto white = juce::Colours::white;
    EXPECT_TRUE (bandHasColour (image, image.getHeight() / 2 - 6, 12, white));
    EXPECT_FALSE (bandHasColour (image, PerformanceDisplay::kInset, 4 * PerformanceDisplay::kLineHeight, white));
}

TEST_F (PerformanceDisplayTest, ANarrowDisplayDrawsNoText)
{
    display.setProcessor (&processor);
    setStats (5.0, 90.0);
    measureCpu (90.0, 100);
    display.setSize (8, 178); // text rectangles of width 0

    const auto image = renderThroughParent (display);
    for (auto colour : { PerformanceDisplay::kGood, PerformanceDisplay::kWarning, PerformanceDisplay::kBad })
        EXPECT_FALSE (bandHasColour (image, 0, image.getHeight(), colour));
}

} // namespace orvanta::test
