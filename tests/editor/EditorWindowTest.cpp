/*
 * Opens the plug-in editor against a settings file whose contents the test controls, then checks
 * the window size, scale, layout, hints and stored settings. Most tests follow one path: raw texts
 * go into the file, an editor opens and reads them, the test drives it, and closing writes the
 * window values back. The file is shared by the whole process, so the fixture deletes it around
 * each test, and a test that reads window sizes back must close its editor first. Sizes come in
 * two units: stored sizes and child layouts are logical pixels, while the window itself measures
 * logical pixels times the UI scale.
 */
#include "editor/OrvantaAudioProcessorEditor.h"

#include "services/SettingsStore.h"
#include "support/OpenEditor.h"
#include "support/UiTestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

namespace orvanta::test
{

namespace
{
/** Writes raw texts into the settings file; nullopt removes the key. */
void storeRaw (const char* key, std::optional<juce::String> value)
{
    auto access = SettingsStore::open();
    if (value)
        access->setValue (key, *value);
    else
        access->removeValue (key);
    // The text has to be in the file before a test opens an editor, so the save is made here and
    // not left for later.
    access->saveIfNeeded();
}

// Gives the stored text unconverted, so tests compare what was really written. A missing key gives
// an empty string, which fails a comparison with an expected value.
juce::String readRaw (const char* key)
{
    auto access = SettingsStore::open();
    return access->getValue (key);
}

// Starts each test without a settings file, so an editor opens with its defaults unless the test
// stores something first. The file is deleted again afterwards because a closing editor writes
// one.
class EditorWindowTest : public PaletteRestoringTest
{
protected:
    void SetUp() override { SettingsStore::getSettingsFile().deleteFile(); }
    void TearDown() override
    {
        SettingsStore::getSettingsFile().deleteFile();
        PaletteRestoringTest::TearDown();
    }
};
} // namespace

// The stored window settings against the window that opens.
TEST_F (EditorWindowTest, OpensAtTheSavedSizeAndScaleWithinTheirLimits)
{
    using Text = std::optional<juce::String>;
    // The three texts are what the file holds, nullopt meaning no such key. The expected width and
    // height are window pixels, already multiplied by the expected scale.
    struct Case
    {
        const char* name;
        Text width, height, scale;
        float expectedScale;
        int expectedWidth, expectedHeight;
    };
    // The stored size is clamped to 1100..2200 by 600..1200 in logical pixels first and scaled
    // afterwards: 800 by 2000 at 1.5 becomes 1100 by 1200, then 1650 by 1800. A positive scale out
    // of range is clamped to 0.5 or 2, but zero, "nan" and plain text fall back to 1. Text as a
    // size ends at the minimum: 1100 by 600 at 1.25 is 1375 by 750.
    const Case cases[] = {
        { "no settings file", {}, {}, {}, 1.0f, 1100, 600 },
        { "saved size", Text ("1300"), Text ("700"), {}, 1.0f, 1300, 700 },
        { "clamped size at scale 1.5", Text ("800"), Text ("2000"), Text ("1.5"), 1.5f, 1650, 1800 },
        { "too large", Text ("5000"), Text ("5000"), Text ("1.0"), 1.0f, 2200, 1200 },
        { "scale below 0.5", {}, {}, Text ("0.2"), 0.5f, 550, 300 },
        { "scale above 2", {}, {}, Text ("3"), 2.0f, 2200, 1200 },
        { "scale not a number", {}, {}, Text ("nan"), 1.0f, 1100, 600 },
        { "scale is text", {}, {}, Text ("abc"), 1.0f, 1100, 600 },
        { "scale 0", {}, {}, Text ("0"), 1.0f, 1100, 600 },
        { "size is text", Text ("wide"), Text ("-"), Text ("1.25"), 1.25f, 1375, 750 },
    };

    for (const auto& c : cases)
    {
        // The editor of the previous round wrote its own size on closing, so the file has to go
        // before the next case.
        SettingsStore::getSettingsFile().deleteFile();
        // The first case must meet a missing file, so the store is not even opened for it.
        if (c.width || c.height || c.scale)
        {
            storeRaw ("editorWidth", c.width);
            storeRaw ("editorHeight", c.height);
            storeRaw ("uiScale", c.scale);
        }
        OpenEditor open;
        auto& editor = *open.editor;
        EXPECT_FLOAT_EQ (editor.getUiScale(), c.expectedScale) << c.name;
        EXPECT_EQ (editor.getWidth(), c.expectedWidth) << c.name;
        EXPECT_EQ (editor.getHeight(), c.expectedHeight) << c.name;

        // The limits that the user's resizing meets grow with the scale, so the same logical range
        // holds at any scale: at 0.5 the window may be 550 to 1100 wide.
        const auto* limits = editor.getConstrainer();
        ASSERT_NE (limits, nullptr);
        EXPECT_EQ (limits->getMinimumWidth(), juce::roundToInt (1100 * c.expectedScale)) << c.name;
        EXPECT_EQ (limits->getMinimumHeight(), juce::roundToInt (600 * c.expectedScale)) << c.name;
        EXPECT_EQ (limits->getMaximumWidth(), juce::roundToInt (2200 * c.expectedScale)) << c.name;
        EXPECT_EQ (limits->getMaximumHeight(), juce::roundToInt (1200 * c.expectedScale)) << c.name;

        // The content root keeps the logical size and is magnified by the scale.
        auto& root = editor.getContentRoot();
        EXPECT_EQ (root.getComponentID(), "orvanta.contentRoot");
        // Index 0 is the back of the child order, so other direct children of the editor are drawn
        // over the content root.
        EXPECT_EQ (editor.getIndexOfChildComponent (&root), 0);
        // Dividing by the scale undoes the magnification: 1650 / 1.5 gives 1100 again, and 1375 /
        // 1.25 does too.
        EXPECT_EQ (root.getWidth(), juce::roundToInt ((float) c.expectedWidth / c.expectedScale)) << c.name;
        EXPECT_EQ (root.getHeight(), juce::roundToInt ((float) c.expectedHeight / c.expectedScale)) << c.name;
        EXPECT_TRUE (root.getTransform() == juce::AffineTransform::scale (c.expectedScale)) << c.name;
    }
}

TEST_F (EditorWindowTest, AnUnreadableSettingsFileGivesTheDefaults)
{
    // The directory may not exist yet, and writing the broken file would then fail.
    SettingsStore::getSettingsFile().getParentDirectory().createDirectory();
    ASSERT_TRUE (SettingsStore::getSettingsFile().replaceWithText ("<not xml"));
    OpenEditor open;
    EXPECT_EQ (open.editor->getWidth(), 1100);
    EXPECT_EQ (open.editor->getHeight(), 600);
    EXPECT_FLOAT_EQ (open.editor->getUiScale(), 1.0f);
    EXPECT_EQ (open.editor->getSideColumnWidth(), 180);
}

TEST_F (EditorWindowTest, ChangingTheScaleKeepsTheLogicalSize)
{
    OpenEditor open;
    auto& editor = *open.editor;
    ASSERT_EQ (editor.getWidth(), 1100);

    // The window grows to 1100 * 1.5 = 1650 by 600 * 1.5 = 900, while the content root stays at
    // 1100 by 600 and only its transform changes.
    editor.setUiScale (1.5f);
    EXPECT_EQ (editor.getWidth(), 1650);
    EXPECT_EQ (editor.getHeight(), 900);
    EXPECT_EQ (editor.getContentRoot().getBounds(), juce::Rectangle<int> (0, 0, 1100, 600));
    EXPECT_TRUE (editor.getContentRoot().getTransform() == juce::AffineTransform::scale (1.5f));
    EXPECT_EQ (editor.getConstrainer()->getMinimumWidth(), 1650);
    EXPECT_EQ (editor.getConstrainer()->getMaximumHeight(), 1800);
    // The views are laid out in logical pixels.
    EXPECT_EQ (editor.getSpectrumAnalyzer().getBounds(), juce::Rectangle<int> (12, 40, 1076, 484));
    // The hint bar takes the bottom 24 logical pixels, 576 + 24 = 600, over the full width.
    EXPECT_EQ (editor.getHintBar().getBounds(), juce::Rectangle<int> (0, 576, 1100, 24));

    // A larger window at the new scale: the logical size follows.
    editor.setSize (1800, 1200);
    // 1800 / 1.5 = 1200 and 1200 / 1.5 = 800. This is the size that going back to scale 1 must
    // keep.
    EXPECT_EQ (editor.getContentRoot().getBounds(), juce::Rectangle<int> (0, 0, 1200, 800));
    editor.setUiScale (1.0f);
    EXPECT_EQ (editor.getWidth(), 1200);
    EXPECT_EQ (editor.getHeight(), 800);

    // Closing stores the logical size.
    editor.setUiScale (1.5f);
    // The window measures 1800 by 1200 here, but 1200 by 800 is stored. Opening multiplies the
    // stored size by the scale, so storing window pixels would enlarge the window at each
    // reopening.
    open.close();
    EXPECT_EQ (readRaw ("editorWidth"), "1200");
    EXPECT_EQ (readRaw ("editorHeight"), "800");
}

TEST_F (EditorWindowTest, ClosingWritesTheWindowAndSideColumnSettings)
{
    storeRaw ("uiScale", "1.5");
    // Above the upper limit of 320: the editor clamps it when it opens and writes the clamped
    // value back on closing.
    storeRaw ("meteringPanelW", "500");
    {
        // The inner scope destroys the editor, which writes the settings that the lines after it
        // read.
        OpenEditor open;
        EXPECT_EQ (open.editor->getSideColumnWidth(), 320);
        EXPECT_EQ (open.editor->getWidth(), 1650);
    }
    EXPECT_EQ (readRaw ("editorWidth"), "1100");
    EXPECT_EQ (readRaw ("editorHeight"), "600");
    EXPECT_EQ (readRaw ("meteringPanelW"), "320");
    // The visibility flags are stored as "0" or "1", and they are written although this test never
    // set them.
    EXPECT_EQ (readRaw ("meteringVisible"), "0");
    EXPECT_EQ (readRaw ("lufsVisible"), "0");
}

TEST_F (EditorWindowTest, TheDividerResizesTheSideColumnInLogicalPixelsWithinItsLimits)
{
    storeRaw ("uiScale", "1.5");
    OpenEditor open;
    auto& editor = *open.editor;
    auto& divider = editor.getPanelDivider();
    // Calling an empty std::function throws, so the test stops here if the editor has not
    // connected the divider.
    ASSERT_NE (divider.onDrag, nullptr);

    // Each call passes a movement, not a position, and a positive one widens the column: 30 / 1.5
    // = 20, so 180 becomes 200. The next, -15 / 1.5 = -10, gives 190.
    divider.onDrag (30.0f); // 30 screen pixels to the left at scale 1.5
    EXPECT_EQ (editor.getSideColumnWidth(), 200);
    divider.onDrag (-15.0f);
    EXPECT_EQ (editor.getSideColumnWidth(), 190);
    divider.onDrag (210.0f); // would give 330
    EXPECT_EQ (editor.getSideColumnWidth(), 320);
    // -400 / 1.5 is about -267, which would leave 53 of the 320, so the lower limit of 160
    // applies.
    divider.onDrag (-400.0f);
    EXPECT_EQ (editor.getSideColumnWidth(), 160);
}

TEST_F (EditorWindowTest, FullscreenLeavesTheViewAndTheHintBar)
{
    OpenEditor open;
    auto& editor = *open.editor;
    auto& spectrum = editor.getSpectrumAnalyzer();

    // The spectrum's FS button switches it.
    spectrum.getFullscreenButton().triggerClick();
    // triggerClick only posts a message, so the message loop has to run briefly before the click
    // takes effect.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    ASSERT_TRUE (editor.isFullscreen());
    // The spectrum loses its margins and the space above it, but ends at 576, where the hint bar
    // begins.
    EXPECT_EQ (spectrum.getBounds(), juce::Rectangle<int> (0, 0, 1100, 576));
    EXPECT_EQ (editor.getHintBar().getBounds(), juce::Rectangle<int> (0, 576, 1100, 24));

    editor.setFullscreen (false);
    EXPECT_EQ (spectrum.getBounds(), juce::Rectangle<int> (12, 40, 1076, 484));
}

//==============================================================================
TEST (EditorHintPillsTest, NearestPresetIndices)
{
    struct Case
    {
        float value;
        int expected;
    };
    // A preset matches only within the tolerance: 0.8505 is 0.0005 from 0.85 and gives 1. Without
    // a match the result is the fixed index 2, not the closest preset: 0.5 lies nearest to 0.85
    // but still gives 2.
    for (const auto c : { Case { 0.0f, 0 }, Case { 0.85f, 1 }, Case { 0.95f, 2 }, Case { 0.99f, 3 },
                          Case { 0.95001f, 2 }, Case { 0.9f, 2 }, Case { 0.8505f, 1 }, Case { 0.5f, 2 } })
        EXPECT_EQ (nearestDecayIndex (c.value, 0.001f), c.expected) << c.value;
    // The same rule with 0 as the fallback: 4.505 is within 0.01 of 4.5 and gives 3, while 2.0
    // matches nothing and gives 0 although 1.5 is closest.
    for (const auto c : { Case { 0.0f, 0 }, Case { 1.5f, 1 }, Case { 3.0f, 2 }, Case { 4.5f, 3 }, Case { 6.0f, 4 },
                          Case { 2.0f, 0 }, Case { 4.505f, 3 }, Case { -3.0f, 0 } })
        EXPECT_EQ (nearestSlopeIndex (c.value, 0.01f), c.expected) << c.value;
}

// Each pill's choice reaches the spectrum and the settings file; a new editor
// selects the pills from what was saved.
TEST_F (EditorWindowTest, TheHintBarPillsDriveTheSpectrumAndSaveTheirSettings)
{
    struct Case
    {
        // A pointer to member names the pill without tying it to one hint bar, so the same table
        // serves the first editor and the reopened one.
        DropdownPill HintBar::*pill;
        int index;
        const char* key;
        juce::String stored;
    };
    const Case cases[] = {
        { &HintBar::fftPill, 5, "fftOrder", "13" },
        { &HintBar::overlapPill, 3, "overlapFactor", "16" },
        { &HintBar::decayPill, 3, "curveDecay", "0.99" },
        { &HintBar::slopePill, 2, "slopeDb", "3.0" },
        { &HintBar::smoothingPill, 2, "smoothingMode", "2" },
    };
    {
        OpenEditor open;
        auto& editor = *open.editor;
        auto& bar = editor.getHintBar();
        for (const auto& c : cases)
        {
            auto& pill = bar.*(c.pill);
            ASSERT_NE (pill.onChange, nullptr) << c.key;
            // Menu results count from 1, as a popup menu reports 0 when it is dismissed without a
            // choice. Index 5 therefore arrives as 6.
            DropdownPill::handleMenuResult (&pill, c.index + 1);
            EXPECT_EQ (pill.getSelectedIndex(), c.index) << c.key;
            // Read while the editor is still open, so a choice must be saved at once and not on
            // closing. The values are compared as numbers because a float such as 0.99 may be
            // written with more digits.
            EXPECT_NEAR (readRaw (c.key).getDoubleValue(), c.stored.getDoubleValue(), 1.0e-6) << c.key;
        }
        const auto& spectrum = editor.getSpectrumAnalyzer();
        EXPECT_EQ (spectrum.getFftOrder(), 13);
        EXPECT_EQ (spectrum.getOverlapFactor(), 16);
        EXPECT_FLOAT_EQ (spectrum.getCurveDecay(), 0.99f);
        EXPECT_FLOAT_EQ (spectrum.getSlopeDb(), 3.0f);
        EXPECT_EQ (spectrum.getSmoothingMode(), 2);
    }

    // The first editor is gone by now, so these selections can only come from the saved settings.
    OpenEditor reopened;
    auto& bar = reopened.editor->getHintBar();
    for (const auto& c : cases)
        EXPECT_EQ ((bar.*(c.pill)).getSelectedIndex(), c.index) << c.key;
}

TEST_F (EditorWindowTest, TheHintBarShowsTheTopHintAndThePillsOnlyWithTheSpectrum)
{
    OpenEditor open;
    auto& editor = *open.editor;
    auto& bar = editor.getHintBar();
    EXPECT_EQ (bar.getHint().label, "HOVER");
    EXPECT_EQ (bar.getHint().text, "To see tooltips");

    // The returned handles keep the hints registered, and resetting one withdraws its hint. The
    // notice is added between two hovers, so its place at the top comes from its priority and not
    // from the order.
    auto hover = editor.getHintManager().addHint ("CLICK", "hover help", HintManager::kHoverPriority);
    auto notice = editor.getHintManager().addHint ("SAVED", "a notice", HintManager::kNoticePriority);
    auto later = editor.getHintManager().addHint ("KEY", "another hover", HintManager::kHoverPriority);
    EXPECT_EQ (bar.getHint().label, "SAVED");
    notice.reset();
    EXPECT_EQ (bar.getHint().label, "CLICK") << "the first registered among equals";
    hover.reset();
    later.reset();
    EXPECT_EQ (bar.getHint().label, "HOVER");

    EXPECT_TRUE (bar.fftPill.isVisible());
    editor.setViewMode (ViewMode::Oscilloscope);
    EXPECT_FALSE (bar.fftPill.isVisible());
    EXPECT_FALSE (bar.smoothingPill.isVisible());
    EXPECT_FALSE (editor.getSpectrumAnalyzer().isVisible());
    editor.setViewMode (ViewMode::Spectrum);
    EXPECT_TRUE (bar.fftPill.isVisible());
    EXPECT_TRUE (editor.getSpectrumAnalyzer().isVisible());
}

//==============================================================================
// Closing while the audio thread runs: every sink is gone from the registry
// before the views die, listening stops, the settings are written.
TEST_F (EditorWindowTest, ClosingWhileTheAudioThreadRunsLeavesNoSinkBehind)
{
    OrvantaAudioProcessor processor;
    // The rate and block size are set before prepareToPlay, and both before the thread starts, so
    // no block reaches an unprepared processor.
    processor.setRateAndBufferSizeDetails (48000.0, 256);
    processor.prepareToPlay (48000.0, 256);

    // The two threads share these: the test clears running to end the loop, and the audio thread
    // counts finished blocks so that the test can wait for real progress instead of a fixed time.
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&] {
        juce::AudioBuffer<float> block (processor.getTotalNumInputChannels(), 256);
        juce::MidiBuffer midi;
        float phase = 0.0f;
        while (running.load())
        {
            // processBlock works in place, so the input is written afresh for each block.
            for (int ch = 0; ch < block.getNumChannels(); ++ch)
                for (int s = 0; s < 256; ++s)
                    block.setSample (ch, s, 0.3f * std::sin (phase + 0.07f * (float) s));
            // Moves on by exactly one block, so the sine continues without a jump at the block
            // boundary.
            phase += 0.07f * 256.0f;
            processor.processBlock (block, midi);
            blocks.fetch_add (1);
        }
    });

    for (int round = 0; round < 3; ++round)
    {
        // createEditorIfNeeded hands back an editor that is still active, so each round must
        // finish its own before the next can get a new one.
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        auto* orvantaEditor = dynamic_cast<OrvantaAudioProcessorEditor*> (editor.get());
        ASSERT_NE (orvantaEditor, nullptr);
        EXPECT_GE (processor.getSinkRegistry().getNumAudioSinks(), 1);
        EXPECT_GE (processor.getSinkRegistry().getNumGhostSinks(), 1);
        orvantaEditor->setReferenceListening (true);
        EXPECT_TRUE (orvantaEditor->getSpectrumAnalyzer().isListening());

        // Twenty more blocks must finish while the sinks are registered, so the close that follows
        // meets a thread that is really using them.
        const int before = blocks.load();
        while (blocks.load() < before + 20)
            std::this_thread::yield();
        // The test runs no message loop, so the timer's work is done by hand.
        orvantaEditor->getSpectrumAnalyzer().timerCallback();

        // JUCE expects this call before the editor is destroyed, since the processor would
        // otherwise keep pointing at it.
        processor.editorBeingDeleted (editor.get());
        editor.reset();
        EXPECT_EQ (processor.getSinkRegistry().getNumAudioSinks(), 0);
        EXPECT_EQ (processor.getSinkRegistry().getNumGhostSinks(), 0);
        EXPECT_FALSE (processor.referenceListening.load());
    }

    // Audio runs on after the last close, so a sink left behind would still be called here.
    const int after = blocks.load();
    while (blocks.load() < after + 20)
        std::this_thread::yield();
    // The thread uses the processor and both counters by reference, so it must have ended before
    // they go out of scope. Destroying a std::thread that was not joined would end the program.
    running = false;
    audio.join();

    EXPECT_EQ (readRaw ("editorWidth"), "1100");
    EXPECT_EQ (readRaw ("editorHeight"), "600");
    EXPECT_EQ (readRaw ("meteringPanelW"), "180");
}

} // namespace orvanta::test

