// The calibration panel bound to the processor's parameter tree: the expected
// readings, the controls' texts and bindings in both directions (also from
// another thread), the layout, and a tree without the test-signal ids.

#include "views/CalibrationPanel.h"

#include "engine/OrvantaAudioProcessor.h"
#include "engine/ParameterIDs.h"
#include "support/UiTestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace orvanta::test
{

namespace
{
// Runs the message loop for the given time so that updates posted from other threads are
// delivered. Call it on the message thread.
void pumpMessages (int ms = 50) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

// Reads a parameter in its own unit. The parameter stores a normalised 0..1 value, which its range
// converts back, so small rounding errors are possible. The id must exist in the tree, since the
// result of the lookup is used directly.
float valueOf (OrvantaAudioProcessor& p, const char* id)
{
    auto* parameter = p.getParameters().getParameter (id);
    return parameter->convertFrom0to1 (parameter->getValue());
}

// The reverse of valueOf: takes a value in the parameter's unit, normalises it and notifies
// listeners on the calling thread. Called on the message thread, it has the panel's controls
// updated on return; from another thread they change only once messages are pumped.
void setValue (OrvantaAudioProcessor& p, const char* id, float value)
{
    auto* parameter = p.getParameters().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

/** A processor whose tree holds none of the test-signal parameters. */
class BareProcessor : public juce::AudioProcessor
{
public:
    BareProcessor() : tree (*this, nullptr, "Parameters", makeLayout()) {}

    // Static because it runs inside the constructor's initialiser list, before the tree exists. It
    // holds a single unrelated parameter, so every lookup of a test-signal id fails.
    static juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID ("gain", 1), "Gain", -24.0f,
                                                                 24.0f, 0.0f));
        return layout;
    }

    // The overrides from here on are the smallest bodies that make the class concrete; the tests
    // use only the tree.
    const juce::String getName() const override { return "Bare"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    juce::AudioProcessorValueTreeState tree;
};

class CalibrationPanelTest : public PaletteRestoringTest
{
protected:
    // Declared before the panel and so destroyed after it: the panel is bound to parameters that
    // the processor owns.
    OrvantaAudioProcessor processor;
    std::unique_ptr<CalibrationPanel> panel = std::make_unique<CalibrationPanel> (processor.getParameters());
};
} // namespace

