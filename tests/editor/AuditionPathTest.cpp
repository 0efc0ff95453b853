/*
 * Checks the spectrum view's audition gestures by what they do to the sound: mouse events go to
 * the editor's view, then a sine runs through the processor and its output level is compared with
 * the dry level. This covers the whole path from a click to the filtered audio. A separate test at
 * the end checks that a newly opened editor takes over the stored strip settings.
 */
#include "editor/OrvantaAudioProcessorEditor.h"
#include "services/SettingsStore.h"
#include "support/ScopedRealtime.h"
#include "support/UiTestHelpers.h"
#include "visualizers/BandHints.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace orvanta::test
{

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr float kAmplitude = 0.25f;

using Mods = juce::ModifierKeys;

/** A prepared processor with its editor: gestures on the editor's spectrum
    view, sines through the processor, levels measured on its output. */
class AuditionPath : public PaletteRestoringTest
{
protected:
    void SetUp() override
    {
        processor = std::make_unique<OrvantaAudioProcessor>();
        // prepareToPlay does not store the rate and block size in the JUCE base class, so they are
        // set here first for code that asks the processor for them.
        processor->setRateAndBufferSizeDetails (kRate, kBlock);
        processor->prepareToPlay (kRate, kBlock);
        editor.reset (dynamic_cast<OrvantaAudioProcessorEditor*> (processor->createEditorIfNeeded()));
        ASSERT_NE (editor, nullptr);
        view().timerCallback(); // takes the sample rate
        // xFor scales by the plot's width, so with an empty plot every frequency would land on the
        // same x.
        ASSERT_GT (view().getPlotArea().getWidth(), 0.0f);
    }

    void TearDown() override
    {
        // The processor has to forget its active editor before that editor is deleted, and the
        // editor goes before the processor it refers to. The null check matters because TearDown
        // also runs when an assertion in SetUp failed.
        if (editor != nullptr)
            processor->editorBeingDeleted (editor.get());
        editor.reset();
        processor.reset();
        PaletteRestoringTest::TearDown();
    }

    SpectrumAnalyzer& view() { return editor->getSpectrumAnalyzer(); }

    float xFor (float hz)
    {
        const auto plot = view().getPlotArea();
        return plot.getX() + view().getRange().frequencyToX (hz, plot.getWidth());
    }
    // The x comes from the band's centre frequency, and y = 11 lies in the band strip, not in the
    // plot.
    juce::Point<float> bandPoint (int band) { return { xFor (frequencyBands()[(size_t) band].centreHz()), 11.0f }; }

    void press (juce::Point<float> p, Mods mods) { view().mouseDown (makeMouseEvent (view(), p, mods)); }
    void release (juce::Point<float> p, Mods mods) { view().mouseUp (makeMouseEvent (view(), p, mods)); }

    /** Output level in dB of a sine of the given frequency after the filters settle. */
    float outputDb (float hz)
    {
        // 40 blocks of 512 samples give the filters about 0.43 s to settle at 48 kHz; the next 20,
        // about 0.21 s, are measured.
        constexpr int kSettleBlocks = 40;
        constexpr int kMeasureBlocks = 20;
        double sum = 0.0;
        long count = 0;
        juce::MidiBuffer midi;
        for (int b = 0; b < kSettleBlocks + kMeasureBlocks; ++b)
        {
            juce::AudioBuffer<float> block (2, kBlock);
            for (int i = 0; i < kBlock; ++i)
            {
                // The phase is a member and carries on across blocks and calls, so the sine has no
                // jump at a block edge or when the frequency changes.
                const float v = kAmplitude * (float) std::sin (phase);
                phase += juce::MathConstants<double>::twoPi * hz / kRate;
                block.setSample (0, i, v);
                block.setSample (1, i, v);
            }
            // Declared after the block, so it is destroyed first: its lifetime covers processing
            // and summing, but not the block's allocation or release.
            const ScopedRealtime realtime;
            processor->processBlock (block, midi);
            if (b >= kSettleBlocks)
                for (int i = 0; i < kBlock; ++i)
                {
                    sum += (double) block.getSample (0, i) * block.getSample (0, i);
                    ++count;
                }
        }
        // Root mean square of the left channel. The floor of -200 dB keeps the result finite when
        // the output is silent.
        return juce::Decibels::gainToDecibels ((float) std::sqrt (sum / (double) count), -200.0f);
    }

    std::unique_ptr<OrvantaAudioProcessor> processor;
    std::unique_ptr<OrvantaAudioProcessorEditor> editor;
    double phase = 0.0;
};

// A sine's RMS level is its amplitude divided by the square root of 2: 0.25 gives about 0.177, or
// -15 dB.
const float kDryDb = juce::Decibels::gainToDecibels (kAmplitude / std::sqrt (2.0f));
} // namespace

