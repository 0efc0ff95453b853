#pragma once

#include "preferences/PreferenceTab.h"
#include "services/ShortcutKeys.h"

#include <array>

namespace orvanta
{

/** The text of a key button: a few named keys, a printable character upper
    cased, JUCE's description for anything else. */
juce::String keyCodeToName (int keyCode);

/** The "Keys" page: the on/off switch of the keyboard shortcuts and one key
    button per shortcut action.

    A click on a key button arms a one-shot capture in the editor's shortcut
    table: the next key press becomes that action's key (Escape keeps the old
    one), normalised exactly as the table normalises the keys it compares, so
    a key bound here is a key the table can match. Actions that share a key
    are shown in orange. The keys edited here are a working copy: the panel's
    "Save" stores them and hands them to the table (`commitKeyMap`), "Cancel"
    drops them. The switch is stored the moment it changes.

    Nothing on the page takes the keyboard focus, and arming a capture moves
    the focus to the page itself, which consumes no key: a focused button
    would take Return, a focused viewport or combo box the arrow keys, before
    they reach the editor's key handling and the capture.

    The capture refers to the page, so the page ends it when destroyed.
    Message thread only. */
class KeysTab : public PreferenceTab
{
public:
    using KeyCodes = ShortcutKeys::KeyCodes;

    /** A key button that shows its own colours (the look-and-feel paints every
        text button alike): the normal or conflict colour, amber while it
        captures. */
    class KeyButton : public juce::TextButton
    {
    public:
        KeyButton();
        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    };

    struct KeyRow
    {
        juce::Label label;
        KeyButton button;
    };

    static constexpr int kNumRows = ShortcutKeys::kNumActions;
    static constexpr int kOffId = 1;
    static constexpr int kOnId = 2;
    static constexpr juce::uint32 kConflictColour = 0xffcc5500;
    static constexpr juce::uint32 kCaptureColour = 0xffe8a020;
    static constexpr juce::uint32 kCaptureTextColour = 0xff000000;

    KeysTab();
    ~KeysTab() override;

    /** The editor's shortcut table (not owned; may be null). */
    void setKeyboardShortcuts (IShortcutKeyTable* table) noexcept { shortcuts = table; }

    /** Copies the table's keys (the defaults without a table), shows them and
        marks conflicts; these are also what "Cancel" returns to. */
    void loadKeyMap();
    /** Stores the working keys and hands them to the table. */
    void commitKeyMap();
    /** Arms the capture for a row (after ending a running one); nothing more
        without a table. */
    void beginCapture (int row);
    /** Ends a running capture: its button shows its key again and the table's
        capture is cleared. */
    void cancelCapture();
    /** Orange for every row whose key another row shares. */
    void highlightConflicts();

    void applyTheme() override;
    /** Ends a capture and undoes what acted at once: the table's keys and the
        switch as at opening. */
    void revertChanges() override;
    /** Stores the switch on and the default keys, and hands them to the table at
        once. A running capture is left armed. */
    void resetToDefaults() override;
    void resized() override;

    const KeyCodes& getKeyCodes() const noexcept { return keyCodes; }
    int getCaptureIndex() const noexcept { return captureIndex; }
    juce::TextButton& getKeyButton (int row) noexcept { return rows[(size_t) row].button; }
    juce::Label& getRowLabel (int row) noexcept { return rows[(size_t) row].label; }
    juce::ComboBox& getShortcutsBox() noexcept { return shortcutsBox; }
    juce::Label& getShortcutsLabel() noexcept { return shortcutsLabel; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    juce::Component& getListContent() noexcept { return listContent; }

private:
    bool capture (int row, int code);
    void showKeys();
    juce::Colour normalButtonColour() const;

    std::array<KeyRow, kNumRows> rows;
    juce::ComboBox shortcutsBox;
    juce::Label shortcutsLabel;
    juce::Component listContent;
    juce::Viewport viewport;

    IShortcutKeyTable* shortcuts = nullptr;
    KeyCodes keyCodes = ShortcutKeys::kDefaultKeys;
    int captureIndex = -1;

    // The opening state, for "Cancel": the keys loaded from the table, and
    // whether "Reset" has since handed the table other keys.
    KeyCodes keysAtOpening = ShortcutKeys::kDefaultKeys;
    bool tableChanged = false;
    bool enabledAtOpening = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeysTab)
};

} // namespace orvanta
