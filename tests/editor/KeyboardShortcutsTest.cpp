/*
 * Feeds the shortcut table synthetic key presses, modifier changes, mouse events and focus
 * changes, and checks which callbacks it fires. A recorder fills the callback slots and writes
 * each call as text; a test sends input, then takes the text, which also empties it for the next
 * step. The recorder and the stub spectrum hold the state that the table reads back, so what a
 * toggle sends depends on what earlier steps left there. Most tests share one table from the
 * fixture, while a few build a second, barer one to see how it copes with empty slots.
 */
#include "editor/KeyboardShortcuts.h"

#include "support/UiTestHelpers.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvanta::test
{

namespace
{
/** Only the frozen flag matters to the table. */
class FreezableSpectrum : public ISpectrumControls
{
public:
    void setPrimaryVisible (bool) override {}
    void setSecondaryVisible (bool) override {}
    void setGhostVisible (bool) override {}
    void setFrozen (bool f) override { frozen = f; }
    bool isFrozen() const override { return frozen; }
    void setChannelMode (int) override {}
    void setGhostActive (bool) override {}
    void setInfinitePeak (bool) override {}
    bool isInfinitePeak() const override { return false; }
    void triggerBandAudition (bool, float, float, bool) override {}

    // Tests write this directly. The recorder's freeze slot only logs its argument and does not
    // change it.
    bool frozen = false;
};

/** Writes each callback as its slot number, with the argument when there is
    one ("9:1" is setListening (true)). Listening follows setListening, as the
    editor's pill does. */
struct Recorder
{
    std::vector<juce::String> calls;
    // The table reads this through getPillState, so it decides which way the next listening toggle
    // goes.
    PillState pill;
    bool available = true;

    KeyboardShortcuts::Callbacks makeCallbacks()
    {
        // The slot number is captured by value because the closure outlives this call. The
        // captured recorder must in turn outlive the table that holds the callbacks.
        const auto slot = [this] (int n) { return [this, n] { calls.push_back (juce::String (n)); }; };
        const auto slotWithFlag = [this] (int n) {
            return [this, n] (bool b) { calls.push_back (juce::String (n) + ":" + (b ? "1" : "0")); };
        };

        KeyboardShortcuts::Callbacks c;
        // The two queries answer from the recorder's fields and log nothing, so how often the
        // table asks does not show in the expected strings.
        c.isReferenceAvailable = [this] { return available; };
        c.onListenChanged = slotWithFlag (1);
        c.onReferenceAvailabilityChanged = slotWithFlag (2);
        c.getPillState = [this] { return pill; };
        c.setFrozen = slotWithFlag (4);
        c.togglePrimary = slot (5);
        c.toggleSecondary = slot (6);
        c.togglePrimaryOutput = slot (7);
        c.toggleSecondaryOutput = slot (8);
        // Not slotWithFlag (9), because the pill has to change as well: without that, two Ctrl
        // taps in a row would both log "9:1" instead of "9:1" and then "9:0".
        c.setListening = [this] (bool on) {
            pill.listening = on;
            calls.push_back (juce::String ("9:") + (on ? "1" : "0"));
        };
        c.toggleGhost = slot (10);
        c.toggleHold = slot (11);
        c.toggleFullscreen = slot (12);
        c.cycleChannelMode = slot (13);
        c.cycleSlope = slot (14);
        c.cycleDecay = slot (15);
        c.cycleOverlap = slot (16);
        c.cycleFftSize = slot (17);
        c.setStereoPanelVisible = slotWithFlag (18);
        c.togglePerformance = slot (19);
        c.cycleViewMode = slot (20);
        c.toggleSpectralColoring = slot (21);
        c.toggleSplitView = slot (22);
        c.takeSnapshot = slot (23);
        c.toggleReferencePanel = slot (24);
        return c;
    }

    /** The calls since the last take, joined. */
    juce::String take()
    {
        // Calls appear in firing order with one space between them, so "23 5 24" is three calls
        // and an empty string means that nothing fired.
        juce::StringArray joined;
        for (const auto& call : calls)
            joined.add (call);
        calls.clear();
        return joined.joinIntoString (" ");
    }
};

const auto none = juce::ModifierKeys();
const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
const auto alt = juce::ModifierKeys (juce::ModifierKeys::altModifier);

/** A key as JUCE delivers it on X11: the code is the character typed. */
juce::KeyPress typed (int code, juce::ModifierKeys modifiers = {})
{
    // Codes of 0x10000 and above are keys that type no character, such as the arrows and F5 on
    // X11, so their text character is 0. For 'r' both the code and the character are 114.
    return juce::KeyPress (code, modifiers, code < 0x10000 ? (juce::juce_wchar) code : 0);
}

class KeyboardShortcutsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Stored remaps from another test or run would otherwise reach the test that loads them.
        SettingsStore::getSettingsFile().deleteFile();
        shortcuts.setSpectrumControls (&spectrum);
        shortcuts.setCallbacks (recorder.makeCallbacks());
    }

    void TearDown() override
    {
        // The current modifiers are a global in JUCE, so a Ctrl left down here would still be down
        // when the next test starts.
        juce::ModifierKeys::currentModifiers = {};
        SettingsStore::getSettingsFile().deleteFile();
    }

    // The null second argument names no component as the receiver of the key, which keeps the
    // text-field rule out of play. Tests of that rule call handleKeyPress themselves.
    bool press (const juce::KeyPress& key) { return shortcuts.handleKeyPress (key, nullptr); }

    /** The modifiers change as JUCE reports it to the editor. */
    void modifiers (juce::ModifierKeys now)
    {
        // The global has to change first: handleModifierKeys takes no argument and learns the new
        // state from there. It returns false whatever the state, so a modifier change is never
        // claimed as handled.
        juce::ModifierKeys::currentModifiers = now;
        EXPECT_FALSE (shortcuts.handleModifierKeys());
    }

    // A bare tap is Ctrl going down from no modifiers and back to none with nothing in between.
    // Listening toggles on the second step, the release.
    void tapCtrl()
    {
        modifiers (ctrl);
        modifiers (none);
    }

    // The spectrum and the recorder are declared before the table, so they are destroyed after it
    // and the pointer and callbacks it was given stay valid for its whole life.
    FreezableSpectrum spectrum;
    Recorder recorder;
    KeyboardShortcuts shortcuts;
};
} // namespace

