// The Keys page: key names, capture through the shortcut table as the editor
// feeds it, conflicts, layout, and what "Save", "Cancel" and "Reset" do to
// the settings and to the editor's table.

#include "preferences/KeysTab.h"

#include "preferences/PreferenceTestSupport.h"

#include <gtest/gtest.h>

namespace orvanta::test
{

namespace
{
const juce::ModifierKeys shift { juce::ModifierKeys::shiftModifier };
const juce::ModifierKeys ctrl { juce::ModifierKeys::ctrlModifier };

/** A key as X11 reports it: the code is the character typed. */
juce::KeyPress typed (juce::juce_wchar character, juce::ModifierKeys modifiers = {})
{
    // Shift+2 on a US layout is therefore typed ('@', shift): its code is '@', not '2', which is
    // what makes the table's normalising necessary.
    return juce::KeyPress ((int) character, modifiers, character);
}

KeyboardShortcuts::KeyCodes storedKeys()
{
    // Copied for its type and size; the loop overwrites every value.
    auto codes = KeyboardShortcuts::kDefaultKeys;
    // -1 marks an entry the load did not fill in. Starting from the defaults would let a key
    // missing from the file pass as a stored default.
    for (auto& code : codes)
        code = -1;
    SettingsStore::loadKeyRemaps (codes);
    return codes;
}
} // namespace

// Holds the table that stands in for the editor's. The pages are locals of the tests and refer to
// it, so it must outlive them, as a member of the fixture does.
class KeysTabTest : public PreferencesTest
{
protected:
    /** A page over the table, loaded the way the panel loads it. */
    std::unique_ptr<KeysTab> makePage (KeyboardShortcuts* table)
    {
        // The table has to be set before loadKeyMap(), which takes the keys from it, or the
        // defaults when it is null. The layout test derives its numbers from the size set here.
        auto page = std::make_unique<KeysTab>();
        page->setKeyboardShortcuts (table);
        page->loadKeyMap();
        page->applyTheme();
        page->setSize (596, 464);
        return page;
    }

    /** The shown rows whose buttons are orange. */
    static std::vector<int> orangeRows (KeysTab& page)
    {
        std::vector<int> result;
        // Goes through the rows in ascending order, so expected lists must be ascending too,
        // whichever of the two keys was changed.
        for (int i = 0; i < KeysTab::kNumRows; ++i)
            if (page.getKeyButton (i).findColour (juce::TextButton::buttonColourId)
                == juce::Colour (KeysTab::kConflictColour))
                result.push_back (i);
        return result;
    }

