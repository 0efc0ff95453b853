/*
 * Opens the whole editor on a real processor and checks how its views, side panels and reference
 * strip are laid out, stored and fed. Settings are written before the editor is opened, because it
 * takes them over as it is built, and what it saves on closing is read after it has closed. In
 * between, the tests call the editor's setters, callbacks and timer directly. Reference files
 * finish loading later, so those tests tick the strip until the result arrives. Expected bounds
 * are for an editor of 1100 x 600 at scale 1.
 */
#include "editor/OrvantaAudioProcessorEditor.h"

#include "services/SettingsStore.h"
#include "support/UiTestHelpers.h"
#include "views/ReferenceTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>

namespace orvanta::test
{

namespace
{
// Starts and ends each test without a settings file, so stored values cannot leak between tests.
// The base class is there for the palette, which the theme test changes for the whole process.
class EditorViewsTest : public PaletteRestoringTest
{
protected:
    void SetUp() override { SettingsStore::getSettingsFile().deleteFile(); }

    void TearDown() override
    {
        // Closing comes first because the editor stores panel widths and flags as it closes;
        // deleting the file before that would let it be written again.
        close();
        SettingsStore::getSettingsFile().deleteFile();
        PaletteRestoringTest::TearDown();
    }

    // Needs the previous editor closed. Otherwise createEditorIfNeeded would hand back the same
    // object, and reset would delete it while still holding its address.
    OrvantaAudioProcessorEditor& open()
    {
        editor.reset (dynamic_cast<OrvantaAudioProcessorEditor*> (processor.createEditorIfNeeded()));
        return *editor;
    }

    // Does nothing without an editor, so a test may close its own and TearDown can call this
    // again. The processor is told before the editor is deleted, so that it keeps no pointer to it
    // and can create another.
    void close()
    {
        if (editor == nullptr)
            return;
        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }

    // Writes one raw key to the settings and saves it at once, so that an editor opened afterwards
    // finds it. Using the key itself also ties the tests to the names in the settings file.
    static void store (const char* key, const juce::var& value)
    {
        auto access = SettingsStore::open();
        access->setValue (key, value);
        access->saveIfNeeded();
    }