// Letters match in either case, and with Shift held '!' is read as '1'. So typed ('!', shift)
// finds the binding of '1' and, because of the Shift, fires slot 7 instead of 5. Without Shift,
// '!' stays as it is and matches nothing.
TEST_F (KeyboardShortcutsTest, EveryDefaultKeyAsX11TypesItFiresItsSlot)
{
    struct Case
    {
        juce::KeyPress key;
        // The expected return value: true consumes the key, false leaves it for the host.
        bool handled;
        const char* calls;
    };
    // X11 reports 'r' as 114 and Shift+1 as '!'.
    const Case cases[] = {
        { typed ('1'), true, "5" },
        { typed ('2'), true, "6" },
        { typed ('r'), true, "9:1" },
        { typed ('g'), true, "10" },
        { typed ('z'), true, "4:1" },
        { typed ('h'), true, "11" },
        { typed (juce::KeyPress::tabKey), true, "13" },
        { typed ('s'), true, "14" },
        { typed ('d'), true, "15" },
        { typed ('o'), true, "16" },
        { typed ('f'), true, "17" },
        { typed ('w'), true, "12" },
        { typed ('p'), true, "19" },
        { typed ('v'), true, "20" },
        { typed ('c'), true, "21" },
        { typed ('x'), true, "22" },
        { typed ('e'), true, "23" },
        { typed ('b'), true, "24" },
        // Upper case (Caps Lock, Shift) is the same key; Shift only changes 1 and 2.
        { typed ('V'), true, "20" },
        { typed ('G', shift), true, "10" },
        { typed (juce::KeyPress::tabKey, shift), true, "13" },
        { typed ('!', shift), true, "7" },
        { typed ('@', shift), true, "8" },
        { typed ('1', shift), true, "7" },
        // The symbol typed without Shift is a key of its own (another layout).
        { typed ('!'), false, "" },
        { typed ('#', shift), false, "" },
        // Ctrl and Alt combinations go to the host.
        { typed ('r', ctrl), false, "" },
        { typed ('z', alt), false, "" },
        { typed ('1', ctrl), false, "" },
        { typed ('!', ctrl.withFlags (juce::ModifierKeys::shiftModifier)), false, "" },
        { typed (juce::KeyPress::tabKey, alt), false, "" },
        { typed ('q'), false, "" },
        { typed (juce::KeyPress::leftKey), false, "" },
        { juce::KeyPress(), false, "" },
    };

    for (const auto& c : cases)
    {
        const auto description = c.key.getTextDescription() + " (" + juce::String (c.key.getKeyCode()) + ")";
        EXPECT_EQ (press (c.key), c.handled) << description;
        EXPECT_EQ (recorder.take(), juce::String (c.calls)) << description;
        // The freeze and reference keys send the opposite of the state they read. Each row
        // therefore starts unfrozen and not listening, which keeps "4:1" and "9:1" independent of
        // the order of the rows.
        spectrum.frozen = false;
        recorder.pill.listening = false;
    }
    EXPECT_EQ (KeyboardShortcuts::kDefaultKeys[KeyboardShortcuts::cycleMode], juce::KeyPress::tabKey);
}

