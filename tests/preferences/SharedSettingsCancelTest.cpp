// Two plug-in instances in one host share the settings file: "Cancel" in one
// editor's panel takes back what that panel changed and nothing another
// editor saved meanwhile.

#include "preferences/PreferenceTestSupport.h"
#include "services/SettingsStore.h"

#include <gtest/gtest.h>

namespace orvanta::test
{

class SharedSettingsCancelTest : public PreferencesTest
{
};

TEST_F (SharedSettingsCancelTest, CancelKeepsWhatAnotherEditorSavedAndTakesBackOnlyItsOwnChanges)
{
    EditorInstance a, b;
    ASSERT_NE (a.editor, nullptr);
    ASSERT_NE (b.editor, nullptr);
    const auto pianoAtOpening = storedText ("pianoKeyboard");

    auto& panelA = a.openSettings();
    // A's own changes, stored at once: one only A touches, one B changes after it.
    toggle (panelA.getLookTab().getPianoToggle());
    toggle (panelA.getLookTab().getBandHintsToggle());
    ASSERT_EQ (storedText ("bandHints"), "0");

    auto& panelB = b.openSettings();
    move (panelB.getSpectrumTab().getMinDbSlider(), -60.0);
    toggle (panelB.getLookTab().getBandHintsToggle());
    ASSERT_EQ (storedText ("bandHints"), "1");
    auto& keysB = panelB.getKeysTab();
    keysB.beginCapture (KeyboardShortcuts::primary);
    b.editor->getKeyboardShortcuts().handleKeyPress (juce::KeyPress ('q'));
    panelB.getSaveButton().onClick();
    ASSERT_DOUBLE_EQ (storedText ("minDb").getDoubleValue(), -60.0);
    ASSERT_EQ (storedText ("keyRemap_0"), "81");

    panelA.getCancelButton().onClick();

    EXPECT_DOUBLE_EQ (storedText ("minDb").getDoubleValue(), -60.0);
    EXPECT_EQ (storedText ("keyRemap_0"), "81");
    EXPECT_EQ (storedText ("bandHints"), "1") << "B wrote it after A: B's value stays";
    EXPECT_EQ (storedText ("pianoKeyboard"), pianoAtOpening) << "only A wrote it: A's change is taken back";

    // The next editor opens with what B saved.
    EditorInstance next;
    ASSERT_NE (next.editor, nullptr);
    EXPECT_FLOAT_EQ (next.editor->getSpectrumAnalyzer().getMinDb(), -60.0f);
    EXPECT_EQ (next.editor->getKeyboardShortcuts().keys[KeyboardShortcuts::primary], 'Q');
    EXPECT_TRUE (next.editor->getSpectrumAnalyzer().getBandHints());
}

} // namespace orvanta::test