    // Outlives each editor opened on it, which lets a test look at the processor after close() and
    // open a second editor on the same one.
    OrvantaAudioProcessor processor;
    std::unique_ptr<OrvantaAudioProcessorEditor> editor;
};

using R = juce::Rectangle<int>;
} // namespace

// Three views for the analysis feed and the comparison signal, the stereo
// panel on the monitor feed, the loudness panel on the analysis feed; all of
// them gone from the registry once the editor closed.
TEST_F (EditorViewsTest, EveryViewIsASinkWhileTheEditorLives)
{
    // The registry belongs to the processor, so this reference is still good after the editor has
    // closed. Five audio sinks are the three views and the two panels; three ghost sinks are the
    // views alone.
    auto& e = open();
    auto& registry = processor.getSinkRegistry();
    EXPECT_EQ (registry.getNumAudioSinks(), 5);
    EXPECT_EQ (registry.getNumGhostSinks(), 3);

    // Being registered does not depend on being visible: all five sinks are counted above although
    // only the spectrum is shown.
    EXPECT_TRUE (e.getSpectrumAnalyzer().isVisible());
    EXPECT_FALSE (e.getOscilloscopeView().isVisible());
    EXPECT_FALSE (e.getWaterfallView().isVisible());
    EXPECT_FALSE (e.getStereoPanel().isVisible());
    EXPECT_FALSE (e.getLufsPanel().isVisible());
    EXPECT_FALSE (e.getReferencePanel().isVisible());
    // The casts give the list a single element type, which a braced list in a range-for needs.
    for (auto* child : { (juce::Component*) &e.getOscilloscopeView(), (juce::Component*) &e.getWaterfallView(),
                         (juce::Component*) &e.getStereoPanel(), (juce::Component*) &e.getLufsPanel(),
                         (juce::Component*) &e.getReferencePanel(), (juce::Component*) &e.getHintBar() })
        EXPECT_EQ (child->getParentComponent(), &e.getContentRoot());
    EXPECT_EQ (e.getOscilloscopeView().hintManager, &e.getHintManager());
    EXPECT_EQ (e.getWaterfallView().hintManager, &e.getHintManager());

    // The processor lives on, so a sink left in the registry would point to a deleted view.
    close();
    EXPECT_EQ (registry.getNumAudioSinks(), 0);
    EXPECT_EQ (registry.getNumGhostSinks(), 0);
}

TEST_F (EditorViewsTest, EachViewModeShowsItsViewInTheMainArea)
{
    auto& e = open();
    struct Case
    {
        ViewMode mode;
        juce::Component* view;
        // Whether the hint bar's FFT pill is shown, which is the case for the spectrum alone.
        bool pills;
    };
    // The spectrum is the view at start, so it comes last: each setViewMode call in the loop is
    // then a real change.
    const Case cases[] = {
        { ViewMode::Oscilloscope, &e.getOscilloscopeView(), false },
        { ViewMode::Waterfall, &e.getWaterfallView(), false },
        { ViewMode::Spectrum, &e.getSpectrumAnalyzer(), true },
    };
    for (const auto& c : cases)
    {
        e.setViewMode (c.mode);
        EXPECT_TRUE (c.view->isVisible()) << (int) c.mode;
        // 12 pixels are left free on both sides: 12 + 1076 + 12 = 1100. The area ends at 40 + 484
        // = 524.
        EXPECT_EQ (c.view->getBounds(), R (12, 40, 1076, 484)) << (int) c.mode;
        EXPECT_EQ (e.getHintBar().fftPill.isVisible(), c.pills) << (int) c.mode;
        for (const auto& other : cases)
            if (other.view != c.view)
                EXPECT_FALSE (other.view->isVisible()) << (int) c.mode;
    }

    // Full screen gives every view the whole area above the hint bar.
    e.setFullscreen (true);
    // Two of the three are hidden at this point, so hidden views must be laid out as well. The
    // height of 576 leaves 24 of the 600 pixels for the hint bar.
    for (const auto& c : cases)
        EXPECT_EQ (c.view->getBounds(), R (0, 0, 1100, 576));
}

// Both flags may be stored as true; the stereo panel then wins and the loudness panel stays
// hidden.
TEST_F (EditorViewsTest, TheSideColumnShowsAtMostOnePanelAtStart)
{
    struct Case
    {
        bool metering, lufs;
        bool stereoShown, lufsShown;
    };
    for (const auto c : { Case { false, false, false, false }, Case { true, false, true, false },
                          Case { false, true, false, true }, Case { true, true, true, false } })
    {
        // Both keys are written on every turn, because closing the previous editor has stored its
        // own flags.
        store ("meteringVisible", c.metering);
        store ("lufsVisible", c.lufs);
        auto& e = open();
        EXPECT_EQ (e.getStereoPanel().isVisible(), c.stereoShown) << c.metering << c.lufs;
        EXPECT_EQ (e.getLufsPanel().isVisible(), c.lufsShown) << c.metering << c.lufs;
        EXPECT_EQ (e.getPanelDivider().isVisible(), c.stereoShown || c.lufsShown);
        // The panel ends at 908 + 180 = 1088, the right edge of the main area.
        if (c.stereoShown)
            EXPECT_EQ (e.getStereoPanel().getBounds(), R (908, 40, 180, 484));
        if (c.lufsShown)
            EXPECT_EQ (e.getLufsPanel().getBounds(), R (908, 40, 180, 484));
        // 1076 less the panel's 180 leaves 896, and 5 more lie between view and panel: the view
        // ends at 12 + 891 = 903 and the panel starts at 908.
        EXPECT_EQ (e.getSpectrumAnalyzer().getWidth(), c.stereoShown || c.lufsShown ? 891 : 1076);
        close();
    }

    // The divider widens the shown panel; closing stores width and flags.
    store ("meteringVisible", true);
    auto& e = open();
    // A positive distance widens the panel to the left: 180 + 40 = 220, and the left edge moves
    // from 908 to 868 while the right edge stays at 1088.
    e.getPanelDivider().onDrag (40.0f);
    EXPECT_EQ (e.getStereoPanel().getBounds(), R (868, 40, 220, 484));
    close();
    auto access = SettingsStore::open();
    EXPECT_EQ (access->getIntValue ("meteringPanelW"), 220);
    EXPECT_TRUE (access->getBoolValue ("meteringVisible"));
    // The fallback is true, so this passes only if false was really stored; a missing key would
    // fail.
    EXPECT_FALSE (access->getBoolValue ("lufsVisible", true));
}

// The STEREO and LUFS switches: one panel at a time, the divider with them.
TEST_F (EditorViewsTest, ShowingOneSidePanelHidesTheOther)
{
    auto& e = open();
    struct Step
    {
        bool lufsSwitch; // else the stereo switch
        bool on;
        bool stereoShown, lufsShown;
    };
    // Switching one panel on replaces the other. Switching it off leaves the column empty: the
    // third step does not bring back the stereo panel that the second one replaced.
    const Step steps[] = {
        { false, true, true, false }, { true, true, false, true },  { true, false, false, false },
        { true, true, false, true },  { false, true, true, false }, { false, false, false, false },
    };
    for (const auto& step : steps)
    {
        if (step.lufsSwitch)
            e.setLufsPanelShown (step.on);
        else
            e.setStereoPanelShown (step.on);
        EXPECT_EQ (e.getStereoPanel().isVisible(), step.stereoShown);
        EXPECT_EQ (e.getLufsPanel().isVisible(), step.lufsShown);
        // The editor's own answer is checked beside the component's visibility, so the two cannot
        // drift apart.
        EXPECT_EQ (e.isStereoPanelShown(), step.stereoShown);
        EXPECT_EQ (e.isLufsPanelShown(), step.lufsShown);
        EXPECT_EQ (e.getPanelDivider().isVisible(), step.stereoShown || step.lufsShown);
        EXPECT_EQ (e.getSpectrumAnalyzer().getWidth(), step.stereoShown || step.lufsShown ? 891 : 1076);
    }
}

// Covers both directions: stored keys reach the panels, the views and the processor on opening,
// and the panel's callbacks write changes back.
TEST_F (EditorViewsTest, TheMeterPanelsTakeTheirStoredSettingsAndStoreTheirChanges)
{
    store ("lufsRelative", true);
    store ("lufsScaleMin", -30.0);
    store ("lufsScaleMax", 0.0);
    store ("lufsTarget", -14.0);
    store ("goniometerMode", 1);
    store ("lufsResetOnPlay", true);
    store ("displayBrightness", 3.0);
    auto& e = open();
    auto& lufs = e.getLufsPanel();
    EXPECT_TRUE (lufs.isRelativeMode());
    EXPECT_FLOAT_EQ (lufs.getScaleMin(), -30.0f);
    EXPECT_FLOAT_EQ (lufs.getScaleMax(), 0.0f);
    EXPECT_FLOAT_EQ (lufs.getTarget(), -14.0f);
    EXPECT_EQ (e.getStereoPanel().getGoniometerMode(), GoniometerMode::Polar);
    EXPECT_TRUE (processor.resetLoudnessOnPlay.load());
    // Each view clamps the stored brightness to its own range.
    EXPECT_FLOAT_EQ (e.getSpectrumAnalyzer().getBrightness(), 2.0f);
    EXPECT_FLOAT_EQ (e.getOscilloscopeView().getBrightness(), 2.0f);
    EXPECT_FLOAT_EQ (e.getWaterfallView().brightness, 2.0f);

    // Calling an empty std::function throws, so both callbacks are checked before use.
    ASSERT_NE (lufs.onRelativeModeChanged, nullptr);
    ASSERT_NE (lufs.onTargetChanged, nullptr);
    lufs.onRelativeModeChanged (false);
    lufs.onTargetChanged (-9.5f);
    EXPECT_FALSE (SettingsStore::getLufsRelative());
    // Starts at a value other than the expected one, so the check passes only if the load filled
    // it in.
    float target = 0.0f;
    SettingsStore::loadLufsTarget (target);
    EXPECT_FLOAT_EQ (target, -9.5f);
}

TEST_F (EditorViewsTest, TheOscilloscopeTakesTheSpectrumsTraceColoursInEveryTheme)
{
    auto& e = open();
    for (const int theme : { ThemePalette::kDark, ThemePalette::kLight, ThemePalette::kBalanced })
    {
        setTheme (theme);
        // Changing the palette is followed by this call so that the open editor takes over the new
        // colours.
        e.refreshTheme();
        EXPECT_EQ (e.getOscilloscopeView().getPrimaryColour(), e.getSpectrumAnalyzer().getMidColour()) << theme;
        EXPECT_EQ (e.getOscilloscopeView().getSecondaryColour(), e.getSpectrumAnalyzer().getSideColour()) << theme;
        // Without this line the test would also pass if both views had kept the same outdated
        // colour; the palette is the fixed point.
        EXPECT_EQ (e.getSpectrumAnalyzer().getMidColour(), ThemePalette::primary) << theme;
    }
}

//==============================================================================
TEST_F (EditorViewsTest, ADroppedAudioFileLoadsAsTheReferenceAndOpensTheStrip)
{
    TemporaryFolder files;
    const auto text = files["notes.txt"];
    ASSERT_TRUE (text.replaceWithText ("not audio"));
    const auto wav = files["mix.wav"];
    ASSERT_TRUE (writeSineWav (wav, 1.0));
    // Opening a pipe for reading normally blocks until something opens it for writing. The file
    // type has to be checked, as the name alone would let this one through and could hang the
    // editor.
    const auto pipe = files["pipe.wav"];
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);

