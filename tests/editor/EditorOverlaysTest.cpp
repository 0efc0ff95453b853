/*
 * Drives the editor's overlays (settings, calibration, about, the game, the drop prompt) and the
 * snapshot command through a real editor and processor. Closing a panel hides it at once and posts
 * its deletion to the message loop, so many tests look twice: right after the call, then again
 * after pump() has run the posted messages. The fixture replaces the process-wide hooks for
 * snapshot folders, process starting and notice expiry, and records what reaches the last two. A
 * pointer read before pump() may be compared afterwards, but followed only once the object is
 * known to have survived.
 */
#include "editor/DesktopLauncher.h"
#include "editor/OrvantaAudioProcessorEditor.h"
#include "editor/SnapshotExporter.h"
#include "services/SettingsStore.h"
#include "support/UiTestHelpers.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace orvanta::test
{

namespace
{
// The three panels that share one backdrop and close each other. The game is not among them: it
// has its own toggle, and it stays visible until its deletion runs.
enum class Panel
{
    preferences,
    calibration,
    about
};

// Gives the name used in failure traces. There is no default case, so a compiler can warn when a
// new panel is not handled here.
const char* nameOf (Panel panel)
{
    switch (panel)
    {
        case Panel::preferences: return "settings";
        case Panel::calibration: return "calibration";
        case Panel::about: break;
    }
    return "about";
}

// Escape without modifiers. KeyPress compares modifiers too, so Shift+Escape and Ctrl+Escape are
// different keys to the code under test.
const juce::KeyPress escape (juce::KeyPress::escapeKey);
} // namespace

/** A real editor on a real processor, with an empty settings file, the
    snapshot folders in a temporary place and the desktop opener stubbed. */
class EditorOverlaysTest : public PaletteRestoringTest
{
protected:
    void SetUp() override
    {
        // Settings left by an earlier run would change the start values, so they are removed
        // before the processor and the editor are built.
        clearSettings();
        root = juce::File::createTempFile ("overlay-snapshots");
        ASSERT_TRUE (root.createDirectory().wasOk());
        pictures = root.getChildFile ("Pictures");
        ASSERT_TRUE (pictures.createDirectory().wasOk());

        // The hooks are process-wide, so the old ones are kept for TearDown. The replacements
        // capture this and must not outlive the fixture.
        savedFolders = snapshotBaseFolders();
        snapshotBaseFolders() = [this] { return juce::Array<juce::File> { pictures }; };
        savedStarter = DesktopLauncher::processStarter();
        DesktopLauncher::processStarter() = [this] (const juce::StringArray& arguments) {
            // Reports success without starting anything, so no file manager opens while the tests
            // run; the arguments are kept for counting.
            opened.push_back (arguments);
            return true;
        };
        savedScheduler = SnapshotNotice::scheduler();
        // Ignores the delay and keeps the callback, so a test decides itself when a notice expires
        // instead of waiting for it.
        SnapshotNotice::scheduler() = [this] (int, std::function<void()> expiry) { expiries.push_back (expiry); };

        processor = std::make_unique<OrvantaAudioProcessor>();
        // createEditorIfNeeded returns a raw pointer that the caller has to delete, so the
        // unique_ptr takes it over. An editor of another type gives null and fails the next check.
        editor.reset (dynamic_cast<OrvantaAudioProcessorEditor*> (processor->createEditorIfNeeded()));
        ASSERT_NE (editor, nullptr);
    }

    void TearDown() override
    {
        // JUCE wants the processor told before its editor is deleted, as it still holds a pointer
        // to the active one. The editor is already null when a test has closed it itself.
        if (editor != nullptr)
            processor->editorBeingDeleted (editor.get());
        editor.reset();
        // Deletions posted by the test run here, after the editor has gone but while the
        // processor, the hooks and the temporary folder are still in place.
        pump();
        processor.reset();
        snapshotBaseFolders() = savedFolders;
        DesktopLauncher::processStarter() = savedStarter;
        SnapshotNotice::scheduler() = savedScheduler;
        root.deleteRecursively();
        clearSettings();
        PaletteRestoringTest::TearDown();
    }

    // Removes the settings file and its backup, before each test and after it, so nothing a test
    // stores reaches the next one.
    static void clearSettings()
    {
        SettingsStore::getSettingsFile().deleteFile();
        SettingsStore::getBackupFile().deleteFile();
    }

    /** Runs the posted messages (the deferred deletions among them). */
    static void pump() { juce::MessageManager::getInstance()->runDispatchLoopUntil (30); }

    // Opens the panel when it is closed and closes it when it is open, through the editor's own
    // toggles, so the closing of the other panels takes part as well.
    void toggle (Panel panel)
    {
        switch (panel)
        {
            case Panel::preferences: editor->togglePreferencesPanel(); return;
            case Panel::calibration: editor->toggleCalibrationPanel(); return;
            case Panel::about: editor->toggleAboutPanel(); return;
        }
    }

    // Null before the first opening and after a posted deletion has run. Between closing and
    // pump() it still returns the hidden panel.
    juce::Component* panelOf (Panel panel) const
    {
        switch (panel)
        {
            case Panel::preferences: return editor->getPreferencePanel();
            case Panel::calibration: return editor->getCalibrationPanel();
            case Panel::about: break;
        }
        return editor->getAboutPanel();
    }

    // Covers both closed states, the hidden panel that waits for its deletion and the one already
    // deleted.
    bool isShown (Panel panel) const { return panelOf (panel) != nullptr && panelOf (panel)->isVisible(); }

    /** A mouse press on the backdrop, as a click beside the panel gives. */
    void clickBackdrop()
    {
        // The ASSERT leaves only this helper, not the calling test. The press goes straight to the
        // backdrop without a hit test, at a point that none of the three panels covers: the
        // leftmost one starts at x = 370.
        auto* backdrop = editor->getPanelBackdrop();
        ASSERT_NE (backdrop, nullptr);
        backdrop->mouseDown (makeMouseEvent (*backdrop, { 3.0f, 3.0f }));
    }

    juce::String hintText() { return editor->getHintBar().getHint().text; }

    juce::Array<juce::File> snapshots() const
    {
        // Searches subfolders too, because the pictures are written into a folder below Pictures.
        return root.findChildFiles (juce::File::findFiles, true, "*.png");
    }

    // Declared before the editor, so that the editor would be destroyed first even without
    // TearDown's explicit order.
    std::unique_ptr<OrvantaAudioProcessor> processor;
    std::unique_ptr<OrvantaAudioProcessorEditor> editor;
    juce::File root, pictures;
    std::vector<juce::StringArray> opened;
    // Expiry callbacks of the snapshot notices in the order they were scheduled; none runs unless
    // a test calls it.
    std::vector<std::function<void()>> expiries;

private:
    SnapshotBaseFolders savedFolders;
    DesktopLauncher::ProcessStarter savedStarter;
    SnapshotNotice::DelayedCall savedScheduler;
};

//==============================================================================
// The sequence that deleted the wrong backdrop when the posted deletion
// compared addresses: the old backdrop is freed while About opens, the new
// one of the same size is usually allocated at the same address.
TEST_F (EditorOverlaysTest, SettingsThenAboutKeepsAboutAndItsBackdrop)
{
    // The settings are opened first and not pumped away, so their deletion is still pending when
    // About and its backdrop are created.
    editor->togglePreferencesPanel();
    ASSERT_TRUE (isShown (Panel::preferences));

    editor->toggleAboutPanel();
    auto* about = editor->getAboutPanel();
    auto* backdrop = editor->getPanelBackdrop();
    ASSERT_NE (about, nullptr);
    ASSERT_NE (backdrop, nullptr);
    EXPECT_FALSE (editor->getPreferencePanel()->isVisible()) << "the settings close at once";

    pump();
    // Only the settings may go. About and the backdrop must be the very objects seen before the
    // loop ran, not replacements that happen to look the same.
    EXPECT_EQ (editor->getPreferencePanel(), nullptr);
    ASSERT_EQ (editor->getAboutPanel(), about);
    ASSERT_EQ (editor->getPanelBackdrop(), backdrop);
    EXPECT_TRUE (about->isVisible());
    EXPECT_TRUE (backdrop->isVisible());
    EXPECT_EQ (backdrop->getBounds(), editor->getContentRoot().getLocalBounds());

    // The surviving backdrop still closes About.
    clickBackdrop();
    EXPECT_FALSE (about->isVisible());
    EXPECT_FALSE (backdrop->isVisible());
    pump();
    EXPECT_EQ (editor->getAboutPanel(), nullptr);
    EXPECT_EQ (editor->getPanelBackdrop(), nullptr);
}

TEST_F (EditorOverlaysTest, OpeningOnePanelClosesTheOtherAndTheBackdropClosesTheNewOne)
{
    // Three panels give six ordered pairs, as a pair of the same panel is skipped. Each round ends
    // with nothing open, so the pairs do not affect each other.
    const Panel panels[] = { Panel::preferences, Panel::calibration, Panel::about };
    for (auto first : panels)
        for (auto second : panels)
        {
            if (first == second)
                continue;
            SCOPED_TRACE (juce::String (nameOf (first)) + " then " + nameOf (second));

            toggle (first);
            toggle (second);
            // Closing has to show at once, before the message loop runs; the object itself is only
            // gone after pump().
            EXPECT_FALSE (isShown (first));
            ASSERT_TRUE (isShown (second));
            auto* secondPanel = panelOf (second);
            auto* backdrop = editor->getPanelBackdrop();
            ASSERT_NE (backdrop, nullptr);
            EXPECT_TRUE (backdrop->isVisible());
            // The panel lies above its backdrop.
            auto& children = editor->getContentRoot().getChildren();
            // Children are painted in order, so a higher index lies on top. With the backdrop
            // above it, the panel would be covered and could not be clicked.
            EXPECT_GT (children.indexOf (secondPanel), children.indexOf (backdrop));

            pump();
            EXPECT_EQ (panelOf (first), nullptr);
            // Both survivors are compared by address with what stood there before the loop, which
            // shows that the first panel's deletion took neither of them.
            EXPECT_EQ (panelOf (second), secondPanel);
            EXPECT_EQ (editor->getPanelBackdrop(), backdrop);

            clickBackdrop();
            EXPECT_FALSE (isShown (second));
            pump();
            EXPECT_EQ (panelOf (second), nullptr);
            EXPECT_EQ (editor->getPanelBackdrop(), nullptr);
        }
}

// Toggles faster than the message loop: each closing posts a deletion, and
// none of them may touch a panel opened after it was posted.
TEST_F (EditorOverlaysTest, QuickTogglesLeaveTheLastOpeningAlive)
{
    for (auto panel : { Panel::preferences, Panel::calibration, Panel::about })
        for (int toggles = 1; toggles <= 4; ++toggles)
        {
            SCOPED_TRACE (juce::String (nameOf (panel)) + ", toggles " + juce::String (toggles));
            // There is no pump between the toggles, so the deletions pile up. Three toggles open,
            // close and open again: the deletion posted by the second must spare the panel made by
            // the third.
            for (int i = 0; i < toggles; ++i)
                toggle (panel);
            // Read before the loop runs. After an even count this panel is closed and about to be
            // deleted, so the pointer is used only in the odd branch.
            auto* last = panelOf (panel);
            auto* backdrop = editor->getPanelBackdrop();
            pump();

            // One or three toggles leave the panel open, two or four leave it closed. The open
            // case is closed here, so that both end in the same checks below.
            if (toggles % 2 == 1)
            {
                ASSERT_EQ (panelOf (panel), last);
                ASSERT_NE (last, nullptr);
                EXPECT_TRUE (last->isVisible());
                ASSERT_EQ (editor->getPanelBackdrop(), backdrop);
                EXPECT_TRUE (backdrop->isVisible());
                toggle (panel);
                pump();
            }
            EXPECT_EQ (panelOf (panel), nullptr);
            EXPECT_EQ (editor->getPanelBackdrop(), nullptr);
        }
}

// The same numbers as in the layout test, for a root of 1100 x 600: 1100 - 8 - 620 = 472 for the
// two wide panels, and (1100 - 360) / 2 = 370 and (600 - 300) / 2 = 150 for About.
TEST_F (EditorOverlaysTest, PanelsSitWhereTheLayoutPutsThem)
{
    toggle (Panel::preferences);
    EXPECT_EQ (editor->getPreferencePanel()->getBounds(), juce::Rectangle<int> (472, 36, 620, 550));
    toggle (Panel::calibration);
    EXPECT_EQ (editor->getCalibrationPanel()->getBounds(), juce::Rectangle<int> (472, 36, 620, 450));
    toggle (Panel::about);
    EXPECT_EQ (editor->getAboutPanel()->getBounds(), juce::Rectangle<int> (370, 150, 360, 300));
    EXPECT_EQ (editor->getPanelBackdrop()->getBounds(), juce::Rectangle<int> (0, 0, 1100, 600));
}

//==============================================================================
// Every way of closing the settings but "Save" reverts the pages; Save keeps.
TEST_F (EditorOverlaysTest, EveryCloseButSaveRevertsTheSettings)
{
    // One way of closing the settings, and whether the changed value is expected to stay.
    struct Case
    {
        const char* way;
        std::function<void()> close;
        bool kept;
    };
    // Two of the ways close the settings by opening another panel, which the loop below has to
    // close again. "Save" comes last, as it is the one that leaves a changed value behind.
    const Case cases[] = {
        { "SETTINGS again", [this] { editor->togglePreferencesPanel(); }, false },
        { "backdrop click", [this] { clickBackdrop(); }, false },
        { "Escape", [this] { EXPECT_TRUE (editor->escapeClosesPanel (escape)); }, false },
        { "Cancel", [this] { editor->getPreferencePanel()->getCancelButton().onClick(); }, false },
        { "About opens", [this] { editor->toggleAboutPanel(); }, false },
        { "Calibration opens", [this] { editor->toggleCalibrationPanel(); }, false },
        { "Save", [this] { editor->getPreferencePanel()->getSaveButton().onClick(); }, true },
    };

    auto& spectrum = editor->getSpectrumAnalyzer();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.way);
        // Read anew in each round instead of assuming a default, so the rounds do not depend on
        // the value the one before left.
        const bool before = spectrum.getBandHints();
        editor->togglePreferencesPanel();
        // The toggle belongs to the panel of this round, so the reference must not be used after
        // the pump() that deletes the panel.
        auto& bandHints = editor->getPreferencePanel()->getLookTab().getBandHintsToggle();
        bandHints.setToggleState (! bandHints.getToggleState(), juce::sendNotificationSync);
        ASSERT_NE (spectrum.getBandHints(), before) << "the page acts at once";

        c.close();
        EXPECT_FALSE (isShown (Panel::preferences));
        // With band hints off before, the page switches them on: Cancel has to bring back off,
        // Save has to leave them on.
        EXPECT_EQ (spectrum.getBandHints(), c.kept ? ! before : before);
        // The stored value has to follow the view in both cases. A revert that only reached the
        // view would bring the rejected setting back at the next start.
        EXPECT_EQ (SettingsStore::getBandHints(), spectrum.getBandHints());

        // Whatever the route opened instead is closed again.
        if (isShown (Panel::about))
            toggle (Panel::about);
        if (isShown (Panel::calibration))
            toggle (Panel::calibration);
        pump();
        EXPECT_EQ (editor->getPreferencePanel(), nullptr);
        EXPECT_EQ (editor->getPanelBackdrop(), nullptr);
    }
}

