#pragma once

#include "services/SettingsStore.h"

#include <functional>

namespace orvanta
{

/** The editor's shortcut actions and their keys, as the settings store them
    ("keyRemap_" + action index): the action numbers, their names, the default
    keys and how a typed key becomes comparable. Shared by the editor's key
    table and the preferences' Keys page, which edits it; knows no GUI. */
struct ShortcutKeys
{
    /** Index into a table of key codes; also the number in the stored
        "keyRemap_" keys, so the values never change. 12 belongs to no action. */
    enum Action : int
    {
        primary = 0,
        secondary = 1,
        reference = 2,
        ghost = 3,
        freeze = 4,
        hold = 5,
        cycleMode = 6,
        cycleSlope = 7,
        cycleDecay = 8,
        cycleOverlap = 9,
        cycleFft = 10,
        fullscreen = 11,
        noAction = 12,
        performance = 13,
        viewMode = 14,
        spectralColor = 15,
        splitView = 16,
        snapshot = 17,
        referencePanel = 18
    };

    static constexpr int kNumActions = SettingsStore::kNumKeyRemaps;
    using KeyCodes = SettingsStore::KeyCodes;

    /** `juce::KeyPress::tabKey`, which JUCE defines out of line. */
    static constexpr int kTabKeyCode = 9;

    /** Key codes as `juce::KeyPress::getKeyCode` gives them: a letter as its
        upper-case character; 0 for the slot without an action. */
    static constexpr KeyCodes kDefaultKeys { '1', '2', 'R', 'G', 'Z', 'H', kTabKeyCode, 'S', 'D', 'O',
                                             'F', 'W', 0,   'P', 'V', 'C', 'X', 'E', 'B' };

    /** The name shown in the Keys tab; empty for 12 and outside 0..18. */
    static juce::String actionName (int index);

    /** A typed key code as the table compares it. X11 reports the character
        typed, so 'a'..'z' become upper case, and a digit typed with Shift
        arrives as its symbol: with Shift held, the symbols of a US keyboard's
        digit row ("!@#$%^&*()") become their digits. */
    static int normaliseKeyCode (int keyCode, bool shiftDown) noexcept;
};

/** A table of shortcut keys that the Keys page edits: the editor's, which
    implements it, so the page needs nothing of the editor. Message thread. */
class IShortcutKeyTable
{
public:
    virtual ~IShortcutKeyTable() = default;

    virtual ShortcutKeys::KeyCodes getKeyCodes() const = 0;
    virtual void setKeyCodes (const ShortcutKeys::KeyCodes& codes) = 0;

    /** The next key press goes only to `capture`, once, as its normalised key
        code (modifiers dropped), and counts as handled when it returns true.
        An empty function clears a pending capture. */
    virtual void setKeyCapture (std::function<bool (int keyCode)> capture) = 0;
};

} // namespace orvanta