TEST_F (AuditionPath, BandClickPassesOnlyTheBandWhileHeld)
{
    // The untouched path must pass the sine unchanged first, otherwise the drops measured below
    // would prove nothing about the audition.
    ASSERT_NEAR (outputDb (4000.0f), kDryDb, 0.1f);

    const auto sub = bandPoint (0);
    press (sub, Mods (Mods::leftButtonModifier));
    EXPECT_LT (outputDb (4000.0f), kDryDb - 40.0f); // far outside 20 .. 80 Hz
    EXPECT_NEAR (outputDb (50.0f), kDryDb, 1.0f);   // the band's centre passes

    release (sub, {});
    EXPECT_NEAR (outputDb (4000.0f), kDryDb, 0.1f);
}

TEST_F (AuditionPath, LatchedRejectNotchesTheBandUntilAPlotClick)
{
    const auto hiMid = bandPoint (4);
    // The right button selects reject and the command modifier latches it, so the notch is still
    // there after the release below.
    const Mods latchedReject (Mods::rightButtonModifier | Mods::commandModifier);
    press (hiMid, latchedReject);
    release (hiMid, latchedReject);

    EXPECT_LT (outputDb (4000.0f), kDryDb - 30.0f); // the band's centre is notched out
    EXPECT_NEAR (outputDb (300.0f), kDryDb, 1.0f);  // far below it passes

    const juce::Point<float> inPlot (xFor (1000.0f), view().getPlotArea().getCentreY());
    // A plain click in the plot ends the latched audition.
    press (inPlot, Mods (Mods::leftButtonModifier));
    release (inPlot, {});
    EXPECT_NEAR (outputDb (4000.0f), kDryDb, 0.1f);
}

TEST_F (AuditionPath, RightDragPlaysANarrowBandAroundThePointer)
{
    const auto plot = view().getPlotArea();
    const Mods right (Mods::rightButtonModifier);
    press ({ xFor (1000.0f), plot.getY() }, right); // Q 10 at the top

    EXPECT_NEAR (outputDb (1000.0f), kDryDb, 1.0f);
    // A single second-order band-pass with Q 10 loses only about 23.5 dB an octave from its
    // centre, so this limit holds the audition to a steeper filter.
    EXPECT_LT (outputDb (2000.0f), kDryDb - 40.0f); // an octave away at Q 10

    // The button is still down, so the band has to follow the pointer: 2000 Hz now passes and 1000
    // Hz is cut.
    view().mouseDrag (makeMouseEvent (view(), { xFor (2000.0f), plot.getY() }, right));
    EXPECT_NEAR (outputDb (2000.0f), kDryDb, 1.0f);
    EXPECT_LT (outputDb (1000.0f), kDryDb - 40.0f);

    release ({ xFor (2000.0f), plot.getY() }, right);
    EXPECT_NEAR (outputDb (1000.0f), kDryDb, 0.1f);
}

TEST (EditorSpectrumStrips, OpeningEditorAppliesTheStoredStripSettings)
{
    // Both values are stored before the editor exists and are the opposite of those written at the
    // end, so the editor must have read them from the store.
    SettingsStore::setBandHints (false);
    SettingsStore::setPianoKeyboard (true);
    {
        OrvantaAudioProcessor processor;
        std::unique_ptr<OrvantaAudioProcessorEditor> editor (
            dynamic_cast<OrvantaAudioProcessorEditor*> (processor.createEditorIfNeeded()));
        ASSERT_NE (editor, nullptr);
        EXPECT_FALSE (editor->getSpectrumAnalyzer().getBandHints());
        EXPECT_TRUE (editor->getSpectrumAnalyzer().getPianoKeyboard());
        processor.editorBeingDeleted (editor.get());
    }
    // Stored settings outlast this test, so they are set again once the editor and processor are
    // gone.
    SettingsStore::setBandHints (true);
    SettingsStore::setPianoKeyboard (false);
}

} // namespace orvanta::test