TEST_F (EditorOverlaysTest, EscapeClosesTheSettingsBeforeTheCalibrationAndLeavesAboutToItself)
{
    // With nothing open, Escape must be reported as not handled, so that it stays free for others.
    EXPECT_FALSE (editor->escapeClosesPanel (escape));

    toggle (Panel::calibration);
    // Only the plain key closes a panel; with Shift held, the calibration stays open and the key
    // is not taken.
    EXPECT_FALSE (editor->escapeClosesPanel (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE (isShown (Panel::calibration));
    EXPECT_TRUE (editor->escapeClosesPanel (escape));
    EXPECT_FALSE (isShown (Panel::calibration));

    toggle (Panel::about);
    EXPECT_FALSE (editor->escapeClosesPanel (escape)) << "the about panel takes its keys itself";
    EXPECT_TRUE (editor->getAboutPanel()->keyPressed (escape));
    EXPECT_FALSE (isShown (Panel::about));
}

// The settings panel's callbacks reach the window, the views, the side panels
// and the processor.
TEST_F (EditorOverlaysTest, SettingsCallbacksReachTheirTargets)
{
    editor->togglePreferencesPanel();
    auto& panel = *editor->getPreferencePanel();
    auto& spectrum = editor->getSpectrumAnalyzer();
    auto& waterfall = editor->getWaterfallView();
    auto& lufs = editor->getLufsPanel();

    // One callback of the panel: how it is fired, and how its effect is read at the target.
    struct Row
    {
        const char* member;
        std::function<void()> fire;
        std::function<bool()> reached;
    };
    // The rows run in this order on one editor without a reset between them. The values named
    // before are captured while the table is built, before any row has fired, and no other row
    // sets the same property.
    const Row rows[] = {
        { "onTraceColoursChanged",
          [&] {
              // The editor's callback carries no colours, so they are set on the spectrum first;
              // the oscilloscope has to pick up mid as its primary and side as its secondary
              // colour.
              spectrum.setMidColour (juce::Colour (0xff123456));
              spectrum.setSideColour (juce::Colour (0xff654321));
              panel.onTraceColoursChanged();
          },
          [&] {
              return editor->getOscilloscopeView().getPrimaryColour() == juce::Colour (0xff123456)
                     && editor->getOscilloscopeView().getSecondaryColour() == juce::Colour (0xff654321);
          } },
        { "onUiScaleChanged", [&] { panel.onUiScaleChanged (1.25f); },
          [&] { return editor->getWidth() == 1375 && editor->getHeight() == 750; } },
        { "onTextScaleChanged",
          [&] {
              // The global scale is set before the callback fires, so the editor finds it in
              // force. The panel's own text size box must then show the matching entry.
              setTextScale (1.3f);
              panel.onTextScaleChanged (1.3f);
          },
          [&] {
              return editor->getTextScale() == 1.3f
                     && panel.getLookTab().getTextSizeBox().getSelectedItemIndex() == 2;
          } },
        { "onFollowNyquistChanged", [&] { panel.onFollowNyquistChanged (false); },
          [&] { return ! waterfall.followNyquist; } },
        { "onGoniometerModeChanged", [&] { panel.onGoniometerModeChanged (GoniometerMode::Polar); },
          [&] { return editor->getStereoPanel().getGoniometerMode() == GoniometerMode::Polar; } },
        { "onBandHintsChanged", [&] { panel.onBandHintsChanged (! spectrum.getBandHints()); },
          [&, before = spectrum.getBandHints()] { return spectrum.getBandHints() != before; } },
        { "onPianoKeyboardChanged", [&] { panel.onPianoKeyboardChanged (! spectrum.getPianoKeyboard()); },
          [&, before = spectrum.getPianoKeyboard()] { return spectrum.getPianoKeyboard() != before; } },
        { "onLufsScaleChanged", [&] { panel.onLufsScaleChanged (-30.0f, 0.0f); },
          [&] { return lufs.getScaleMin() == -30.0f && lufs.getScaleMax() == 0.0f; } },
        { "onLufsTargetChanged", [&] { panel.onLufsTargetChanged (-14.0f); },
          [&] { return lufs.getTarget() == -14.0f; } },
        { "onLufsResetOnPlayChanged", [&] { panel.onLufsResetOnPlayChanged (true); },
          [&] { return processor->resetLoudnessOnPlay.load(); } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.member);
        row.fire();
        // Checked straight after firing, without running the message loop, so each callback has to
        // act before it returns.
        EXPECT_TRUE (row.reached());
    }
    EXPECT_TRUE (isShown (Panel::preferences)) << "no callback closes the panel";
    // The editor leaves this callback unset; an empty std::function compares equal to nullptr.
    EXPECT_EQ (panel.onSaved, nullptr);
}

TEST_F (EditorOverlaysTest, UiScale150FromTheDisplayTabGivesA1650By900Window)
{
    ASSERT_EQ (editor->getWidth(), 1100);
    ASSERT_EQ (editor->getHeight(), 600);
    editor->togglePreferencesPanel();
    auto& panel = *editor->getPreferencePanel();
    panel.showTab (PreferencePanel::displayTab);

    auto& scaleBox = panel.getLookTab().getUiScaleBox();
    // Pins the entry behind the index, which counts from 0, so a reordered list fails here and not
    // with puzzling sizes further down.
    ASSERT_EQ (scaleBox.getItemText (4), "150%");
    scaleBox.setSelectedItemIndex (4, juce::sendNotificationSync);

    EXPECT_EQ (editor->getWidth(), 1650);
    EXPECT_EQ (editor->getHeight(), 900);
    // The resize limits have to grow with the scale. 1100 x 600 times 1.5 gives the minimum of
    // 1650 x 900, and the maximum is twice that, 3300 x 1800.
    auto* limits = editor->getConstrainer();
    ASSERT_NE (limits, nullptr);
    EXPECT_EQ (limits->getMinimumWidth(), 1650);
    EXPECT_EQ (limits->getMinimumHeight(), 900);
    EXPECT_EQ (limits->getMaximumWidth(), 3300);
    EXPECT_EQ (limits->getMaximumHeight(), 1800);
    // The logical content and the panel's place in it stay.
    EXPECT_EQ (editor->getContentRoot().getLocalBounds(), juce::Rectangle<int> (0, 0, 1100, 600));
    EXPECT_TRUE (isShown (Panel::preferences));
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (472, 36, 620, 550));

    // "Cancel" takes the window back.
    panel.cancel();
    EXPECT_EQ (editor->getWidth(), 1100);
    EXPECT_EQ (editor->getHeight(), 600);
}

TEST_F (EditorOverlaysTest, TheDisplayTabsThemeReachesTheWholeEditor)
{
    // Starts from a known theme other than the one picked below, because a combo box sends no
    // change when its selected entry stays the same.
    setTheme (ThemePalette::kBalanced);
    editor->refreshTheme();
    editor->togglePreferencesPanel();
    auto& themeBox = editor->getPreferencePanel()->getLookTab().getThemeBox();
    ASSERT_EQ (themeBox.getItemText (2), "Light");
    themeBox.setSelectedItemIndex (2, juce::sendNotificationSync);

    // The editor's look-and-feel takes the new palette.
    EXPECT_EQ (editor->getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
               ThemePalette::background);
    // The oscilloscope takes its primary colour from the spectrum's mid colour, so the two must
    // still agree after the theme has changed.
    EXPECT_EQ (editor->getOscilloscopeView().getPrimaryColour(), editor->getSpectrumAnalyzer().getMidColour());
    editor->getPreferencePanel()->cancel();
}

//==============================================================================
TEST_F (EditorOverlaysTest, CalibrationReadsTheSpectrumsChannelMode)
{
    editor->getSpectrumAnalyzer().setChannelMode (1);
    toggle (Panel::calibration);
    auto* panel = editor->getCalibrationPanel();
    ASSERT_NE (panel, nullptr);
    ASSERT_TRUE (panel->getChannelMode != nullptr);
    EXPECT_EQ (panel->getChannelMode(), 1);
    // Changed while the panel is open: the callback has to read the spectrum each time, not return
    // the mode that was set when the panel opened.
    editor->getSpectrumAnalyzer().setChannelMode (3);
    EXPECT_EQ (panel->getChannelMode(), 3);

    // Its Close pill closes it like the backdrop.
    panel->getCloseButton().onClick();
    // The pointer is still valid here, since the click only hides the panel and the deletion waits
    // for pump().
    EXPECT_FALSE (panel->isVisible());
    pump();
    EXPECT_EQ (editor->getCalibrationPanel(), nullptr);
}

TEST_F (EditorOverlaysTest, AboutOpensWithTheVersionAndTakesTheFocusItsCloseButtonCloses)
{
    toggle (Panel::about);
    auto* about = editor->getAboutPanel();
    ASSERT_NE (about, nullptr);
    EXPECT_EQ (about->versionLabel.getText(), juce::String ("Version ") + kProductVersion);
    // Checks that the panel asks for the keyboard, not that it has it, which would need a window
    // on the screen.
    EXPECT_TRUE (about->getWantsKeyboardFocus());

    about->closeButton.onClick();
    EXPECT_FALSE (about->isVisible());
    pump();
    EXPECT_EQ (editor->getAboutPanel(), nullptr);
}

//==============================================================================
TEST_F (EditorOverlaysTest, GameCoversTheContentTakesEveryKeyAndEscapeClosesIt)
{
    editor->toggleGame();
    auto* game = editor->getGameOverlay();
    ASSERT_NE (game, nullptr);
    EXPECT_TRUE (game->isVisible());
    EXPECT_EQ (game->getBounds(), editor->getContentRoot().getLocalBounds());
    // The last child is painted on top, so the game covers whatever else the content holds.
    EXPECT_EQ (editor->getContentRoot().getChildren().getLast(), game);

    // A key is taken even when the game has no use for it; otherwise 'v' would go on to the
    // editor's shortcuts.
    EXPECT_TRUE (editor->gameConsumesKey (juce::KeyPress ('v')));
    EXPECT_TRUE (editor->gameConsumesKey (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::ctrlModifier, 0)));
    pump();
    EXPECT_EQ (editor->getGameOverlay(), game) << "only Escape alone closes";

    // The game's own Escape.
    EXPECT_TRUE (game->keyPressed (escape));
    EXPECT_TRUE (game->isVisible()) << "visible until the deletion runs";
    pump();
    EXPECT_EQ (editor->getGameOverlay(), nullptr);
    // Once the game is deleted, keys are no longer held back from the editor.
    EXPECT_FALSE (editor->gameConsumesKey (juce::KeyPress ('v')));
}

