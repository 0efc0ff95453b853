// What the oscilloscope repaints as audio arrives: only the columns a tick
// wrote and the strip the write head left and entered, never the whole view,
// while the picture a window keeps (repainting only those areas) stays equal
// to a full paint after every frame: in silence and with a signal, rolling
// and locked to a playing host, zoomed, coloured and with the ghost.

#include "views/OscilloscopeTestRig.h"

#include "support/SimulatedWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace orvanta::test
{

namespace
{
constexpr int kWidth = 862;
constexpr int kHeight = 450; // an 800 x 400 plot at (40, 24)
constexpr double kRate = 48000.0;
// What 16 ms ticks see of a host that delivers 512-sample blocks at 48 kHz.
constexpr int kTickPattern[] = { 512, 1024, 512, 0, 1024, 512 };
// A tick may repaint the columns it wrote (about 25 pixels of 800 at the
// default window), the write head's strip where it was and where it is, and
// what the outline reaches beyond: far less than this share of the view.
constexpr long kMostPixelsPerTick = (long) kWidth * kHeight / 6;

enum class Signal
{
    silence,
    sines, // what jack_simple_client plays: 240 Hz left, 720 Hz right
};

class OscilloscopePartialRepaintTest : public ::testing::Test
{
protected:
    void SetUp() override { setUpAt (1.0f, kWidth, kHeight); }

    /** The view in a window `scale` device pixels to a logical one: a UI
        scale, a display's scale, or both (the view sees only their product). */
    void setUpAt (float scale, int width, int height)
    {
        if (scale != 1.0f)
            view.setTransform (juce::AffineTransform::scale (scale));
        view.setBounds (0, 0, width, height);
        view.setVisible (true);
        view.setSampleRate (kRate);
        view.timerCallback();
        window = &SimulatedWindow::attachTo (view, scale); // owned by the view from here on
    }

    void push (Signal signal, int count)
    {
        juce::AudioBuffer<float> block (2, std::max (1, count));
        block.clear();
        for (int i = 0; signal == Signal::sines && i < count; ++i)
        {
            const double t = (double) (next + i) / kRate;
            block.setSample (0, i, 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 240.0 * t));
            block.setSample (1, i, 0.3f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 720.0 * t));
        }
        if (count > 0)
        {
            const juce::AudioBuffer<float> samples (block.getArrayOfWritePointers(), 2, count);
            view.pushSamples (samples);
            view.pushGhostSamples (samples);
        }
        next += count;
    }

    /** The host's position in quarter notes at the newest sample: it plays on,
        or cycles through its loop when one is set. */
    double hostPpq() const
    {
        const double ppq = ((double) next + ppqShiftSamples + 0.25) * view.getBpm() / (60.0 * kRate);
        return loopLength > 0.0 ? loopStart + std::fmod (ppq, loopLength) : ppq;
    }

    /** One tick of the view, then one frame of the window. */
    void tick (Signal signal, int count)
    {
        push (signal, count);
        view.setTransportInfo (hostPpq(), playing, loopLength, loopStart);
        view.timerCallback();
        lastFramePixels = window->dirtyPixels();
        wholeRepaints += window->wholeRepaints;
        window->wholeRepaints = 0;
        window->present();
    }

    /** Ticks of the signal; after each frame the picture on screen must equal
        a full paint of the view. */
    void run (Signal signal, int ticks)
    {
        for (int t = 0; t < ticks; ++t)
        {
            tick (signal, kTickPattern[(size_t) (ticksRun++) % std::size (kTickPattern)]);
            ASSERT_TRUE (samePicture (window->screen, paintInFull (view, window->scale))) << "tick " << t;
            largestFramePixels = std::max (largestFramePixels, lastFramePixels);
        }
    }

    /** Forgets the repaints so far (a setting's whole repaint, the first
        frames) and shows them. */
    void settle()
    {
        window->present();
        window->forget();
        wholeRepaints = 0;
        largestFramePixels = 0;
    }

    void zoomAt (juce::Point<float> at, float deltaY)
    {
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        view.mouseWheelMove (makeEvent (at), details);
    }

    juce::MouseEvent makeEvent (juce::Point<float> at)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, {},
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &view, &view, now,
                                 at, now, 1, false);
    }

    OscilloscopeView view;
    SimulatedWindow* window = nullptr;
    juce::int64 next = 0;
    bool playing = false;
    double ppqShiftSamples = 0.0;
    double loopLength = 0.0, loopStart = 0.0;
    int ticksRun = 0;
    long lastFramePixels = 0;
    long largestFramePixels = 0;
    int wholeRepaints = 0;
};
} // namespace

