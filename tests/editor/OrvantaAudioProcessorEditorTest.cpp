/*
 * Opens the plug-in's editor on a processor without a host and checks what passes between the two.
 * Display state is the main path: the editor stores the view's state in the processor on its
 * timer, on a host save and on closing, while a restored state comes back to it through an
 * asynchronous change message. A generation number tells whether the editor has caught up with the
 * latest restore. The remaining tests cover audio reaching the analyser, painting, the shared look
 * and feel, and the stored theme. The processor is told through editorBeingDeleted before an
 * editor is destroyed.
 */
#include "editor/OrvantaAudioProcessorEditor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace orvanta::test
{

class EditorStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor = std::make_unique<OrvantaAudioProcessor>();
        editor.reset (dynamic_cast<OrvantaAudioProcessorEditor*> (processor->createEditorIfNeeded()));
        ASSERT_NE (editor, nullptr);
        // The two hooks stand in for the view, so the fixture's viewMode is the whole display
        // state here: capturing reads it and applying writes it.
        editor->captureDisplayState = [this] {
            juce::ValueTree tree ("Display");
            tree.setProperty ("viewMode", viewMode, nullptr);
            return tree;
        };
        editor->onApplyDisplayState = [this] (const juce::ValueTree& tree) {
            // The current value is the fallback, so a tree without the property leaves the view as
            // it is.
            viewMode = tree.getProperty ("viewMode", viewMode);
            // Storing while applying must be a no-op.
            editor->storeDisplayState();
        };
    }

    void TearDown() override
    {
        // The processor has to forget the editor before it is destroyed, and it goes last because
        // the editor works on it. The null check covers tests that have already closed the editor.
        if (editor != nullptr)
            processor->editorBeingDeleted (editor.get());
        editor.reset();
        processor.reset();
    }

    juce::MemoryBlock stateWithViewMode (int mode)
    {
        // A second processor writes the block, so it has the real format and the processor under
        // test stays untouched until the restore.
        OrvantaAudioProcessor other;
        juce::ValueTree display ("Display");
        display.setProperty ("viewMode", mode, nullptr);
        other.setDisplayState (display);
        juce::MemoryBlock block;
        other.getStateInformation (block);
        return block;
    }

    std::unique_ptr<OrvantaAudioProcessor> processor;
    std::unique_ptr<OrvantaAudioProcessorEditor> editor;
    int viewMode = 0;
};

TEST_F (EditorStateTest, TimerStoresTheViewsState)
{
    viewMode = 2;
    editor->timerCallback();
    EXPECT_EQ ((int) processor->getDisplayState().getProperty ("viewMode"), 2);
}

TEST_F (EditorStateTest, StaleEditorNeverOverwritesARestoredState)
{
    viewMode = 1;
    const auto block = stateWithViewMode (2);
    processor->setStateInformation (block.getData(), (int) block.getSize());
    // The restore raises the processor's number at once, while the editor's lags until the message
    // arrives. In between, the editor's stores are dropped, or the old 1 would replace the
    // restored 2.
    EXPECT_EQ (processor->stateGeneration.load(), 1);

    // The change message has not been delivered yet: the editor still shows 1.
    editor->timerCallback();
    editor->storeDisplayState();
    EXPECT_EQ ((int) processor->getDisplayState().getProperty ("viewMode"), 2);

    // Once delivered, the editor applies the restored state and stores again.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (editor->getStateGeneration(), 1);
    EXPECT_EQ (viewMode, 2);
    // The numbers match again, so a later change of the view is stored as usual and 0 replaces the
    // restored 2.
    viewMode = 0;
    editor->timerCallback();
    EXPECT_EQ ((int) processor->getDisplayState().getProperty ("viewMode"), 0);
}

TEST_F (EditorStateTest, HostSaveOnTheMessageThreadAsksTheEditorFirst)
{
    viewMode = 2;
    juce::MemoryBlock block;
    // No timer callback comes before this, so the 2 can get into the block only if saving itself
    // asks the editor.
    processor->getStateInformation (block);

    OrvantaAudioProcessor fresh;
    fresh.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ ((int) fresh.getDisplayState().getProperty ("viewMode"), 2);
}

TEST_F (EditorStateTest, ClosingStopsListeningAndStoresTheState)
{
    processor->referenceListening = true;
    viewMode = 1;
    processor->editorBeingDeleted (editor.get());
    editor.reset();
    // Left on, listening would continue with no editor open to switch it off.
    EXPECT_FALSE (processor->referenceListening.load());
    EXPECT_EQ ((int) processor->getDisplayState().getProperty ("viewMode"), 1);
}

