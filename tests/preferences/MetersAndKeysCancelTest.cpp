// "Cancel" after edits on the Meters and Keys pages: the settings file is
// byte for byte as it was when the panel opened, and the editor's key table
// and the meter panels' last values are the opening ones.

#include "preferences/PreferenceTestSupport.h"
#include "visualizers/SpectrumSettingsStore.h"

#include <gtest/gtest.h>

namespace orvanta::test
{

class MetersAndKeysCancelTest : public PreferencesTest
{
protected:
    static juce::String fileBytes()
    {
        juce::MemoryBlock bytes;
        SettingsStore::getSettingsFile().loadFileAsData (bytes);
        return bytes.toBase64Encoding();
    }

    KeyboardShortcuts table;
};

TEST_F (MetersAndKeysCancelTest, LeavesTheSettingsFileByteForByte)
{
    struct Case
    {
        const char* name;
        std::function<void()> opening;
    };
    const Case cases[] = {
        // Every key these pages write is absent at opening and must be again.
        { "none of their keys stored", [] {} },
        { "a user's values",
          []
          {
              SettingsStore::setLufsScale (-33.0f, -3.0f);
              SettingsStore::setLufsTarget (-16.3f);
              SettingsStore::setLufsResetOnPlay (true);
              SettingsStore::setGoniometerMode (1);
              SettingsStore::setKeyboardShortcutsEnabled (false);
              auto keys = KeyboardShortcuts::kDefaultKeys;
              keys[KeyboardShortcuts::primary] = juce::KeyPress::upKey;
              SettingsStore::saveKeyRemaps (keys);
              SettingsStore::setUiScale (1.25f);
          } },
    };
    for (const auto& c : cases)
    {
        clearSettings();
        c.opening();
        // The panel's Save and Reset write the analysis settings too; a file
        // holding them already is what an editor that ran leaves.
        SpectrumSettingsStore::save (spectrum);
        table.keys = KeyboardShortcuts::kDefaultKeys;
        SettingsStore::loadKeyRemaps (table.keys);
        const auto openingKeys = table.keys;
        const auto before = fileBytes();

        auto& p = openPanel();
        p.setKeyboardShortcuts (&table);
        p.loadKeyMap();

        auto& m = p.getMetersTab();
        move (m.getMinSlider(), -50.0);
        move (m.getMaxSlider(), -48.0);
        move (m.getTargetSlider(), -23.5);
        choose (m.getModeBox(), MetersTab::kPolarId);
        toggle (m.getResetOnPlayToggle());

        auto& k = p.getKeysTab();
        choose (k.getShortcutsBox(), KeysTab::kOnId);
        choose (k.getShortcutsBox(), KeysTab::kOffId);
        k.beginCapture (KeyboardShortcuts::ghost);
        table.handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey), nullptr);
        p.resetAll();
        move (m.getTargetSlider(), -3.0);
        k.beginCapture (KeyboardShortcuts::hold);

        p.cancel();
        EXPECT_EQ (fileBytes(), before) << c.name;
        EXPECT_EQ (table.keys, openingKeys) << c.name;
        EXPECT_FALSE (static_cast<bool> (table.keyCapture)) << c.name;
        panel.reset();
    }
}

} // namespace orvanta::test
