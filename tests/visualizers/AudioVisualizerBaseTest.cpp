#include "visualizers/AudioVisualizerBase.h"

#include "support/RenderHelpers.h"
#include "support/SimulatedWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orvanta::test
{

namespace
{
class RecordingView : public AudioVisualizerBase
{
public:
    RecordingView() : AudioVisualizerBase (1024, 256) {}

    void paintContent (juce::Graphics& g) override
    {
        ++paints;
        g.fillAll (fill);
    }
    void processNewSamples (int numNew) override
    {
        calls.push_back (numNew);
        if (numNew > 0 && picturesChangeWithSamples)
            repaintRequested = true;
    }
    void sampleRateChanged() override { ++rateChanges; }

    juce::Colour fill = juce::Colours::white;
    /** Whether new samples change what the view shows (a live trace) or not
        (a trace at rest). */
    bool picturesChangeWithSamples = false;
    std::vector<int> calls;
    int rateChanges = 0;
    int paints = 0;
};

} // namespace

TEST (AudioVisualizerBaseTest, AcceptsOnlyFiniteRatesFrom1000To768000)
{
    RecordingView view;
    struct Case
    {
        double rate;
        bool accepted;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (auto c : { Case { 999.0, false }, Case { 1000.0, true }, Case { 768000.0, true }, Case { 768001.0, false },
                    Case { nan, false }, Case { inf, false }, Case { 48000.0, true }, Case { -48000.0, false } })
    {
        const double before = view.getSampleRate();
        const int changesBefore = view.rateChanges;
        view.setSampleRate (c.rate);
        view.timerCallback();
        EXPECT_EQ (view.getSampleRate(), c.accepted ? c.rate : before) << c.rate;
        EXPECT_EQ (view.rateChanges, changesBefore + (c.accepted ? 1 : 0)) << c.rate;
    }

    // A rate set twice between two ticks keeps only the last.
    view.setSampleRate (44100.0);
    view.setSampleRate (96000.0);
    view.timerCallback();
    EXPECT_EQ (view.getSampleRate(), 96000.0);
}

// Samples arrive every audio cycle, silence included: only the view knows
// whether its picture changed, and only then is it repainted.
TEST (AudioVisualizerBaseTest, TickDrainsTheFifoAndRepaintsOnlyWhenThePictureChanged)
{
    RecordingView view;
    view.timerCallback();
    EXPECT_EQ (view.calls, std::vector<int> { 0 });
    EXPECT_EQ (view.getRepaintedTicks(), 0);

    juce::AudioBuffer<float> block (2, 100);
    block.clear();
    for (int tick = 0; tick < 3; ++tick)
    {
        view.pushSamples (block);
        view.pushSamples (block);
        view.timerCallback();
        EXPECT_EQ (view.calls.back(), 200);
    }
    EXPECT_EQ (view.getRepaintedTicks(), 0);

    view.picturesChangeWithSamples = true;
    view.pushSamples (block);
    view.timerCallback();
    EXPECT_EQ (view.getRepaintedTicks(), 1);
    view.timerCallback(); // no samples: nothing changed
    EXPECT_EQ (view.getRepaintedTicks(), 1);

    // A rejected rate still repaints once.
    view.setSampleRate (5.0);
    view.timerCallback();
    EXPECT_EQ (view.calls.back(), 0);
    EXPECT_EQ (view.getRepaintedTicks(), 2);

    view.timerCallback();
    EXPECT_EQ (view.getRepaintedTicks(), 2);
}

TEST (AudioVisualizerBaseTest, EffectFadesInAndOutOverTwentyTicks)
{
    RecordingView view;
    view.setVisualEffectEnabled (true);
    for (int tick = 1; tick <= 20; ++tick)
    {
        view.timerCallback();
        ASSERT_NEAR (view.getEffectLevel(), 0.05f * (float) tick, 1.0e-5f) << tick;
        // The ramp repaints every tick, with no audio at all.
        ASSERT_EQ (view.getRepaintedTicks(), tick);
    }
    view.timerCallback();
    EXPECT_EQ (view.getEffectLevel(), 1.0f);

    view.setVisualEffectEnabled (false);
    for (int tick = 0; tick < 20; ++tick)
        view.timerCallback();
    EXPECT_EQ (view.getEffectLevel(), 0.0f);

    // Off again: painting is direct, and idle ticks stop repainting.
    const int repainted = view.getRepaintedTicks();
    view.timerCallback(); // clears the request raised by the switch
    view.timerCallback();
    EXPECT_LE (view.getRepaintedTicks(), repainted + 1);
}

// A view whose picture stands still (a held trace, a silence) is repainted
// only by the effect's ramp: once the effect has faded out, what the window
// shows is the view without any of the tint, not its last faded frame.
TEST (AudioVisualizerBaseTest, AFadeOutEndsInAPictureWithoutTheTint)
{
    RecordingView view;
    view.setBounds (0, 0, 60, 40);
    view.setVisible (true);
    view.fill = juce::Colours::lightgrey;
    auto& window = SimulatedWindow::attachTo (view); // owned by the view
    const auto tick = [&]
    {
        view.timerCallback();
        window.present();
    };

    view.setVisualEffectEnabled (true);
    for (int t = 0; t < 25; ++t)
        tick();
    ASSERT_EQ (view.getEffectLevel(), 1.0f);
    // Against the view without the effect: a second paint with it flickers
    // at random and can come out the same as the frame shown.
    juce::Image plain (juce::Image::ARGB, 60, 40, true);
    juce::Graphics (plain).fillAll (view.fill);
    ASSERT_FALSE (samePicture (window.screen, plain));

    view.setVisualEffectEnabled (false);
    for (int t = 0; t < 25; ++t)
        tick();
    ASSERT_EQ (view.getEffectLevel(), 0.0f);
    EXPECT_TRUE (samePicture (window.screen, paintInFull (view)));
}

TEST (AudioVisualizerBaseTest, PhosphorLookAtFullLevel)
{
    RecordingView view;
    view.setBounds (0, 0, 100, 100);
    view.setVisualEffectEnabled (true);
    for (int tick = 0; tick < 20; ++tick)
        view.timerCallback();
    ASSERT_EQ (view.getEffectLevel(), 1.0f);

    for (int frame = 0; frame < 10; ++frame)
    {
        const auto image = render (view);
        // White at the centre on an even row: v = 331.5 times a flicker in 0.8004..1.
        const auto centre = image.getPixelAt (50, 50);
        EXPECT_EQ (centre.getGreen(), 255);
        EXPECT_GE (centre.getRed(), 79);
        EXPECT_LE (centre.getRed(), 99);
        EXPECT_GE (centre.getBlue(), 119);
        EXPECT_LE (centre.getBlue(), 149);

        // The odd row below is 0.9 times as bright.
        const auto odd = image.getPixelAt (50, 51);
        EXPECT_NEAR ((float) odd.getRed(), 0.9f * (float) centre.getRed(), 2.0f);
    }

    view.fill = juce::Colours::black;
    const auto dark = render (view);
    EXPECT_EQ (dark.getPixelAt (50, 50).getGreen(), 0);
    EXPECT_EQ (dark.getPixelAt (3, 97).getRed(), 0);
}

TEST (AudioVisualizerBaseTest, EmptyComponentPaintsDirectlyEvenWithTheEffectOn)
{
    RecordingView view;
    view.setVisualEffectEnabled (true);
    view.timerCallback();
    juce::Image image (juce::Image::ARGB, 4, 4, true);
    juce::Graphics g (image);
    view.paint (g);
    EXPECT_EQ (view.paints, 1);
    // Painted straight into the target: the content is white, untouched by the effect.
    EXPECT_EQ (image.getPixelAt (1, 1), juce::Colours::white);
}

} // namespace orvanta::test
