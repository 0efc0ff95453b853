// The editor's shortcut keys, pressed as JUCE delivers them to the editor:
// each key's action on the footer, the views, the processor and the settings.

#include "editor/KeyboardShortcuts.h"
#include "editor/OrvantaAudioProcessorEditor.h"

#include "visualizers/SpectrumSettingsStore.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace orvanta::test
{

namespace
{
// Reads the normalised value, which JUCE keeps between 0 and 1, so the on/off parameters are
// judged against 0.5. The id must name an existing parameter: getParameter returns null for an
// unknown one, and the result is used unchecked.
float parameterValue (OrvantaAudioProcessor& p, const char* id)
{
    return p.getParameters().getParameter (id)->getValue();
}

/** What the settings file now holds for the spectrum. */
std::unique_ptr<SpectrumAnalyzer> storedSpectrum()
{
    // A new analyzer is filled from the store on every call, so a match proves that the key's
    // action was saved and not just applied to the analyzer on screen.
    auto spectrum = std::make_unique<SpectrumAnalyzer>();
    SpectrumSettingsStore::load (*spectrum);
    return spectrum;
}
} // namespace

// Owns one processor and one editor per test. Its members are public because the case lambdas
// reach them through an EditorShortcutTest reference, which C++ refuses for protected members even
// inside a TEST_F body.
class EditorShortcutTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        processor = std::make_unique<OrvantaAudioProcessor>();
        editor.reset (dynamic_cast<OrvantaAudioProcessorEditor*> (processor->createEditorIfNeeded()));
        // The cast gives null for any other editor type. A fatal failure in SetUp keeps the test
        // body from running on that null pointer.
        ASSERT_NE (editor, nullptr);
    }

    void TearDown() override
    {
        // The processor must drop its pointer to the active editor before the editor is deleted,
        // and the editor must go before the processor it was built on.
        if (editor != nullptr)
            processor->editorBeingDeleted (editor.get());
        editor.reset();
        processor.reset();
        // Settings outlive the fixture, so the split flags and the key table that the tests change
        // are put back here. Any other setting a test changes is that test's own to restore.
        SettingsStore::setSplitView (false);
        SettingsStore::setSplitSpectrum (false);
        SettingsStore::saveKeyRemaps (KeyboardShortcuts::kDefaultKeys);
    }

    // Sends one key to the editor and returns whether the editor took it. The character serves as
    // both key code and text, so a shifted digit is given as the character it types: '!' for
    // Shift+1 and '@' for Shift+2.
    bool press (juce::juce_wchar character, juce::ModifierKeys modifiers = {})
    {
        return editor->keyPressed (juce::KeyPress (character, modifiers, character));
    }

    FooterBar& footer() { return editor->getFooterBar(); }
    SpectrumAnalyzer& spectrum() { return editor->getSpectrumAnalyzer(); }

    // Declared before the editor, so that it would be destroyed after it even without TearDown.
    std::unique_ptr<OrvantaAudioProcessor> processor;
    std::unique_ptr<OrvantaAudioProcessorEditor> editor;
};