TEST_F (EditorStateTest, ClosingBeforeTheRestoreIsAppliedKeepsTheRestoredState)
{
    viewMode = 1;
    const auto block = stateWithViewMode (2);
    processor->setStateInformation (block.getData(), (int) block.getSize());

    // The editor closes before the change message reaches it.
    processor->editorBeingDeleted (editor.get());
    editor.reset();
    EXPECT_EQ ((int) processor->getDisplayState().getProperty ("viewMode"), 2);
    // The change message may still be pending. It is delivered here with the editor gone and must
    // not reach it.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}

TEST_F (EditorStateTest, PresetNameTravelsWithTheStoredState)
{
    auto& presets = editor->getPresetManager();
    EXPECT_EQ (presets.getCurrentPresetName(), "Init");
    presets.setCurrentPresetName ("Warm");
    editor->timerCallback();
    EXPECT_EQ (processor->getDisplayState().getProperty ("presetName").toString(), "Warm");

    // A restore hands its preset name to the open editor.
    OrvantaAudioProcessor other;
    juce::ValueTree display ("Display");
    display.setProperty ("viewMode", 1, nullptr);
    display.setProperty ("presetName", "Bright", nullptr);
    other.setDisplayState (display);
    juce::MemoryBlock block;
    other.getStateInformation (block);
    processor->setStateInformation (block.getData(), (int) block.getSize());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (presets.getCurrentPresetName(), "Bright");
    EXPECT_FALSE (presets.isModified());

    // A new editor starts from the name the processor holds.
    processor->editorBeingDeleted (editor.get());
    editor.reset();
    // JUCE returns the existing editor while one is active, so a new one is made only because the
    // old one was reported as deleted first.
    editor.reset (dynamic_cast<OrvantaAudioProcessorEditor*> (processor->createEditorIfNeeded()));
    EXPECT_EQ (editor->getPresetManager().getCurrentPresetName(), "Bright");
}

// The editor registers its spectrum analyser for the live and the ghost signal,
// hands it the processor's rate, and removes it again before it dies.
TEST (EditorSpectrumTest, AnalyserReceivesTheProcessorsAudio)
{
    OrvantaAudioProcessor processor;
    // This sets the rate that getSampleRate reports. prepareToPlay alone does not, so a host
    // wrapper makes both calls.
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    processor.prepareToPlay (48000.0, 512);
    std::unique_ptr<OrvantaAudioProcessorEditor> editor (
        dynamic_cast<OrvantaAudioProcessorEditor*> (processor.createEditorIfNeeded()));
    ASSERT_NE (editor, nullptr);
    auto& analyzer = editor->getSpectrumAnalyzer();
    EXPECT_TRUE (analyzer.isVisible());
    EXPECT_GT (analyzer.getPlotArea().getWidth(), 0.0f);

    juce::AudioBuffer<float> block (processor.getTotalNumInputChannels(), 512);
    juce::MidiBuffer midi;
    // The block is refilled on each pass because processBlock works in place, and the sine runs on
    // across blocks: block 1 starts at sample 512. The 20 blocks hold 10240 samples, which must
    // yield at least one analysis. The timer is called by hand, as no message loop runs here.
    for (int i = 0; i < 20; ++i)
    {
        for (int ch = 0; ch < block.getNumChannels(); ++ch)
            for (int s = 0; s < 512; ++s)
                block.setSample (ch, s, 0.25f * std::sin (0.05f * (float) (i * 512 + s)));
        processor.processBlock (block, midi);
        analyzer.timerCallback();
    }
    EXPECT_EQ (analyzer.getSampleRate(), 48000.0);
    EXPECT_GE (analyzer.getMainAnalysisCount(), 1);
    EXPECT_FALSE (analyzer.getCurvePath (0).isEmpty());

    processor.editorBeingDeleted (editor.get());
    editor.reset();
    processor.processBlock (block, midi); // nothing registered is left dangling
}

TEST (EditorRenderTest, PaintsSomethingHeadless)
{
    OrvantaAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    // The image starts out transparent, so an opaque pixel can come only from the painting.
    juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
    {
        // The inner scope ends the graphics context before the pixel is read, so that its drawing
        // is complete.
        juce::Graphics g (image);
        editor->paintEntireComponent (g, false);
    }
    EXPECT_TRUE (image.getPixelAt (2, 2).isOpaque());
    processor.editorBeingDeleted (editor.get());
}

TEST (EditorLookAndFeelTest, EditorsShareTheLookAndFeelUntilTheLastCloses)
{
    OrvantaAudioProcessor first, second;
    std::unique_ptr<juce::AudioProcessorEditor> a (first.createEditorIfNeeded());
    std::unique_ptr<juce::AudioProcessorEditor> b (second.createEditorIfNeeded());
    auto* shared = dynamic_cast<OrvantaLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel());
    ASSERT_NE (shared, nullptr);
    EXPECT_EQ (&a->getLookAndFeel(), shared);
    EXPECT_EQ (&b->getLookAndFeel(), shared);

    first.editorBeingDeleted (a.get());
    a.reset();
    // The second editor still uses the object, so closing the first must not take it away.
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), shared);

    second.editorBeingDeleted (b.get());
    b.reset();
    EXPECT_EQ (dynamic_cast<OrvantaLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
}

} // namespace orvanta::test

#include "services/SettingsStore.h"
#include "ui/ThemePalette.h"

namespace orvanta::test
{

TEST (EditorThemeTest, OpeningTheEditorAdoptsTheStoredThemeAndTextScale)
{
    struct Case
    {
        int stored;
        int expectedTheme;
    };
    // The values 7 and -1 lie outside 0 to 2 and both give theme 2. This is a fallback and not a
    // clamp, which would turn -1 into 0.
    for (const auto c : { Case { 0, 0 }, Case { 1, 1 }, Case { 2, 2 }, Case { 7, 2 }, Case { -1, 2 } })
    {
        // Both settings are stored before the editor exists, because it adopts them as it opens.
        SettingsStore::setUiTheme (c.stored);
        SettingsStore::setTextScale (1.2f);
        OrvantaAudioProcessor processor;
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        EXPECT_EQ (ThemePalette::theme, c.expectedTheme) << "stored " << c.stored;
        EXPECT_FLOAT_EQ (ThemePalette::textScale, 1.2f);
        processor.editorBeingDeleted (editor.get());
    }
    // Theme and scale live in the settings and again in the palette's globals. Both places are put
    // back, or the last row's values would carry over into later tests.
    SettingsStore::setUiTheme (2);
    SettingsStore::setTextScale (1.0f);
    setTheme (2);
    setTextScale (1.0f);
}

} // namespace orvanta::test
