/*
 * Tests the wiring between the header, the editor, the processor and the settings without showing
 * popups or starting programs. The fixture swaps the launchers of menus, dialogs, processes and
 * delayed calls for lambdas that store what they are given, and the tests then answer the stored
 * callbacks by hand. SetUp replaces the process-wide hooks before an editor exists; openEditor
 * installs the others anew on each editor it creates. Results are read from the preset folder, the
 * preset pill, the hints, the parameters and the recorded usage events. One test also runs real
 * update checks against a local server.
 */
#include "editor/DesktopLauncher.h"
#include "editor/OrvantaAudioProcessorEditor.h"
#include "editor/SnapshotExporter.h"
#include "engine/ParameterIDs.h"
#include "support/LocalHttpServer.h"
#include "support/OnlineServicesSupport.h"
#include "support/SentUsageEvents.h"
#include "support/UiTestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

namespace orvanta::test
{

namespace
{
// An upper limit for the update thread to finish, not a fixed delay.
constexpr int kWaitMs = 5000;

using Events = std::vector<juce::String>;

// Settings file and preset folder are deleted before and after each test, so no test sees
// another's presets or stored versions.
class EditorHeaderTest : public PaletteRestoringTest
{
protected:
    void SetUp() override
    {
        SettingsStore::getSettingsFile().deleteFile();
        PresetManager::getDefaultPresetFolder().deleteRecursively();
        // processStarter() returns a reference to a shared slot, so assigning to the call replaces
        // the starter for the whole process. The old one is kept for TearDown, because the new
        // lambda captures this fixture and must not outlive it.
        savedStarter = DesktopLauncher::processStarter();
        DesktopLauncher::processStarter() = [this] (const juce::StringArray& arguments) {
            started.push_back (arguments);
            // Reports success, so callers carry on as if the program had started.
            return true;
        };
        savedScheduler = SnapshotNotice::scheduler();
        // Keeps the delay and the call instead of waiting. A test checks the delay and runs the
        // call itself, so no real time has to pass.
        SnapshotNotice::scheduler() = [this] (int ms, std::function<void()> call) {
            scheduled.push_back ({ ms, std::move (call) });
        };
    }

    void TearDown() override
    {
        // Editor and processor go while the hooks still point at the recorders, so a late call
        // cannot start a real program. The files are deleted after that, which also removes what
        // was written on the way out.
        closeEditor();
        processor.reset();
        DesktopLauncher::processStarter() = savedStarter;
        SnapshotNotice::scheduler() = savedScheduler;
        PresetManager::getDefaultPresetFolder().deleteRecursively();
        SettingsStore::getSettingsFile().deleteFile();
        PaletteRestoringTest::TearDown();
    }

    // Reuses a processor that already exists, which lets a test close and reopen the editor or
    // prepare a restored processor first. The wrapper type counts only when a processor is created
    // here.
    void openEditor (juce::AudioProcessor::WrapperType wrapper = juce::AudioProcessor::wrapperType_Undefined)
    {
        if (processor == nullptr)
        {
            // A processor takes its wrapper type from this setting while it is constructed. It is
            // set back right after, so that later processors are not built as a standalone by
            // accident.
            juce::AudioProcessor::setTypeOfNextNewPlugin (wrapper);
            processor = std::make_unique<OrvantaAudioProcessor>();
            juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        }
        editor.reset (dynamic_cast<OrvantaAudioProcessorEditor*> (processor->createEditorIfNeeded()));
        ASSERT_NE (editor, nullptr);
        header = editor->getHeaderBar();
        ASSERT_NE (header, nullptr);

        // The header belongs to the editor, so these hooks must be set again for each new editor.
        // The menu itself is dropped and only its result handler kept; calling that with an item
        // id is the same as choosing the item.
        header->launchMenu = [this] (juce::PopupMenu, const juce::PopupMenu::Options&, std::function<void (int)> h) {
            pendingMenu = std::move (h);
        };
        header->launchConfirmation = [this] (const HeaderBar::DeleteConfirmation&, std::function<void (int)> h) {
            pendingConfirmation = std::move (h);
        };
        editor->launchSaveDialog = [this] (const juce::String& initialName,
                                           OrvantaAudioProcessorEditor::SaveDialogCompletion done) {
            dialogInitialName = initialName;
            pendingDialog = std::move (done);
        };
    }

