/*
 * Checks the header bar's menus, preset handling, update notice, layout, hints and painting
 * against real preset files and a real settings store. The fixture replaces the bar's two launch
 * functions, so that no menu or dialog opens: the request is recorded and its result handler is
 * kept until a test answers it. That gap lets tests change files, or destroy the bar, between
 * question and answer. The bar's callbacks append short words to the events list, which shows what
 * was reported and in what order. Presets on disk are removed before and after a test.
 */
#include "editor/HeaderBar.h"

#include "engine/OrvantaAudioProcessor.h"
#include "services/SettingsStore.h"
#include "support/UiTestHelpers.h"
#include "ui/OrvantaLookAndFeel.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace orvanta::test
{

namespace
{
using Items = std::vector<juce::String>;
using PresetList = juce::Array<PresetManager::PresetInfo>;

/** One line per item: id and text, "[x]" when ticked, "(off)" when disabled;
    "-" for a separator. */
Items describe (const juce::PopupMenu& menu)
{
    // Turns the menu into plain strings, so whole menus can be compared at once and a mismatch
    // prints readably. A ticked preset reads "102 Vocal [x]".
    Items items;
    // The iterator starts before the first item, so next has to be called before getItem.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
        {
            items.push_back ("-");
            // Separators carry no id or text worth comparing, so they skip the rest.
            continue;
        }
        auto line = juce::String (item.itemID) + " " + item.text;
        if (item.isTicked)
            line << " [x]";
        if (! item.isEnabled)
            line << " (off)";
        items.push_back (line);
    }
    return items;
}

PresetList presetsNamed (std::initializer_list<const char*> names)
{
    // Builds a list for buildPresetMenu without touching the disk. The paths, such as Bass.xml in
    // a folder called nowhere, merely fill the file field.
    PresetList list;
    for (const auto* name : names)
        list.add ({ name, juce::File ("/nowhere").getChildFile (juce::String (name) + ".xml") });
    return list;
}

void storeLatestKnownVersion (const juce::String& version)
{
    // Writes to the store that readKnownUpdate reads from. The value stays there after the test,
    // so a test that uses this should set it back to empty.
    auto access = SettingsStore::open();
    access->setValue ("latestKnownVersion", version);
}

constexpr int kHeaderWidth = 1100;
constexpr int kHeaderHeight = 40;

// Holds the preset manager and all recordings, while the bar itself can be rebuilt or destroyed in
// the middle of a test.
class HeaderBarTest : public PaletteRestoringTest
{
protected:
    void SetUp() override
    {
        // Deletes all presets the manager lists, because several tests compare the complete menu
        // or the exact number of presets.
        for (const auto& preset : presets.getPresetList())
            preset.file.deleteFile();
        makeHeader();
    }

    void TearDown() override
    {
        // The bar goes first, so that it is no longer there while its presets are deleted and the
        // base class restores the palette.
        header.reset();
        for (const auto& preset : presets.getPresetList())
            preset.file.deleteFile();
        PaletteRestoringTest::TearDown();
    }

    // Builds the bar without a preset manager and without onAudioSettings. Tests set these
    // themselves, because the bar behaves differently when they are missing.
    void makeHeader()
    {
        header = std::make_unique<HeaderBar> ([this] { events.push_back ("settings"); },
                                              [this] { events.push_back ("calibration"); });
        header->setBounds (0, 0, kHeaderWidth, kHeaderHeight);
        header->setVisible (true);
        // The menu is described at once and not kept. The handler is stored and not run, which
        // leaves the test to decide when the user answers and with which id.
        header->launchMenu = [this] (juce::PopupMenu menu, const juce::PopupMenu::Options& options,
                                     std::function<void (int)> handler) {
            shownMenu = describe (menu);
            menuTarget = options.getTargetComponent();
            menuMinimumWidth = options.getMinimumWidth();
            pendingMenu = std::move (handler);
        };
        header->launchConfirmation = [this] (const HeaderBar::DeleteConfirmation& request,
                                             std::function<void (int)> handler) {
            // The request is copied so that its texts and its associated component can be checked
            // after the call has returned.
            confirmation = request;
            pendingConfirmation = std::move (handler);
        };
        header->onAbout = [this] { events.push_back ("about"); };
        header->onCheckForUpdates = [this] { events.push_back ("updates"); };
        header->onManual = [this] { events.push_back ("manual"); };
        header->onSavePreset = [this] { events.push_back ("save"); };
        header->onPresetLoaded = [this] (const juce::String& name) { events.push_back ("loaded " + name); };
        header->onSnapshot = [this] { events.push_back ("snapshot"); };
        header->onToggleGame = [this] { events.push_back ("game"); };
        header->onLogoAnimationToggled = [this] (bool on) { events.push_back (on ? "logo on" : "logo off"); };
    }

    /** Opens the preset menu and answers it with `id`. */
    void choosePreset (int id)
    {
        // Runs the click handler directly, without a mouse event. The menu opens only when a
        // preset manager was set, and the check below depends on that.
        header->presetPill.onClick();
        ASSERT_TRUE (pendingMenu != nullptr);
        // The handler is moved out before it is called, so the member is free should a new menu be
        // requested meanwhile.
        auto handler = std::move (pendingMenu);
        handler (id);
    }

    bool savePreset (const juce::String& name)
    {
        const auto saved = presets.savePreset (name);
        // Goes back to the Init name whatever saving did to the current one, so tests that need a
        // current preset set it explicitly.
        presets.setCurrentPresetName (initPresetName);
        return saved;
    }

    std::shared_ptr<OrvantaLnfHolder> lookAndFeel = getSharedLookAndFeel();
    OrvantaAudioProcessor processor;
    PresetManager presets { processor.getParameters() };
    std::unique_ptr<HeaderBar> header;

    // The members from here on are destroyed before the bar, whose callbacks write into them. This
    // works because TearDown has already reset the bar by then.
    std::vector<juce::String> events;
    Items shownMenu;
    juce::Component* menuTarget = nullptr;
    int menuMinimumWidth = 0;
    std::function<void (int)> pendingMenu;
    HeaderBar::DeleteConfirmation confirmation;
    std::function<void (int)> pendingConfirmation;
};
} // namespace

