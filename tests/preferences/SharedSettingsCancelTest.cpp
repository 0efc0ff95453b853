// Two plug-in instances in one host share the settings file: "Cancel" in one
// editor's panel takes back what that panel changed and nothing another
// editor saved, whether the other editor saved before or after this panel's
// change.

#include "preferences/PreferenceTestSupport.h"
#include "services/SettingsStore.h"
#include "visualizers/SpectrumSettingsStore.h"

#include <gtest/gtest.h>

namespace orvanta::test
{

class SharedSettingsCancelTest : public PreferencesTest
{
protected:
    /** B's session: Min dB -60, Band Hints switched, the primary key on Q, saved. */
    static void bSaves (EditorInstance& b)
    {
        auto& panelB = b.openSettings();
        move (panelB.getSpectrumTab().getMinDbSlider(), -60.0);
        toggle (panelB.getLookTab().getBandHintsToggle());
        panelB.getKeysTab().beginCapture (KeyboardShortcuts::primary);
        b.editor->getKeyboardShortcuts().handleKeyPress (juce::KeyPress ('q'));
        panelB.getSaveButton().onClick();
        ASSERT_DOUBLE_EQ (storedText ("minDb").getDoubleValue(), -60.0);
        ASSERT_EQ (storedText ("keyRemap_0"), "81");
    }
};

TEST_F (SharedSettingsCancelTest, CancelKeepsWhatAnotherEditorSavedAndTakesBackOnlyItsOwnChanges)
{
    // The file a user has before either editor opens: every spectrum setting,
    // and a few others.
    SpectrumSettingsStore::save (spectrum);
    {
        auto access = SettingsStore::open();
        access->setValue ("minDb", "-84");
        access->setValue ("lufsTarget", "-16");
        access->setValue ("goniometerMode", "1");
        access->setValue ("pianoKeyboard", "0");
    }
    const auto seed = juce::File::createTempFile ("settings");
    ASSERT_TRUE (SettingsStore::getSettingsFile().copyFileTo (seed));

    struct Case
    {
        const char* name;
        // Runs both editors' changes up to A's Cancel; returns what every key
        // the panel edits must hold after it.
        std::function<std::map<juce::String, juce::String> (EditorInstance& a, EditorInstance& b)> run;
    };
    // A pick in A's hint bar stores A's whole spectrum, with the Min dB A's
    // panel shows.
    const auto aStoresItsSpectrum = [] (EditorInstance& a, int fftChoice) {
        a.editor->getHintBar().fftPill.onChange (fftChoice);
        EXPECT_DOUBLE_EQ (storedText ("minDb").getDoubleValue(), -75.0);
    };
    const Case cases[] = {
        { "A changes, then B saves",
          [] (EditorInstance& a, EditorInstance& b) {
              const auto opening = storedPanelKeys();
              auto& panelA = *a.editor->getPreferencePanel();
              // Stored at once: one only A touches, one B changes after it.
              toggle (panelA.getLookTab().getPianoToggle());
              toggle (panelA.getLookTab().getBandHintsToggle());
              bSaves (b);
              auto expected = storedPanelKeys();
              expected["pianoKeyboard"] = opening.at ("pianoKeyboard");
              return expected;
          } },
        { "B saves, then A's panel changes Min dB and A's hint bar stores it",
          [&] (EditorInstance& a, EditorInstance& b) {
              bSaves (b);
              const auto beforeA = storedPanelKeys();
              auto& panelA = *a.editor->getPreferencePanel();
              toggle (panelA.getLookTab().getPianoToggle());
              move (panelA.getSpectrumTab().getMinDbSlider(), -75.0);
              aStoresItsSpectrum (a, 1);
              return beforeA;
          } },
        { "B saves, then A's panel is reset",
          [] (EditorInstance& a, EditorInstance& b) {
              bSaves (b);
              const auto beforeA = storedPanelKeys();
              auto& panelA = *a.editor->getPreferencePanel();
              toggle (panelA.getLookTab().getPianoToggle());
              panelA.getResetButton().onClick();
              EXPECT_DOUBLE_EQ (storedText ("minDb").getDoubleValue(), -90.0);
              return beforeA;
          } },
        { "A stores Min dB, B saves, A stores it again",
          [&] (EditorInstance& a, EditorInstance& b) {
              const auto opening = storedPanelKeys();
              auto& panelA = *a.editor->getPreferencePanel();
              toggle (panelA.getLookTab().getPianoToggle());
              move (panelA.getSpectrumTab().getMinDbSlider(), -75.0);
              aStoresItsSpectrum (a, 1);
              bSaves (b);
              auto expected = storedPanelKeys();
              expected["pianoKeyboard"] = opening.at ("pianoKeyboard");
              aStoresItsSpectrum (a, 2);
              return expected;
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (seed.copyFileTo (SettingsStore::getSettingsFile()));
        EditorInstance a, b;
        ASSERT_NE (a.editor, nullptr);
        ASSERT_NE (b.editor, nullptr);
        auto& panelA = a.openSettings();
        ASSERT_FLOAT_EQ (a.editor->getSpectrumAnalyzer().getMinDb(), -84.0f);

        const auto expected = c.run (a, b);
        panelA.getCancelButton().onClick();

        EXPECT_DOUBLE_EQ (storedText ("minDb").getDoubleValue(), -60.0) << "B's save stays";
        EXPECT_EQ (storedText ("keyRemap_0"), "81");
        EXPECT_EQ (storedText ("pianoKeyboard"), "0") << "only A wrote it: A's change is taken back";
        EXPECT_EQ (storedText ("lufsTarget"), "-16");
        EXPECT_EQ (storedText ("goniometerMode"), "1");
        for (const auto& [key, text] : storedPanelKeys())
            EXPECT_EQ (text, expected.at (key)) << key;

        // The next editor opens with what B saved.
        EditorInstance next;
        ASSERT_NE (next.editor, nullptr);
        EXPECT_FLOAT_EQ (next.editor->getSpectrumAnalyzer().getMinDb(), -60.0f);
        EXPECT_EQ (next.editor->getKeyboardShortcuts().keys[KeyboardShortcuts::primary], 'Q');
        EXPECT_EQ (next.editor->getSpectrumAnalyzer().getBandHints(), expected.at ("bandHints") == "1");
    }
    seed.deleteFile();
}

} // namespace orvanta::test