TEST_F (EditorOverlaysTest, TogglingTheGameTwiceDeletesItOnce)
{
    editor->toggleGame();
    editor->toggleGame();
    // The game is open until its deletion runs, so this third call closes again instead of
    // opening. The second of the two posted deletions must then find nothing left to delete.
    editor->toggleGame(); // still there: a second deletion is posted
    pump();
    EXPECT_EQ (editor->getGameOverlay(), nullptr);
    editor->toggleGame();
    EXPECT_NE (editor->getGameOverlay(), nullptr);
}

// Escape twice posts two deletions; the user reopens the game between them
// (the message loop takes window events between two posted messages). The
// second deletion belongs to the first game and must spare the new one.
TEST_F (EditorOverlaysTest, EscapeTwiceThenReopenKeepsTheNewGame)
{
    editor->toggleGame();
    EXPECT_TRUE (editor->gameConsumesKey (escape));
    SpaceInvadersOverlay* reopened = nullptr;
    // Messages run in the order they were posted: first deletion, this reopening, second deletion.
    // The captured local stays alive because pump() runs them before the test returns.
    juce::MessageManager::callAsync ([this, &reopened] {
        ASSERT_EQ (editor->getGameOverlay(), nullptr) << "the first deletion ran";
        editor->toggleGame();
        reopened = editor->getGameOverlay();
    });
    // No message has run yet, so the first game still takes this key and posts the second
    // deletion.
    EXPECT_TRUE (editor->gameConsumesKey (escape));
    pump();

    // An ASSERT inside the posted lambda leaves only the lambda; the pointer then stays null and
    // the test stops here.
    ASSERT_NE (reopened, nullptr);
    EXPECT_EQ (editor->getGameOverlay(), reopened);
    EXPECT_TRUE (reopened->isVisible());
}

