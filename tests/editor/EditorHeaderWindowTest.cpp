// The editor's preset dialogs as the user meets them: real windows, keys
// through the windows' peers. Needs a display; ctest runs it under a virtual
// X server (tests/host), and skips it where there is none.

#include "editor/OrvantaAudioProcessorEditor.h"
#include "support/UiTestHelpers.h"
#include "support/XWindowTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace orvanta::test
{

namespace
{
// Each test starts and ends with the default preset folder deleted, so file counts in it are
// exact. The editor gets a desktop window of its own because the tests hand keys to window peers,
// and a component without a window has none.
class EditorHeaderWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip ends only SetUp and the test body. TearDown still runs, with processor and editor
        // null, which is why closeEditor checks for null.
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "needs a display";
        tolerateXErrors();
        folder().deleteRecursively();

        processor = std::make_unique<OrvantaAudioProcessor>();
        editor.reset (dynamic_cast<OrvantaAudioProcessorEditor*> (processor->createEditorIfNeeded()));
        ASSERT_NE (editor, nullptr);
        editor->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        editor->setVisible (true);
        pump();
    }

    void TearDown() override
    {
        // A component that leaves its modal state stops counting as modal at once, so the loop
        // moves on to the next one. The callbacks follow asynchronously, so the pump comes before
        // the editor is destroyed.
        while (auto* modal = juce::ModalComponentManager::getInstance()->getModalComponent (0))
            modal->exitModalState (0);
        pump();
        closeEditor();
        processor.reset();
        folder().deleteRecursively();
    }

    static juce::File folder() { return PresetManager::getDefaultPresetFolder(); }

    void closeEditor()
    {
        if (editor == nullptr)
            return;
        // The processor must forget its active editor before the object is deleted, or it would
        // keep a dangling pointer.
        processor->editorBeingDeleted (editor.get());
        editor.reset();
    }

    // Index 0 is the topmost modal component. The result is null when nothing is modal or when the
    // topmost one is no AlertWindow.
    static juce::AlertWindow* openBox()
    {
        return dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
    }

    /** Chooses "Save Preset..." in the header and returns the dialog. */
    juce::AlertWindow* openSaveDialog()
    {
        // Calls the menu's result handler with the item's id, so no popup has to be shown. Saving
        // needs no preset list, hence the empty last argument.
        HeaderBar::handlePresetMenuResult (juce::Component::SafePointer<HeaderBar> (editor->getHeaderBar()),
                                           HeaderBar::kSavePresetItemId, {});
        pump();
        return openBox();
    }

    static void type (juce::ComponentPeer& peer, const juce::String& text)
    {
        for (auto c : text)
            peer.handleKeyPress (juce::KeyPress ((int)c, 0, c));
    }

    static void press (juce::AlertWindow& box, int keyCode)
    {
        // Closing a modal box is completed asynchronously, so the result is handled in the pump.
        // The box may be gone afterwards; callers fetch a new pointer.
        box.getPeer()->handleKeyPress (juce::KeyPress (keyCode));
        pump();
    }

    // Declared before the editor so that the editor is destroyed first.
    std::unique_ptr<OrvantaAudioProcessor> processor;
    std::unique_ptr<OrvantaAudioProcessorEditor> editor;
};
} // namespace

TEST_F (EditorHeaderWindowTest, TheSaveDialogSavesTheTypedNameOnReturnAndNothingOnEscapeOrAfterTheEditorClosed)
{
    auto* box = openSaveDialog();
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getTextEditorContents ("name"), "");
    // The spaces stay in the text field, as the next line shows, and are gone from the file name:
    // trimming belongs to saving, not to typing.
    type (*box->getPeer(), "  Late Mix ");
    EXPECT_EQ (box->getTextEditorContents ("name"), "  Late Mix ");
    press (*box, juce::KeyPress::returnKey);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_TRUE (folder().getChildFile ("Late Mix.xml").existsAsFile());
    EXPECT_EQ (editor->getHeaderBar()->presetPill.getButtonText(), "Late Mix");

    box = openSaveDialog();
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getTextEditorContents ("name"), "Late Mix");
    type (*box->getPeer(), " 2");
    press (*box, juce::KeyPress::escapeKey);
    EXPECT_FALSE (folder().getChildFile ("Late Mix 2.xml").exists());

    box = openSaveDialog();
    ASSERT_NE (box, nullptr);
    type (*box->getPeer(), " Orphan");
    // The box is a window of its own and outlives the editor. Return must still close it, but its
    // completion may no longer save.
    closeEditor();
    press (*box, juce::KeyPress::returnKey);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_FALSE (folder().getChildFile ("Late Mix Orphan.xml").exists());
    // The count also catches a file saved under a name that the checks above don't look for.
    EXPECT_EQ (folder().getNumberOfChildFiles (juce::File::findFiles), 1);
}

TEST_F (EditorHeaderWindowTest, NoKeyInTheEditorOrTheBoxConfirmsADeletion)
{
    auto& presets = editor->getPresetManager();
    ASSERT_TRUE (presets.savePreset ("Doomed"));
    const auto file = folder().getChildFile ("Doomed.xml");
    auto* header = editor->getHeaderBar();
    const auto chooseDelete = [&] {
        HeaderBar::handlePresetMenuResult (juce::Component::SafePointer<HeaderBar> (header),
                                           HeaderBar::kDeletePresetItemId, presets.getPresetList());
        pump();
        return openBox();
    };

    auto* box = chooseDelete();
    ASSERT_NE (box, nullptr);
    // 'd' is the first letter of "Delete" and a shortcut of the editor;
    // Return confirms JUCE's own two-button box.
    for (const bool toTheBox : { true, false })
        for (const auto& key : { juce::KeyPress ('d', 0, 'd'), juce::KeyPress (juce::KeyPress::returnKey) })
        {
            // Four rounds: 'd' and Return to the box's window, then the same two to the editor's
            // window while the box is open.
            auto* peer = toTheBox ? box->getPeer() : editor->getPeer();
            ASSERT_NE (peer, nullptr);
            peer->handleKeyPress (key);
            pump();
            EXPECT_TRUE (file.existsAsFile()) << key.getTextDescription();
            // Each round needs an open box, otherwise the next key would prove nothing.
            box = openBox() != nullptr ? openBox() : chooseDelete(); // Return may cancel it
            ASSERT_NE (box, nullptr);
        }

    // Shows that the box can delete, so the file did not survive the keys merely because the box
    // was dead. triggerClick posts the click, so it takes effect in the pump.
    buttonNamed (*box, "Delete")->triggerClick();
    pump();
    EXPECT_FALSE (file.existsAsFile());
    EXPECT_EQ (header->presetPill.getButtonText(), "Init");
}

} // namespace orvanta::test