// Every key of the default table, in an order where some cases undo the one
// before or start where it ended.
TEST_F (EditorShortcutTest, EveryKeyPerformsItsAction)
{
    const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    processor->secondaryActive = true; // a source, so the ghost pill is enabled
    // Called by hand so that the footer takes over the flag now, without waiting for a timer.
    editor->timerCallback();

    // One step of the sequence: act presses the keys, holds checks the state afterwards, and what
    // names the step in a failure. The result of press is dropped when act is stored as returning
    // void, so a step that cares whether the key was taken must check that inside act.
    struct Case
    {
        const char* what;
        std::function<void (EditorShortcutTest&)> act;
        std::function<bool (EditorShortcutTest&)> holds;
    };
    // The steps share one editor and each begins with the state the last one left. Adding,
    // removing or moving one can change what later steps start from.
    const Case cases[] = {
        { "'1' hides MID, output stays on", [] (auto& t) { t.press ('1'); },
          [] (auto& t) {
              // The trace and the output are separate switches: '1' turns off the pill and the
              // trace, while the output parameter must still read as on.
              return ! t.footer().midButton.getToggleState() && ! t.processor->isPrimaryVisible()
                     && t.footer().midButton.isVisible() && parameterValue (*t.processor, "outputPrimaryEnable") > 0.5f;
          } },
        { "Shift+1 mutes MID's output, trace stays hidden", [shift] (auto& t) { t.press ('!', shift); },
          [] (auto& t) {
              // The pill is already off from the step before. Checking it again shows that Shift+1
              // leaves the trace alone instead of toggling it back.
              return parameterValue (*t.processor, "outputPrimaryEnable") < 0.5f
                     && ! t.footer().midButton.getToggleState();
          } },
        { "'1' shows MID again", [] (auto& t) { t.press ('1'); },
          [] (auto& t) { return t.footer().midButton.getToggleState() && t.processor->isPrimaryVisible(); } },
        { "'2' hides SIDE", [] (auto& t) { t.press ('2'); },
          [] (auto& t) { return ! t.footer().sideButton.getToggleState() && ! t.processor->isSecondaryVisible(); } },
        { "Shift+2 mutes SIDE's output", [shift] (auto& t) { t.press ('@', shift); },
          [] (auto& t) { return parameterValue (*t.processor, "outputSecondaryEnable") < 0.5f; } },
        { "'r' listens", [] (auto& t) { t.press ('r'); },
          [] (auto& t) { return t.processor->referenceListening.load() && t.footer().ghostButton.mark; } },
        { "'r' stops listening", [] (auto& t) { t.press ('r'); },
          [] (auto& t) { return ! t.processor->referenceListening.load() && ! t.footer().ghostButton.mark; } },
        { "'g' hides the ghost", [] (auto& t) { t.press ('g'); },
          [] (auto& t) {
              // The ghost pill and the waterfall's split view go together, so both are checked.
              return ! t.footer().ghostButton.getToggleState() && ! t.editor->getWaterfallView().isSplitView();
          } },
        { "'g' shows it", [] (auto& t) { t.press ('g'); },
          [] (auto& t) {
              return t.footer().ghostButton.getToggleState() && t.editor->getWaterfallView().isSplitView();
          } },
        { "'z' freezes all three views", [] (auto& t) { t.press ('z'); },
          [] (auto& t) {
              return t.spectrum().isFrozen() && t.editor->getOscilloscopeView().isFrozen()
                     && t.editor->getWaterfallView().isFrozen() && t.footer().freezeButton.getToggleState();
          } },
        { "'z' releases them", [] (auto& t) { t.press ('z'); },
          [] (auto& t) {
              return ! t.spectrum().isFrozen() && ! t.editor->getWaterfallView().isFrozen()
                     && ! t.footer().freezeButton.getToggleState();
          } },
        { "'h' holds peaks", [] (auto& t) { t.press ('h'); },
          [] (auto& t) { return t.spectrum().isInfinitePeak() && t.footer().holdButton.getToggleState(); } },
        { "Tab: L/R", [] (auto& t) { t.press ((juce::juce_wchar) KeyboardShortcuts::kTabKeyCode); },
          [] (auto& t) {
              // The pill was at M/S, index 0, so one Tab leads to index 1, and the waterfall must
              // receive the same mode.
              return t.footer().channelModePill.getSelectedIndex() == 1
                     && t.editor->getWaterfallView().getChannelMode() == 1;
          } },
        { "Tab from Mono: L/R",
          [] (auto& t) {
              // Index 3 is Mono. Setting the index and calling the callback puts both the pill and
              // whatever listens to it in Mono before Tab is pressed.
              t.footer().channelModePill.setSelectedIndex (3);
              t.footer().channelModePill.onChange (3);
              t.press ((juce::juce_wchar) KeyboardShortcuts::kTabKeyCode);
          },
          [] (auto& t) { return t.footer().channelModePill.getSelectedIndex() == 1 && ! t.footer().isMono(); } },
        { "Tab from TRN: M/S",
          [] (auto& t) {
              // The step starts at L/R: the first Tab leads to TRN and the second wraps to M/S.
              // Mono is no stop on this round; Tab just leads out of it, to L/R.
              t.press ((juce::juce_wchar) KeyboardShortcuts::kTabKeyCode);
              t.press ((juce::juce_wchar) KeyboardShortcuts::kTabKeyCode);
          },
          [] (auto& t) { return t.footer().channelModePill.getSelectedIndex() == 0; } },
        { "'f' from 65536 wraps to 256 and is saved",
          [] (auto& t) {
              // Index 8 is 65536, or 2 to the power 16. The next press wraps to index 0, which is
              // order 8, or 256 points: the order is the index plus 8 at both ends.
              t.editor->getHintBar().fftPill.setSelectedIndex (8);
              t.press ('f');
          },
          [] (auto& t) {
              return t.editor->getHintBar().fftPill.getSelectedIndex() == 0 && t.spectrum().getFftOrder() == 8
                     && storedSpectrum()->getFftOrder() == 8;
          } },
        { "'d' from Slow wraps to Off",
          [] (auto& t) {
              // Index 3 is Slow, the last choice, so one press must wrap to Off, a decay of
              // exactly 0.
              t.editor->getHintBar().decayPill.setSelectedIndex (3);
              t.press ('d');
          },
          [] (auto& t) { return t.spectrum().getCurveDecay() == 0.0f && storedSpectrum()->getCurveDecay() == 0.0f; } },
        { "'s' from +6 wraps to 0",
          [] (auto& t) {
              // Starts at index 4, +6, so that a single press tests the wrap. The step after this
              // one relies on ending at index 0, from where 's' gives 1.5.
              t.editor->getHintBar().slopePill.setSelectedIndex (4);
              t.press ('s');
          },
          [] (auto& t) {
              return t.spectrum().getSlopeDb() == 0.0f && t.editor->getHintBar().slopePill.getSelectedIndex() == 0;
          } },
        { "'s' steps to 1.5", [] (auto& t) { t.press ('s'); },
          [] (auto& t) { return t.spectrum().getSlopeDb() == 1.5f && storedSpectrum()->getSlopeDb() == 1.5f; } },
        { "'o' from 64x wraps to 2x",
          [] (auto& t) {
              // Index 5 is 64x, the last factor; the next press returns to the first, 2x.
              t.editor->getHintBar().overlapPill.setSelectedIndex (5);
              t.press ('o');
          },
          [] (auto& t) { return t.spectrum().getOverlapFactor() == 2 && storedSpectrum()->getOverlapFactor() == 2; } },
        { "'w' fills the editor with the view", [] (auto& t) { t.press ('w'); },
          [] (auto& t) {
              return t.editor->isFullscreen() && t.spectrum().getFullscreenButton().getToggleState()
                     && ! t.footer().isVisible();
          } },
        { "'w' returns", [] (auto& t) { t.press ('w'); },
          [] (auto& t) {
              return ! t.editor->isFullscreen() && ! t.spectrum().getFullscreenButton().getToggleState()
                     && t.footer().isVisible();
          } },
        { "'c' in the spectrum does nothing", [] (auto& t) { t.press ('c'); },
          [] (auto& t) { return ! t.footer().spectralButton.getToggleState(); } },
        { "'x' in the spectrum splits it", [] (auto& t) { t.press ('x'); },
          [] (auto& t) { return t.spectrum().isSplitView() && SettingsStore::getSplitSpectrum(); } },
        { "'v': oscilloscope", [] (auto& t) { t.press ('v'); },
          [] (auto& t) {
              // The editor, the footer and the view pill each report the mode, and they must agree
              // after the key.
              return t.editor->getViewMode() == ViewMode::Oscilloscope && t.footer().getViewMode() == 1
                     && t.footer().viewPill.getSelectedIndex() == 1;
          } },
        { "'c' in the oscilloscope colours it", [] (auto& t) { t.press ('c'); },
          [] (auto& t) {
              // The same key did nothing in the spectrum a few steps earlier; it acts once the
              // oscilloscope is the view.
              return t.footer().spectralButton.getToggleState() && t.editor->getOscilloscopeView().isSpectralColoring();
          } },
        { "'x' in the oscilloscope splits it", [] (auto& t) { t.press ('x'); },
          [] (auto& t) { return t.editor->getOscilloscopeView().isSplitView() && SettingsStore::getSplitView(); } },
        { "'v': waterfall", [] (auto& t) { t.press ('v'); },
          [] (auto& t) { return t.editor->getViewMode() == ViewMode::Waterfall && t.footer().getViewMode() == 2; } },
        { "'x' in the waterfall changes no setting", [] (auto& t) { t.press ('x'); },
          [] (auto& t) {
              // Both splits were switched on by earlier steps, so a stray toggle of either one
              // would show here as false.
              return SettingsStore::getSplitView() && SettingsStore::getSplitSpectrum()
                     && t.editor->getOscilloscopeView().isSplitView() && t.spectrum().isSplitView();
          } },
        { "'v': back to the spectrum", [] (auto& t) { t.press ('v'); },
          [] (auto& t) { return t.editor->getViewMode() == ViewMode::Spectrum && t.footer().getViewMode() == 0; } },
        { "'b' opens the reference strip like REF", [] (auto& t) { t.press ('b'); },
          [] (auto& t) {
              return t.editor->isReferencePanelShown() && t.footer().refButton.getToggleState()
                     && t.editor->getReferencePanel().isVisible();
          } },
        { "'b' closes it", [] (auto& t) { t.press ('b'); },
          [] (auto& t) { return ! t.editor->isReferencePanelShown() && ! t.footer().refButton.getToggleState(); } },
        { "'p' has no action but is taken", [] (auto& t) { EXPECT_TRUE (t.press ('p')); },
          [] (auto&) { return true; } },
        { "'e' is taken", [] (auto& t) { EXPECT_TRUE (t.press ('e')); }, [] (auto&) { return true; } },
    };

    // A failed check is reported with its label and the run goes on. Since state carries over, one
    // broken key can make later steps fail too, so start with the first failure.
    for (const auto& c : cases)
    {
        c.act (*this);
        EXPECT_TRUE (c.holds (*this)) << c.what;
    }
}