// The standalone program never plays a transport: the trace rolls through
// silence and through a signal, wrapping at the window's end again and again.
TEST_F (OscilloscopePartialRepaintTest, RollingRepaintsOnlyTheWrittenColumnsAndTheWriteHead)
{
    run (Signal::silence, 4); // the first tick sizes the trace: one whole repaint
    // The pointer rests in the plot: the dB cursor and its readout stand
    // where the write head passes.
    view.mouseMove (makeEvent ({ 200.0f, 150.0f }));
    settle();

    run (Signal::silence, 100); // two and a half passes of the "1/4" window
    run (Signal::sines, 100);
    run (Signal::silence, 60);
    EXPECT_EQ (wholeRepaints, 0);
    EXPECT_GT (largestFramePixels, 0);
    EXPECT_LT (largestFramePixels, kMostPixelsPerTick);

    // The ghost and a second channel mode add layers to the same columns.
    view.setGhostActive (true);
    view.setGhostVisible (true);
    view.setChannelMode (2);
    settle();
    run (Signal::sines, 60);
    run (Signal::silence, 60);
    EXPECT_EQ (wholeRepaints, 0);
    EXPECT_LT (largestFramePixels, kMostPixelsPerTick);

    // Frozen: audio arrives and nothing is repainted.
    view.setFrozen (true);
    settle();
    run (Signal::sines, 10);
    EXPECT_EQ (largestFramePixels, 0);
}

// A playing host places every sample at its beat phase: the window restarts at
// each beat, a step back by jitter writes nothing, Tonal/Transient clears the
// trace at each restart, a host loop blanks what lies outside it, and a
// stopped host holds the picture.
TEST_F (OscilloscopePartialRepaintTest, TempoLockedRepaintsOnlyWhatEachTickWrote)
{
    playing = true;
    run (Signal::silence, 4);
    settle();

    run (Signal::silence, 80);
    run (Signal::sines, 80);
    ppqShiftSamples = -40.0; // the host's position jitters back a little
    run (Signal::sines, 3);
    ppqShiftSamples = 0.0;
    run (Signal::silence, 40);
    EXPECT_LT (largestFramePixels, kMostPixelsPerTick);

    view.setChannelMode (2);
    settle();
    run (Signal::sines, 80); // two restarts, each clearing the whole trace
    run (Signal::silence, 40);

    loopStart = 0.25;
    loopLength = 0.5; // half of the one-beat window
    run (Signal::sines, 60);
    loopLength = 0.0;
    run (Signal::sines, 40);

    playing = false; // held
    settle();
    run (Signal::sines, 20);
    EXPECT_EQ (largestFramePixels, 0);
    playing = true;
    run (Signal::silence, 40);
}

// Locked to a host loop a little longer than the window, so that each pass
// plays a strip of the window twice and the loop's end falls inside a column:
// after every tick the trace image is exactly what drawing the whole window
// from the traces gives. The columns a tick writes take in the older pass
// beside them, and no column keeps an outline that runs to what the column
// after it showed before that column was written again. A tick draws only
// around the columns it changed, from a path of its own, and the whole window
// is one path: the two must meet pixel for pixel, whether a tick writes a
// score of columns or a few, with the hues of spectral bars measured late
// and the ghost's outline drawn over the traces.
struct LockedWindowCase
{
    const char* name;
    int division;
    bool spectral;
    bool ghost;
    double loopStart, loopLength; // in beats
};

class OscilloscopeLockedRepaintTest : public OscilloscopePartialRepaintTest,
                                      public ::testing::WithParamInterface<LockedWindowCase>
{
};

TEST_P (OscilloscopeLockedRepaintTest, EveryTickLeavesWhatDrawingTheWholeWindowGives)
{
    const auto& c = GetParam();
    view.setTimeDivision (c.division);
    view.setSpectralColoring (c.spectral);
    view.setGhostActive (c.ghost);
    view.setGhostVisible (c.ghost);
    playing = true;
    loopStart = c.loopStart;
    loopLength = c.loopLength;
    // Round the loop twice: every pos has been written.
    const double samplesPerBeat = 60.0 * kRate / view.getBpm();
    const int meanTick = std::accumulate (std::begin (kTickPattern), std::end (kTickPattern), 0)
                         / (int) std::size (kTickPattern);
    const int rounds = (int) std::ceil (2.0 * c.loopLength * samplesPerBeat / meanTick);
    for (int t = 0; t < rounds; ++t)
        tick (Signal::sines, kTickPattern[(size_t) (ticksRun++) % std::size (kTickPattern)]);
    for (int t = 0; t < 120; ++t)
    {
        tick (Signal::sines, kTickPattern[(size_t) (ticksRun++) % std::size (kTickPattern)]);
        const auto drawn = view.getTraceImage().createCopy();
        view.tracesDirty = true;
        paintInFull (view);
        ASSERT_TRUE (samePicture (drawn, view.getTraceImage())) << "tick " << t;
    }
}