// Neither key remembers its own last press: 'r' asks getPillState and 'z' asks isFrozen, and each
// sends the inverse. A change made in some other way is thus picked up by the next press.
TEST_F (KeyboardShortcutsTest, ReferenceAndFreezeInvertTheStateTheyRead)
{
    recorder.pill.listening = true;
    EXPECT_TRUE (press (typed ('r')));
    EXPECT_EQ (recorder.take(), "9:0");

    spectrum.frozen = true;
    EXPECT_TRUE (press (typed ('z')));
    EXPECT_EQ (recorder.take(), "4:0");

    // Without the spectrum the freeze key is still consumed.
    shortcuts.setSpectrumControls (nullptr);
    EXPECT_TRUE (press (typed ('z')));
    // There is no frozen state to invert, so the freeze slot stays silent although it is filled.
    EXPECT_EQ (recorder.take(), "");
}

TEST_F (KeyboardShortcutsTest, EmptySlotsStillConsumeTheirKeys)
{
    // This table has no callbacks at all, so a press must neither call an empty function nor fall
    // through to the host. Zero entries in the defaults are unbound and skipped, and 'q' shows
    // that a key without a binding is still refused.
    KeyboardShortcuts bare;
    bare.setSpectrumControls (&spectrum);
    for (const int code : KeyboardShortcuts::kDefaultKeys)
        if (code != 0)
            EXPECT_TRUE (bare.handleKeyPress (typed (code), nullptr)) << code;
    EXPECT_FALSE (bare.handleKeyPress (typed ('q'), nullptr));
    // The freeze key had no slot to go through, and the table does not write to the spectrum by
    // itself instead.
    EXPECT_FALSE (spectrum.frozen);
}