    auto& e = open();
    auto& strip = e.getReferencePanel();

    // Nothing usable: nothing happens.
    EXPECT_FALSE (e.isInterestedInFileDrag ({ text.getFullPathName() }));
    EXPECT_FALSE (e.isInterestedInFileDrag ({ pipe.getFullPathName() })) << "a pipe named like audio";
    // Called although the drag was refused, so the drop has to filter the files itself.
    e.filesDropped ({ text.getFullPathName(), pipe.getFullPathName() }, 10, 10);
    EXPECT_FALSE (e.isReferencePanelShown());
    EXPECT_FALSE (strip.isVisible());
    EXPECT_TRUE (strip.getFilePath().isEmpty());

    // A text file and a WAV file: the WAV loads and the strip opens.
    EXPECT_TRUE (e.isInterestedInFileDrag ({ text.getFullPathName(), wav.getFullPathName() }));
    // Set beforehand to show that a drop clears it. If it stayed true, the load would count as a
    // restored one and leave the source as it was.
    strip.loadedFromState = true;
    e.filesDropped ({ text.getFullPathName(), wav.getFullPathName() }, 10, 10);
    EXPECT_TRUE (e.isReferencePanelShown());
    EXPECT_TRUE (strip.isVisible());
    // The strip takes the bottom 56 pixels of the main area: 468 + 56 = 524.
    EXPECT_EQ (strip.getBounds(), R (12, 468, 1076, 56));
    EXPECT_EQ (strip.getFilePath(), wav.getFullPathName());
    EXPECT_FALSE (strip.loadedFromState);

