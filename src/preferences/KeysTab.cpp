/*
 * Shows the shortcuts on/off choice and a key button for each listed action, and lets the user
 * rebind keys. A click arms a capture in the shortcut table, and the key that comes back changes
 * only the page's own copy, keyCodes. commitKeyMap saves that copy and hands it to the table,
 * revertChanges goes back to the codes taken by loadKeyMap, and resetToDefaults writes through at
 * once. The on/off box is stored as soon as it changes. The table pointer may be null; the page
 * then still shows keys but captures none.
 */
#include "preferences/KeysTab.h"

#include "services/SettingsStore.h"
#include "ui/MonoTypefaces.h"
#include "ui/PillStyle.h"
#include "ui/ThemePalette.h"

namespace orvanta
{

namespace
{
constexpr int kLabelWidth = 120;
constexpr int kSelectorCardHeight = 30;
constexpr int kListGap = 8;
// Left free below the list for the panel's action row.
constexpr int kActionRowSpace = 38;
constexpr int kEscapeKeyCode = 27;
constexpr float kButtonBrightening = 0.15f;

// The noAction entry keeps its place in the arrays, so that a row index is also the action number,
// but it gets no visible row and takes no part in conflicts.
bool isShown (int row)
{
    return row != ShortcutKeys::noAction;
}
} // namespace

juce::String keyCodeToName (int keyCode)
{
    // Backspace, Tab, Return and Space, as X11 and JUCE report them.
    switch (keyCode)
    {
        case 8:  return "Bksp";
        case 9:  return "Tab";
        case 13: return "Return";
        case 32: return "Space";
        default: break;
    }
    // Covers printable ASCII except the space handled above. Letters appear in upper case, so 'a'
    // and 'A' both read "A".
    if (keyCode >= '!' && keyCode <= '~')
        return juce::String::charToString (juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) keyCode));
    // JUCE's key constants are not compile-time values, so no switch.
    if (keyCode == juce::KeyPress::leftKey)
        return "Left";
    if (keyCode == juce::KeyPress::upKey)
        return "Up";
    if (keyCode == juce::KeyPress::rightKey)
        return "Right";
    if (keyCode == juce::KeyPress::downKey)
        return "Down";
    if (keyCode == juce::KeyPress::deleteKey)
        return "Del";
    return juce::KeyPress (keyCode).getTextDescription();
}

KeysTab::KeyButton::KeyButton()
{
    setWantsKeyboardFocus (false);
}

void KeysTab::KeyButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const bool on = getToggleState();
    // The toggle state means "waiting for a key". Hovering does not brighten that state, so the
    // capture colour stays as it is.
    auto fill = findColour (on ? buttonOnColourId : buttonColourId);
    if (highlighted && ! on)
        fill = fill.brighter (PillStyle::kHoverBrighten);
    g.setColour (fill);
    g.fillRoundedRectangle (PillStyle::bounds (*this), PillStyle::kCornerSize);

    g.setColour (findColour (on ? textColourOnId : textColourOffId));
    g.setFont (monoFontBold (PreferenceTab::kFontHeight));
    g.drawFittedText (getButtonText(), getLocalBounds(), juce::Justification::centred, 1);
}

KeysTab::KeysTab() : enabledAtOpening (SettingsStore::getKeyboardShortcutsEnabled())
{
    // The page takes the focus when a key button is clicked (the click passes
    // it up from the button), and lets every key through to the editor.
    setWantsKeyboardFocus (true);

    shortcutsBox.addItem ("Off", kOffId);
    shortcutsBox.addItem ("On", kOnId);
    shortcutsBox.setSelectedId (enabledAtOpening ? kOnId : kOffId, juce::dontSendNotification);
    // Attached after the initial selection, which also sends no notification, so building the page
    // stores nothing.
    shortcutsBox.onChange = [this]
    {
        const SettingsStore::ScopedWriter writer (this);
        SettingsStore::setKeyboardShortcutsEnabled (shortcutsBox.getSelectedId() == kOnId);
    };
    addAndMakeVisible (shortcutsBox);
    addCaption (shortcutsLabel, "Shortcuts");

    for (int i = 0; i < kNumRows; ++i)
    {
        auto& row = rows[(size_t) i];
        row.label.setText (ShortcutKeys::actionName (i), juce::dontSendNotification);
        row.label.setJustificationType (juce::Justification::centredRight);
        row.button.setButtonText (keyCodeToName (keyCodes[(size_t) i]));
        row.button.onClick = [this, i] { beginCapture (i); };
        if (! isShown (i))
            continue;
        listContent.addAndMakeVisible (row.label);
        listContent.addAndMakeVisible (row.button);
    }

    // The false leaves ownership of listContent with this page; the viewport must not delete a
    // member.
    viewport.setViewedComponent (&listContent, false);
    viewport.setScrollBarsShown (true, false, false, false);
    viewport.setWantsKeyboardFocus (false);
    addAndMakeVisible (viewport);
}