INSTANTIATE_TEST_SUITE_P (
    Windows, OscilloscopeLockedRepaintTest,
    ::testing::Values (LockedWindowCase { "quarter", 2, false, false, 0.37, 1.02 },
                       LockedWindowCase { "quarterSpectral", 2, true, false, 0.37, 1.02 },
                       LockedWindowCase { "barWithGhost", 4, false, true, 0.9, 4.1 },
                       LockedWindowCase { "barSpectralWithGhost", 4, true, true, 0.9, 4.1 },
                       // About a column a tick.
                       LockedWindowCase { "eightBars", 7, false, true, 0.9, 32.3 },
                       LockedWindowCase { "eightBarsSpectral", 7, true, true, 0.9, 32.3 }),
    [] (const ::testing::TestParamInfo<LockedWindowCase>& info) { return std::string (info.param.name); });

// On a display of a fractional scale (a UI scale of 1.25 or 1.5, or 1.25 on a
// display of twice the density) the trace image is resampled onto the
// screen. Odd sizes make the plot a fractional number of device pixels wide
// and high. Rolling with the dB readout shown, resized while a silence rolls,
// then locked to a playing host, with a host loop that blanks what lies
// outside it, zoomed and coloured: every frame equals a full paint.
class OscilloscopeScaledRepaintTest : public OscilloscopePartialRepaintTest,
                                      public ::testing::WithParamInterface<float>
{
protected:
    void SetUp() override { setUpAt (GetParam(), 863, 451); }
};

TEST_P (OscilloscopeScaledRepaintTest, EveryFrameEqualsAFullPaint)
{
    const auto fractionalMapping = [this]
    {
        return view.getTraceImage().getWidth() > 0
               && (float) view.getTraceImage().getWidth() != (float) (int) view.getPlotBounds().getWidth() * GetParam();
    };
    run (Signal::silence, 4);
    ASSERT_TRUE (fractionalMapping());
    view.mouseMove (makeEvent ({ 300.0f, 150.0f }));
    settle();

    run (Signal::silence, 40); // more than a pass of the "1/4" window
    run (Signal::sines, 40);
    run (Signal::silence, 20);
    EXPECT_EQ (wholeRepaints, 0);

    // Resized while a silence rolls: the window repaints in full once, then
    // the silence redraws the new trace image column by column.
    view.setSize (911, 433);
    run (Signal::silence, 2);
    ASSERT_TRUE (fractionalMapping());
    settle();
    run (Signal::silence, 40);
    EXPECT_EQ (wholeRepaints, 0);
    EXPECT_GT (largestFramePixels, 0);

    playing = true; // each beat wraps the window
    run (Signal::sines, 50);
    loopStart = 0.25;
    loopLength = 0.5; // blanks the columns outside the loop, exactly those
    run (Signal::sines, 40);
    loopLength = 0.0;
    run (Signal::silence, 20);
    zoomAt ({ 440.0f, 200.0f }, 1.0f);
    view.setSpectralColoring (true);
    run (Signal::sines, 40);
}

INSTANTIATE_TEST_SUITE_P (Scales, OscilloscopeScaledRepaintTest, ::testing::Values (1.25f, 1.5f, 2.5f),
                          [] (const ::testing::TestParamInfo<float>& info)
                          { return "x" + std::to_string (juce::roundToInt (info.param * 100.0f)); });

// Zoomed in, one image column holds few samples and the write head leaves the
// visible part for most of a pass; spectral colouring draws bars whose hues are
// measured, and sometimes measured again, after they were first drawn.
TEST_F (OscilloscopePartialRepaintTest, ZoomedAndColouredTracesStayExactOnScreen)
{
    zoomAt ({ 440.0f, 200.0f }, 1.0f); // zoom 4 about the middle
    ASSERT_GT (view.getZoom(), 2.0f);
    view.setSpectralColoring (true);
    run (Signal::silence, 4);
    settle();

    run (Signal::sines, 90);
    run (Signal::silence, 50);
    EXPECT_EQ (wholeRepaints, 0);
    EXPECT_LT (largestFramePixels, kMostPixelsPerTick);

    playing = true;
    settle();
    run (Signal::sines, 90);
    view.setTimeDivision (0); // "1/16": a new, shorter window
    run (Signal::sines, 40);
}

} // namespace orvanta::test