namespace orvanta::test
{

// A second editor (or the preferences) changes the process-wide text scale:
// an open editor adopts it at its next tick and lays its content out again.
TEST_F (EditorWindowTest, TheTimerAdoptsAChangedTextScale)
{
    OpenEditor open;
    auto& editor = *open.editor;
    ASSERT_FLOAT_EQ (editor.getTextScale(), 1.0f);
    // The normal layout is the same at both text scales, so wrong bounds are set first. Only a new
    // layout can put them right.
    editor.getSpectrumAnalyzer().setBounds (0, 0, 10, 10);

    setTextScale (1.3f);
    // setTextScale does not call the editor, which compares the scales in its timer callback,
    // called directly here.
    editor.timerCallback();
    EXPECT_FLOAT_EQ (editor.getTextScale(), 1.3f);
    EXPECT_EQ (editor.getSpectrumAnalyzer().getBounds(), juce::Rectangle<int> (12, 40, 1076, 484));
}

} // namespace orvanta::test

namespace orvanta::test
{

// Listening changes how the spectrum draws the comparison trace: the flag
// reaches it and its curve image is drawn again; the processor hears it too.
TEST_F (EditorWindowTest, ListeningReachesTheProcessorAndTheSpectrumsCurves)
{
    OpenEditor open;
    auto& editor = *open.editor;
    auto& spectrum = editor.getSpectrumAnalyzer();
    // Painting the whole editor into an image makes the spectrum redraw its cached curve image,
    // which clears the dirty flag without a window on the screen.
    const auto render = [&editor] {
        juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
        juce::Graphics g (image);
        editor.paintEntireComponent (g, false);
    };
    render();
    // The flag has to be clear first, or finding it set after the switch would prove nothing.
    ASSERT_FALSE (spectrum.isCurveImageDirty());

    editor.setReferenceListening (true);
    EXPECT_TRUE (open.processor.referenceListening.load());
    EXPECT_TRUE (spectrum.isListening());
    EXPECT_TRUE (spectrum.isCurveImageDirty());
    // Clears the flag again, so that the repeated call below can be seen to leave it alone.
    render();
    editor.setReferenceListening (true);
    EXPECT_FALSE (spectrum.isCurveImageDirty()) << "no change, no redraw";
    editor.setReferenceListening (false);
    EXPECT_FALSE (open.processor.referenceListening.load());
    EXPECT_FALSE (spectrum.isListening());
    EXPECT_TRUE (spectrum.isCurveImageDirty());
}

} // namespace orvanta::test
