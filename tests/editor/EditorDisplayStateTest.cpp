// The editor's display state against a host that restores a project while the
// editor is open: nothing stale is written back, and once the restore is
// applied the footer and every view show it.

#include "editor/OrvantaAudioProcessorEditor.h"

#include "services/DisplayStateIds.h"
#include "views/ReferenceTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace orvanta::test
{

namespace
{
/** Every property of the display state away from its default. */
juce::ValueTree nonDefaultDisplayState (const juce::File& referenceFile)
{
    namespace ids = DisplayStateIds;
    juce::ValueTree tree (ids::display);
    const auto set = [&tree] (const juce::Identifier& id, const juce::var& value) {
        tree.setProperty (id, value, nullptr);
    };
    set (ids::channelMode, 2);
    set (ids::viewMode, 2);
    set (ids::vScale, 3);
    set (ids::timeDivision, 5);
    set (ids::timeOffset, 0.25);
    set (ids::spectralColoring, true);
    set (ids::primaryVisible, false);
    set (ids::secondaryVisible, false);
    set (ids::ghostVisible, false);
    set (ids::infinitePeak, true);
    set (ids::wtfFftIndex, 2);
    set (ids::wtfScrollSpeed, 0);
    set (ids::wtfReassign, false);
    set (ids::wtfColorScheme, 2);
    set (ids::fftOrder, 14);
    set (ids::overlapFactor, 16);
    set (ids::curveDecay, 0.85);
    set (ids::slope, 4.5);
    set (ids::smoothing, 2);
    set (ids::refPanelVisible, true);
    set (ids::refFilePath, referenceFile.getFullPathName());
    set (ids::refLoopStart, 0.5);
    set (ids::refLoopEnd, 1.5);
    set (ids::refMatchLoudness, true);
    set (ids::refTrimDb, -3.0);
    set (ids::refPlaying, false);
    set (ids::refSource, 1);
    return tree;
}

/** Every property of `expected` is in `actual` with the same value (reals to
    float precision, since the views keep floats). */
::testing::AssertionResult holdsEveryProperty (const juce::ValueTree& actual, const juce::ValueTree& expected)
{
    for (int i = 0; i < expected.getNumProperties(); ++i)
    {
        const auto id = expected.getPropertyName (i);
        const auto& want = expected[id];
        if (! actual.hasProperty (id))
            return ::testing::AssertionFailure() << id.toString() << " is missing";
        const auto& got = actual[id];
        const bool same = want.isDouble() ? std::abs ((double) got - (double) want) < 1.0e-6
                                          : got.toString() == want.toString();
        if (! same)
            return ::testing::AssertionFailure()
                   << id.toString() << " is " << got.toString() << ", expected " << want.toString();
    }
    return ::testing::AssertionSuccess();
}
} // namespace

class EditorDisplayStateTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        ASSERT_TRUE (writeSineWav (referenceFile, 3.0));
        restored = nonDefaultDisplayState (referenceFile);
        restored.setProperty (DisplayStateIds::presetName, "Restored", nullptr);
        processor = std::make_unique<OrvantaAudioProcessor>();
        openEditor();
    }

    void TearDown() override
    {
        closeEditor();
        processor.reset();
    }

    void openEditor()
    {
        editor.reset (dynamic_cast<OrvantaAudioProcessorEditor*> (processor->createEditorIfNeeded()));
        ASSERT_NE (editor, nullptr);
    }

    void closeEditor()
    {
        if (editor != nullptr)
            processor->editorBeingDeleted (editor.get());
        editor.reset();
    }

    /** A host restoring a project saved with `display`. */
    void hostRestores (const juce::ValueTree& display)
    {
        OrvantaAudioProcessor saved;
        saved.setDisplayState (display);
        juce::MemoryBlock block;
        saved.getStateInformation (block);
        processor->setStateInformation (block.getData(), (int) block.getSize());
    }

    bool referenceLoaded()
    {
        return tickUntil (editor->getReferencePanel(), [this] { return processor->referencePlayer.getLength() > 0; });
    }

    TemporaryFolder folder;
    juce::File referenceFile = folder["reference.wav"];
    juce::ValueTree restored;
    std::unique_ptr<OrvantaAudioProcessor> processor;
    std::unique_ptr<OrvantaAudioProcessorEditor> editor;
};