// Calls the static text function directly, so neither a panel nor a processor is needed to check
// the wording and the arithmetic.
TEST (CalibrationReadings, ExpectedReadingTable)
{
    constexpr int sine = 0, sweep = 1, white = 2, pink = 3, silence = 4;
    // In antiPhase the channels cancel in L+R. With one channel silent, (L+R)/2 has half the
    // amplitude, which is 6.02 dB less: -18.0 reads as -24.0.
    constexpr int mono = 0, antiPhase = 1, leftOnly = 2, rightOnly = 3, decorrelated = 4;
    // The view decides which part of the signal the spectrum line stands for. An anti-phase sine
    // is reported as SIDE in midSide, at full level without a remark in leftRight, and as
    // cancelled in the views built on L+R.
    constexpr int midSide = 0, leftRight = 1, tonal = 2, monoSum = 3;
    struct Case
    {
        int type;
        // Level is in dBFS, frequency in Hz and dc in percent of full scale, so 1.0 means an
        // offset of 0.01.
        float level, frequency, dc;
        int stereo, channelMode;
        const char* expected;
    };
    // The peak adds amplitudes, not decibels: -18 dBFS is 0.1259, plus 0.01 of DC gives 0.1359, or
    // -17.3 dBFS. The sign of the offset does not lower the peak. The DC line shows the offset
    // alone, 0.01 being -40 dB, and is left out at 0.004 percent, which would print as 0.00.
    // Silence with 10 percent DC has a peak of 0.1, or -20 dBFS.
    const Case cases[] = {
        { sine, -18.0f, 1000.0f, 0.0f, mono, midSide,
          "Peak:  -18.0 dBFS\nFFT bin (bin-aligned):  -18.0 dB  at  1000.0 Hz" },
        { sine, -18.0f, 1000.0f, 1.0f, mono, midSide,
          "Peak:  -17.3 dBFS\nFFT bin (bin-aligned):  -18.0 dB  at  1000.0 Hz\nDC meter:  -40.0 dB  (+1.00 %)" },
        { sine, -18.0f, 1000.0f, -0.01f, mono, midSide,
          "Peak:  -18.0 dBFS\nFFT bin (bin-aligned):  -18.0 dB  at  1000.0 Hz\nDC meter:  -80.0 dB  (-0.01 %)" },
        { sine, -18.0f, 1000.0f, 0.004f, mono, midSide,
          "Peak:  -18.0 dBFS\nFFT bin (bin-aligned):  -18.0 dB  at  1000.0 Hz" },
        { sine, -60.0f, 440.0f, 0.01f, mono, leftRight,
          "Peak:  -59.2 dBFS\nFFT bin (bin-aligned):  -60.0 dB  at  440.0 Hz\nDC meter:  -80.0 dB  (+0.01 %)" },
        { silence, -18.0f, 1000.0f, 0.0f, mono, midSide, "Peak:  -inf dBFS\nFFT:  noise floor only" },
        { silence, -18.0f, 1000.0f, 10.0f, mono, midSide,
          "Peak:  -20.0 dBFS\nFFT:  noise floor only\nDC meter:  -20.0 dB  (+10.00 %)" },
        { sweep, -12.0f, 1000.0f, 0.0f, mono, midSide,
          "Peak:  -12.0 dBFS\nFFT:  flat line at -12.0 dB over 20 Hz-20 kHz" },
        { white, -18.0f, 1000.0f, 0.0f, mono, midSide,
          "Peak:  bursts up to ~0 dBFS (random)\nFFT:  flat spectrum (white); noise floor depends on bin width" },
        { pink, -18.0f, 1000.0f, 0.0f, mono, midSide, "Peak:  bursts (random)\nFFT:  -3 dB per octave slope" },
        { -1, -18.0f, 1000.0f, 0.0f, mono, midSide, "\n" },
        // What the spectrum really shows of each stereo arrangement.
        { sine, -18.0f, 1000.0f, 0.0f, antiPhase, midSide,
          "Peak:  -18.0 dBFS\nFFT bin (bin-aligned):  -18.0 dB  at  1000.0 Hz  (SIDE; MID empty)" },
        { sine, -18.0f, 1000.0f, 0.0f, antiPhase, leftRight,
          "Peak:  -18.0 dBFS\nFFT bin (bin-aligned):  -18.0 dB  at  1000.0 Hz" },
        { sine, -18.0f, 1000.0f, 0.0f, antiPhase, monoSum,
          "Peak:  -18.0 dBFS\nFFT:  nothing at 1000.0 Hz (the channels cancel in L+R)" },
        { sweep, -18.0f, 1000.0f, 0.0f, antiPhase, tonal,
          "Peak:  -18.0 dBFS\nFFT:  no line (the channels cancel in L+R)" },
        { sine, -18.0f, 1000.0f, 0.0f, leftOnly, midSide,
          "Peak:  -18.0 dBFS\nFFT bin (bin-aligned):  -24.0 dB  at  1000.0 Hz" },
        { sine, -18.0f, 1000.0f, 0.0f, leftOnly, leftRight,
          "Peak:  -18.0 dBFS\nFFT bin (bin-aligned):  -18.0 dB  at  1000.0 Hz  (LEFT; RIGHT empty)" },
        { sine, -18.0f, 1000.0f, 0.0f, rightOnly, leftRight,
          "Peak:  -18.0 dBFS\nFFT bin (bin-aligned):  -18.0 dB  at  1000.0 Hz  (RIGHT; LEFT empty)" },
        { sweep, -18.0f, 1000.0f, 0.0f, rightOnly, monoSum,
          "Peak:  -18.0 dBFS\nFFT:  flat line at -24.0 dB over 20 Hz-20 kHz" },
        { sine, -18.0f, 1000.0f, 0.0f, decorrelated, midSide,
          "Peak:  -18.0 dBFS\nFFT bin (bin-aligned):  -18.0 dB  at  1000.0 Hz" },
    };
    // A type of -1, matching no signal, still has to give two lines, both empty.
    for (const auto& c : cases)
        EXPECT_EQ (CalibrationPanel::expectedReadingText (c.type, c.level, c.frequency, c.dc, c.stereo, c.channelMode),
                   c.expected);
}

