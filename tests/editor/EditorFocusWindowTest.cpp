// Where the keyboard focus goes when an overlay of the editor closes, in a
// real window: a focused control or panel hidden with the overlay would pass
// the focus to whichever child JUCE picks next (a focused button clicks on
// Return) or to nobody (no key reaches the editor). Needs a display; ctest
// runs it under a virtual X server (tests/host) and it skips where there is
// none.

#include "editor/OrvantaAudioProcessorEditor.h"
#include "support/XWindowTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace orvanta::test
{

namespace
{
juce::Component* lookTabThemeBox (OrvantaAudioProcessorEditor& editor)
{
    auto* panel = editor.getPreferencePanel();
    panel->showTab (PreferencePanel::displayTab);
    return &panel->getLookTab().getThemeBox();
}

/** The editor's Save Preset dialog in a window of its own, on the screen. */
std::unique_ptr<juce::AlertWindow> showSaveDialog (const juce::String& name)
{
    auto dialog = OrvantaAudioProcessorEditor::createSavePresetDialog (name, nullptr);
    dialog->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    dialog->setVisible (true);
    pump (300);
    return dialog;
}
} // namespace

TEST (EditorFocusWindowTest, AClosingPanelHandsTheFocusToTheEditor)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "needs a display";
    tolerateXErrors();
    const auto clearSettings = [] {
        SettingsStore::getSettingsFile().deleteFile();
        SettingsStore::getBackupFile().deleteFile();
    };
    clearSettings();

    OrvantaAudioProcessor processor;
    std::unique_ptr<OrvantaAudioProcessorEditor> editor (
        dynamic_cast<OrvantaAudioProcessorEditor*> (processor.createEditorIfNeeded()));
    ASSERT_NE (editor, nullptr);
    editor->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    editor->setVisible (true);
    pump (300);
    editor->grabKeyboardFocus();
    pump();
    ASSERT_TRUE (editor->hasKeyboardFocus (false));

    struct Case
    {
        const char* name;
        std::function<void()> open;
        std::function<juce::Component*()> focusedPart;
        std::function<void()> close;
    };
    auto& e = *editor;
    const Case cases[] = {
        // A combo box keeps the focus after its menu closed.
        { "settings, by its Cancel button", [&e] { e.togglePreferencesPanel(); },
          [&e] { return lookTabThemeBox (e); },
          [&e] { e.getPreferencePanel()->getCancelButton().onClick(); } },
        { "settings, by its Save button", [&e] { e.togglePreferencesPanel(); },
          [&e] { return lookTabThemeBox (e); },
          [&e] { e.getPreferencePanel()->getSaveButton().onClick(); } },
        // It takes the focus itself when it opens.
        { "about, by its Close button", [&e] { e.toggleAboutPanel(); },
          [&e] { return static_cast<juce::Component*> (e.getAboutPanel()); },
          [&e] { e.getAboutPanel()->closeButton.onClick(); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.open();
        pump();
        auto* part = c.focusedPart();
        ASSERT_NE (part, nullptr);
        // The opening panel's own posted messages may still move the focus.
        for (int tries = 0; tries < 10 && ! part->hasKeyboardFocus (false); ++tries)
        {
            part->grabKeyboardFocus();
            pump();
        }
        ASSERT_TRUE (part->hasKeyboardFocus (false));

        c.close();
        EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), editor.get());
        pump();
        EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), editor.get());
    }

    processor.editorBeingDeleted (editor.get());
    editor.reset();
    pump();
    clearSettings();
}

// A window manager may give the dialog the focus only after it opened (or
// back after another window had it): the name field takes it every time.
TEST (EditorFocusWindowTest, TheSaveDialogGivesTheFocusToItsNameField)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "needs a display";
    tolerateXErrors();

    auto dialog = showSaveDialog ("Mix");
    auto* field = dialog->getTextEditor ("name");
    ASSERT_NE (field, nullptr);

    dialog->grabKeyboardFocus();
    pump();
    EXPECT_TRUE (field->hasKeyboardFocus (false));
}

// The save dialog selects its suggested name when it first has the keyboard,
// so a name typed at once replaces it. Once it has lost the keyboard and got
// it back (another window took it, the user came back), it keeps the text
// and the caret as the user left them, nothing selected, and a key typed goes
// in at the caret: JUCE's field selected its whole text again, and the first
// key replaced the name typed.
TEST (EditorFocusWindowTest, TheSaveDialogKeepsItsNameAndCaretWhenItGetsTheKeyboardBack)
{
    if (const auto why = whyWindowTestsCannotRun(); why.isNotEmpty())
        GTEST_SKIP() << why;
    tolerateXErrors();

    auto dialog = showSaveDialog ("Mix");
    auto* field = dialog->getTextEditor ("name");
    ASSERT_NE (field, nullptr);
    const auto dialogWindow = juce::String ((juce::pointer_sized_uint) dialog->getPeer()->getNativeHandle());
    const auto takeTheKeyboardBack = [&] {
        return xdotool ({ "windowfocus", "--sync", dialogWindow })
               && pumpUntil ([field] { return field->hasKeyboardFocus (false); });
    };

    ASSERT_TRUE (takeTheKeyboardBack());
    EXPECT_EQ (field->getHighlightedRegion(), juce::Range<int> (0, 3));
    ASSERT_TRUE (xdotool ({ "type", "Bass" }));
    ASSERT_TRUE (xdotool ({ "key", "Left", "Left" }));
    ASSERT_TRUE (pumpUntil ([field] { return field->getText() == "Bass" && field->getCaretPosition() == 2; }));

    // Another window of the program's, which takes the keyboard meanwhile.
    juce::Component other;
    other.setBounds (600, 100, 200, 100);
    other.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    other.setVisible (true);
    pump (300);
    const auto otherWindow = juce::String ((juce::pointer_sized_uint) other.getPeer()->getNativeHandle());
    for (const auto* typed : { "x", "y" })
    {
        SCOPED_TRACE (typed);
        ASSERT_TRUE (xdotool ({ "windowfocus", "--sync", otherWindow }));
        ASSERT_TRUE (pumpUntil ([field] { return ! field->hasKeyboardFocus (false); }));
        ASSERT_TRUE (takeTheKeyboardBack());
        const auto caret = field->getCaretPosition();
        EXPECT_TRUE (field->getHighlightedRegion().isEmpty());
        ASSERT_TRUE (xdotool ({ "type", typed }));
        EXPECT_TRUE (pumpUntil ([field, caret, typed] {
            return field->getCaretPosition() == caret + 1 && field->getText().substring (caret, caret + 1) == typed;
        }));
    }
    EXPECT_EQ (field->getText(), "Baxyss");
}

} // namespace orvanta::test
