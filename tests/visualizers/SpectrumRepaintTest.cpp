// When the spectrum view repaints: only when what it shows changed, and then
// only the area that changed where that is smaller. A simulated window keeps
// the picture on "screen" and repaints just the areas the view invalidated, as
// a real window does; after every tick that picture must equal a full paint.

#include "visualizers/SpectrumAnalyzer.h"
#include "SpectrumTestSignals.h"
#include "support/SimulatedWindow.h"
#include "support/UiTestHelpers.h"
#include "ui/ThemePalette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace orvanta::test
{

namespace
{
constexpr int kWidth = 862;
constexpr int kHeight = 450; // an 800 x 400 plot at (40, 24)
constexpr int kTick = 512;   // about what 16 ms bring at 48 kHz (768) or less

class SpectrumRepaintTest : public PaletteRestoringTest
{
protected:
    void SetUp() override
    {
        analyzer.setBounds (0, 0, kWidth, kHeight);
        analyzer.setVisible (true);
        analyzer.setSampleRate (48000.0);
        analyzer.timerCallback();
        window = &SimulatedWindow::attachTo (analyzer); // owned by the view from here on
    }

    /** One tick bringing the next kTick samples of the signal (to the ghost too
        when asked), then one frame of the simulated window. */
    void tick (const std::vector<float>& signal, bool ghost = false)
    {
        juce::AudioBuffer<float> block (2, kTick);
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, signal.data() + (position % ((int) signal.size() - kTick)), kTick);
        position += kTick;
        both ([&] (SpectrumAnalyzer& a)
        {
            // The twin lays its traces out anew on every tick that analyses, as
            // the view did when it repainted on every tick.
            if (&a == &twin)
                a.setCurveSimplify (a.getCurveSimplify());
            if (ghost)
                a.pushGhostSamples (block);
            a.pushSamples (block);
            a.timerCallback();
        });
        window->present();
    }

    /** Ticks of the signal; after each, the picture on screen must equal a full
        paint of the view, and of its twin when that is in use. */
    void run (const std::vector<float>& signal, int ticks, bool ghost = false)
    {
        for (int t = 0; t < ticks; ++t)
        {
            tick (signal, ghost);
            ASSERT_TRUE (samePicture (window->screen, paintInFull (analyzer))) << "tick " << t;
            if (twinInUse)
                ASSERT_TRUE (samePicture (window->screen, paintInFull (twin))) << "twin, tick " << t;
        }
    }

    /** Applies a call to the view and, when in use, to its twin. */
    void both (const std::function<void (SpectrumAnalyzer&)>& call)
    {
        call (analyzer);
        if (twinInUse)
            call (twin);
    }

    void useTwin()
    {
        twinInUse = true;
        twin.setBounds (0, 0, kWidth, kHeight);
        twin.setVisible (true);
        twin.setSampleRate (48000.0);
        twin.timerCallback();
    }

    void hover (juce::Point<float> p)
    {
        both ([&] (SpectrumAnalyzer& a) { a.mouseMove (makeMouseEvent (a, p)); });
        window->present();
    }

    /** Ticks without the check against a full paint. */
    void feed (const std::vector<float>& signal, int ticks, bool ghost = false)
    {
        for (int t = 0; t < ticks; ++t)
            tick (signal, ghost);
    }

    /** A signal until the traces stop moving (the ballistics settle bit for
        bit): 40 ticks, ten analyses, in a row without a repaint. */
    void settle (const std::vector<float>& signal, bool ghost = false)
    {
        int quiet = 0;
        for (int t = 0; t < 4000 && quiet < 40; ++t)
        {
            window->forget();
            tick (signal, ghost);
            quiet = window->wholeRepaints + window->partialRepaints == 0 ? quiet + 1 : 0;
        }
        window->forget();
        ASSERT_EQ (quiet, 40) << "the traces never came to rest";
    }
    void settle() { settle (silence); }

    /** Two partials whose common period (256 samples) divides the hop: every
        analysis sees the same samples, so the traces come to rest on a shape. */
    static std::vector<float> steadyTone (int bin1, int bin2)
    {
        constexpr int kPeriod = 256;
        std::vector<float> period ((size_t) kPeriod), out;
        for (int i = 0; i < kPeriod; ++i)
            period[(size_t) i] = (float) (0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * bin1 * i / 8192.0)
                                          + 0.1 * std::sin (2.0 * juce::MathConstants<double>::pi * bin2 * i / 8192.0 + 1.0));
        for (int k = 0; k < 64; ++k)
            out.insert (out.end(), period.begin(), period.end());
        return out;
    }

    SpectrumAnalyzer analyzer;
    SimulatedWindow* window = nullptr;
    /** Fed and set like the view, but laying its traces out on every tick. */
    SpectrumAnalyzer twin;
    bool twinInUse = false;
    int position = 0;
    const std::vector<float> silence = std::vector<float> (8 * kTick, 0.0f);
    const std::vector<float> sine = makeBinSine (48000, 500, 8192, 0.5);
    // Bin 2 of 8192 at 48 kHz (11.7 Hz): the sub-bass glow.
    const std::vector<float> rumble = makeBinSine (48000, 2, 8192, 1.0);
};
} // namespace