    void closeEditor()
    {
        if (editor == nullptr)
            return;
        // Must come before the deletion, so that the processor does not hand out the dead editor
        // when the next one is requested.
        processor->editorBeingDeleted (editor.get());
        editor.reset();
        // The header died with the editor. Callbacks already stored stay in place, since an answer
        // may come after the editor has closed.
        header = nullptr;
    }

    /** Clicks a pill that opens a menu and answers the menu with `id`. */
    void answerMenu (juce::Button& pill, int id)
    {
        // Calls the handler directly, so the menu hook has run by the next line without any
        // message dispatching.
        pill.onClick();
        ASSERT_TRUE (pendingMenu != nullptr);
        // Moved out before it is called, so a handler that opens another menu can fill pendingMenu
        // without destroying the function that is running.
        auto handler = std::move (pendingMenu);
        handler (id);
    }

    void openSaveDialog()
    {
        answerMenu (header->presetPill, HeaderBar::kSavePresetItemId);
        ASSERT_TRUE (pendingDialog != nullptr);
    }

    /** Types into the open save dialog and closes it with a button's result. */
    void finishSaveDialog (const juce::String& typed, int result)
    {
        ASSERT_TRUE (pendingDialog != nullptr);
        // Result 1 saves and 0 cancels. The typed text is passed on untrimmed in both cases, as
        // trimming is part of what is tested.
        auto done = std::move (pendingDialog);
        done (result, typed);
    }

    void saveThroughDialog (const juce::String& typed)
    {
        openSaveDialog();
        finishSaveDialog (typed, 1);
    }

    Events presetEvents (SentUsageEvents& events)
    {
        // Each entry is the event's name followed by the preset's, such as "preset_saved Mix A".
        return events.named (*processor->getAnalyticsManager(), "preset_");
    }

    juce::String pillText() const { return header->presetPill.getButtonText(); }
    HintManager::HintContent topHint() { return editor->getHintManager().getTopContent(); }

    // The raw value is in the parameter's own units, not 0 to 1: a gain set to 6.0 reads back as
    // 6.0.
    float parameterValue (const char* id) const { return processor->getParameters().getRawParameterValue (id)->load(); }

    void setParameter (const char* id, float realValue)
    {
        auto* p = processor->getParameters().getParameter (id);
        // setValueNotifyingHost expects a value from 0 to 1, so the real value is converted
        // through the parameter's range first.
        p->setValueNotifyingHost (p->convertTo0to1 (realValue));
    }

    std::unique_ptr<OrvantaAudioProcessor> processor;
    std::unique_ptr<OrvantaAudioProcessorEditor> editor;
    // Not owned; valid only between openEditor and closeEditor.
    HeaderBar* header = nullptr;

    std::function<void (int)> pendingMenu, pendingConfirmation;
    OrvantaAudioProcessorEditor::SaveDialogCompletion pendingDialog;
    juce::String dialogInitialName;

    DesktopLauncher::ProcessStarter savedStarter;
    std::vector<juce::StringArray> started;
    SnapshotNotice::DelayedCall savedScheduler;
    // Pairs of delay in milliseconds and the call to make after it, in the order they were
    // requested.
    std::vector<std::pair<int, std::function<void()>>> scheduled;
};
} // namespace

TEST_F (EditorHeaderTest, TheSaveDialogStartsWithTheCurrentNameExceptForInit)
{
    openEditor();
    openSaveDialog();
    EXPECT_EQ (dialogInitialName, "");
    finishSaveDialog ("", 0);

    // Saving also makes the preset current, which is where the next dialog gets its name.
    ASSERT_TRUE (editor->getPresetManager().savePreset ("Mix A"));
    openSaveDialog();
    EXPECT_EQ (dialogInitialName, "Mix A");
    finishSaveDialog ("Mix A", 0);
}

TEST_F (EditorHeaderTest, SavingTrimsTheNameShowsItAndAnnouncesOnlyWhatWasSaved)
{
    SentUsageEvents events;
    openEditor();
    const auto folder = editor->getPresetManager().getPresetFolder();

    // Cancel and a blank name save nothing and say nothing.
    openSaveDialog();
    finishSaveDialog ("Cancelled", 0);
    // This goes through the saving result, 1, unlike the cancel above: the name is refused because
    // nothing is left of it after trimming.
    saveThroughDialog ("   ");
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 0);
    EXPECT_EQ (pillText(), "Init");

