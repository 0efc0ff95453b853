// The stereo metering panel: correlation, polar histogram, octave bands and
// the persistence cloud driven through the base's FIFO and tick, its layout,
// and which sections a tick repaints.

#include "views/StereoMeteringPanel.h"

#include "support/RenderHelpers.h"
#include "support/RepaintRecorder.h"
#include "support/UiTestHelpers.h"
#include "ui/ThemePalette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace orvanta::test
{

namespace
{
constexpr double kRate = 48000.0;
constexpr int kTickSamples = 768; // 16 ms at 48 kHz
constexpr float kTwoPi = juce::MathConstants<float>::twoPi;

using StereoSignal = std::function<std::pair<float, float> (int sampleIndex)>;

// The phase comes from the absolute sample index, so a tone generated block by block runs on
// without a jump where two blocks meet.
float sine (float hz, int i) { return std::sin (kTwoPi * hz * (float) i / (float) kRate); }

// Holds one visible 180 x 484 panel and plays signals into it the way a host would: a block is
// pushed, then a tick is run by hand. `position` counts samples over the whole test, so successive
// feeds form one continuous stream. Tests that need a panel without earlier smoothing or history
// build their own.
class StereoMeteringPanelTest : public PaletteRestoringTest
{
protected:
    void SetUp() override
    {
        panel.setBounds (0, 0, 180, 484);
        panel.setVisible (true);
        panel.setSampleRate (kRate);
        // One tick with nothing pushed yet, so a test's first feed is never the panel's first
        // tick.
        panel.timerCallback();
    }

    /** Pushes `ticks` blocks of the signal, ticking after each. */
    void feed (const StereoSignal& signal, int ticks, int samplesPerTick = kTickSamples)
    {
        juce::AudioBuffer<float> block (2, samplesPerTick);
        for (int t = 0; t < ticks; ++t)
        {
            for (int i = 0; i < samplesPerTick; ++i)
            {
                const auto [l, r] = signal (position + i);
                block.setSample (0, i, l);
                block.setSample (1, i, r);
            }
            // Moves on only after the block is generated, since `signal` is given `position + i`.
            // Silence advances it too, so a tone resumed after a flush continues at a later phase
            // rather than at zero.
            position += samplesPerTick;
            panel.pushSamples (block);
            panel.timerCallback();
        }
    }

    void feedSilence (int ticks, int samplesPerTick = kTickSamples)
    {
        feed ([] (int) { return std::pair<float, float> { 0.0f, 0.0f }; }, ticks, samplesPerTick);
    }

    /** Fills the whole history with silence (the ring is 8192 samples). */
    void flushWithSilence() { feedSilence (2, 4096); }

    int polarPeakBin() const
    {
        const auto& table = panel.getPolarTable();
        return (int) (std::max_element (table.begin(), table.end()) - table.begin());
    }

    StereoMeteringPanel panel;
    int position = 0;
};

// With identical channels the correlation is +1, with one negated it is -1. With one channel at
// zero every product L x R is zero, which gives the 0 expected of the one-sided signals.
const StereoSignal mono = [] (int i) { return std::pair<float, float> { 0.5f * sine (440.0f, i), 0.5f * sine (440.0f, i) }; };
const StereoSignal antiPhase = [] (int i) { return std::pair<float, float> { 0.5f * sine (440.0f, i), -0.5f * sine (440.0f, i) }; };
const StereoSignal leftOnly = [] (int i) { return std::pair<float, float> { 0.5f * sine (440.0f, i), 0.0f }; };
const StereoSignal rightOnly = [] (int i) { return std::pair<float, float> { 0.0f, 0.5f * sine (440.0f, i) }; };
} // namespace

// Each arrangement gets a panel of its own, because correlation and polar table are smoothed over
// ticks and would otherwise carry over from the previous case. The expected bins fix the table's
// orientation: 60 in the middle for L = R, 90 for left alone, 30 for right alone.
TEST_F (StereoMeteringPanelTest, CorrelationAndPolarDirectionOfEachArrangement)
{
    struct Case
    {
        const char* name;
        // Points at one of the namespace-level signals, which outlive the table.
        const StereoSignal* signal;
        float correlation;
        int polarBin; // -1: not checked (pure side fills both ends)
    };
    const Case cases[] = {
        { "L = R", &mono, 1.0f, 60 },
        { "L = -R", &antiPhase, -1.0f, -1 },
        { "left only", &leftOnly, 0.0f, 90 },
        { "right only", &rightOnly, 0.0f, 30 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        StereoMeteringPanel fresh;
        fresh.setBounds (0, 0, 180, 484);
        fresh.setVisible (true);
        // Must come before the feeding: a switch to Polar leaves the table at zero, so switching
        // afterwards would throw the measurement away.
        fresh.setGoniometerMode (GoniometerMode::Polar);
        fresh.setSampleRate (kRate);
        fresh.timerCallback();
        juce::AudioBuffer<float> block (2, kTickSamples);
        // 80 ticks of 768 samples are 61440 samples, or 1.28 s at 48 kHz, for the smoothed values
        // to settle within 0.001 of their targets.
        for (int t = 0, p = 0; t < 80; ++t, p += kTickSamples)
        {
            for (int i = 0; i < kTickSamples; ++i)
            {
                const auto [l, r] = (*c.signal) (p + i);
                block.setSample (0, i, l);
                block.setSample (1, i, r);
            }
            fresh.pushSamples (block);
            fresh.timerCallback();
        }
        EXPECT_NEAR (fresh.getCorrelation(), c.correlation, 0.001f);
        const auto& table = fresh.getPolarTable();
        if (c.polarBin >= 0)
        {
            EXPECT_EQ ((int) (std::max_element (table.begin(), table.end()) - table.begin()), c.polarBin);
            // The table is scaled so that a steady signal's strongest direction reads 1.
            EXPECT_NEAR (table[(size_t) c.polarBin], 1.0f, 0.001f);
        }
        else
        {
            // Pure side: both ends, split by the sign of S.
            EXPECT_NEAR (std::max (table.front(), table.back()), 1.0f, 0.01f);
            // An anti-phase signal has no mid component, so nothing may land in the middle bin.
            EXPECT_NEAR (table[60], 0.0f, 0.001f);
        }
    }
}

// L = low + high and R = low - high, so the channels share the 125 Hz tone and oppose each other
// in the 4 kHz one. Both tones have the same level, so over the full spectrum they cancel out to a
// correlation near 0, and only a split into bands can show +1 and -1.
TEST_F (StereoMeteringPanelTest, OctaveBandsSeparateInPhaseAndAntiPhaseTones)
{
    // 125 Hz in phase, 4 kHz in anti-phase.
    feed ([] (int i)
          {
              const float low = 0.3f * sine (125.0f, i), high = 0.3f * sine (4000.0f, i);
              return std::pair<float, float> { low + high, low - high };
          },
          90);
    const auto& bands = panel.getBandCorrelations();
    // Bands are an octave apart starting at 31.5 Hz, so index 2 is 125 Hz and index 7 is 4 kHz.
    EXPECT_GT (bands[2], 0.99f);
    EXPECT_LT (bands[7], -0.99f);
}

// The history is emptied first, so that the one tick measured afterwards sees nothing but silence
// and its change is pure decay. With signal still in the ring, new measurements would mix into the
// ratios.
TEST_F (StereoMeteringPanelTest, SilenceDecaysAtTheStatedRates)
{
    panel.setGoniometerMode (GoniometerMode::Polar);
    feed (mono, 60);
    flushWithSilence();

    // 768 / 48000 = 0.016 s, the time one tick's samples cover.
    const float dt = (float) kTickSamples / (float) kRate;
    const float correlationBefore = panel.getCorrelation();
    const float polarBefore = panel.getPolarTable()[60];
    const float bandBefore = panel.getBandCorrelations()[0];
    // Without something left to decay, the ratio checks below would pass on zeros.
    ASSERT_GT (correlationBefore, 0.1f);
    ASSERT_GT (polarBefore, 0.01f);

    feedSilence (1);
    // A fixed factor per tick, unlike the two decays below, which follow from the time elapsed.
    EXPECT_FLOAT_EQ (panel.getCorrelation(), correlationBefore * 0.85f);
    // Time constant 0.12 s: exp (-0.016 / 0.12) is about 0.875 per tick.
    EXPECT_NEAR (panel.getPolarTable()[60], polarBefore * std::exp (-dt / 0.12f), 1e-6f);
    // The band's time constant is six periods of its centre frequency: 6 / 31.5 Hz is about 0.19
    // s, so one tick leaves about 0.919 of the value.
    EXPECT_NEAR (panel.getBandCorrelations()[0], bandBefore * std::exp (-dt / (6.0f / 31.5f)), 1e-6f);

    feedSilence (100);
    EXPECT_NEAR (panel.getCorrelation(), 0.0f, 1e-6f);
    EXPECT_NEAR (panel.getPolarTable()[60], 0.0f, 1e-6f);
    // The tolerance is wider here because the lowest band is slow: 100 ticks are 1.6 s, and exp
    // (-1.6 / 0.19) still leaves about 2e-4 of its value.
    for (const float b : panel.getBandCorrelations())
        EXPECT_NEAR (b, 0.0f, 1e-3f);
}

TEST_F (StereoMeteringPanelTest, LissajousCloudLinesAndDirections)
{
    const auto image = panel.getPersistenceImage();
    ASSERT_TRUE (image.isValid());
    const int side = image.getWidth();
    const int c = side / 2;
    const auto bg = ThemePalette::background;
    // Traced means clearly away from the background; the tolerance of 30 keeps faint remains of a
    // faded trace from counting.
    const auto isTrace = [&] (int x, int y) { return ! coloursNear (image.getPixelAt (x, y), bg, 30); };

    // An amplitude of 0.5 reaches 0.5 × 0.88 of the half side.
    const int reach = (int) (0.5f * 0.88f * (float) side * 0.5f);

    // Mono: a vertical line through the centre.
    feed (mono, 10);
    EXPECT_TRUE (isTrace (c, c - reach / 2));
    EXPECT_TRUE (isTrace (c, c + reach / 2));
    EXPECT_FALSE (isTrace (c - reach / 2, c));

    // Left alone: towards the upper right (x and up both by L/2).
    panel.setGoniometerMode (GoniometerMode::Polar);
    // The switch to Polar and back empties the cloud, so the mono line is gone before the next
    // signal is drawn. Setting Lissajous alone would do nothing, as it is already the mode.
    panel.setGoniometerMode (GoniometerMode::Lissajous);
    feed (leftOnly, 10);
    const int d = reach / 4; // half way out along the diagonal
    EXPECT_TRUE (isTrace (c + d, c - d));
    // The other diagonal, where the trace would run if left and right were swapped.
    EXPECT_FALSE (isTrace (c - d, c - d));
}

TEST_F (StereoMeteringPanelTest, EachTickFadesTheCloudTowardsTheBackground)
{
    feedSilence (1);
    auto image = panel.getPersistenceImage(); // shares the pixels
    const auto bg = ThemePalette::background;
    // A corner pixel, far from the dot that silence draws at the centre, so only the fade touches
    // it.
    image.setPixelAt (0, 0, juce::Colours::white);
    feedSilence (1);

    // Premultiplied source-over of the background at alpha 38.
    const auto fade = [] (int bgChannel, int dst) { return (bgChannel * 38 + 127) / 256 + dst * 218 / 256; };
    // The two terms are divided separately, each dropping its own fraction, so merging them could
    // shift the result by one. For a background channel of 20 over white: (760 + 127) / 256 = 3
    // and 255 * 218 / 256 = 217, giving 220.
    const auto p = image.getPixelAt (0, 0);
    EXPECT_EQ (p.getRed(), fade (bg.getRed(), 255));
    EXPECT_EQ (p.getGreen(), fade (bg.getGreen(), 255));
    EXPECT_EQ (p.getBlue(), fade (bg.getBlue(), 255));
    EXPECT_EQ (p.getAlpha(), 255);

    // Digital silence keeps a trace-coloured dot at the centre.
    const int c = juce::roundToInt ((float) image.getWidth() * 0.5f);
    EXPECT_EQ (image.getPixelAt (c, c), ThemePalette::primary);
}

TEST_F (StereoMeteringPanelTest, ModeSwitchAndThemeChangeClearTheCloudAResizeKeepsIt)
{
    // Counts pixels that stand out from `bg`. The background is passed on each call, so after a
    // theme change the count is taken against the new colour, and a cloud still filled with the
    // old one would show up as traced.
    const auto traced = [] (const juce::Image& image, juce::Colour bg)
    {
        int count = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                count += coloursNear (image.getPixelAt (x, y), bg, 30) ? 0 : 1;
        return count;
    };

    feed (mono, 5);
    // The later checks on keeping and clearing mean nothing unless there is a cloud to begin with.
    ASSERT_GT (traced (panel.getPersistenceImage(), ThemePalette::background), 100);

    panel.setSize (240, 560); // a larger square: the cloud is stretched, not lost
    EXPECT_EQ (panel.getPersistenceImage().getWidth(), panel.getSquare().getWidth());
    EXPECT_GT (traced (panel.getPersistenceImage(), ThemePalette::background), 100);

    panel.setGoniometerMode (GoniometerMode::Polar);
    // No tick runs between the switch and this check, so the clearing has to happen inside
    // setGoniometerMode itself.
    EXPECT_EQ (traced (panel.getPersistenceImage(), ThemePalette::background), 0);
    for (const float t : panel.getPolarTable())
        EXPECT_EQ (t, 0.0f);

    panel.setGoniometerMode (GoniometerMode::Lissajous);
    feed (mono, 5);
    setTheme (ThemePalette::kLight);
    feedSilence (1, 4096);
    EXPECT_EQ (panel.getImageBackground(), ThemePalette::background);
    // Only the centre dot of this tick's silence remains.
    EXPECT_LE (traced (panel.getPersistenceImage(), ThemePalette::background), 9);
}

TEST_F (StereoMeteringPanelTest, SameModeAgainChangesNothing)
{
    panel.setGoniometerMode (GoniometerMode::Polar);
    feed (mono, 20);
    const auto table = panel.getPolarTable();
    // Installed after the feeding, so it records only what the repeated mode call causes. `table`
    // above is a copy, not a view of the panel's own table.
    auto& recorder = RepaintRecorder::installOn (panel);
    panel.setGoniometerMode (GoniometerMode::Polar);
    EXPECT_EQ (panel.getPolarTable(), table);
    EXPECT_EQ (recorder.wholeRepaints, 0);
}

TEST_F (StereoMeteringPanelTest, NonFiniteAndHugeSamplesLeaveEveryValueFinite)
{
    for (const auto mode : { GoniometerMode::Polar, GoniometerMode::Lissajous })
    {
        // 3.0e38 is itself finite, but its square exceeds the float range of about 3.4e38 and
        // becomes infinite. It covers overflow inside the sums, which a check for finite input
        // alone would let through.
        for (const float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                 3.0e38f })
        {
            SCOPED_TRACE (bad);
            StereoMeteringPanel p;
            p.setBounds (0, 0, 180, 484);
            p.setGoniometerMode (mode);
            juce::AudioBuffer<float> block (2, kTickSamples);
            block.clear();
            block.setSample (0, kTickSamples - 10, bad);
            // The bad samples sit at different indices, so each one is paired with a zero in the
            // other channel; infinity times zero is NaN, a second way for a product to go bad.
            block.setSample (1, kTickSamples - 20, bad);
            p.pushSamples (block);
            p.timerCallback();
            block.clear();
            // Five blocks are 3840 samples, fewer than the 8192 the history holds, so the bad
            // samples have not been pushed out when the values are read.
            for (int t = 0; t < 5; ++t)
            {
                p.pushSamples (block);
                p.timerCallback();
            }
            EXPECT_TRUE (std::isfinite (p.getCorrelation()));
            for (const float b : p.getBandCorrelations())
                EXPECT_TRUE (std::isfinite (b));
            for (const float t : p.getPolarTable())
                EXPECT_TRUE (std::isfinite (t));
            render (p); // and it paints
        }
    }
}

// A bad sample is left out, not allowed to decide: the correlation, overall and
// in the tone's band, stays where the signal around it puts it.
TEST_F (StereoMeteringPanelTest, OneNonFiniteSampleAmongACorrelatedSignalLeavesTheCorrelationAtOne)
{
    // The octave around 500 Hz spans about 354 to 707 Hz.
    constexpr size_t k500HzBand = 4; // holds the 440 Hz tone
    struct Case
    {
        const char* name;
        float bad;
        int channel;
    };
    const Case cases[] = {
        { "NaN left", std::numeric_limits<float>::quiet_NaN(), 0 },
        { "+inf left", std::numeric_limits<float>::infinity(), 0 },
        { "-inf right", -std::numeric_limits<float>::infinity(), 1 },
    };
    feed (mono, 40);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // 12 x 768 = 9216 samples, more than the 8192 of the history.
        feed (mono, 12); // the previous case's bad sample has left the history
        // The middle of the next block. `position` has to be read before that block is fed, since
        // feed moves it on.
        const int badIndex = position + kTickSamples / 2;
        feed (
            [&] (int i) {
                auto pair = mono (i);
                if (i == badIndex)
                    (c.channel == 0 ? pair.first : pair.second) = c.bad;
                return pair;
            },
            1);
        // The bad sample now lies about 3456 samples back, well inside the history, so the
        // correlation has to hold with it present and not because it has dropped out.
        feed (mono, 4); // the bad sample is still in the history
        EXPECT_GT (panel.getCorrelation(), 0.99f);
        EXPECT_GT (panel.getBandCorrelations()[k500HzBand], 0.99f);
    }
}