// A false result from keyPressed tells JUCE that the key was not used, which lets it travel on to
// the parent components.
TEST_F (EditorShortcutTest, KeysWithCtrlOrAltAndSwitchedOffShortcutsPassOn)
{
    EXPECT_FALSE (press ('z', juce::ModifierKeys::ctrlModifier));
    EXPECT_FALSE (press ('z', juce::ModifierKeys::altModifier));
    EXPECT_FALSE (spectrum().isFrozen());

    // The editor was built before this change and still obeys it, so the switch takes effect on an
    // open editor.
    SettingsStore::setKeyboardShortcutsEnabled (false);
    EXPECT_FALSE (press ('z'));
    EXPECT_FALSE (spectrum().isFrozen());
    // Shows that the keys come back, and also leaves the stored switch on for later tests, as
    // TearDown does not reset it.
    SettingsStore::setKeyboardShortcutsEnabled (true);
    EXPECT_TRUE (press ('z'));
    EXPECT_TRUE (spectrum().isFrozen());
}

// A key remapped in the settings reaches a new editor: 'R' stored for MID's
// toggle, then 'r' typed, toggles the MID pill and '1' no longer does.
TEST_F (EditorShortcutTest, RemappedKeyFromTheSettingsReachesANewEditor)
{
    // Entry 0 belongs to MID's toggle. It is stored as a capital and pressed below as a small
    // letter, so the match must ignore case.
    SettingsStore::KeyCodes saved = KeyboardShortcuts::kDefaultKeys;
    saved[0] = 'R';
    SettingsStore::saveKeyRemaps (saved);
    // This must come before the next line. createEditorIfNeeded returns the active editor if the
    // processor still knows one, and reset would then delete the very object it had just been
    // given.
    processor->editorBeingDeleted (editor.get());
    editor.reset (dynamic_cast<OrvantaAudioProcessorEditor*> (processor->createEditorIfNeeded()));
    ASSERT_NE (editor, nullptr);

    ASSERT_TRUE (footer().midButton.getToggleState());
    EXPECT_TRUE (press ('r'));
    EXPECT_FALSE (footer().midButton.getToggleState());
    EXPECT_FALSE (processor->isPrimaryVisible());
    // The pill is off at this point, so if '1' still toggled MID it would come on and the next
    // check would fail.
    press ('1');
    EXPECT_FALSE (footer().midButton.getToggleState());
    // A second press must switch the pill on again, which tells a toggle from a key that merely
    // hides.
    EXPECT_TRUE (press ('r'));
    EXPECT_TRUE (footer().midButton.getToggleState());
}

} // namespace orvanta::test