// Closing the editor with overlays open and deletions still posted: the
// overlays go with it and the posted messages find no editor.
TEST_F (EditorOverlaysTest, ClosingTheEditorWithOverlaysOpenAndDeletionsPending)
{
    // Each opening closes the panel before it, which leaves About open with the deletions of the
    // settings and the calibration pending. The two game toggles add a third.
    for (auto panel : { Panel::preferences, Panel::calibration, Panel::about })
        toggle (panel);
    editor->toggleGame();
    editor->toggleGame();
    ASSERT_TRUE (isShown (Panel::about));

    processor->editorBeingDeleted (editor.get());
    editor.reset();
    // Runs the pending messages with the editor already destroyed; one that still used the editor
    // would touch freed memory.
    pump();
    EXPECT_EQ (processor->getActiveEditor(), nullptr);
}

// The editor's own key handling: the game takes every key, Escape closes the
// settings (reverting them), and 'E' is the snapshot command.
TEST_F (EditorOverlaysTest, EditorKeysReachTheOverlays)
{
    const bool bandHints = editor->getSpectrumAnalyzer().getBandHints();
    editor->togglePreferencesPanel();
    // This local name hides the fixture's toggle() for the rest of the test, so the panels are
    // opened through the editor directly.
    auto& toggle = editor->getPreferencePanel()->getLookTab().getBandHintsToggle();
    toggle.setToggleState (! toggle.getToggleState(), juce::sendNotificationSync);
    EXPECT_TRUE (editor->keyPressed (escape));
    EXPECT_FALSE (isShown (Panel::preferences));
    EXPECT_EQ (editor->getSpectrumAnalyzer().getBandHints(), bandHints);
    pump();

    editor->toggleGame();
    const auto view = editor->getViewMode();
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress ('v')));
    EXPECT_EQ (editor->getViewMode(), view) << "no shortcut runs while the game is open";
    // The key state change is reported as not handled while the game is open, unlike the key
    // presses themselves.
    EXPECT_FALSE (editor->keyStateChanged (true));
    EXPECT_TRUE (editor->keyPressed (escape));
    // The game has to be really gone before the next key, as it would swallow the 'e' and no
    // snapshot would be written.
    pump();
    EXPECT_EQ (editor->getGameOverlay(), nullptr);

    EXPECT_TRUE (editor->keyPressed (juce::KeyPress ('e')));
    EXPECT_EQ (snapshots().size(), 1);
    EXPECT_EQ (hintText(), "Saved to Pictures/Orvanta");
}