    saveThroughDialog ("  Mix A \t");
    EXPECT_TRUE (folder.getChildFile ("Mix A.xml").existsAsFile());
    EXPECT_EQ (pillText(), "Mix A");
    // Compares the whole list, so an event from the cancelled or blank attempt, or a second one
    // for this save, would fail here too.
    EXPECT_EQ (presetEvents (events), (Events{ "preset_saved Mix A" }));
    EXPECT_TRUE (scheduled.empty()); // no notice for a save that worked
}

TEST_F (EditorHeaderTest, ARefusedOrFailedSaveIsShownAndNeitherNamedNorAnnounced)
{
    SentUsageEvents events;
    openEditor();
    auto& presets = editor->getPresetManager();
    const auto folder = presets.getPresetFolder();

    // Path separators of both kinds, a leading dot, a leading tilde and a control character. The
    // escape \x01 ends before the 'n', which is no hex digit, so the last name holds one control
    // character followed by "name".
    for (const auto* typed : { "../escape", "a/b", "a\\b", ".hidden", "~home", "tab\x01name" })
    {
        // Drops the notice of the round before, so that the size check below counts this round's
        // notice alone.
        scheduled.clear();
        saveThroughDialog (typed);
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 0) << typed;
        EXPECT_EQ (pillText(), "Init") << typed;

        // The expected text comes from the name check itself, so the test does not depend on its
        // wording. It must not be empty, or the comparisons below would also pass with no message
        // shown.
        const auto expected = PresetManager::checkPresetName (typed).getErrorMessage();
        ASSERT_TRUE (expected.isNotEmpty()) << typed;
        EXPECT_EQ (topHint().label, OrvantaAudioProcessorEditor::kPresetNoticeLabel) << typed;
        EXPECT_EQ (topHint().text, expected) << typed;
        // The hint manager holding the notice is not enough; the bar the user sees must show it
        // too.
        EXPECT_EQ (editor->getHintBar().getHint().text, expected) << typed;

        // The notice goes away by itself.
        ASSERT_EQ (scheduled.size(), 1u);
        EXPECT_EQ (scheduled[0].first, OrvantaAudioProcessorEditor::kPresetNoticeMs);
        // Runs the delayed call by hand, as if the time had passed, and the default hint comes
        // back.
        scheduled[0].second();
        EXPECT_EQ (topHint().text, "To see tooltips") << typed;
    }

    // A write that fails: a file stands where the preset folder should be.
    folder.deleteRecursively();
    // With an ordinary file at the folder's path, no preset can be created below it. The name "Mix
    // B" is valid, so this reaches the write and fails there, not in the name check.
    ASSERT_TRUE (folder.replaceWithText ("not a folder"));
    saveThroughDialog ("Mix B");
    EXPECT_EQ (pillText(), "Init");
    EXPECT_TRUE (topHint().text.startsWith ("The preset could not be written")) << topHint().text;
    folder.deleteFile();

    // Covers the six refused names and the failed write together.
    EXPECT_TRUE (presetEvents (events).empty());
}

TEST_F (EditorHeaderTest, ADialogAnsweredAfterTheEditorClosedSavesNothing)
{
    SentUsageEvents events;
    openEditor();
    openSaveDialog();
    // Taken out before the editor closes, as a dialog still on screen would hold it.
    auto done = std::move (pendingDialog);
    closeEditor();

    // The callback runs with the saving result and a valid name, so the missing editor is the one
    // reason left not to save. The processor is still alive and can be asked for its events.
    done (1, "Orphan");
    EXPECT_FALSE (PresetManager::getDefaultPresetFolder().getChildFile ("Orphan.xml").exists());
    EXPECT_TRUE (presetEvents (events).empty());
}