    // The user's load makes the file the source.
    processor.referenceSource = ReferenceSource::Sidechain;
    // Loading ends some ticks after the drop, so the sidechain chosen just above is still in
    // effect until then and the change to File must come from the finished load.
    ASSERT_TRUE (tickUntil (strip, [&] { return strip.isReferenceLoaded(); }));
    EXPECT_EQ (processor.referenceSource.load(), ReferenceSource::File);

    // The strip's close button hides it again.
    ASSERT_NE (strip.onClose, nullptr);
    strip.onClose();
    EXPECT_FALSE (e.isReferencePanelShown());
    EXPECT_FALSE (strip.isVisible());
}

// Calls the strip's load callback by hand for three cases: a restored file that loaded, a user's
// file that failed, and a user's file that loaded. The last alone may change the source to the
// file.
TEST_F (EditorViewsTest, ARestoredReferenceKeepsTheSavedSource)
{
    auto& e = open();
    auto& strip = e.getReferencePanel();
    ASSERT_NE (strip.onReferenceLoaded, nullptr);
    processor.referenceSource = ReferenceSource::Sidechain;
    strip.loadedFromState = true;
    strip.onReferenceLoaded (true);
    EXPECT_EQ (processor.referenceSource.load(), ReferenceSource::Sidechain);
    strip.loadedFromState = false;
    strip.onReferenceLoaded (false);
    EXPECT_EQ (processor.referenceSource.load(), ReferenceSource::Sidechain);
    strip.onReferenceLoaded (true);
    EXPECT_EQ (processor.referenceSource.load(), ReferenceSource::File);

    // The strip has the processor's rate and listening flag without a timer tick in between.
    EXPECT_DOUBLE_EQ (strip.getSampleRate(), processor.getSampleRate());
    processor.referenceListening = true;
    EXPECT_TRUE (strip.isAuditioning());
    processor.referenceListening = false;
}