TEST_F (KeyboardShortcutsTest, KeysTypedIntoATextFieldAreNotShortcuts)
{
    juce::TextEditor field;
    EXPECT_FALSE (shortcuts.handleKeyPress (typed ('r'), &field));
    EXPECT_FALSE (shortcuts.handleKeyPress (typed (juce::KeyPress::tabKey), &field));

    // A component inside a text field counts as the field.
    juce::Component inner;
    field.addAndMakeVisible (inner);
    EXPECT_FALSE (shortcuts.handleKeyPress (typed ('g'), &inner));
    EXPECT_EQ (recorder.take(), "");

    // A button does not hold keys back as a text field does: the same 'g' that was refused above
    // now fires.
    juce::TextButton button;
    EXPECT_TRUE (shortcuts.handleKeyPress (typed ('g'), &button));
    EXPECT_EQ (recorder.take(), "10");
}

TEST_F (KeyboardShortcutsTest, RemapsFromTheSettingsReplaceTheDefaults)
{
    {
        // The braces let go of the access object before loadKeyRemaps reads the settings.
        auto access = SettingsStore::open();
        // The number in the name is the action's index. Index 17 is the action that logs "23": it
        // moves from 'e' to 'q', and 'e' then matches nothing.
        access->setValue ("keyRemap_17", 113); // 'q' as X11 captured it
        access->setValue ("keyRemap_0", juce::KeyPress::F5Key);
        access->setValue ("keyRemap_14", juce::KeyPress::leftKey);
        access->setValue ("keyRemap_3", 103); // 'g'
        // A stored 0 unbinds the action at index 18, which has 'b' by default.
        access->setValue ("keyRemap_18", "0");
        access->setValue ("keyRemap_12", 'K'); // belongs to no action
        access->saveIfNeeded();
    }
    // This fills the very array the table matches against, so the remaps apply from the next key
    // press without a further call.
    SettingsStore::loadKeyRemaps (shortcuts.keys);

    struct Case
    {
        juce::KeyPress key;
        bool handled;
        const char* calls;
    };
    // Shift+F5 gives "7" because the Shift variant belongs to the action at index 0 and moves with
    // it, rather than staying on the '1' key.
    const Case cases[] = {
        { typed ('q'), true, "23" },
        { typed ('Q', shift), true, "23" },
        { typed ('e'), false, "" },
        { typed (juce::KeyPress::F5Key), true, "5" },
        { typed (juce::KeyPress::F5Key, shift), true, "7" },
        { typed ('1'), false, "" },
        { typed (juce::KeyPress::leftKey), true, "20" },
        { typed (juce::KeyPress::rightKey), false, "" },
        { typed ('v'), false, "" },
        { typed ('g'), true, "10" },
        // The unbound entry matches nothing, not even an invalid key.
        { typed ('b'), false, "" },
        { juce::KeyPress(), false, "" },
        { typed ('k'), false, "" },
    };
    // No reset between rows is needed here, since none of these keys reads the listening or the
    // frozen state.
    for (const auto& c : cases)
    {
        EXPECT_EQ (press (c.key), c.handled) << c.key.getTextDescription();
        EXPECT_EQ (recorder.take(), juce::String (c.calls)) << c.key.getTextDescription();
    }

    // A code two actions share fires the lower index: "Snapshot" on 'G' is
    // unreachable while "Ghost" holds it.
    shortcuts.keys[KeyboardShortcuts::snapshot] = 'G';
    EXPECT_TRUE (press (typed ('g')));
    EXPECT_EQ (recorder.take(), "10");

    // One call brings back a replaced key ('e'), a moved one ('1') and an unbound one ('b'), and
    // also undoes the direct write to the array above.
    shortcuts.resetToDefaults();
    EXPECT_TRUE (press (typed ('e')));
    EXPECT_TRUE (press (typed ('1')));
    EXPECT_TRUE (press (typed ('b')));
    EXPECT_EQ (recorder.take(), "23 5 24");
}