TEST_F (EditorHeaderTest, PresetMenuResultsLoadAndAnnounceButAVanishedFileChangesNothing)
{
    SentUsageEvents events;
    openEditor();
    auto& presets = editor->getPresetManager();

    // Both values differ from those of Init, so each load below visibly changes the parameters.
    // The two presets store the same values; only their names tell them apart.
    setParameter (ParameterIDs::gain, 6.0f);
    setParameter (ParameterIDs::outputPrimaryEnable, 0.0f);
    ASSERT_TRUE (presets.savePreset ("Loud"));
    ASSERT_TRUE (presets.savePreset ("Gone"));
    answerMenu (header->presetPill, HeaderBar::kInitItemId);
    EXPECT_EQ (pillText(), "Init");
    // Init has put the gain back from 6 to 0 and switched the MID mark on.
    EXPECT_FLOAT_EQ (parameterValue (ParameterIDs::gain), 0.0f);
    EXPECT_TRUE (editor->getFooterBar().midButton.mark);

    // "Gone" is first in the list the menu showed; its file vanishes while
    // the menu is open.
    header->presetPill.onClick();
    ASSERT_TRUE (pendingMenu != nullptr);
    auto gone = std::move (pendingMenu);
    presets.getPresetFolder().getChildFile ("Gone.xml").deleteFile();
    // The handler still works with the list from when the menu opened, so the first id means
    // "Gone". The load fails and the pill must keep its old name.
    gone (HeaderBar::kFirstPresetItemId);
    EXPECT_EQ (pillText(), "Init");

    // Clicking again builds a new list without the deleted file, so the same id now means "Loud".
    answerMenu (header->presetPill, HeaderBar::kFirstPresetItemId); // now "Loud"
    EXPECT_EQ (pillText(), "Loud");
    EXPECT_FLOAT_EQ (parameterValue (ParameterIDs::gain), 6.0f);
    // The MID pill's mark follows the loaded parameters at once.
    EXPECT_FALSE (editor->getFooterBar().midButton.mark);

    // The failed load leaves no event. Neither do the two direct savePreset calls above, as they
    // do not go through the dialog.
    EXPECT_EQ (presetEvents (events), (Events{ "preset_loaded Init", "preset_loaded Loud" }));
}

TEST_F (EditorHeaderTest, APresetSavedThroughTheDialogShowsAfterARestart)
{
    openEditor();
    saveThroughDialog ("Evening Mix");
    ASSERT_EQ (pillText(), "Evening Mix");

    // The program quits: the standalone's wrapper (or a host) keeps the
    // processor's state, which the editor stored on its way out.
    closeEditor();
    juce::MemoryBlock state;
    // Taken after the editor has closed, since the state must include what the editor stored while
    // closing.
    processor->getStateInformation (state);
    processor.reset();

    processor = std::make_unique<OrvantaAudioProcessor>();
    processor->setStateInformation (state.getData(), (int)state.getSize());
    // Lets messages posted while the state was restored be delivered before an editor reads the
    // result.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    // The processor already exists, so this opens an editor on the restored one instead of
    // creating another.
    openEditor();
    EXPECT_EQ (pillText(), "Evening Mix");

    header->presetPill.onClick();
    ASSERT_TRUE (pendingMenu != nullptr);
    EXPECT_EQ (editor->getPresetManager().getPresetList().size(), 1);
    EXPECT_EQ (editor->getPresetManager().getPresetList()[0].name, "Evening Mix");
}

TEST_F (EditorHeaderTest, TheUpdateResultReachesTheHeaderOnlyWhileTheEditorLives)
{
    // A stored version that is no version is never shown.
    writeSetting ("latestKnownVersion", "1.4.0; rm -rf");
    // With today's date no check is due, so the header could only show the stored text. That text
    // begins like a version but must be rejected as a whole.
    writeSetting ("lastUpdateCheckDate", UpdateChecker::todayString());
    openEditor();
    EXPECT_FALSE (header->isUpdateAvailable());
    EXPECT_EQ (header->getLatestVersion(), "");
    closeEditor();
    processor.reset();

    // Each check finds a newer version: 99.1.0, then 99.2.0.
    std::atomic<int> checks { 0 };
    LocalHttpServer server ([&checks] (const LocalHttpServer::Request&) {
        // The counter is raised per request: the first reply is {"version":"99.1.0"}, the second
        // has 99.2.0. The differing numbers show which check a result came from.
        return LocalHttpServer::Reply{ 200, R"({"version":"99.)" + juce::String (++checks) + R"(.0"})" };
    });
    OnlineServiceConfig config;
    config.updateBaseUrl = server.getBaseUrl();
    // Must be in place before the next processor is created and stays until the end of the test,
    // so both checks go to the local server.
    const OnlineServiceConfig::ScopedOverride pointedAtServer (config);
    // An old date makes a check due when the editor opens.
    writeSetting ("lastUpdateCheckDate", "2000-01-01");

    openEditor();
    // The result arrives asynchronously, so messages are dispatched until the header has it.
    ASSERT_TRUE (pumpUntil ([this] { return header->isUpdateAvailable(); }));
    EXPECT_EQ (header->getLatestVersion(), "99.1.0");

    // A result that arrives after the editor closed finds no receiver of that
    // editor; it waits in the settings for the next one.
    closeEditor();
    processor.reset();
    // Set back once more, so that the new processor has a check due as well.
    writeSetting ("lastUpdateCheckDate", "2000-01-01");
    openEditor();
    // Follows at once, with no messages dispatched in between, so the result cannot have reached
    // this editor's header.
    closeEditor();
    EXPECT_FALSE (processor->getUpdateChecker().hasCallback());
    // First the thread must end, then the loop below delivers what it may have posted. That
    // delivery has to cope with there being no receiver.
    ASSERT_TRUE (processor->getUpdateChecker().waitForThreadToExit (kWaitMs));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    openEditor();
    EXPECT_TRUE (header->isUpdateAvailable());
    // 99.2.0 and not 99.1.0: the second result was kept although no editor was there to receive
    // it.
    EXPECT_EQ (header->getLatestVersion(), "99.2.0");
}