TEST_F (EditorDisplayStateTest, RestoreWhileOpenIsShownAndNeverOverwritten)
{
    // The user has changed something before the host restores.
    editor->getFooterBar().viewPill.onChange (1);
    editor->timerCallback();
    ASSERT_EQ ((int) processor->getDisplayState()[DisplayStateIds::viewMode], 1);

    hostRestores (restored);
    // A tick before the change message: the editor still shows the old state
    // and must not write it back.
    editor->timerCallback();
    editor->storeDisplayState();
    EXPECT_TRUE (holdsEveryProperty (processor->getDisplayState(), restored));

    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    ASSERT_TRUE (referenceLoaded());

    // The footer shows the restored choices...
    auto& footer = editor->getFooterBar();
    EXPECT_EQ (footer.viewPill.getSelectedIndex(), 2);
    EXPECT_EQ (footer.getViewMode(), 2);
    EXPECT_EQ (footer.channelModePill.getSelectedIndex(), 2);
    EXPECT_FALSE (footer.midButton.getToggleState());
    EXPECT_FALSE (footer.ghostButton.getToggleState());
    EXPECT_TRUE (footer.refButton.getToggleState());
    EXPECT_EQ (editor->getViewMode(), ViewMode::Waterfall);
    EXPECT_TRUE (editor->getWaterfallView().isVisible());
    EXPECT_TRUE (editor->getReferencePanel().isVisible());

    // ...every view its settings...
    auto& spectrum = editor->getSpectrumAnalyzer();
    EXPECT_EQ (spectrum.getFftOrder(), 14);
    EXPECT_EQ (spectrum.getOverlapFactor(), 16);
    EXPECT_TRUE (spectrum.isInfinitePeak());
    EXPECT_EQ (editor->getHintBar().fftPill.getSelectedIndex(), 6);
    EXPECT_EQ (editor->getHintBar().slopePill.getSelectedIndex(), 3);
    auto& scope = editor->getOscilloscopeView();
    EXPECT_TRUE (scope.isSpectralColoring());
    EXPECT_DOUBLE_EQ (scope.getTimeOffset(), 0.25);
    auto& waterfall = editor->getWaterfallView();
    EXPECT_EQ (waterfall.getFftOrder(), 13);
    EXPECT_EQ (waterfall.getRowsPerSecond(), 30);
    EXPECT_FALSE (waterfall.getReassign());
    EXPECT_EQ (waterfall.getColourMap(), 2);
    EXPECT_EQ (waterfall.getChannelMode(), 2);
    EXPECT_FALSE (waterfall.isSplitView());
    EXPECT_EQ (processor->referenceSource.load(), ReferenceSource::File);
    EXPECT_EQ (editor->getPresetManager().getCurrentPresetName(), "Restored");

    // ...so what the editor captures is the restored state, and the next tick
    // stores exactly that.
    EXPECT_TRUE (holdsEveryProperty (editor->captureDisplayState(), nonDefaultDisplayState (referenceFile)));
    editor->timerCallback();
    EXPECT_TRUE (holdsEveryProperty (processor->getDisplayState(), restored));
}

TEST_F (EditorDisplayStateTest, ClosingBeforeTheChangeMessageKeepsTheRestoredState)
{
    editor->getFooterBar().viewPill.onChange (1);
    editor->timerCallback();

    hostRestores (restored);
    closeEditor();
    EXPECT_TRUE (holdsEveryProperty (processor->getDisplayState(), restored));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    // A new editor opens on the restored state and keeps it.
    openEditor();
    ASSERT_TRUE (referenceLoaded());
    EXPECT_EQ (editor->getFooterBar().getViewMode(), 2);
    editor->timerCallback();
    EXPECT_TRUE (holdsEveryProperty (processor->getDisplayState(), restored));
}

TEST_F (EditorDisplayStateTest, ChannelModeOfARestoreReachesTheFooterAndTheProcessorsMarks)
{
    // The output-enable parameters come back with the restore: MID's mark follows.
    processor->getParameters().getParameter ("outputPrimaryEnable")->setValueNotifyingHost (0.0f);
    OrvantaAudioProcessor saved;
    juce::ValueTree partial (DisplayStateIds::display);
    partial.setProperty (DisplayStateIds::channelMode, 7, nullptr);
    saved.setDisplayState (partial);
    juce::MemoryBlock block;
    saved.getStateInformation (block);
    processor->setStateInformation (block.getData(), (int) block.getSize());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    auto& footer = editor->getFooterBar();
    EXPECT_EQ (footer.channelModePill.getSelectedIndex(), 3); // clamped
    EXPECT_TRUE (footer.isMono());
    EXPECT_FALSE (footer.sideButton.isVisible());
    EXPECT_EQ (editor->getWaterfallView().getChannelMode(), 3);
    EXPECT_TRUE (footer.midButton.mark);
    // Nothing the tree did not hold has changed.
    EXPECT_EQ (editor->getViewMode(), ViewMode::Spectrum);
    EXPECT_TRUE (footer.midButton.getToggleState());
}

} // namespace orvanta::test