TEST_F (EditorOverlaysTest, SettingsSaveWritesTheKeysPageIntoTheEditorsTable)
{
    editor->togglePreferencesPanel();
    auto* panel = editor->getPreferencePanel();
    // The panel has to hold the editor's own shortcut table, not a copy, as edits saved to a copy
    // would not reach the editor's keys.
    EXPECT_EQ (panel->getKeyboardShortcuts(), &editor->getKeyboardShortcuts());
    panel->save();
    EXPECT_FALSE (isShown (Panel::preferences));
}

//==============================================================================
TEST_F (EditorOverlaysTest, DropPromptShowsWhileFilesAreDraggedAndLetsClicksThrough)
{
    auto& drop = editor->getDropOverlay();
    EXPECT_EQ (drop.text, "Drop to load as reference");
    EXPECT_FALSE (drop.isVisible());
    // Both start as true, so a false result can only come from the call.
    bool interceptsChildren = true, intercepts = true;
    drop.getInterceptsMouseClicks (intercepts, interceptsChildren);
    EXPECT_FALSE (intercepts);
    EXPECT_FALSE (interceptsChildren);

    // Only the name matters here: the test creates no such file, yet the prompt has to appear.
    editor->fileDragEnter ({ "/tmp/a.wav" }, 10, 10);
    EXPECT_TRUE (drop.isVisible());
    EXPECT_EQ (drop.getBounds(), editor->getContentRoot().getLocalBounds());
    EXPECT_EQ (editor->getContentRoot().getChildren().getLast(), &drop);
    // A click in the middle reaches the view below.
    EXPECT_EQ (editor->getContentRoot().getComponentAt (550, 300), &editor->getSpectrumAnalyzer());

    editor->fileDragExit ({ "/tmp/a.wav" });
    EXPECT_FALSE (drop.isVisible());

    // An unsupported file goes through enter and drop, after which the prompt must be hidden and
    // the reference panel still closed.
    editor->fileDragEnter ({ "/tmp/a.txt" }, 10, 10);
    editor->filesDropped ({ "/tmp/a.txt" }, 10, 10);
    EXPECT_FALSE (drop.isVisible());
    EXPECT_FALSE (editor->isReferencePanelShown()) << "no supported file: nothing else happens";
}