KeysTab::~KeysTab()
{
    // The table outlives the panel; its capture must not call a deleted page.
    cancelCapture();
}

//==============================================================================
void KeysTab::showKeys()
{
    for (int i = 0; i < kNumRows; ++i)
    {
        auto& button = rows[(size_t) i].button;
        button.setButtonText (keyCodeToName (keyCodes[(size_t) i]));
        button.setToggleState (false, juce::dontSendNotification);
    }
}

// Takes the working copy and the snapshot for revertChanges from the same codes, so the table
// pointer has to be set before this call. Without a table the defaults are shown. The conflict
// colours are worked out again because they depend on the codes.
void KeysTab::loadKeyMap()
{
    keyCodes = shortcuts != nullptr ? shortcuts->getKeyCodes() : ShortcutKeys::kDefaultKeys;
    keysAtOpening = keyCodes;
    tableChanged = false;
    showKeys();
    highlightConflicts();
}

// Captured keys live only in keyCodes until this runs.
void KeysTab::commitKeyMap()
{
    const SettingsStore::ScopedWriter writer (this);
    SettingsStore::saveKeyRemaps (keyCodes);
    if (shortcuts != nullptr)
        shortcuts->setKeyCodes (keyCodes);
}

// Any earlier capture ends first, so clicking a second row gives the first button its key name
// back in place of the "?". This happens even if the new capture is then refused for a missing
// table or a row out of range.
void KeysTab::beginCapture (int row)
{
    cancelCapture();
    if (shortcuts == nullptr || row < 0 || row >= kNumRows)
        return;

    captureIndex = row;
    auto& button = rows[(size_t) row].button;
    button.setToggleState (true, juce::dontSendNotification);
    button.setButtonText ("?");

    // A focused combo box would take the arrow keys for itself.
    if (isShowing())
        grabKeyboardFocus();

    // The table now holds a callback to this page, which is why the destructor has to cancel it.
    shortcuts->setKeyCapture ([this, row] (int keyCode) { return capture (row, keyCode); });
}

// Escape ends the capture and leaves the old code in place, so it cannot be assigned to an action.
// Any other code is accepted, even one in use elsewhere; the duplicate is only coloured. The
// button's text is rebuilt in both cases to replace the "?".
bool KeysTab::capture (int row, int code)
{
    // The code comes normalised as the table compares it, without modifiers.
    captureIndex = -1;
    auto& button = rows[(size_t) row].button;
    button.setToggleState (false, juce::dontSendNotification);

    if (code != kEscapeKeyCode)
        keyCodes[(size_t) row] = code;
    button.setButtonText (keyCodeToName (keyCodes[(size_t) row]));
    if (code != kEscapeKeyCode)
        highlightConflicts();
    return true;
}

// Can be called at any time: with no row waiting it touches no button but still removes the
// table's callback. The name can be restored from keyCodes because that entry does not change
// while a row waits.
void KeysTab::cancelCapture()
{
    if (captureIndex >= 0 && captureIndex < kNumRows)
    {
        auto& button = rows[(size_t) captureIndex].button;
        button.setToggleState (false, juce::dontSendNotification);
        button.setButtonText (keyCodeToName (keyCodes[(size_t) captureIndex]));
    }
    captureIndex = -1;
    if (shortcuts != nullptr)
        shortcuts->setKeyCapture (nullptr);
}

juce::Colour KeysTab::normalButtonColour() const
{
    return ThemePalette::surface.brighter (kButtonBrightening);
}

// Compares each shown row with all the others, so every row that shares a key is marked: with F, G
// and F, the first and third turn to the conflict colour. The remaining rows get the normal colour
// back, so this has to run after each change of codes.
void KeysTab::highlightConflicts()
{
    const auto normal = normalButtonColour();
    for (int i = 0; i < kNumRows; ++i)
    {
        if (! isShown (i))
            continue;
        const int code = keyCodes[(size_t) i];
        bool shared = false;
        // 0 is no key at all, which no key press can match.
        for (int j = 0; j < kNumRows && code != 0 && ! shared; ++j)
            shared = j != i && isShown (j) && keyCodes[(size_t) j] == code;
        rows[(size_t) i].button.setColour (juce::TextButton::buttonColourId,
                                           shared ? juce::Colour (kConflictColour) : normal);
    }
}