TEST_F (KeyboardShortcutsTest, CaptureTakesExactlyOneKeyNormalised)
{
    std::vector<juce::KeyPress> captured;
    const auto capture = [&captured] (const juce::KeyPress& key) {
        captured.push_back (key);
        return true;
    };

    // Even a bound key, Escape, or a combination goes only to the capture.
    const juce::KeyPress keys[] = { typed ('r'), typed ('!', shift), typed (juce::KeyPress::escapeKey),
                                    typed ('z', ctrl) };
    for (const auto& key : keys)
    {
        // The capture sees the next key before the bindings do and is emptied by it, so it has to
        // be set again for each key.
        shortcuts.keyCapture = capture;
        EXPECT_TRUE (press (key)) << key.getTextDescription();
        EXPECT_FALSE (shortcuts.keyCapture) << key.getTextDescription();
    }
    EXPECT_EQ (recorder.take(), "");
    ASSERT_EQ (captured.size(), 4u);
    // The capture gets the key as the table would store it: 114 arrives as 'R' and Shift+'!' as
    // '1'. The modifiers are kept, so the receiver can still tell Ctrl+Z from Z.
    EXPECT_EQ (captured[0].getKeyCode(), 'R');
    EXPECT_EQ (captured[1].getKeyCode(), '1');
    EXPECT_EQ (captured[2].getKeyCode(), juce::KeyPress::escapeKey);
    EXPECT_EQ (captured[3].getKeyCode(), 'Z');
    EXPECT_TRUE (captured[3].getModifiers().isCtrlDown());

    // The capture's answer is the table's; the key after it is a shortcut again.
    shortcuts.keyCapture = [] (const juce::KeyPress&) { return false; };
    EXPECT_FALSE (press (typed ('g')));
    EXPECT_TRUE (press (typed ('g')));
    EXPECT_EQ (recorder.take(), "10");

    // A capture may arm the next one.
    int count = 0;
    std::function<bool (const juce::KeyPress&)> rearming = [&] (const juce::KeyPress&) {
        if (++count < 2)
            shortcuts.keyCapture = rearming;
        return true;
    };
    // The hook has to be emptied before the capture runs, or the capture's own re-arming would be
    // wiped. The first press gives count 1 and re-arms, the second gives count 2 and does not, and
    // the third reaches the table and logs "10".
    shortcuts.keyCapture = rearming;
    press (typed ('g'));
    press (typed ('g'));
    press (typed ('g'));
    EXPECT_EQ (count, 2);
    EXPECT_EQ (recorder.take(), "10");
}

TEST_F (KeyboardShortcutsTest, EachBareCtrlTapTogglesListeningOnce)
{
    // Press and hold: the modifier state is reported again, and other keys'
    // releases arrive, but nothing toggles before the release.
    modifiers (ctrl);
    modifiers (ctrl);
    // False reports a key going up, which leaves a tap intact. True, a key going down, spoils it,
    // as the next test shows.
    EXPECT_FALSE (shortcuts.handleKeyStateChanged (false));
    EXPECT_EQ (recorder.take(), "");
    modifiers (none);
    EXPECT_EQ (recorder.take(), "9:1");

    // Press again: the second tap toggles back.
    tapCtrl();
    EXPECT_EQ (recorder.take(), "9:0");
    EXPECT_FALSE (recorder.pill.listening);

    // With no reference a tap only passes.
    recorder.available = false;
    tapCtrl();
    EXPECT_EQ (recorder.take(), "");
    recorder.available = true;
    // The tap made without a reference left nothing pending: listening is still off, so this one
    // logs "9:1".
    tapCtrl();
    EXPECT_EQ (recorder.take(), "9:1");
}