TEST_F (SpectrumRepaintTest, SilenceAtTheFloorRepaintsNothingOnceTheTracesAreLaidOut)
{
    // The first analysis lays the traces out along the floor: one repaint.
    run (silence, 20);
    EXPECT_EQ (window->wholeRepaints, 1);
    EXPECT_EQ (window->partialRepaints, 0);

    window->forget();
    feed (silence, 200);
    EXPECT_EQ (window->wholeRepaints + window->partialRepaints, 0);
    EXPECT_TRUE (samePicture (window->screen, paintInFull (analyzer)));
    EXPECT_EQ (analyzer.getMainAnalysisCount(), 220 * kTick / 2048 - 3); // still analysing
}

TEST_F (SpectrumRepaintTest, NewContentRepaintsAndSettledTracesStopRepainting)
{
    settle();

    // A tone: the first analysis that sees it repaints the whole view.
    const int analyses = analyzer.getMainAnalysisCount();
    while (analyzer.getMainAnalysisCount() == analyses)
        tick (sine);
    EXPECT_EQ (window->wholeRepaints, 1);
    EXPECT_TRUE (samePicture (window->screen, paintInFull (analyzer)));

    // Back to silence: the traces fall to the floor, repainting as they move,
    // then rest; a rising peak line repaints too.
    analyzer.setInfinitePeak (true);
    feed (sine, 12);
    feed (silence, 400);
    settle();
    feed (silence, 50);
    EXPECT_EQ (window->wholeRepaints + window->partialRepaints, 0);
    EXPECT_TRUE (samePicture (window->screen, paintInFull (analyzer)));

    feed (makeBinSine (48000, 900, 8192, 0.01), 8); // a new, quiet peak
    EXPECT_GT (window->wholeRepaints, 0);
}

TEST_F (SpectrumRepaintTest, AFrozenViewRepaintsNothingWhileAudioArrives)
{
    analyzer.setGhostVisible (true);
    feed (sine, 30, true);
    analyzer.setFrozen (true);
    window->forget();
    feed (rumble, 60, true);
    EXPECT_EQ (window->wholeRepaints + window->partialRepaints, 0);
    EXPECT_TRUE (samePicture (window->screen, paintInFull (analyzer)));

    analyzer.setFrozen (false);
    feed (rumble, 10, true);
    EXPECT_GT (window->wholeRepaints, 0);
}