// Tests the menu builder as a function of its three arguments, with no bar and no files involved.
TEST_F (HeaderBarTest, PresetMenuListsTicksAndSeparatesAsTheStateSays)
{
    // Preset ids are 100 plus the position in the list, so the third preset is 102. An empty list
    // leaves one separator and not two. Delete depends on the current name alone: it is off for
    // "Init" but on for "BASS", although the list has no such entry.
    const struct
    {
        const char* what;
        PresetList list;
        const char* current;
        bool modified;
        Items expected;
    } cases[] = {
        { "no presets", {}, "Init", false,
          { "1 Init", "-", "50 Save Preset...", "51 Delete \"Init\" (off)" } },
        { "current preset ticked", presetsNamed ({ "Bass", "bass", "Vocal" }), "Vocal", false,
          { "1 Init", "-", "100 Bass", "101 bass", "102 Vocal [x]", "-", "50 Save Preset...", "51 Delete \"Vocal\"" } },
        { "modified ticks nothing", presetsNamed ({ "Bass", "Vocal" }), "Vocal", true,
          { "1 Init", "-", "100 Bass", "101 Vocal", "-", "50 Save Preset...", "51 Delete \"Vocal\"" } },
        { "names compare with case", presetsNamed ({ "Bass", "Vocal" }), "BASS", false,
          { "1 Init", "-", "100 Bass", "101 Vocal", "-", "50 Save Preset...", "51 Delete \"BASS\"" } },
        { "Init itself is never ticked", presetsNamed ({ "Bass" }), "Init", false,
          { "1 Init", "-", "100 Bass", "-", "50 Save Preset...", "51 Delete \"Init\" (off)" } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (describe (HeaderBar::buildPresetMenu (c.list, c.current, c.modified)), c.expected) << c.what;
}

// Goes through the real folder. "Warm" is saved first and "air" second, yet "air" is listed first,
// so the order ignores both time of saving and case.
TEST_F (HeaderBarTest, PresetMenuOpensUnderThePillWithTheFolderContents)
{
    ASSERT_TRUE (savePreset ("Warm"));
    ASSERT_TRUE (savePreset ("air"));

    header->presetPill.onClick();
    // The recorded menu is still empty here because the launch function was not called at all.
    EXPECT_TRUE (shownMenu.empty()) << "no preset manager, no menu";

    header->setPresetManager (&presets);
    header->presetPill.onClick();
    EXPECT_EQ (shownMenu, (Items { "1 Init", "-", "100 air", "101 Warm", "-", "50 Save Preset...", "51 Delete \"Init\" (off)" }));
    // The menu is attached to the pill and at least as wide, which places it under the pill the
    // user clicked.
    EXPECT_EQ (menuTarget, &header->presetPill);
    EXPECT_EQ (menuMinimumWidth, header->presetPill.getWidth());
}

// Follows one session through load, save, delete and reset. Events are cleared between steps so
// that each check sees its own step.
TEST_F (HeaderBarTest, PresetMenuResultsLoadResetSaveAndAskBeforeDeleting)
{
    ASSERT_TRUE (savePreset ("Alpha"));
    ASSERT_TRUE (savePreset ("Beta"));
    header->setPresetManager (&presets);

    // The list is sorted as Alpha, Beta, so position 1, id 101, is Beta.
    choosePreset (HeaderBar::kFirstPresetItemId + 1);
    EXPECT_EQ (presets.getCurrentPresetName(), "Beta");
    EXPECT_EQ (header->presetPill.getButtonText(), "Beta");
    EXPECT_EQ (events, (std::vector<juce::String> { "loaded Beta" }));

    events.clear();
    choosePreset (HeaderBar::kSavePresetItemId);
    EXPECT_EQ (events, (std::vector<juce::String> { "save" }));

    // Delete asks first; Cancel leaves the file.
    events.clear();
    choosePreset (HeaderBar::kDeletePresetItemId);
    ASSERT_TRUE (pendingConfirmation != nullptr);
    EXPECT_EQ (confirmation.title, "Delete Preset");
    EXPECT_EQ (confirmation.message, "Delete \"Beta\"? This cannot be undone.");
    EXPECT_EQ (confirmation.confirmButton, "Delete");
    EXPECT_EQ (confirmation.cancelButton, "Cancel");
    // No editor surrounds the bar in this test, so the dialog falls back to the bar itself.
    EXPECT_EQ (confirmation.associatedComponent, header.get());
    // Leaves null in the member, so a later check for a pending confirmation cannot be satisfied
    // by this old one. A result of 0 means cancelled, and both files remain.
    std::exchange (pendingConfirmation, nullptr) (0);
    EXPECT_EQ (presets.getPresetList().size(), 2);

    choosePreset (HeaderBar::kDeletePresetItemId);
    // A result of 1 is the Delete button. The file goes and the current name returns to Init, but
    // onPresetLoaded stays silent.
    std::exchange (pendingConfirmation, nullptr) (1);
    EXPECT_EQ (presets.getPresetList().size(), 1);
    EXPECT_EQ (header->presetPill.getButtonText(), "Init");
    EXPECT_TRUE (events.empty()) << "a deletion is not a load";

    // Resetting to Init does count as a load and is reported under that name.
    choosePreset (HeaderBar::kInitItemId);
    EXPECT_EQ (events, (std::vector<juce::String> { "loaded Init" }));

    events.clear();
    // These ids belong to no item: 0 is a dismissed menu, 2, 49, 52 and 99 lie next to the used
    // ranges, and 102 and 1000 are past the end of a list that holds one preset with id 100.
    for (const int ignored : { 0, 2, 49, 52, 99, 102, 1000 })
        choosePreset (ignored);
    EXPECT_TRUE (events.empty());
    EXPECT_EQ (presets.getPresetList().size(), 1);
}

TEST_F (HeaderBarTest, TheDeleteConfirmationBelongsToTheEditorAroundTheBar)
{
    // The bar sits in an editor's content, as in the program; the box centred
    // on the bar would cover the top of the window and reach above it.
    struct EditorStandIn : juce::AudioProcessorEditor
    {
        explicit EditorStandIn (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p) {}
    } editor { processor };
    // The content sits between editor and bar, so the bar has to search upwards beyond its direct
    // parent. Both locals are destroyed before the fixture's bar; a JUCE component detaches its
    // children without deleting them.
    juce::Component content;
    editor.setSize (kHeaderWidth, 600);
    content.setBounds (editor.getLocalBounds());
    editor.addAndMakeVisible (content);
    content.addAndMakeVisible (*header);

    ASSERT_TRUE (savePreset ("Gamma"));
    header->setPresetManager (&presets);
    // The savePreset helper left Init as the current name, and there is nothing to delete under
    // that.
    presets.setCurrentPresetName ("Gamma");
    choosePreset (HeaderBar::kDeletePresetItemId);
    ASSERT_TRUE (pendingConfirmation != nullptr);
    EXPECT_EQ (confirmation.associatedComponent, &editor);
}

// The handler has to carry the list from the moment the menu opened. If it read the folder again
// when answered, id 100 would mean "Aaa" and the wrong preset would load.
TEST_F (HeaderBarTest, AChosenIdKeepsMeaningTheListTheMenuShowed)
{
    ASSERT_TRUE (savePreset ("Mix"));
    header->setPresetManager (&presets);
    header->presetPill.onClick();
    auto handler = std::move (pendingMenu);

    // A preset sorted before "Mix" appears while the menu is open.
    ASSERT_TRUE (savePreset ("Aaa"));
    handler (HeaderBar::kFirstPresetItemId);
    EXPECT_EQ (presets.getCurrentPresetName(), "Mix");
    EXPECT_EQ (events, (std::vector<juce::String> { "loaded Mix" }));
}

// Covers presets that fail between listing and use: a file that is cut off, one that is missing,
// and one that disappears while the user is being asked.
TEST_F (HeaderBarTest, APresetThatVanishedOrDoesNotParseIsNotReportedAsLoaded)
{
    ASSERT_TRUE (savePreset ("Gone"));
    ASSERT_TRUE (savePreset ("Broken"));
    header->setPresetManager (&presets);

    // Taken while both files are intact and sorted, so "Broken" is at 0 and "Gone" at 1 although
    // they were saved the other way round.
    const auto list = presets.getPresetList();
    ASSERT_EQ (list.size(), 2);
    ASSERT_EQ (list[0].name, "Broken");
    // XML that ends inside a tag, so the file exists but cannot be parsed.
    list[0].file.replaceWithText ("<Preset><Parameters");
    list[1].file.deleteFile();

    for (const int id : { HeaderBar::kFirstPresetItemId, HeaderBar::kFirstPresetItemId + 1 })
    {
        // A text the bar would not set by itself, which shows that the pill was refreshed even
        // though the load failed.
        header->presetPill.setButtonText ("stale");
        // Called directly with the earlier list, because opening the menu again would list the
        // folder afresh and leave out the deleted preset.
        HeaderBar::handlePresetMenuResult (juce::Component::SafePointer<HeaderBar> (header.get()), id, list);
        EXPECT_EQ (presets.getCurrentPresetName(), "Init");
        EXPECT_EQ (header->presetPill.getButtonText(), "Init") << "the pill is refreshed all the same";
    }
    EXPECT_TRUE (events.empty());

    // A preset deleted before its confirmation is answered: nothing happens.
    presets.setCurrentPresetName ("Broken");
    choosePreset (HeaderBar::kDeletePresetItemId);
    list[0].file.deleteFile();
    std::exchange (pendingConfirmation, nullptr) (1);
    // The current name is kept when there was no file left to delete. A successful deletion would
    // have set it to Init.
    EXPECT_EQ (header->presetPill.getButtonText(), "Broken");

    // No entry of the current name: no confirmation at all.
    presets.setCurrentPresetName ("gone");
    choosePreset (HeaderBar::kDeletePresetItemId);
    // The answer above emptied this member, so null here means that no new request was made.
    EXPECT_TRUE (pendingConfirmation == nullptr);
}

// Menus and dialogs are answered later, when the editor may already be closed. Their handlers have
// to notice that the bar is gone instead of using it.
TEST_F (HeaderBarTest, ResultsArrivingAfterTheBarIsGoneDoNothing)
{
    ASSERT_TRUE (savePreset ("Keep"));
    header->setPresetManager (&presets);
    presets.setCurrentPresetName ("Keep");
    choosePreset (HeaderBar::kDeletePresetItemId);
    ASSERT_TRUE (pendingConfirmation != nullptr);

    header->presetPill.onClick();
    // Moved out before the help menu opens, since that one stores its own handler in the same
    // member.
    auto presetHandler = std::move (pendingMenu);
    header->helpPill.onClick();
    auto helpHandler = std::move (pendingMenu);

    header.reset();
    presetHandler (HeaderBar::kInitItemId);
    helpHandler (HeaderBar::kAboutItemId);
    // The answer 1 would have deleted "Keep", so the preset still being there shows that the
    // handler did nothing.
    pendingConfirmation (1);
    EXPECT_EQ (presets.getPresetList().size(), 1);
    EXPECT_EQ (presets.getCurrentPresetName(), "Keep");
    EXPECT_TRUE (events.empty());
}

// Checks the menu and the painted dot together, because both have to agree on whether an update is
// offered.
TEST_F (HeaderBarTest, HelpMenuOffersUpdateAndAudioSettingsAsTheStateSays)
{
    // The version text is shown to the user, so the available flag is not enough: with "<b>9</b>"
    // it is set, but the text is no version, and both the menu item and the dot stay in their
    // normal state.
    const struct
    {
        const char* what;
        bool available;
        juce::String version;
        bool standalone;
        Items expected;
        bool dot;
    } cases[] = {
        { "plug-in, no update", false, "", false, { "1 About Orvanta", "2 Check for Updates", "-", "3 Manual" }, false },
        { "standalone, no update", false, "", true,
          { "1 About Orvanta", "2 Check for Updates", "-", "3 Manual", "-", "4 Audio Settings..." }, false },
        { "plug-in, update", true, "2.1.0", false, { "1 About Orvanta", "2 Update available: 2.1.0", "-", "3 Manual" }, true },
        { "standalone, update", true, "2.1.0", true,
          { "1 About Orvanta", "2 Update available: 2.1.0", "-", "3 Manual", "-", "4 Audio Settings..." }, true },
        { "known version, not newer", false, "0.9", false, { "1 About Orvanta", "2 Check for Updates", "-", "3 Manual" }, false },
        { "a stored text that is no version", true, "1.4.0; rm -rf", false,
          { "1 About Orvanta", "2 Check for Updates", "-", "3 Manual" }, false },
        { "markup", true, "<b>9</b>", false, { "1 About Orvanta", "2 Check for Updates", "-", "3 Manual" }, false },
    };

    for (const auto& c : cases)
    {
        // A new bar for each case, because onAudioSettings set by a standalone case would
        // otherwise remain and add its item to the next plug-in menu.
        makeHeader();
        // The presence of this callback is what makes the menu offer Audio Settings; the bar
        // receives no other sign of running standalone.
        if (c.standalone)
            header->onAudioSettings = [this] { events.push_back ("audio"); };
        header->setUpdateInfo (c.available, c.version);
        header->helpPill.onClick();
        EXPECT_EQ (shownMenu, c.expected) << c.what;
        EXPECT_EQ (menuTarget, &header->helpPill);
        EXPECT_EQ (menuMinimumWidth, HeaderBar::kHelpMenuMinimumWidth);
        EXPECT_EQ (header->isUpdateAvailable(), c.dot) << c.what;

        const auto image = renderThroughParent (*header);
        // The centre of the dot is sampled in the rendered bar, so the check covers the painting
        // and not just the flag. The wider tolerance of 24 allows for blended pixels.
        const auto dot = header->getUpdateDotBounds().getCentre().roundToInt();
        EXPECT_EQ (coloursNear (image.getPixelAt (dot.x, dot.y), ThemePalette::primary, 24), c.dot) << c.what;
    }
}

TEST_F (HeaderBarTest, HelpMenuResultsReachTheirCallbacks)
{
    header->onAudioSettings = [this] { events.push_back ("audio"); };
    // 0 is a dismissed menu, and 5 and -1 belong to no item, so seven answers give four events.
    for (const int id : { 1, 2, 3, 4, 0, 5, -1 })
    {
        header->helpPill.onClick();
        std::exchange (pendingMenu, nullptr) (id);
    }
    EXPECT_EQ (events, (std::vector<juce::String> { "about", "updates", "manual", "audio" }));

    events.clear();
    header->onAudioSettings = nullptr;
    header->onManual = nullptr;
    // Goes past the menu, which would not offer Audio Settings without its callback. Calling an
    // empty std::function throws, so the handler has to check for one.
    HeaderBar::handleHelpMenuResult (juce::Component::SafePointer<HeaderBar> (header.get()), HeaderBar::kAudioSettingsItemId);
    HeaderBar::handleHelpMenuResult (juce::Component::SafePointer<HeaderBar> (header.get()), HeaderBar::kManualItemId);
    EXPECT_TRUE (events.empty());
}

// The stored text may be anything, so it is accepted only when all of it is a version number.
TEST_F (HeaderBarTest, StoredUpdateIsShownOnlyWhenItIsAVersion)
{
    // An older version such as "0.0.1" is returned but not offered. Text with anything added, even
    // one trailing space, gives an empty version, so it cannot end up in the menu.
    const struct
    {
        const char* stored;
        bool available;
        const char* version;
    } cases[] = {
        { "", false, "" },
        { "99.0.0", true, "99.0.0" },
        { "0.0.1", false, "0.0.1" },
        { "1.4.0; rm -rf", false, "" },
        { "99.0.0 ", false, "" },
        { "99.0.0-beta", false, "" },
    };
    for (const auto& c : cases)
    {
        storeLatestKnownVersion (c.stored);
        const auto known = readKnownUpdate();
        EXPECT_EQ (known.available, c.available) << c.stored;
        EXPECT_EQ (known.version, c.version) << c.stored;
    }
    // A missing part counts as zero: "2.0" is newer than 1.9.9 but equal to 2.0.0, and an equal
    // version is no update.
    storeLatestKnownVersion ("2.0");
    EXPECT_TRUE (readKnownUpdate ("1.9.9").available);
    EXPECT_FALSE (readKnownUpdate ("2.0.0").available);
    // Leaves the store without a known version for whatever runs next.
    storeLatestKnownVersion ("");
}

// The pills are placed from the right edge inwards and the logo gets what is left, so the checks
// follow the same chain from the help pill to x = 0.
TEST_F (HeaderBarTest, PillsSitAtTheRightAndThePresetNameWidensItsPill)
{
    header->setPresetManager (&presets);
    EXPECT_EQ (header->helpPill.getRight(), kHeaderWidth);
    EXPECT_EQ (header->settingsPill.getRight() + HeaderBar::kIconPillGap, header->helpPill.getX());
    EXPECT_EQ (header->snapshotPill.getRight() + HeaderBar::kIconPillGap, header->settingsPill.getX());
    EXPECT_EQ (header->divider.getRight(), header->snapshotPill.getX());
    EXPECT_EQ (header->presetPill.getRight(), header->divider.getX());
    EXPECT_EQ (header->logo.getX(), 0);
    EXPECT_EQ (header->logo.getRight(), header->presetPill.getX());
    EXPECT_FALSE (header->calibrationPill.isVisible());
    for (auto* pill : { &header->snapshotPill, &header->settingsPill, &header->helpPill })
    {
        EXPECT_EQ (pill->getWidth(), HeaderBar::kIconPillWidth);
        EXPECT_EQ (pill->getHeight(), HeaderBar::kItemHeight);
        EXPECT_EQ (pill->getY(), (kHeaderHeight - HeaderBar::kItemHeight) / 2);
    }

    // Measured with the short Init name, to compare with the widths after the long name is set.
    const auto shortWidth = header->presetPill.getWidth();
    const auto logoWidth = header->logo.getWidth();
    presets.setCurrentPresetName ("A rather long preset name");
    header->refreshPresetName();
    EXPECT_GT (header->presetPill.getWidth(), shortWidth);
    EXPECT_EQ (header->presetPill.getWidth(), header->presetPill.getIdealWidth());
    // What the preset pill gains is taken from the logo alone. The pills to the right of it stay
    // where they are.
    EXPECT_EQ (header->logo.getWidth(), logoWidth - (header->presetPill.getWidth() - shortWidth));
    EXPECT_EQ (header->helpPill.getWidth(), HeaderBar::kIconPillWidth);

    // A changed parameter marks the name.
    processor.getParameters().getParameter ("gain")->setValueNotifyingHost (0.9f);
    // The mark is the star at the end of the pill's text. The refresh is called here directly so
    // that the test does not have to wait for one.
    header->refreshPresetName();
    EXPECT_EQ (header->presetPill.getButtonText(), "A rather long preset name*");
}

// Calls the handlers first to see what they report, then sends real clicks to see that the pills
// do not stay pressed.
TEST_F (HeaderBarTest, PillsAndLogoReportTheirClicks)
{
    header->snapshotPill.onClick();
    header->settingsPill.onClick();
    header->logo.onAnimationToggled (true);
    // The logo's hidden click is passed on as onToggleGame, hence the last event.
    header->logo.onSecretClick();
    EXPECT_EQ (events, (std::vector<juce::String> { "snapshot", "settings", "logo on", "game" }));

    for (auto* pill : { &header->presetPill, &header->snapshotPill, &header->settingsPill, &header->helpPill })
    {
        click (*pill, { 10.0f, 10.0f });
        EXPECT_FALSE (pill->getToggleState()) << "a push button";
    }
}

// The bar listens to its pills' mouse events and picks the hint by the component the event names.
TEST_F (HeaderBarTest, HoverHintsNameThePillUnderTheMouse)
{
    HintManager hints;
    header->setHintManager (&hints);
    const struct
    {
        juce::Component* pill;
        const char* label;
        const char* text;
    } cases[] = {
        { &header->presetPill, "CLICK", "Preset menu" },
        { &header->snapshotPill, "CLICK | KEY E", "Save a PNG of this view" },
        { &header->settingsPill, "CLICK", "Analyzer settings" },
        { &header->helpPill, "CLICK", "Help menu" },
    };
    for (const auto& c : cases)
    {
        header->mouseEnter (makeMouseEvent (*c.pill, { 5.0f, 5.0f }));
        // One hint on entering and none on leaving, so hints do not pile up from pill to pill.
        EXPECT_EQ (hints.getNumHints(), 1);
        EXPECT_EQ (hints.getTopContent().label, c.label);
        EXPECT_EQ (hints.getTopContent().text, c.text);
        header->mouseExit (makeMouseEvent (*c.pill, { 5.0f, 5.0f }));
        EXPECT_EQ (hints.getNumHints(), 0);
    }
    // The logo and the bare bar have no hint, so entering them must post nothing.
    header->mouseEnter (makeMouseEvent (header->logo, { 5.0f, 5.0f }));
    header->mouseEnter (makeMouseEvent (*header, { 5.0f, 5.0f }));
    EXPECT_EQ (hints.getNumHints(), 0);
}

// Paints the bar once at twice its size, samples that image and saves the same image as a picture.
TEST_F (HeaderBarTest, PaintsBackgroundBottomLineAndDotAndWritesAPicture)
{
    header->setPresetManager (&presets);
    presets.setCurrentPresetName ("Mastering chain");
    header->refreshPresetName();
    header->setUpdateInfo (true, "2.1.0");

    constexpr float kScale = 2.0f;
    juce::Image image (juce::Image::ARGB, (int) (kHeaderWidth * kScale), (int) (kHeaderHeight * kScale), true);
    {
        // Ends the Graphics object before pixels are read from the image.
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (kScale));
        header->paintEntireComponent (g, false);
    }
    const auto line = ThemePalette::background.overlaidWith (ThemePalette::border.withAlpha ((juce::uint8) 0x4c));
    // Four pixels right of the settings pill lies in the gap before the help pill. The position is
    // computed in the bar's own units and then doubled, because the sampled image is scaled.
    const auto gapX = (int) ((float) (header->settingsPill.getRight() + 4) * kScale);
    EXPECT_TRUE (coloursNear (image.getPixelAt (gapX, (int) (kHeaderHeight * kScale) / 2), ThemePalette::background));
    // The last row of the image, 79 of 0 to 79, has to show the translucent bottom line blended
    // over the background.
    EXPECT_TRUE (coloursNear (image.getPixelAt (gapX, (int) (kHeaderHeight * kScale) - 1), line));

    const auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                            .getParentDirectory()
                            .getChildFile ("gallery");
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("header.png");
    // Opening an existing file for output would continue at its end, so the old picture is removed
    // first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
}

} // namespace orvanta::test