//==============================================================================
void KeysTab::revertChanges()
{
    const SettingsStore::ScopedWriter writer (this);
    cancelCapture();
    keyCodes = keysAtOpening;
    // tableChanged is set by resetToDefaults alone; captures edit only keyCodes and leave the
    // table as it was.
    if (tableChanged && shortcuts != nullptr)
        shortcuts->setKeyCodes (keysAtOpening);
    tableChanged = false;
    showKeys();
    highlightConflicts();

    const int openingId = enabledAtOpening ? kOnId : kOffId;
    // The box is set without notification, so its onChange does not run and the setting is stored
    // by the explicit call.
    if (shortcutsBox.getSelectedId() != openingId)
    {
        shortcutsBox.setSelectedId (openingId, juce::dontSendNotification);
        SettingsStore::setKeyboardShortcutsEnabled (enabledAtOpening);
    }
}

// Takes effect at once, in the settings and in the table, without waiting for commitKeyMap.
// keysAtOpening and enabledAtOpening stay untouched, so revertChanges still has the opening
// values.
void KeysTab::resetToDefaults()
{
    const SettingsStore::ScopedWriter writer (this);
    SettingsStore::setKeyboardShortcutsEnabled (true);
    shortcutsBox.setSelectedId (kOnId, juce::dontSendNotification);
    keyCodes = ShortcutKeys::kDefaultKeys;
    if (shortcuts != nullptr)
    {
        shortcuts->setKeyCodes (keyCodes);
        tableChanged = true;
    }
    SettingsStore::saveKeyRemaps (keyCodes);
    showKeys();
    highlightConflicts();
}

//==============================================================================
void KeysTab::applyTheme()
{
    const auto font = rowFont();
    styleLabel (shortcutsLabel, font, ThemePalette::textBright);
    styleComboBox (shortcutsBox, ThemePalette::textBright, ThemePalette::surface);

    const auto normal = normalButtonColour();
    for (auto& row : rows)
    {
        styleLabel (row.label, font, ThemePalette::textBright);
        row.button.setColour (juce::TextButton::buttonColourId, normal);
        row.button.setColour (juce::TextButton::textColourOffId, ThemePalette::textBright);
        row.button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (kCaptureColour));
        row.button.setColour (juce::TextButton::textColourOnId, juce::Colour (kCaptureTextColour));
    }
    // Has to come last, since the loop above has just painted over any conflict colours.
    highlightConflicts();
}

void KeysTab::resized()
{
    clearCards();
    auto area = getLocalBounds();

    auto selectorRow = addCard (area, kSelectorCardHeight);
    selectorRow = selectorRow.removeFromTop (juce::jmin (selectorRow.getHeight(), kSelectorCardHeight));
    shortcutsLabel.setBounds (selectorRow.removeFromLeft (labelWidthFor (selectorRow, kLabelWidth)));
    shortcutsBox.setBounds (selectorRow);

    area.removeFromTop (juce::jmin (kListGap, area.getHeight()));
    // On a panel too low for the action row the list shrinks to zero height, not below.
    area.setHeight (juce::jmax (0, area.getHeight() - kActionRowSpace));
    viewport.setBounds (addCard (area));

    // One less than the table, for the hidden noAction row. The content height has a gap between
    // rows but none after the last.
    constexpr int shownRows = kNumRows - 1;
    const int contentWidth = viewport.getWidth();
    listContent.setSize (contentWidth, shownRows * kRowHeight + (shownRows - 1) * kRowGap);

    int y = 0;
    for (int i = 0; i < kNumRows; ++i)
    {
        if (! isShown (i))
            continue;
        auto& row = rows[(size_t) i];
        // The label takes up to 120 pixels and the button the rest: a width of 300 gives 120 and
        // 180, while a width of 100 gives 100 and 0, never a negative button width.
        const int labelWidth = juce::jmin (contentWidth, kLabelWidth);
        row.label.setBounds (0, y, labelWidth, kRowHeight);
        row.button.setBounds (labelWidth, y, contentWidth - labelWidth, kRowHeight);
        // Advances only for shown rows, so the hidden one leaves no hole in the list.
        y += kRowHeight + kRowGap;
    }
}

} // namespace orvanta