// The hover crosshair and readout invalidate what they covered and what they
// cover, a small share of the view, and leave a picture equal to a full paint
// at every step: moving, while the analysis moves its markers, and leaving.
TEST_F (SpectrumRepaintTest, HoverRepaintsOnlyWhatTheCrosshairAndReadoutCover)
{
    analyzer.setPianoKeyboard (true);
    feed (sine, 24);
    window->present();
    window->forget();

    const juce::Point<float> path[] = { { 300.0f, 200.0f }, { 305.5f, 210.25f }, { 700.0f, 60.0f },
                                        { 830.0f, 400.0f }, { 45.0f, 30.0f } };
    for (const auto& p : path)
    {
        hover (p);
        ASSERT_TRUE (samePicture (window->screen, paintInFull (analyzer))) << p.toString();
    }
    EXPECT_EQ (window->wholeRepaints, 0);
    EXPECT_GT (window->partialRepaints, 0);

    // The markers follow the newest analysis: a changing signal under a resting
    // pointer keeps the picture exact.
    run (rumble, 12);
    run (sine, 12);

    window->forget();
    analyzer.mouseExit (makeMouseEvent (analyzer, { 0.0f, 0.0f }));
    EXPECT_EQ (window->wholeRepaints, 0);
    EXPECT_LT (window->dirtyPixels(), (long) kWidth * kHeight / 4);
    window->present();
    EXPECT_TRUE (samePicture (window->screen, paintInFull (analyzer)));
    EXPECT_FALSE (analyzer.isTooltipVisible());
}

// Every layer that moves with the audio, under the settings that decide how it
// is drawn: after each tick the picture on screen equals a full paint, and
// equals what the view showed when it laid out and repainted everything on
// every tick (its twin).
TEST_F (SpectrumRepaintTest, TheKeptPictureEqualsAFullPaintOfEveryTick)
{
    useTwin();
    both ([] (SpectrumAnalyzer& a)
    {
        a.setGhostVisible (true);
        a.setInfinitePeak (true);
    });
    run (sine, 24, true);
    run (rumble, 12, true);  // the glow rises
    run (silence, 40, true); // traces and glow fall back at their own pace

    both ([] (SpectrumAnalyzer& a)
    {
        a.setInterpolation (true);
        a.setSplitView (true);
    });
    run (sine, 12, true);
    hover ({ 500.0f, 120.0f });
    run (rumble, 12, true);
    both ([] (SpectrumAnalyzer& a) { a.setCurveSimplify (true); });
    run (silence, 12, true);

    // Traces at rest on a shape: a new form of the paths or the ghost shown
    // again after it was hidden while its signal changed still reaches the screen.
    const auto tone = steadyTone (32, 96);
    both ([] (SpectrumAnalyzer& a) // rests sooner
    {
        a.setCurveDecay (0.0f);
        a.setInterpolation (false);
    });
    settle (tone, true);
    both ([] (SpectrumAnalyzer& a) { a.setCurveSimplify (false); });
    run (tone, 8, true);
    juce::Path unsimplified; // the upper pane's trace, laid out from its arrays as they are
    const auto plot = analyzer.getPlotArea();
    analyzer.buildCurvePath (unsimplified, analyzer.getDisplayDb (0), plot.getWidth(), plot.getHeight() * 0.5f, true,
                             0.0f);
    EXPECT_EQ (analyzer.getCurvePath (0), unsimplified);
    both ([] (SpectrumAnalyzer& a) { a.setGhostVisible (false); });
    settle (steadyTone (64, 224), true);
    both ([] (SpectrumAnalyzer& a) { a.setGhostVisible (true); });
    run (steadyTone (64, 224), 8, true);

    both ([] (SpectrumAnalyzer& a) { a.setFftOrder (11); });
    run (sine, 12, true);
}

TEST_F (SpectrumRepaintTest, ThemeChangeAndEffectStillRepaint)
{
    settle();
    setTheme (ThemePalette::kLight);
    analyzer.refreshThemeColours();
    EXPECT_GT (window->wholeRepaints, 0);
    window->present();
    EXPECT_TRUE (samePicture (window->screen, paintInFull (analyzer)));

    // The phosphor effect repaints every tick while it fades in, audio or not.
    window->forget();
    analyzer.setVisualEffectEnabled (true);
    for (int t = 0; t < 5; ++t)
        analyzer.timerCallback();
    EXPECT_EQ (window->wholeRepaints, 5);
}

} // namespace orvanta::test