TEST_F (EditorOverlaysTest, PerformanceDisplayIsPlacedHiddenWithTheProcessor)
{
    auto& display = editor->getPerformanceDisplay();
    EXPECT_EQ (display.getParentComponent(), &editor->getContentRoot());
    EXPECT_FALSE (display.isVisible());
    EXPECT_EQ (display.getProcessor(), processor.get());
    EXPECT_EQ (display.getBounds(), juce::Rectangle<int> (2, 2, 210, 178));
    // Full screen moves the view to the top edge, but the display keeps its place in the corner.
    editor->setFullscreen (true);
    EXPECT_EQ (display.getBounds(), juce::Rectangle<int> (2, 2, 210, 178));
}

//==============================================================================
TEST_F (EditorOverlaysTest, SnapshotWritesTheContentAndSaysWhere)
{
    editor->takeSnapshot();

    const auto files = snapshots();
    ASSERT_EQ (files.size(), 1);
    EXPECT_EQ (files[0].getParentDirectory(), pictures.getChildFile ("Orvanta"));
    const auto image = juce::ImageFileFormat::loadFrom (files[0]);
    // The width is twice the content's 1100. The height is twice its 600 plus 60 more rows, so the
    // picture holds more than the content alone.
    EXPECT_EQ (image.getWidth(), 2200);
    EXPECT_EQ (image.getHeight(), 1260);
    EXPECT_EQ (hintText(), "Saved to Pictures/Orvanta");
    ASSERT_EQ (opened.size(), 1u);

    // Its expiry removes the notice while it is still the one shown.
    ASSERT_EQ (expiries.size(), 1u);
    // Runs the recorded expiry by hand; the hint bar then goes back to its usual text.
    expiries[0]();
    EXPECT_EQ (hintText(), "To see tooltips");
}