// The expected rectangles follow one rule: the goniometer is as high as the panel is wide, but at
// most h - 158 (62 for correlation, 96 for octaves), a limit that itself never falls below 60. At
// 300 x 300 that gives 142; at 180 x 200 the limit would be 42, so 60 holds and the octave area
// shrinks to 78. The square leaves 10 at each side and 20 on top and is centred: min (280, 122) =
// 122, at x = (300 - 122) / 2 = 89.
TEST_F (StereoMeteringPanelTest, LayoutTable)
{
    struct Case
    {
        int w, h;
        juce::Rectangle<int> goniometer, correlation, octave, square;
    };
    const Case cases[] = {
        { 180, 484, { 0, 0, 180, 180 }, { 0, 180, 180, 62 }, { 0, 242, 180, 242 }, { 10, 20, 160, 160 } },
        { 300, 300, { 0, 0, 300, 142 }, { 0, 142, 300, 62 }, { 0, 204, 300, 96 }, { 89, 20, 122, 122 } },
        { 180, 218, { 0, 0, 180, 60 }, { 0, 60, 180, 62 }, { 0, 122, 180, 96 }, { 70, 20, 40, 40 } },
        { 180, 200, { 0, 0, 180, 60 }, { 0, 60, 180, 62 }, { 0, 122, 180, 78 }, { 70, 20, 40, 40 } },
        { 180, 100, { 0, 0, 180, 60 }, { 0, 60, 180, 40 }, { 0, 122, 180, 0 }, { 70, 20, 40, 40 } },
        { 30, 300, { 0, 0, 30, 30 }, { 0, 30, 30, 62 }, { 0, 92, 30, 208 }, { 10, 20, 10, 10 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        panel.setSize (c.w, c.h);
        EXPECT_EQ (panel.getGoniometerArea(), c.goniometer);
        EXPECT_EQ (panel.getCorrelationArea(), c.correlation);
        EXPECT_EQ (panel.getOctaveArea(), c.octave);
        EXPECT_EQ (panel.getSquare(), c.square);
        EXPECT_EQ (panel.getPersistenceImage().getWidth(), c.square.getWidth());
    }
}

TEST_F (StereoMeteringPanelTest, NegativeCorrelationFillsTheLeftHalfInRed)
{
    feed (antiPhase, 60);
    ASSERT_LT (panel.getCorrelation(), -0.99f);
    const auto image = render (panel);
    // The bar: 4 pixels in from the sides, 22 below the area's top, 16 high.
    const auto area = panel.getCorrelationArea();
    const int barY = area.getY() + 22 + 8;
    const auto bg = ThemePalette::background;
    const juce::Colour red (StereoMeteringPanel::kNegativeRed);
    const auto marker = image.getPixelAt (area.getX() + 4, barY); // the marker at -1, half a pixel each side
    // The marker only partly covers this pixel, so the test asks for a clear red cast, not an
    // exact colour.
    EXPECT_GT (marker.getRed(), marker.getGreen() + 40);
    EXPECT_TRUE (coloursNear (image.getPixelAt (area.getX() + 12, barY), bg.overlaidWith (red.withAlpha (0.28f)), 12));
    // The fill runs from the centre towards the negative side, so the right half stays bare
    // background.
    EXPECT_TRUE (coloursNear (image.getPixelAt (area.getRight() - 12, barY), bg));
}

TEST_F (StereoMeteringPanelTest, CentreTickKeepsClearOfTheValue)
{
    // Colours that tell the tick (dim text) from the value (text) and the fill.
    ThemePalette::background = juce::Colours::black;
    ThemePalette::text = juce::Colours::white;
    ThemePalette::textDim = juce::Colour (0xffff00ff);
    ThemePalette::primary = juce::Colour (0xff808080);
    // Only magenta has green far below both red and blue. White, grey and black have equal
    // channels and can never pass.
    const auto isTick = [] (juce::Colour c) { return c.getGreen() + 60 < std::min (c.getRed(), c.getBlue()); };

    for (const auto& [signal, text] : { std::pair { mono, "1.00" }, std::pair { antiPhase, "-1.00" } })
    {
        feed (signal, 60);
        // The label's exact text matters, because its width and position decide which rows of the
        // tick are covered.
        ASSERT_EQ (juce::String (panel.getCorrelation(), 2), text);
        const auto image = render (panel);
        // The bar: 4 pixels in from the sides, 22 below the area's top, 18 high.
        const auto area = panel.getCorrelationArea();
        const juce::Rectangle<int> bar (area.getX() + 4, area.getY() + 22, area.getWidth() - 8, 18);
        const int tickX = juce::roundToInt ((float) bar.getX() + (float) bar.getWidth() / 2.0f);

        int textRows = 0;
        for (int y = bar.getY(); y < bar.getBottom(); ++y)
        {
            bool textInRow = false;
            // The tick's own column is skipped: magenta has full brightness and would make every
            // row look like text.
            for (int x = tickX - 24; x <= tickX + 24; ++x)
                textInRow = textInRow || (x != tickX && image.getPixelAt (x, y).getBrightness() > 0.4f);
            if (! textInRow)
                continue;
            ++textRows;
            EXPECT_FALSE (isTick (image.getPixelAt (tickX, y))) << text << " row " << y - bar.getY();
        }
        // Guards the loop above, which would pass without checking anything if no text were found.
        EXPECT_GE (textRows, 8) << text;
        // Above and below the text the tick is still there.
        EXPECT_TRUE (isTick (image.getPixelAt (tickX, bar.getY()))) << text;
        EXPECT_TRUE (isTick (image.getPixelAt (tickX, bar.getBottom() - 1))) << text;
    }
}

TEST_F (StereoMeteringPanelTest, ATickRepaintsOnlyTheSectionsThatChanged)
{
    // Long enough for the correlation to settle, so one more tick of the same signal leaves its
    // section unchanged.
    feed (mono, 60);
    auto& recorder = RepaintRecorder::installOn (panel);
    feed (mono, 1);
    // The cloud moved; the settled correlation did not.
    EXPECT_NE (std::find (recorder.areas.begin(), recorder.areas.end(), panel.getSquare()), recorder.areas.end());
    EXPECT_EQ (std::find (recorder.areas.begin(), recorder.areas.end(), panel.getCorrelationArea()),
               recorder.areas.end());

    flushWithSilence();
    feedSilence (200); // until the cloud has faded to its last state
    // Taken together with clearing the recorder, so both counts cover the same five ticks.
    const int baseBefore = panel.getRepaintedTicks();
    recorder.clear();
    feedSilence (5);
    EXPECT_TRUE (recorder.areas.empty());
    // Any whole repaint came from the base's own rule, not from the panel.
    EXPECT_EQ (recorder.wholeRepaints, panel.getRepaintedTicks() - baseBefore);

    panel.timerCallback(); // no samples: nothing at all
    EXPECT_TRUE (recorder.areas.empty());

    // A cloud at rest wakes with the next signal: it is drawn and repainted.
    feed (mono, 1);
    EXPECT_NE (std::find (recorder.areas.begin(), recorder.areas.end(), panel.getSquare()), recorder.areas.end());
    const auto image = panel.getPersistenceImage();
    const int c = image.getWidth() / 2;
    const int reach = (int) (0.5f * 0.88f * (float) image.getWidth() * 0.5f);
    // Half way up the vertical line that a mono signal draws: for a side of 160, reach is 35 and
    // the pixel lies 17 above the centre.
    EXPECT_FALSE (coloursNear (image.getPixelAt (c, c - reach / 2), ThemePalette::background, 30));
}

TEST_F (StereoMeteringPanelTest, HoverHint)
{
    HintManager hints;
    panel.setHintManager (&hints);
    panel.mouseEnter (makeMouseEvent (panel, { 10.0f, 10.0f }));
    EXPECT_EQ (hints.getTopContent().label, "DRAG");
    EXPECT_EQ (hints.getTopContent().text, "Divider resize  |  Gonio  |  Correlation / Octave");
    panel.mouseEnter (makeMouseEvent (panel, { 12.0f, 10.0f }));
    // Entering a second time must not stack another hint, or the single exit below would leave one
    // behind.
    EXPECT_EQ (hints.getNumHints(), 1);
    panel.mouseExit (makeMouseEvent (panel, { -1.0f, 10.0f }));
    EXPECT_EQ (hints.getNumHints(), 0);
}

TEST_F (StereoMeteringPanelTest, AHiddenPanelAnalysesNothingAndCatchesUpWhenShown)
{
    panel.setVisible (false);
    auto& recorder = RepaintRecorder::installOn (panel);
    feed (mono, 30);
    // Exactly zero, not merely small: this panel has had no signal before, so any analysis while
    // hidden would show.
    EXPECT_EQ (panel.getCorrelation(), 0.0f);
    EXPECT_TRUE (recorder.areas.empty());

    // Its history kept filling: the first ticks after it is shown read the signal.
    panel.setVisible (true);
    feed (mono, 30);
    EXPECT_GT (panel.getCorrelation(), 0.99f);
}

} // namespace orvanta::test
