// The editor on a real screen: whatever UI scale is stored or chosen, it takes
// no more than its display's user area less the room it leaves for the window
// around it, and it keeps the stored scale. Needs a display; ctest runs it
// under a virtual X server of 1280 x 800 (tests/host) and it skips without one.

#include "editor/OrvantaAudioProcessorEditor.h"
#include "services/SettingsStore.h"
#include "support/XWindowTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace orvanta::test
{

namespace
{
class EditorScreenFitWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (mainDisplay() == nullptr)
            GTEST_SKIP() << "needs a display";
        tolerateXErrors();
        SettingsStore::getSettingsFile().deleteFile();
    }

    void TearDown() override
    {
        closeEditor();
        SettingsStore::getSettingsFile().deleteFile();
    }

    static const juce::Displays::Display* mainDisplay()
    {
        return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    }

    void openEditor()
    {
        editor.reset (dynamic_cast<OrvantaAudioProcessorEditor*> (processor.createEditorIfNeeded()));
        ASSERT_NE (editor, nullptr);
    }

    void closeEditor()
    {
        if (editor == nullptr)
            return;
        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }

    /** The part of the main display the editor may take. */
    juce::Rectangle<int> usable() const
    {
        return editor->getScreenAllowance().subtractedFrom (mainDisplay()->userArea);
    }

    /** The editor's size, its limits and its content root at the applied scale. */
    void expectSizedAt (float scale, juce::Point<int> logical)
    {
        EXPECT_EQ (editor->getWidth(), juce::roundToInt ((float) logical.x * scale));
        EXPECT_EQ (editor->getHeight(), juce::roundToInt ((float) logical.y * scale));
        EXPECT_EQ (editor->getConstrainer()->getMinimumWidth(), juce::roundToInt (1100.0f * scale));
        EXPECT_EQ (editor->getConstrainer()->getMinimumHeight(), juce::roundToInt (600.0f * scale));
        EXPECT_EQ (editor->getContentRoot().getBounds(), juce::Rectangle<int> (0, 0, logical.x, logical.y));
        EXPECT_TRUE (editor->getContentRoot().getTransform() == juce::AffineTransform::scale (scale));
    }

    OrvantaAudioProcessor processor;
    std::unique_ptr<OrvantaAudioProcessorEditor> editor;
};
} // namespace

TEST_F (EditorScreenFitWindowTest, AStoredScaleTooLargeForTheScreenOpensAtTheLargestThatFitsAndStaysStored)
{
    SettingsStore::setUiScale (2.0f);
    SettingsStore::setEditorSize (2200, 1200);
    openEditor();

    const auto area = usable();
    const float applied = editor->getUiScale();
    EXPECT_FLOAT_EQ (editor->getRequestedUiScale(), 2.0f);
    EXPECT_FLOAT_EQ (applied, ScreenFit::capScale (2.0f, { 1100, 600 }, area, 0.5f));
    ASSERT_LT (applied, 2.0f);
    EXPECT_LE (editor->getWidth(), area.getWidth());
    EXPECT_LE (editor->getHeight(), area.getHeight());
    expectSizedAt (applied, ScreenFit::logicalSizeWithin ({ 2200, 1200 }, { 1100, 600 }, applied, area));

    closeEditor();
    EXPECT_FLOAT_EQ (SettingsStore::getUiScale (1.0f), 2.0f);
}

TEST_F (EditorScreenFitWindowTest, ChoosingALargeScaleAppliesWhatFitsAndMoreRoomLetsItGrow)
{
    openEditor();
    ASSERT_FLOAT_EQ (editor->getUiScale(), 1.0f);

    editor->setUiScale (2.0f);
    const float capped = editor->getUiScale();
    EXPECT_FLOAT_EQ (capped, ScreenFit::capScale (2.0f, { 1100, 600 }, usable(), 0.5f));
    ASSERT_LT (capped, 2.0f);
    expectSizedAt (capped, { 1100, 600 });

    // The window around the editor needs more room: the scale comes down.
    editor->setScreenAllowance ({ 200, 8, 8, 8 });
    editor->refitToScreen();
    const float smaller = editor->getUiScale();
    EXPECT_LT (smaller, capped);
    EXPECT_LE (editor->getHeight(), usable().getHeight());
    expectSizedAt (smaller, { 1100, 600 });

    // Less room needed: back up towards the chosen scale, never beyond it.
    editor->setScreenAllowance ({});
    editor->refitToScreen();
    EXPECT_GT (editor->getUiScale(), capped);
    EXPECT_LE (editor->getUiScale(), 2.0f);
    EXPECT_FLOAT_EQ (editor->getRequestedUiScale(), 2.0f);

    // A scale that fits is applied as chosen.
    editor->setUiScale (1.0f);
    expectSizedAt (1.0f, { 1100, 600 });
}

// Room the window draws at the editor's scale (the standalone program's notice,
// 30 logical pixels above it) grows with the scale: the two fit the screen
// together, at a lower scale than the editor alone would take.
TEST_F (EditorScreenFitWindowTest, RoomDrawnAtTheEditorsScaleFitsTheScreenWithIt)
{
    openEditor();
    editor->setScreenAllowance ({ 200, 8, 8, 8 });
    const float alone = ScreenFit::capScale (2.0f, { 1100, 600 }, usable(), 0.5f);
    const float together = ScreenFit::capScale (2.0f, { 1100, 630 }, usable(), 0.5f);
    ASSERT_LT (together, alone);

    editor->setScaledScreenAllowance ({ 30, 0, 0, 0 });
    editor->setUiScale (2.0f);
    EXPECT_FLOAT_EQ (editor->getUiScale(), together);
    expectSizedAt (together, { 1100, 600 });
    EXPECT_LE (editor->getHeight() + (int) std::floor (30.0f * together), usable().getHeight());

    // Without it, the editor takes the room again.
    editor->setScaledScreenAllowance ({});
    editor->refitToScreen();
    EXPECT_FLOAT_EQ (editor->getUiScale(), alone);
}

} // namespace orvanta::test