TEST_F (EditorOverlaysTest, SnapshotIsRefusedWhileAnOverlayIsOpen)
{
    // An overlay with the calls that open and close it; for all four, the same toggle does both.
    struct Case
    {
        const char* overlay;
        std::function<void()> open, close;
    };
    const Case cases[] = {
        { "settings", [this] { toggle (Panel::preferences); }, [this] { toggle (Panel::preferences); } },
        { "calibration", [this] { toggle (Panel::calibration); }, [this] { toggle (Panel::calibration); } },
        { "about", [this] { toggle (Panel::about); }, [this] { toggle (Panel::about); } },
        { "game", [this] { editor->toggleGame(); }, [this] { editor->toggleGame(); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.overlay);
        c.open();
        editor->takeSnapshot();
        EXPECT_EQ (hintText(), "Close the panel first");
        // Refusal must leave no file at all, and the folder stays empty through every round
        // because no earlier one may write either.
        EXPECT_TRUE (snapshots().isEmpty());
        c.close();
        // Needed for the game above all: it stays visible until its deletion has run, and would
        // otherwise still be there in the next test step.
        pump();
    }

    // A closing panel is hidden at once, so the next snapshot already works.
    toggle (Panel::about);
    // Closes About again without pump(), so the panel object still exists. The refusal therefore
    // has to go by what is visible, not by whether a panel pointer is set.
    toggle (Panel::about);
    editor->takeSnapshot();
    EXPECT_EQ (snapshots().size(), 1);
}

} // namespace orvanta::test