TEST_F (KeyboardShortcutsTest, CtrlUsedWithSomethingElseLeavesListeningAlone)
{
    juce::Component plot;
    plot.setSize (200, 100);
    const auto event = makeMouseEvent (plot, { 50.0f, 50.0f }, ctrl);
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 0.25f;

    struct Case
    {
        const char* what;
        std::function<void()> whileHeld;
    };
    const Case cases[] = {
        { "wheel", [&] { shortcuts.mouseWheelMove (event, wheel); } },
        { "click", [&] { shortcuts.mouseDown (event); } },
        { "key", [&] { EXPECT_FALSE (press (typed ('r', ctrl))); } },
        { "key without a character", [&] { shortcuts.handleKeyStateChanged (true); } },
        { "shift", [&] { modifiers (ctrl.withFlags (juce::ModifierKeys::shiftModifier)); } },
        { "mouse button", [&] { modifiers (ctrl.withFlags (juce::ModifierKeys::leftButtonModifier)); } },
        // The release then happens in another window; JUCE corrects its stale
        // Ctrl flag here only at a later event.
        { "focus leaving", [&] { shortcuts.globalFocusChanged (nullptr); } },
    };
    for (const auto& c : cases)
    {
        modifiers (ctrl);
        // Whatever happens here must cancel the tap. If it did not, the release on the next line
        // would log "9:1".
        c.whileHeld();
        modifiers (none);
        EXPECT_EQ (recorder.take(), "") << c.what;
        EXPECT_FALSE (recorder.pill.listening) << c.what;
    }

    // Ctrl pressed while Shift is held is no bare tap either.
    modifiers (shift);
    modifiers (shift.withFlags (juce::ModifierKeys::ctrlModifier));
    // Ctrl is released while Shift is still down, and Shift follows. Neither release may count as
    // the end of a tap.
    modifiers (shift);
    modifiers (none);
    EXPECT_EQ (recorder.take(), "");

    // None of them leaves the next tap stuck.
    tapCtrl();
    EXPECT_EQ (recorder.take(), "9:1");
}

TEST_F (KeyboardShortcutsTest, CtrlDoesNothingWithoutAvailabilityOrListeningSlots)
{
    KeyboardShortcuts bare;
    auto callbacks = recorder.makeCallbacks();
    // Only this slot is emptied. Availability still answers true, so the release gets as far as
    // the missing slot, and calling an empty std::function would throw.
    callbacks.setListening = nullptr;
    bare.setCallbacks (std::move (callbacks));
    // The global is set by hand because the fixture's helper reports to its own table, not to this
    // one.
    juce::ModifierKeys::currentModifiers = ctrl;
    EXPECT_FALSE (bare.handleModifierKeys());
    juce::ModifierKeys::currentModifiers = none;
    EXPECT_FALSE (bare.handleModifierKeys());
    EXPECT_EQ (recorder.take(), "");
}

TEST_F (KeyboardShortcutsTest, AvailabilityIsReportedFirstThenOnlyOnChanges)
{
    recorder.available = false;
    // The first poll reports even a false, since nothing has been reported before it. The second
    // finds the same value and stays silent.
    shortcuts.pollReferenceAvailability();
    shortcuts.pollReferenceAvailability();
    EXPECT_EQ (recorder.take(), "2:0");

    recorder.available = true;
    shortcuts.pollReferenceAvailability();
    shortcuts.pollReferenceAvailability();
    recorder.available = false;
    shortcuts.pollReferenceAvailability();
    // Three polls that read true, true and false give two reports, one for each change.
    EXPECT_EQ (recorder.take(), "2:1 2:0");
}

TEST (KeyboardShortcutsNames, ActionNamesForTheKeysTab)
{
    EXPECT_EQ (KeyboardShortcuts::actionName (KeyboardShortcuts::cycleFft), "Cycle FFT");
    EXPECT_EQ (KeyboardShortcuts::actionName (KeyboardShortcuts::referencePanel), "Reference Panel");
    // The index without an action, and the two just outside the range, give an empty name, so a
    // caller can loop over the indices and skip the empty ones.
    EXPECT_EQ (KeyboardShortcuts::actionName (KeyboardShortcuts::noAction), "");
    EXPECT_EQ (KeyboardShortcuts::actionName (-1), "");
    EXPECT_EQ (KeyboardShortcuts::actionName (KeyboardShortcuts::kNumActions), "");
}

} // namespace orvanta::test