TEST_F (CalibrationPanelTest, ControlsShowTheParametersWithThePanelsPrecision)
{
    // Asks the slider for its text instead of reading a text box, so the formatting is tested
    // without any layout. Frequency, level and sweep rate carry one decimal, DC two.
    EXPECT_EQ (panel->getFrequencySlider().getTextFromValue (panel->getFrequencySlider().getValue()), "1000.0 Hz");
    EXPECT_EQ (panel->getLevelSlider().getTextFromValue (panel->getLevelSlider().getValue()), "-18.0 dBFS");
    EXPECT_EQ (panel->getSweepSlider().getTextFromValue (panel->getSweepSlider().getValue()), "10.0 s/dec");
    EXPECT_EQ (panel->getDcSlider().getTextFromValue (panel->getDcSlider().getValue()), "0.00 %");
    EXPECT_EQ (panel->getTypeCombo().getNumItems(), 5);
    EXPECT_EQ (panel->getTypeCombo().getItemText (4), "Silence");
    EXPECT_EQ (panel->getStereoCombo().getNumItems(), 6);
    // Ids are one above the item index, so the sixth item, index 5, has id 6.
    EXPECT_EQ (panel->getStereoCombo().getItemId (5), 6);
    EXPECT_EQ (panel->getReadingLabel().getText(),
               "Peak:  -18.0 dBFS\nFFT bin (bin-aligned):  -18.0 dB  at  1000.0 Hz");
    // One attachment for each test-signal parameter: enable, type, frequency, level, stereo mode,
    // sweep rate and DC offset.
    EXPECT_EQ (panel->getNumAttachments(), 7);

    // Typed text goes through the parameter's range.
    panel->getFrequencySlider().setValue (panel->getFrequencySlider().getValueFromText ("250.0 Hz"),
                                         juce::sendNotificationSync);
    // The tolerance covers the trip through the normalised 0..1 float.
    EXPECT_NEAR (valueOf (processor, ParameterIDs::testSignalFreq), 250.0f, 0.01f);
}

TEST_F (CalibrationPanelTest, SweepControlsAreEnabledOnlyForSweep)
{
    // The default type is sine, so the sweep controls must be disabled from construction on,
    // before any parameter changes.
    EXPECT_FALSE (panel->getSweepSlider().isEnabled());
    EXPECT_FALSE (panel->getSweepLabel().isEnabled());
    for (int type = 0; type < 5; ++type)
    {
        // No message pump follows: a change made on the message thread has to reach the controls
        // before the call returns.
        setValue (processor, ParameterIDs::testSignalType, (float) type);
        EXPECT_EQ (panel->getSweepSlider().isEnabled(), type == 1) << type;
        EXPECT_EQ (panel->getSweepLabel().isEnabled(), type == 1) << type;
    }
}