    KeyboardShortcuts table;
};

TEST_F (KeysTabTest, KeyNames)
{
    struct Case
    {
        int code;
        const char* name;
    };
    const Case cases[] = {
        { 8, "Bksp" },       { 9, "Tab" },       { 13, "Return" },   { 32, "Space" },   { '!', "!" },
        { 'r', "R" },        { 'R', "R" },       { '~', "~" },       { '2', "2" },
        { juce::KeyPress::leftKey, "Left" },     { juce::KeyPress::upKey, "Up" },
        { juce::KeyPress::rightKey, "Right" },   { juce::KeyPress::downKey, "Down" },
        { juce::KeyPress::deleteKey, "Del" },
    };
    // Letters are shown in upper case whichever case the code has: 'r' and 'R' both give "R".
    for (const auto& c : cases)
        EXPECT_EQ (keyCodeToName (c.code), c.name) << c.code;

    // Anything else as JUCE describes it.
    EXPECT_EQ (keyCodeToName (juce::KeyPress::F5Key), juce::KeyPress (juce::KeyPress::F5Key).getTextDescription());
    EXPECT_EQ (keyCodeToName (juce::KeyPress::homeKey), "home");
}

TEST_F (KeysTabTest, ShowsTheTablesKeysAndEighteenRows)
{
    // Changed before the page is built and different from the default, so a page showing the
    // defaults instead of the table's keys would fail.
    table.keys[KeyboardShortcuts::ghost] = juce::KeyPress::upKey;
    auto page = makePage (&table);

    for (int i = 0; i < KeysTab::kNumRows; ++i)
    {
        EXPECT_EQ (page->getRowLabel (i).getText(), KeyboardShortcuts::actionName (i)) << i;
        EXPECT_EQ (page->getKeyButton (i).getButtonText(), keyCodeToName (table.keys[(size_t) i])) << i;
        // Row 12 belongs to no action: built, never shown.
        EXPECT_EQ (page->getKeyButton (i).getParentComponent() == &page->getListContent(), i != 12) << i;
    }
    EXPECT_EQ (page->getKeyButton (KeyboardShortcuts::ghost).getButtonText(), "Up");
    EXPECT_EQ (page->getKeyButton (KeyboardShortcuts::cycleMode).getButtonText(), "Tab");
    EXPECT_TRUE (orangeRows (*page).empty());

    // Without a table, the defaults.
    auto alone = makePage (nullptr);
    // The changed ghost key must not appear here, since this page was given no table.
    EXPECT_EQ (alone->getKeyCodes(), KeyboardShortcuts::kDefaultKeys);
}

TEST_F (KeysTabTest, LaysOutTheSwitchAboveAScrollingListOfRows)
{
    auto page = makePage (&table);
    const auto& cards = page->getCards();
    ASSERT_EQ (cards.size(), 2);
    EXPECT_EQ (cards[0], juce::Rectangle<int> (0, 0, 596, 46));
    EXPECT_EQ (page->getShortcutsLabel().getBounds(), juce::Rectangle<int> (8, 8, 120, 30));
    EXPECT_EQ (page->getShortcutsBox().getBounds(), juce::Rectangle<int> (128, 8, 460, 30));
    // 8 below the switch, 38 left free at the bottom for the panel's buttons.
    EXPECT_EQ (cards[1], juce::Rectangle<int> (0, 54, 596, 464 - 54 - 38));
    EXPECT_EQ (page->getViewport().getBounds(), cards[1].reduced (8));
    // 18 rows of 30 with 17 gaps of 4 make 608. The 17 shown rows close up over the missing one
    // and end at 16 * 34 + 30 = 574, so one row's pitch stays free below them.
    EXPECT_EQ (page->getListContent().getHeight(), 608);

    // Advances for shown rows only, so row 13 sits directly below row 11.
    int y = 0;
    for (int i = 0; i < KeysTab::kNumRows; ++i)
    {
        if (i == 12)
            continue;
        EXPECT_EQ (page->getRowLabel (i).getBounds(), juce::Rectangle<int> (0, y, 120, 30)) << i;
        // 580 is the viewport's width, 596 less 8 on each side. The buttons reach its right edge
        // even though the scroll bar is visible.
        EXPECT_EQ (page->getKeyButton (i).getBounds(), juce::Rectangle<int> (120, y, 580 - 120, 30)) << i;
        y += 34;
    }
    // The viewport is 464 - 54 - 38 - 16 = 356 high, less than the 608 of the list, so it scrolls.
    // The rows are exactly as wide as the viewport, so it does not scroll sideways.
    EXPECT_TRUE (page->getViewport().getVerticalScrollBar().isVisible());
    EXPECT_FALSE (page->getViewport().getHorizontalScrollBar().isVisible());
}

// Each capture goes through the shortcut table exactly as the editor hands it
// a key press, so the codes are those the table will compare.
TEST_F (KeysTabTest, CapturesTheNextKeyAsTheTableComparesIt)
{
    using Keys = KeyboardShortcuts;
    struct Case
    {
        const char* name;
        int row;
        juce::KeyPress press;
        // The code expected in the page's working copy, as the table would compare it.
        int expectedCode;
        const char* expectedText;
        // The rows expected to be orange afterwards: the changed one and the one that already had
        // the key, or none.
        std::vector<int> orange;
    };
    // Shift+2 traced: '@' becomes '2', which is secondary's default, so secondary and reference
    // both turn orange. Escape is taken by the capture as well, but primary keeps its '1'.
    const Case cases[] = {
        // Otherwise stored as '@', which no later key press could match.
        { "Shift+2", Keys::reference, typed ('@', shift), '2', "2", { Keys::secondary, Keys::reference } },
        { "Return", Keys::primary, juce::KeyPress (juce::KeyPress::returnKey), 13, "Return", {} },
        { "an arrow key", Keys::ghost, juce::KeyPress (juce::KeyPress::leftKey), juce::KeyPress::leftKey, "Left", {} },
        { "Delete", Keys::hold, juce::KeyPress (juce::KeyPress::deleteKey), juce::KeyPress::deleteKey, "Del", {} },
        { "lower-case r", Keys::primary, typed ('r'), 'R', "R", { Keys::primary, Keys::reference } },
        { "Ctrl+G binds the bare key", Keys::snapshot, typed ('g', ctrl), 'G', "G", { Keys::ghost, Keys::snapshot } },
        { "Shift+x", Keys::freeze, typed ('X', shift), 'X', "X", { Keys::freeze, Keys::splitView } },
        { "Escape keeps the key", Keys::primary, juce::KeyPress (juce::KeyPress::escapeKey), '1', "1", {} },
    };

    for (const auto& c : cases)
    {
        // A new page for each case, read from a table that still has the defaults, so no case sees
        // the key captured by the one before.
        auto page = makePage (&table);
        auto& button = page->getKeyButton (c.row);
        click (button, { 20.0f, 10.0f });

        EXPECT_EQ (page->getCaptureIndex(), c.row) << c.name;
        // While it waits, the button shows "?" in its toggled state, and the capture colours are
        // those of that state.
        EXPECT_EQ (button.getButtonText(), "?") << c.name;
        EXPECT_TRUE (button.getToggleState()) << c.name;
        EXPECT_EQ (button.findColour (juce::TextButton::buttonOnColourId), juce::Colour (KeysTab::kCaptureColour));
        EXPECT_EQ (button.findColour (juce::TextButton::textColourOnId), juce::Colours::black);

        // True for Escape too: a press during a capture goes to the capture and is not passed on
        // as a shortcut.
        EXPECT_TRUE (table.handleKeyPress (c.press, nullptr)) << c.name;
        EXPECT_EQ (page->getKeyCodes()[(size_t) c.row], c.expectedCode) << c.name;
        EXPECT_EQ (button.getButtonText(), c.expectedText) << c.name;
        EXPECT_FALSE (button.getToggleState()) << c.name;
        EXPECT_EQ (page->getCaptureIndex(), -1) << c.name;
        EXPECT_EQ (orangeRows (*page), c.orange) << c.name;
        // The working copy only: the table keeps its keys until "Save".
        EXPECT_EQ (table.keys, KeyboardShortcuts::kDefaultKeys) << c.name;
        // One key only; the next is the table's again.
        EXPECT_FALSE (static_cast<bool> (table.keyCapture)) << c.name;
    }
}

TEST_F (KeysTabTest, ACaptureCalledDirectlyNormalisesTheKeyItself)
{
    // Whoever hands the capture a key, what it stores is what the table compares.
    auto page = makePage (&table);
    page->beginCapture (KeyboardShortcuts::primary);
    // Taken out of the table so that it can be called without handleKeyPress, which could
    // otherwise have done the normalising.
    auto capture = std::move (table.keyCapture);
    EXPECT_TRUE (capture (typed ('@', shift)));
    EXPECT_EQ (page->getKeyCodes()[KeyboardShortcuts::primary], '2');
}

TEST_F (KeysTabTest, ConflictsClearWhenEitherKeyMoves)
{
    auto page = makePage (&table);
    page->beginCapture (KeyboardShortcuts::primary);
    table.handleKeyPress (typed ('r'), nullptr);
    // Both rows are marked, not just the one that changed. ASSERT, because the clearing checked
    // below means nothing if there was no conflict to begin with.
    ASSERT_EQ (orangeRows (*page), (std::vector<int> { KeyboardShortcuts::primary, KeyboardShortcuts::reference }));

    page->beginCapture (KeyboardShortcuts::reference);
    // Moving reference to Q also clears primary, which was not touched: the colours are worked out
    // for all rows after a capture, not just for the changed one.
    table.handleKeyPress (typed ('q'), nullptr);
    EXPECT_TRUE (orangeRows (*page).empty());
    EXPECT_EQ (page->getKeyButton (KeyboardShortcuts::reference).findColour (juce::TextButton::buttonColourId),
               ThemePalette::surface.brighter (0.15f));
}

TEST_F (KeysTabTest, ASecondButtonTakesOverTheCaptureAndEndingItRestoresTheLabel)
{
    auto page = makePage (&table);
    page->beginCapture (KeyboardShortcuts::primary);
    // Starting a second capture has to put the first row's key name back, or two buttons would
    // show "?" while one key press can serve only one of them.
    page->beginCapture (KeyboardShortcuts::ghost);
    EXPECT_EQ (page->getKeyButton (KeyboardShortcuts::primary).getButtonText(), "1");
    EXPECT_FALSE (page->getKeyButton (KeyboardShortcuts::primary).getToggleState());
    EXPECT_EQ (page->getKeyButton (KeyboardShortcuts::ghost).getButtonText(), "?");

    table.handleKeyPress (typed ('k'), nullptr);
    EXPECT_EQ (page->getKeyCodes()[KeyboardShortcuts::ghost], 'K');
    // The key went to ghost alone; the capture that was taken over changes nothing.
    EXPECT_EQ (page->getKeyCodes()[KeyboardShortcuts::primary], '1');

    page->beginCapture (KeyboardShortcuts::hold);
    // Cancelling restores the label and also takes the capture out of the table, so the next key
    // is an ordinary shortcut again.
    page->cancelCapture();
    EXPECT_EQ (page->getKeyButton (KeyboardShortcuts::hold).getButtonText(), "H");
    EXPECT_FALSE (static_cast<bool> (table.keyCapture));
}

TEST_F (KeysTabTest, WithoutATableACaptureOnlyEndsTheRunningOne)
{
    auto page = makePage (nullptr);
    // A real click and not beginCapture(), because the click itself must not leave the button
    // toggled when there is no table to capture from.
    click (page->getKeyButton (KeyboardShortcuts::primary), { 20.0f, 10.0f });
    EXPECT_EQ (page->getCaptureIndex(), -1);
    EXPECT_EQ (page->getKeyButton (KeyboardShortcuts::primary).getButtonText(), "1");
    EXPECT_FALSE (page->getKeyButton (KeyboardShortcuts::primary).getToggleState());
}

TEST_F (KeysTabTest, AClosedPageLeavesNoCaptureBehind)
{
    bool ghost = false;
    KeyboardShortcuts::Callbacks callbacks;
    // Lets the test see that the key below reached its action and was not swallowed by a leftover
    // capture.
    callbacks.toggleGhost = [&ghost] { ghost = true; };
    table.setCallbacks (std::move (callbacks));

    auto page = makePage (&table);
    page->beginCapture (KeyboardShortcuts::primary);
    // Destroyed while the capture is still armed. A capture left in the table would refer to a
    // page that no longer exists, and the next key press would call it.
    page.reset();

    EXPECT_FALSE (static_cast<bool> (table.keyCapture));
    // 'g' is typed in lower case and still matches the table's default 'G' for ghost.
    EXPECT_TRUE (table.handleKeyPress (typed ('g'), nullptr));
    EXPECT_TRUE (ghost);
}

TEST_F (KeysTabTest, NothingOnThePageTakesTheKeyboardFocus)
{
    // A focused button takes Return, a focused viewport the arrow keys, before
    // the editor's key handling sees them.
    auto page = makePage (&table);
    for (int i = 0; i < KeysTab::kNumRows; ++i)
        EXPECT_FALSE (page->getKeyButton (i).getWantsKeyboardFocus()) << i;
    EXPECT_FALSE (page->getViewport().getWantsKeyboardFocus());
    // The page takes it instead, and lets every key pass.
    EXPECT_TRUE (page->getWantsKeyboardFocus());
    // False means the key is not used here, so JUCE goes on to offer it to the parent components,
    // where the editor's handling sits.
    EXPECT_FALSE (page->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
}

TEST_F (KeysTabTest, TheSwitchIsStoredAtOnceAndACaptureWorksWhileItIsOff)
{
    auto page = makePage (&table);
    EXPECT_EQ (page->getShortcutsBox().getText(), "On");
    choose (page->getShortcutsBox(), KeysTab::kOffId);
    // No "Save" in between: unlike the keys, which stay in the page's working copy, the switch
    // goes straight to the settings.
    EXPECT_FALSE (SettingsStore::getKeyboardShortcutsEnabled());

    page->beginCapture (KeyboardShortcuts::primary);
    // The capture comes before the check whether shortcuts are on; otherwise keys could not be
    // assigned while they are off.
    table.handleKeyPress (typed ('m'), nullptr);
    EXPECT_EQ (page->getKeyCodes()[KeyboardShortcuts::primary], 'M');

    SettingsStore::setKeyboardShortcutsEnabled (false);
    // A new page reads the switch from the settings, not from the page before it.
    auto reopened = makePage (&table);
    EXPECT_EQ (reopened->getShortcutsBox().getText(), "Off");
}

//==============================================================================
// Through the panel, with the editor's table handed over as the editor does.

class KeysPanelTest : public KeysTabTest
{
protected:
    // The keys are loaded after the table is handed over, so the page shows the table's keys and
    // not the defaults it would use without one.
    PreferencePanel& openWithTable()
    {
        auto& p = openPanel();
        p.setKeyboardShortcuts (&table);
        p.loadKeyMap();
        return p;
    }

    // The ASSERT leaves just this helper: if the key is not taken, the failure is recorded but the
    // calling test goes on.
    void bind (PreferencePanel& p, int row, const juce::KeyPress& key)
    {
        click (p.getKeysTab().getKeyButton (row), { 20.0f, 10.0f });
        ASSERT_TRUE (table.handleKeyPress (key, nullptr));
    }
};

TEST_F (KeysPanelTest, PrimaryOnRSavedIsWhatTheNextTableLoads)
{
    auto& p = openWithTable();
    bind (p, KeyboardShortcuts::primary, typed ('r'));
    bind (p, KeyboardShortcuts::secondary, typed ('@', shift));
    click (p.getSaveButton(), { 10.0f, 10.0f });

    // Reference keeps its default 'R', so two actions share that key. The conflict is shown in
    // orange but does not stop "Save".
    auto expected = KeyboardShortcuts::kDefaultKeys;
    expected[KeyboardShortcuts::primary] = 'R';
    expected[KeyboardShortcuts::secondary] = '2';
    // All 19 stored, 12 as 0; the editor's table uses them at once.
    EXPECT_EQ (storedKeys(), expected);
    EXPECT_EQ (storedText ("keyRemap_12"), "0");
    // Saving updates the running editor as well as the file.
    EXPECT_EQ (table.keys, expected);

    // A new editor's table, loaded from the settings: 'r' toggles MID (the
    // primary curve), which comes before "Reference" in the table.
    KeyboardShortcuts fresh;
    SettingsStore::loadKeyRemaps (fresh.keys);
    juce::StringArray fired;
    KeyboardShortcuts::Callbacks callbacks;
    callbacks.togglePrimary = [&fired] { fired.add ("primary"); };
    callbacks.toggleSecondary = [&fired] { fired.add ("secondary"); };
    // Both are set so that reference could act if the key got that far; "listen" would then appear
    // in the list.
    callbacks.getPillState = [] { return PillState {}; };
    callbacks.setListening = [&fired] (bool) { fired.add ("listen"); };
    fresh.setCallbacks (std::move (callbacks));
    EXPECT_TRUE (fresh.handleKeyPress (typed ('r'), nullptr));
    EXPECT_TRUE (fresh.handleKeyPress (typed ('2'), nullptr));
    // One entry for each press: the first matching action ends the search, so reference does not
    // fire on the shared 'R'.
    EXPECT_EQ (fired.joinIntoString (","), "primary,secondary");
}

TEST_F (KeysPanelTest, SaveEndsACaptureBeforeStoring)
{
    auto& p = openWithTable();
    click (p.getKeysTab().getKeyButton (KeyboardShortcuts::ghost), { 20.0f, 10.0f });
    // Saved while ghost is still waiting for a key. The row must go back to its old key, and
    // nothing of the unfinished capture may reach the file.
    p.save();
    EXPECT_FALSE (static_cast<bool> (table.keyCapture));
    EXPECT_EQ (p.getKeysTab().getKeyButton (KeyboardShortcuts::ghost).getButtonText(), "G");
    EXPECT_EQ (storedKeys(), KeyboardShortcuts::kDefaultKeys);
}

TEST_F (KeysPanelTest, CancelLeavesTheTableAndTheStoredKeysAlone)
{
    // Differs from the defaults, so the checks can tell keys left alone from keys reset to the
    // defaults.
    auto opening = KeyboardShortcuts::kDefaultKeys;
    opening[KeyboardShortcuts::ghost] = 'Q';
    SettingsStore::saveKeyRemaps (opening);
    table.keys = opening;

    auto& p = openWithTable();
    bind (p, KeyboardShortcuts::primary, typed ('r'));
    // Leaves a second capture running, so that cancel() has both a changed key to drop and a
    // capture to end.
    click (p.getKeysTab().getKeyButton (KeyboardShortcuts::hold), { 20.0f, 10.0f });
    p.cancel();

    EXPECT_EQ (table.keys, opening);
    EXPECT_EQ (storedKeys(), opening);
    EXPECT_FALSE (static_cast<bool> (table.keyCapture));
}

TEST_F (KeysPanelTest, ResetHandsTheTableTheDefaultsAtOnceAndCancelTakesThemBack)
{
    // The table, the file and the switch all start away from their defaults, so both the reset and
    // its undoing are visible in each of them.
    auto opening = KeyboardShortcuts::kDefaultKeys;
    opening[KeyboardShortcuts::primary] = juce::KeyPress::upKey;
    SettingsStore::saveKeyRemaps (opening);
    SettingsStore::setKeyboardShortcutsEnabled (false);
    table.keys = opening;

    auto& p = openWithTable();
    auto& page = p.getKeysTab();
    EXPECT_EQ (page.getShortcutsBox().getText(), "Off");
    // Unlike a captured key, the reset takes effect in the table and the file without "Save".
    p.resetAll();

    EXPECT_EQ (table.keys, KeyboardShortcuts::kDefaultKeys);
    EXPECT_EQ (storedKeys(), KeyboardShortcuts::kDefaultKeys);
    EXPECT_TRUE (SettingsStore::getKeyboardShortcutsEnabled());
    EXPECT_EQ (page.getShortcutsBox().getText(), "On");
    EXPECT_EQ (page.getKeyButton (KeyboardShortcuts::primary).getButtonText(), "1");

    // "Cancel" undoes the reset in the editor too, not only in the file.
    p.cancel();
    EXPECT_EQ (table.keys, opening);
    EXPECT_EQ (storedKeys(), opening);
    EXPECT_FALSE (SettingsStore::getKeyboardShortcutsEnabled());
}

TEST_F (KeysPanelTest, ResetEndsARunningCapture)
{
    // Left armed, the next key would rebind a row whose button no longer
    // shows that it waits for one.
    auto& p = openWithTable();
    // Bound to K first, so the "G" expected at the end has to come from the reset and not from
    // ending the capture, which would bring back "K".
    bind (p, KeyboardShortcuts::ghost, typed ('k'));
    click (p.getKeysTab().getKeyButton (KeyboardShortcuts::ghost), { 20.0f, 10.0f });
    p.resetAll();

    EXPECT_EQ (p.getKeysTab().getCaptureIndex(), -1);
    EXPECT_FALSE (static_cast<bool> (table.keyCapture));
    EXPECT_EQ (p.getKeysTab().getKeyButton (KeyboardShortcuts::ghost).getButtonText(), "G");
    // The working copy is reset along with the labels; otherwise a later "Save" would store the K
    // again.
    EXPECT_EQ (p.getKeysTab().getKeyCodes(), KeyboardShortcuts::kDefaultKeys);
}

} // namespace orvanta::test