// Every control of the header against what it must do to the views, the
// processor and the settings.
TEST_F (EditorHeaderTest, EveryHeaderControlActsWhereItShould)
{
    openEditor();
    // A fixed size gives the layout a known width to be checked against.
    editor->setBounds (0, 0, 1100, 600);
    auto& root = editor->getContentRoot();

    // Each call advances all five views by one timer tick and then reports which effects are above
    // zero, in the order spectrum, oscilloscope, waterfall, LUFS, stereo. It is not a plain query:
    // calling it moves the fades on.
    const auto effectLevels = [this] {
        for (auto* view : std::initializer_list<AudioVisualizerBase*>{
                 &editor->getSpectrumAnalyzer(), &editor->getOscilloscopeView(), &editor->getWaterfallView(),
                 &editor->getLufsPanel(), &editor->getStereoPanel() })
            view->timerCallback();
        return std::vector<bool>{ editor->getSpectrumAnalyzer().getEffectLevel() > 0.0f,
                                  editor->getOscilloscopeView().getEffectLevel() > 0.0f,
                                  editor->getWaterfallView().getEffectLevel() > 0.0f,
                                  editor->getLufsPanel().getEffectLevel() > 0.0f,
                                  editor->getStereoPanel().getEffectLevel() > 0.0f };
    };

    // The rows run in order on one editor and build on each other: opening and closing a panel are
    // separate rows, and the list of started programs grows from row to row. Moving or removing a
    // row can break later ones.
    struct Row
    {
        const char* control;
        std::function<void()> act;
        std::function<void()> check;
    };
    const Row rows[] = {
        { "the bar sits on top of the content, 40 high between the margins", [] {},
          [&] {
              EXPECT_EQ (header->getParentComponent(), &root);
              EXPECT_TRUE (header->isVisible());
              // 12 pixels stay free on each side, hence the 24: a root 1100 wide gives a bar 1076
              // wide.
              EXPECT_EQ (header->getBounds(), juce::Rectangle<int> (12, 0, root.getWidth() - 24, 40));
          } },
        { "Help > Check for Updates opens the download page",
          [&] { answerMenu (header->helpPill, HeaderBar::kUpdateItemId); },
          [&] {
              // An assertion, so that the entry is not read when the list is empty. It leaves only
              // this lambda; the later rows still run.
              ASSERT_EQ (started.size(), 1u);
              EXPECT_EQ (started[0],
                         (juce::StringArray{ "xdg-open", "https://vexlune.com/plugins/orvanta.html#download" }));
          } },
        { "Help > Manual opens the documentation page",
          [&] { answerMenu (header->helpPill, HeaderBar::kManualItemId); },
          [&] {
              // The list still holds the download page from the row before, so the manual is the
              // second entry.
              ASSERT_EQ (started.size(), 2u);
              EXPECT_EQ (started[1], (juce::StringArray{ "xdg-open", "https://vexlune.com/documentation.html" }));
          } },
        { "the plug-in's help menu offers no audio settings", [] {},
          [&] { EXPECT_TRUE (header->onAudioSettings == nullptr); } },
        { "logo animation on: the three main views fade their effect in",
          [&] { header->logo.onAnimationToggled (true); },
          [&] {
              // One tick is enough to lift the three main views above zero, while the LUFS and
              // stereo panels must stay at zero.
              EXPECT_EQ (effectLevels(), (std::vector<bool>{ true, true, true, false, false }));
          } },
        { "logo animation off: the effect fades out",
          [&] {
              header->logo.onAnimationToggled (false);
              // The effect fades in steps, so it needs a number of ticks to reach zero; after 40
              // none may be left.
              for (int i = 0; i < 40; ++i)
                  effectLevels();
          },
          [&] {
              EXPECT_EQ (effectLevels(), (std::vector<bool>{ false, false, false, false, false }));
          } },
        { "Preset > Save Preset... opens the dialog",
          [&] { answerMenu (header->presetPill, HeaderBar::kSavePresetItemId); },
          [&] {
              ASSERT_TRUE (pendingDialog != nullptr);
              // Answers with cancel, so no dialog stays pending for the rows that follow.
              finishSaveDialog ("", 0);
          } },
        { "hovering a pill shows its hint in the hint bar",
          [&] { header->mouseEnter (makeMouseEvent (header->settingsPill, {})); },
          [&] { EXPECT_EQ (editor->getHintBar().getHint().text, "Analyzer settings"); } },
        { "the timer shows a changed state as modified",
          [&] {
              // Only the name is set and nothing is saved. The changed gain then differs from the
              // state that goes with that name, and the timer tick, called by hand, adds the star.
              editor->getPresetManager().setCurrentPresetName ("Mix");
              setParameter (ParameterIDs::gain, 3.0f);
              editor->timerCallback();
          },
          [&] { EXPECT_EQ (pillText(), "Mix*"); } },
        { "SETTINGS opens the settings panel", [&] { header->settingsPill.onClick(); },
          [&] {
              ASSERT_NE (editor->getPreferencePanel(), nullptr);
              EXPECT_TRUE (editor->getPreferencePanel()->isVisible());
          } },
        { "SETTINGS again closes it", [&] { header->settingsPill.onClick(); },
          [&] {
              // A panel that is hidden and one that is destroyed both count as closed.
              EXPECT_TRUE (editor->getPreferencePanel() == nullptr || ! editor->getPreferencePanel()->isVisible());
          } },
        { "Help > About Orvanta opens the about panel", [&] { answerMenu (header->helpPill, HeaderBar::kAboutItemId); },
          [&] {
              ASSERT_NE (editor->getAboutPanel(), nullptr);
              EXPECT_TRUE (editor->getAboutPanel()->isVisible());
          } },
        { "Help > About Orvanta again closes it", [&] { answerMenu (header->helpPill, HeaderBar::kAboutItemId); },
          [&] { EXPECT_TRUE (editor->getAboutPanel() == nullptr || ! editor->getAboutPanel()->isVisible()); } },
        { "SNAPSHOT saves a picture and says where",
          [&] {
              // Removes the two web pages opened earlier, so the count of 1 below stands for the
              // snapshot's folder alone.
              started.clear();
              header->snapshotPill.onClick();
          },
          [&] {
              EXPECT_EQ (topHint().label, "KEY E");
              EXPECT_TRUE (topHint().text.startsWith ("Saved to")) << topHint().text;
              EXPECT_EQ (started.size(), 1u); // the folder opens
          } },
        { "the logo's g opens the game", [&] { header->logo.onSecretClick(); },
          [&] { EXPECT_NE (editor->getGameOverlay(), nullptr); } },
        { "and closes it again",
          [&] {
              header->logo.onSecretClick();
              // The overlay is removed through the message loop, not within the click, so it needs
              // a moment before the check for null.
              juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
          },
          [&] { EXPECT_EQ (editor->getGameOverlay(), nullptr); } },
        { "fullscreen hides the bar", [&] { editor->setFullscreen (true); },
          [&] { EXPECT_FALSE (header->isVisible()); } },
    };

    for (const auto& row : rows)
    {
        // Adds the row's description to a failure, which would otherwise point at a lambda shared
        // by no name.
        SCOPED_TRACE (row.control);
        row.act();
        row.check();
    }
}

TEST_F (EditorHeaderTest, OnlyTheStandaloneOffersItsAudioSettings)
{
    // The type takes effect because no processor exists yet. This is the counterpart of the table
    // row that expects no such handler in the plug-in.
    openEditor (juce::AudioProcessor::wrapperType_Standalone);
    ASSERT_TRUE (header->onAudioSettings != nullptr);
    // Without the standalone program's window there is no dialog to open.
    answerMenu (header->helpPill, HeaderBar::kAudioSettingsItemId);
}

} // namespace orvanta::test