TEST_F (CalibrationPanelTest, ControlsWriteTheParameters)
{
    // The synchronous notification runs the slider's listeners before setValue returns, so the
    // parameter can be read on the next line.
    panel->getLevelSlider().setValue (-24.0, juce::sendNotificationSync);
    EXPECT_NEAR (valueOf (processor, ParameterIDs::testSignalLevelDb), -24.0f, 1e-4f);
    panel->getDcSlider().setValue (1.0, juce::sendNotificationSync);
    EXPECT_NEAR (valueOf (processor, ParameterIDs::testSignalDcOffset), 1.0f, 1e-4f);
    // The item index is the parameter's value, so these checks compare exactly instead of with a
    // tolerance.
    panel->getStereoCombo().setSelectedItemIndex (2, juce::sendNotificationSync);
    EXPECT_EQ (valueOf (processor, ParameterIDs::testSignalStereoMode), 2.0f);
    panel->getTypeCombo().setSelectedItemIndex (4, juce::sendNotificationSync);
    EXPECT_EQ (valueOf (processor, ParameterIDs::testSignalType), 4.0f);

    auto& toggle = panel->getEnableToggle();
    // The panel has not been given a size in this test, so the toggle needs bounds of its own for
    // the click at (10, 10) to land inside.
    toggle.setBounds (0, 0, 100, 30);
    click (toggle, { 10.0f, 10.0f });
    EXPECT_EQ (valueOf (processor, ParameterIDs::testSignalEnable), 1.0f);
    // Combines the edits above: type 4 is silence, so the level of -24 plays no part and the 1
    // percent offset alone gives the peak of 0.01, or -40 dBFS.
    EXPECT_EQ (panel->getReadingLabel().getText(),
               "Peak:  -40.0 dBFS\nFFT:  noise floor only\nDC meter:  -40.0 dB  (+1.00 %)");
}

TEST_F (CalibrationPanelTest, ParametersMovedFromAnotherThreadMoveTheControlsOnTheMessageThread)
{
    // Plays the part of a host that automates parameters from its own thread.
    std::thread host ([this]
                      {
                          setValue (processor, ParameterIDs::testSignalLevelDb, -30.0f);
                          setValue (processor, ParameterIDs::testSignalType, 1.0f);
                          setValue (processor, ParameterIDs::testSignalEnable, 1.0f);
                      });
    // After the join all three writes are complete, so the checks below see the state between the
    // writes and their delivery to the controls.
    host.join();
    // Nothing touched the controls on the writing thread.
    EXPECT_DOUBLE_EQ (panel->getLevelSlider().getValue(), -18.0);
    EXPECT_EQ (panel->getTypeCombo().getSelectedItemIndex(), 0);

    // Delivers the waiting updates on this thread, the message thread, where controls may be
    // touched.
    pumpMessages();
    EXPECT_NEAR (panel->getLevelSlider().getValue(), -30.0, 1e-4);
    EXPECT_EQ (panel->getTypeCombo().getSelectedItemIndex(), 1);
    EXPECT_TRUE (panel->getSweepSlider().isEnabled());
    EXPECT_TRUE (panel->getEnableToggle().getToggleState());
    EXPECT_EQ (panel->getReadingLabel().getText(),
               "Peak:  -30.0 dBFS\nFFT:  flat line at -30.0 dB over 20 Hz-20 kHz");
}

TEST_F (CalibrationPanelTest, TheReadingFollowsTheChannelModeAndTheSweepTimer)
{
    int channelMode = 0;
    // The panel asks this callback for the mode whenever it builds the reading. It is set before
    // the parameter change below, so that change already uses it.
    panel->getChannelMode = [&] { return channelMode; };
    setValue (processor, ParameterIDs::testSignalStereoMode, 2.0f); // L Only
    EXPECT_EQ (panel->getReadingLabel().getText(),
               "Peak:  -18.0 dBFS\nFFT bin (bin-aligned):  -24.0 dB  at  1000.0 Hz");

    // Changing the variable notifies nobody. The panel finds out on its next timer tick, which is
    // called by hand here so the test need not wait for it.
    channelMode = 1;
    panel->timerCallback();
    EXPECT_EQ (panel->getReadingLabel().getText(),
               "Peak:  -18.0 dBFS\nFFT bin (bin-aligned):  -18.0 dB  at  1000.0 Hz  (LEFT; RIGHT empty)");

    // Outside Sweep the timer leaves the text alone.
    panel->getReadingLabel().setText ("stale", juce::dontSendNotification);
    // The mode is the same as at the last tick and the type is still sine, so there is nothing to
    // rewrite.
    panel->timerCallback();
    EXPECT_EQ (panel->getReadingLabel().getText(), "stale");
    setValue (processor, ParameterIDs::testSignalType, 1.0f);
    // Set after the type change, because that change refreshes the reading itself and would
    // overwrite the marker.
    panel->getReadingLabel().setText ("stale", juce::dontSendNotification);
    panel->timerCallback();
    // Only asks that the tick rewrote the text, not what it now says.
    EXPECT_NE (panel->getReadingLabel().getText(), "stale");
}

