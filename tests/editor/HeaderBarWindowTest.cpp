// The delete confirmation as the user meets it: a real window, keys through the
// window's peer. Needs a display; ctest runs it under a virtual X server
// (tests/host), and skips it where there is none.

#include "editor/HeaderBar.h"

#include "engine/OrvantaAudioProcessor.h"
#include "ui/OrvantaLookAndFeel.h"

#include "support/RenderHelpers.h"
#include "support/UiTestHelpers.h"
#include "support/XWindowTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace orvanta::test
{

namespace
{
class HeaderBarWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "needs a display";
        tolerateXErrors();

        header.setBounds (0, 0, 900, 40);
        header.setPresetManager (&presets);
        header.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        header.setVisible (true);

        ASSERT_TRUE (presets.savePreset ("Doomed"));
        ASSERT_EQ (presets.getCurrentPresetName(), "Doomed");
        file = presets.getPresetList()[0].file;
        ASSERT_TRUE (file.existsAsFile());
    }

    void TearDown() override
    {
        while (auto* modal = juce::ModalComponentManager::getInstance()->getModalComponent (0))
            modal->exitModalState (0);
        pump();
        file.deleteFile();
    }

    /** Chooses the delete item and returns the confirmation box it opened. */
    juce::AlertWindow* openConfirmation()
    {
        HeaderBar::handlePresetMenuResult (juce::Component::SafePointer<HeaderBar> (&header),
                                           HeaderBar::kDeletePresetItemId, presets.getPresetList());
        pump();
        return dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
    }

    std::shared_ptr<OrvantaLnfHolder> lookAndFeel = getSharedLookAndFeel();
    OrvantaAudioProcessor processor;
    PresetManager presets { processor.getParameters() };
    HeaderBar header { [] {}, [] {} };
    juce::File file;
};
} // namespace

TEST_F (HeaderBarWindowTest, NoKeyConfirmsTheDeletionButTheDeleteButtonDoes)
{
    auto* box = openConfirmation();
    ASSERT_NE (box, nullptr);
    auto* peer = box->getPeer();
    ASSERT_NE (peer, nullptr);
    auto* deleteButton = buttonNamed (*box, "Delete");
    ASSERT_NE (deleteButton, nullptr);
    EXPECT_FALSE (deleteButton->getWantsKeyboardFocus());

    // 'd' is the first letter of "Delete" and a shortcut of the editor;
    // Return confirms JUCE's own two-button box.
    for (const auto& key : { juce::KeyPress ('d', 0, 'd'), juce::KeyPress ('D', juce::ModifierKeys::shiftModifier, 'D'),
                             juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::spaceKey) })
    {
        peer->handleKeyPress (key);
        pump();
        EXPECT_TRUE (file.existsAsFile()) << key.getTextDescription();
        if (juce::ModalComponentManager::getInstance()->getModalComponent (0) == nullptr)
            box = openConfirmation(); // Return may have cancelled it
        ASSERT_NE (box, nullptr);
        peer = box->getPeer();
    }

    // Escape cancels.
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    pump();
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_TRUE (file.existsAsFile());

    box = openConfirmation();
    ASSERT_NE (box, nullptr);
    buttonNamed (*box, "Delete")->triggerClick();
    pump();
    EXPECT_FALSE (file.existsAsFile());
    EXPECT_EQ (header.presetPill.getButtonText(), "Init");
}

TEST_F (HeaderBarWindowTest, TheWarningIconLiesWholeInsideTheBox)
{
    auto* box = openConfirmation();
    ASSERT_NE (box, nullptr);
    const auto image = render (*box);

    // The icon's red: well redder than green and blue, on any theme's box.
    juce::Rectangle<int> icon;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (const auto p = image.getPixelAt (x, y); p.getRed() - juce::jmax (p.getGreen(), p.getBlue()) > 40)
                icon = icon.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : icon.getUnion ({ x, y, 1, 1 });
    ASSERT_FALSE (icon.isEmpty()) << "no warning icon";
    // Whole, clear of every edge, and about as tall as two lines of the text.
    EXPECT_TRUE (image.getBounds().reduced (4).contains (icon))
        << icon.toString() << " in a box of " << image.getBounds().toString();
    EXPECT_LE (icon.getHeight(), 64);
}

} // namespace orvanta::test