// The timer keeps the strip's source buttons and its playback buffer in step
// with the processor: the source in effect, and the loop at a new host rate.
TEST_F (EditorViewsTest, TheTimerFollowsTheSourceAndTheHostRate)
{
    TemporaryFolder files;
    const auto wav = files["reference.wav"];
    ASSERT_TRUE (writeSineWav (wav, 1.0, 48000.0));
    // Both calls are needed, as a JUCE host makes them: this one sets the rate that getSampleRate
    // reports, and prepareToPlay alone would not change it.
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    processor.prepareToPlay (48000.0, 512);

    auto& e = open();
    auto& strip = e.getReferencePanel();
    e.filesDropped ({ wav.getFullPathName() }, 1, 1);
    // Waits for the player's own buffer, which is what the source decision and the length below
    // depend on.
    ASSERT_TRUE (tickUntil (strip, [&] { return processor.referencePlayer.getLength() > 0; }));
    const int length = processor.referencePlayer.getLength();
    // The playback buffer arrives after the file's analysis: the next tick
    // shows the file as the source.
    EXPECT_TRUE (e.isReferenceFileTheSource());
    // The processor already counts the file as the source; the tick is what brings the strip's
    // buttons in line.
    e.timerCallback();
    EXPECT_TRUE (strip.getFileButton().getToggleState());
    EXPECT_FALSE (strip.getSidechainButton().getToggleState());

    // A sidechain appears while the sidechain is the chosen source.
    processor.referenceSource = ReferenceSource::Sidechain;
    // The sidechain takes effect when it is both chosen and active, so both are set before the
    // tick.
    processor.sidechainActive = true;
    e.timerCallback();
    EXPECT_FALSE (e.isReferenceFileTheSource());
    EXPECT_TRUE (strip.getSidechainButton().getToggleState());
    EXPECT_TRUE (strip.getSidechainButton().isEnabled());
    EXPECT_FALSE (strip.getFileButton().getToggleState());

    // It goes away again: the file is the source once more.
    processor.sidechainActive = false;
    // The chosen source is still Sidechain here. With no signal there, the file steps in and the
    // button is disabled, but the choice is not what changed.
    e.timerCallback();
    EXPECT_TRUE (strip.getFileButton().getToggleState());
    EXPECT_FALSE (strip.getSidechainButton().isEnabled());

    // The host changes its rate: the loop is decoded again at the new rate.
    processor.setRateAndBufferSizeDetails (96000.0, 512);
    processor.prepareToPlay (96000.0, 512);
    // The tick notices the new rate, and the ticks that follow wait for the decoded buffer. The
    // same stretch of time at 96000 instead of 48000 has twice the samples.
    e.timerCallback();
    EXPECT_TRUE (tickUntil (strip, [&] { return processor.referencePlayer.getLength() == 2 * length; }))
        << processor.referencePlayer.getLength() << " samples, " << length << " before";
}

// Listening to a playing reference replaces the input; once the editor is
// closed the reference is silent and the input is heard again.
TEST_F (EditorViewsTest, ClosingTheEditorSilencesTheReference)
{
    TemporaryFolder files;
    const auto wav = files["reference.wav"];
    ASSERT_TRUE (writeSineWav (wav, 2.0, 48000.0, 0.5f));

    processor.setRateAndBufferSizeDetails (48000.0, 512);
    processor.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> block (processor.getTotalNumInputChannels(), 512);
    juce::MidiBuffer midi;
    // Runs one block and returns the peak of its first channel. The buffer is processed in place,
    // so it is cleared each time; otherwise the last output would come back as input and a peak
    // would prove nothing.
    const auto outputPeak = [&] {
        block.clear();
        processor.processBlock (block, midi);
        return block.getMagnitude (0, 0, 512);
    };

    auto& e = open();
    auto& strip = e.getReferencePanel();
    e.filesDropped ({ wav.getFullPathName() }, 1, 1);
    ASSERT_TRUE (tickUntil (strip, [&] { return processor.referencePlayer.getLength() > 0; }));

    // Listening with the file as the source starts its playback.
    e.setReferenceListening (true);
    EXPECT_TRUE (strip.isPlaying());
    EXPECT_TRUE (e.getSpectrumAnalyzer().isListening());
    float heard = 0.0f;
    // Takes the highest peak of 20 blocks, 10240 samples or about 0.21 s at 48000, so that a quiet
    // first block does not matter. The limit of 0.1 lies well below the 0.5 given to the sine.
    for (int i = 0; i < 20; ++i)
        heard = juce::jmax (heard, outputPeak());
    EXPECT_GT (heard, 0.1f) << "the reference is heard in place of the silent input";

    // The processor goes on running without an editor, as it does in a host, so closing has to end
    // the listening by itself.
    close();
    EXPECT_FALSE (processor.referenceListening.load());
    float after = 0.0f;
    for (int i = 0; i < 20; ++i)
        after = juce::jmax (after, outputPeak());
    // Exactly zero, since the input is cleared and nothing may be added to it. The maximum
    // includes the very first block after closing, so not even a short tail of the reference is
    // allowed.
    EXPECT_EQ (after, 0.0f);
}

} // namespace orvanta::test