TEST_F (CalibrationPanelTest, LayoutTable)
{
    struct Case
    {
        int w, h;
        // The three sizes are a roomy panel, one too low and one too narrow. In all of them bounds
        // may shrink to zero but never go negative.
        juce::Rectangle<int> toggle, typeLabel, typeControl, levelControl, dcControl, caption, reading, close;
    };
    // Rows are 30 high and 34 apart: row 0 is at 72, row 3 at 72 + 3 * 34 = 174, row 5 at 242. The
    // right edge is the width less 16, so 604 for 620. At height 200 the rows end at 192: the
    // level row keeps 18 pixels and whatever follows gets height 0 at that line. At width 100 the
    // label takes all 76 pixels between 8 and 84, leaving the controls width 0.
    const Case cases[] = {
        { 620, 450, { 120, 38, 484, 30 }, { 8, 72, 120, 30 }, { 128, 72, 476, 30 }, { 128, 174, 476, 30 },
          { 128, 242, 476, 30 }, { 8, 284, 596, 30 }, { 8, 314, 596, 90 }, { 128, 416, 74, 26 } },
        { 620, 200, { 120, 38, 484, 30 }, { 8, 72, 120, 30 }, { 128, 72, 476, 30 }, { 128, 174, 476, 18 },
          { 128, 192, 476, 0 }, { 8, 192, 596, 0 }, { 8, 192, 596, 0 }, { 128, 192, 74, 0 } },
        { 100, 450, { 84, 38, 0, 30 }, { 8, 72, 76, 30 }, { 84, 72, 0, 30 }, { 84, 174, 0, 30 },
          { 84, 242, 0, 30 }, { 8, 284, 76, 30 }, { 8, 314, 76, 90 }, { 84, 416, 0, 26 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        panel->setSize (c.w, c.h);
        EXPECT_EQ (panel->getEnableToggle().getBounds(), c.toggle);
        // Rows are addressed by position: 0 is the type, 3 the level and 5 the DC offset.
        // Reordering the rows means changing these indices.
        EXPECT_EQ (panel->getRowLabels()[0]->getBounds(), c.typeLabel);
        EXPECT_EQ (panel->getRowControls()[0]->getBounds(), c.typeControl);
        EXPECT_EQ (panel->getRowControls()[3]->getBounds(), c.levelControl);
        EXPECT_EQ (panel->getRowControls()[5]->getBounds(), c.dcControl);
        EXPECT_EQ (panel->getCaptionLabel().getBounds(), c.caption);
        EXPECT_EQ (panel->getReadingLabel().getBounds(), c.reading);
        EXPECT_EQ (panel->getCloseButton().getBounds(), c.close);
    }
}

TEST_F (CalibrationPanelTest, CloseHintsAndStripe)
{
    int closes = 0;
    panel->onClose = [&] { ++closes; };
    panel->setSize (620, 450);
    click (panel->getCloseButton(), { 5.0f, 5.0f });
    EXPECT_EQ (closes, 1);
    // The close button must not latch: after the click it is still off.
    EXPECT_FALSE (panel->getCloseButton().getToggleState());
    panel->onClose = nullptr;
    click (panel->getCloseButton(), { 5.0f, 5.0f }); // an empty callback does nothing

    HintManager hints;
    panel->setHintManager (&hints);
    auto& control = panel->getLevelSlider();
    panel->mouseEnter (makeMouseEvent (*panel, { 300.0f, 10.0f })); // the panel's own background
    EXPECT_EQ (hints.getNumHints(), 0);
    // The event belongs to the slider but is handed to the panel, as happens when the panel
    // listens to its children. That is what tells it apart from the event on the bare background
    // above, which shows no hint.
    panel->mouseEnter (makeMouseEvent (control, { 5.0f, 5.0f }).getEventRelativeTo (&control));
    EXPECT_EQ (hints.getTopContent().label, "CLICK | DRAG");
    EXPECT_EQ (hints.getTopContent().text, "Test signal  |  Verify meters read expected levels");
    panel->mouseExit (makeMouseEvent (control, { 5.0f, 5.0f }));
    // Leaving the control has to take back the hint that entering it added, so none is left
    // behind.
    EXPECT_EQ (hints.getNumHints(), 0);

    // Renders the whole panel at its current size of 620 by 450 and samples the second pixel row
    // from the top, where the stripe lies. Each call paints afresh, so it shows the state at that
    // moment.
    const auto stripeColour = [&]
    {
        juce::Image image (juce::Image::ARGB, 620, 450, true);
        juce::Graphics g (image);
        panel->paintEntireComponent (g, false);
        return image.getPixelAt (300, 1);
    };
    EXPECT_EQ (stripeColour(), ThemePalette::surface);
    // Written on the message thread, so the panel already knows the new state when the next line
    // paints.
    setValue (processor, ParameterIDs::testSignalEnable, 1.0f);
    EXPECT_EQ (stripeColour(), juce::Colour (CalibrationPanel::kSignalOnColour));
}

TEST (CalibrationPanelBare, ATreeWithoutTheTestSignalIdsStillBuilds)
{
    BareProcessor bare;
    CalibrationPanel panel (bare.tree);
    panel.setSize (620, 450);
    // No ids means nothing to bind, and the type list stays empty too, yet construction and layout
    // have to work.
    EXPECT_EQ (panel.getNumAttachments(), 0);
    EXPECT_EQ (panel.getTypeCombo().getNumItems(), 0);
    panel.getLevelSlider().setValue (5.0); // a plain slider still works
    EXPECT_DOUBLE_EQ (panel.getLevelSlider().getValue(), 5.0);
    // The same text that the reading table expects for a type of -1.
    EXPECT_EQ (panel.getReadingLabel().getText(), "\n");
}

TEST (CalibrationPanelLifetime, ClosingWhileParametersAreAutomatedIsClean)
{
    // Run under AddressSanitizer: a panel deleted while a host thread keeps
    // writing the parameters must leave no update pending on freed controls.
    OrvantaAudioProcessor processor;
    // Atomic because the host thread reads it while this thread clears it.
    std::atomic<bool> running { true };
    std::thread host ([&]
                      {
                          const char* ids[] = { ParameterIDs::testSignalEnable,  ParameterIDs::testSignalType,
                                                ParameterIDs::testSignalFreq,    ParameterIDs::testSignalLevelDb,
                                                ParameterIDs::testSignalStereoMode, ParameterIDs::testSignalSweepRate,
                                                ParameterIDs::testSignalDcOffset };
                          // The fixed seed repeats the same sequence of values in each run; only
                          // the timing between the threads varies.
                          juce::Random random (3);
                          while (running.load())
                              for (const auto* id : ids)
                                  processor.getParameters().getParameter (id)->setValueNotifyingHost (random.nextFloat());
                      });
    // Twenty rounds of building and deleting give the writes many chances to fall at an awkward
    // moment in a panel's life.
    for (int i = 0; i < 20; ++i)
    {
        auto panel = std::make_unique<CalibrationPanel> (processor.getParameters());
        // Lets the running writes reach a live panel, so it is deleted in the middle of real
        // traffic and not while idle.
        pumpMessages (5);
        panel.reset();
        // Runs whatever is still queued after the deletion. An update that still pointed at the
        // panel would touch freed memory here.
        pumpMessages (2);
    }
    // Cleared before the join, as the thread loops until it sees this. The join in turn has to
    // come before the processor goes out of scope, because the thread writes to its parameters.
    running = false;
    host.join();
    pumpMessages (10);
    // There is no value to compare: the test passes if it gets here without a crash or a sanitizer
    // report.
    SUCCEED();
}

} // namespace orvanta::test