namespace orvanta::test
{

// A silence writes the same flat line pass after pass: its columns are not
// drawn again while the write head rolls on. Whatever blanks columns (a new
// division, a restart in Tonal/Transient mode, a host loop) has them drawn
// again when the silence reaches them, so the line never goes missing.
TEST_F (OscilloscopePartialRepaintTest, ASilenceIsDrawnOnceAndBlankedColumnsAreDrawnAgain)
{
    // The image columns left of the write head, written in the current pass.
    const auto headColumn = [this]
    { return (int) ((juce::int64) view.getWritePosition() * view.getTraceImage().getWidth() / view.getTraceLength()); };

    run (Signal::silence, 90); // two passes: the first draws the line
    const int drawn = view.getDrawnColumnCount();
    EXPECT_GT (drawn, 0);
    run (Signal::silence, 60);
    EXPECT_EQ (view.getDrawnColumnCount(), drawn);
    EXPECT_EQ (emptyColumns (view.getTraceImage()), 0);

    run (Signal::sines, 10); // a signal is drawn as it arrives
    EXPECT_GT (view.getDrawnColumnCount(), drawn);

    view.setTimeDivision (1); // "1/8": a new, empty window
    run (Signal::silence, 60);
    EXPECT_EQ (emptyColumns (view.getTraceImage()), 0);

    playing = true;
    view.setTimeDivision (2);
    view.setChannelMode (2); // each restart of the window clears the trace
    run (Signal::silence, 80);
    const auto restarted = view.getDrawnColumnCount();
    run (Signal::silence, 45); // one more restart, and the new pass goes on
    EXPECT_GT (view.getDrawnColumnCount(), restarted);
    ASSERT_GT (headColumn(), 100);
    EXPECT_EQ (emptyColumns (view.getTraceImage(), headColumn() - 1), 0);
    EXPECT_GT (emptyColumns (view.getTraceImage()), 0); // the rest waits for this pass

    view.setChannelMode (0);
    loopStart = 0.25;
    loopLength = 0.5; // blanks the half of the window outside the loop
    run (Signal::silence, 40);
    EXPECT_GT (emptyColumns (view.getTraceImage()), 300);
    loopLength = 0.0;
    run (Signal::silence, 45); // a restart, and the new pass goes on
    ASSERT_GT (headColumn(), 100);
    EXPECT_EQ (emptyColumns (view.getTraceImage(), headColumn() - 1), 0);
}

// The division picked again (from the footer, or by a preset or a restored
// project that holds it) clears the picture and the capture, and the window
// keeps its length. The silence that comes next is the one drawn before the
// clear, column for column: it must be drawn again all the same, rolling and
// locked to a playing host.
TEST_F (OscilloscopePartialRepaintTest, TheSameDivisionPickedAgainIsDrawnAgain)
{
    for (const bool locked : { false, true })
    {
        SCOPED_TRACE (locked ? "locked to a playing host" : "rolling");
        playing = locked;
        run (Signal::silence, 90); // two passes of the "1/4" window
        ASSERT_EQ (emptyColumns (view.getTraceImage()), 0);
        const int length = view.getTraceLength();

        view.setTimeDivision (view.getTimeDivision());
        run (Signal::silence, 1);
        ASSERT_EQ (view.getTraceLength(), length);
        EXPECT_GT (emptyColumns (view.getTraceImage()), 0);
        run (Signal::silence, 60); // a pass and a half
        EXPECT_EQ (emptyColumns (view.getTraceImage()), 0);
    }
}

} // namespace orvanta::test

namespace orvanta::test
{

// Ticks of a whole number of image columns (30 pos each at the default window)
// that divide the window: every pass writes the same spans. A burst of signal
// between two silences redraws its columns, next to silent columns that are
// not drawn again; once silence has come round again, the picture is the one
// the first silence left, in either mode: no outline of the burst stays
// behind, and the head leaving the window's end is wiped off the screen.
TEST_F (OscilloscopePartialRepaintTest, ABurstLeavesNoMarkOnceSilenceReturns)
{
    constexpr int kColumnTick = 960;
    for (const bool locked : { false, true })
    {
        SCOPED_TRACE (locked ? "tempo-locked" : "rolling");
        playing = locked;
        const auto ticks = [this] (Signal signal, int count)
        {
            for (int t = 0; t < count; ++t)
            {
                tick (signal, kColumnTick);
                ASSERT_TRUE (samePicture (window->screen, paintInFull (view))) << "tick " << t;
            }
        };
        ticks (Signal::silence, 1); // sizes the trace
        ASSERT_GT (view.getTraceLength(), 0);
        ASSERT_EQ (view.getTraceLength() % kColumnTick, 0);
        const int perPass = view.getTraceLength() / kColumnTick;

        ticks (Signal::silence, 2 * perPass + 2);
        const auto silent = view.getTraceImage().createCopy();
        ticks (Signal::sines, 2);
        ticks (Signal::silence, 2 * perPass - 2);
        EXPECT_TRUE (samePicture (view.getTraceImage(), silent));
    }
}

} // namespace orvanta::test
