// How the reference strip finds files: the supported-file test, the recent
// list (what is stored, what is offered, who may change it), the file menu
// and the dialog behind their replaceable launchers, and the file pill's name.

#include "views/ReferencePanel.h"

#include "services/SettingsStore.h"
#include "support/RepaintRecorder.h"
#include "support/UiTestHelpers.h"
#include "views/ReferenceTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <utility>
#include <vector>

namespace orvanta::test
{

namespace
{
// Plain copies of the menu item fields that the tests compare, so they can be read after the menu
// itself is gone.
struct MenuEntry
{
    int id;
    juce::String text;
    bool separator;
};

// Flattens a menu in display order. Separators are items of their own here, so two recent files
// give four entries: the open item, the separator and the two names. Submenus are not entered, as
// the iterator's default is a flat walk.
std::vector<MenuEntry> entriesOf (const juce::PopupMenu& menu)
{
    std::vector<MenuEntry> entries;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        entries.push_back ({ item.itemID, item.text, item.isSeparator });
    }
    return entries;
}

// Writes the raw text behind the recent list and so bypasses the checks made when a file is
// loaded. Tests use it to plant entries that a load would not store.
void storeRecentText (const juce::String& text)
{
    auto access = SettingsStore::open();
    access->setValue ("refRecentFiles", text);
}

// Stands in for the user: the launchers record what the strip asked to show and keep its callback,
// and a test answers by calling that callback. No real menu or dialog opens, and the answer can
// come late, twice or after the strip is gone.
class ReferencePanelFilesTest : public PaletteRestoringTest
{
protected:
    void SetUp() override
    {
        {
            // Both keys go so that a list or folder left by an earlier test cannot change the
            // result. The inner block ends this access before the panel is made.
            auto access = SettingsStore::open();
            access->removeValue ("refRecentFiles");
            access->removeValue ("refBrowseDir");
        }
        panel = makePanel();
    }

    void TearDown() override
    {
        // The panel goes before the base class cleans up. After a test that has already reset it,
        // this does nothing.
        panel.reset();
        PaletteRestoringTest::TearDown();
    }

    std::unique_ptr<ReferencePanel> makePanel()
    {
        auto p = std::make_unique<ReferencePanel> (player, lufs);
        p->setBounds (0, 0, 1100, 56);
        p->setVisible (true);
        // The launchers capture the fixture, not the panel, so what they record stays valid when a
        // test destroys the panel.
        p->launchFileDialog = [this] (const juce::File& start, std::function<void (const juce::File&)> onChosen)
        {
            dialogStarts.push_back (start);
            // The latest callback replaces the one before, while the start folders pile up in
            // dialogStarts.
            dialogResult = std::move (onChosen);
        };
        p->launchFileMenu = [this] (juce::PopupMenu menu, juce::Component& target, std::function<void (int)> onResult)
        {
            // The menu is passed by value and ends with this call, so its entries are copied out
            // now.
            shownMenu = entriesOf (menu);
            menuTarget = &target;
            menuResult = std::move (onResult);
        };
        return p;
    }

    /** A file with a reference extension; its content does not matter until analysed. */
    juce::File makeFile (const juce::String& name)
    {
        // The check below is an EXPECT because a fatal ASSERT can stand only in a function that
        // returns void.
        const auto file = folder[name];
        EXPECT_TRUE (file.replaceWithText ("x")) << name;
        return file;
    }

    // Calls the click handler directly, without a mouse event. The launcher runs inside the call,
    // so shownMenu and menuResult are filled when this returns.
    void openMenu() { panel->getFilePill().onClick(); }

    TemporaryFolder folder;
    // The player and the loudness source are declared before the panel because members are
    // destroyed in reverse order: the panel must go before the objects it was built on.
    ReferencePlayer player;
    FakeLufsSource lufs;
    std::unique_ptr<ReferencePanel> panel;
    // One entry per opened dialog, so the size also counts the openings.
    std::vector<juce::File> dialogStarts;
    std::function<void (const juce::File&)> dialogResult;
    std::vector<MenuEntry> shownMenu;
    // Points into the panel, so it must not be followed after panel.reset().
    juce::Component* menuTarget = nullptr;
    std::function<void (int)> menuResult;
};
} // namespace

TEST_F (ReferencePanelFilesTest, SupportedAudioFilesAreExistingRegularFilesWithAReferenceExtension)
{
    // Two names that pass on their extension alone but are no regular files: a named pipe and a
    // directory.
    const auto pipe = folder["pipe.wav"];
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE (folder["album.wav"].createDirectory());

    struct Case
    {
        juce::String path;
        bool supported;
    };
    const Case cases[] = {
        { makeFile ("Song.WAV").getFullPathName(), true }, // the extension in any case
        { makeFile ("a.aiff").getFullPathName(), true },
        { makeFile ("a.aif").getFullPathName(), true },
        { makeFile ("a.flac").getFullPathName(), true },
        { makeFile ("a.ogg").getFullPathName(), true },
        { makeFile ("a.mp3").getFullPathName(), true },
        { makeFile ("a.m4a").getFullPathName(), true },
        { makeFile ("notes.txt").getFullPathName(), false },
        { makeFile ("wav").getFullPathName(), false },
        { folder["album.wav"].getFullPathName(), false },
        { folder["missing.wav"].getFullPathName(), false },
        { pipe.getFullPathName(), false }, // a reader would block on it
        { "relative/song.wav", false },
        { {}, false },
    };
    // Gathers the seven rejected paths, to show below that together they count as no audio file
    // and that one good path among them is enough.
    juce::StringArray all;
    for (const auto& c : cases)
    {
        EXPECT_EQ (isSupportedAudioFile (c.path), c.supported) << c.path;
        // The File overload gets absolute paths only, since juce::File asserts on a relative one
        // in debug builds. The relative and the empty path are checked as strings.
        if (juce::File::isAbsolutePath (c.path))
            EXPECT_EQ (isSupportedAudioFile (juce::File (c.path)), c.supported) << c.path;
        if (! c.supported)
            all.add (c.path);
    }
    EXPECT_FALSE (containsSupportedAudioFile (all));
    all.add (cases[0].path);
    EXPECT_TRUE (containsSupportedAudioFile (all));
}

TEST_F (ReferencePanelFilesTest, UserLoadsPutTheFileFirstWithoutDuplicatesAndKeepEight)
{
    std::vector<juce::String> paths;
    for (int i = 0; i < 9; ++i)
        paths.push_back (makeFile ("take" + juce::String (i) + ".wav").getFullPathName());
    // Nine loads into a list of eight: take8 ends at index 0, take1 at index 7, and take0 drops
    // out.
    for (const auto& path : paths)
        panel->loadUserFile (path);

    auto recent = SettingsStore::getRecentReferenceFiles();
    ASSERT_EQ (recent.size(), 8);
    EXPECT_EQ (recent[0], paths[8]);
    EXPECT_EQ (recent[7], paths[1]); // the oldest went

    // take4 stands at index 4 by now. Loading it again must move it to the front, not add a ninth
    // entry or push another one out.
    panel->loadUserFile (paths[4]);
    recent = SettingsStore::getRecentReferenceFiles();
    EXPECT_EQ (recent.size(), 8);
    EXPECT_EQ (recent[0], paths[4]);
    // The search starts at index 1, past the new first entry, so -1 means that the old place is
    // gone.
    EXPECT_EQ (recent.indexOf (paths[4], false, 1), -1);

    // Names that differ only in case are different files here.
    const auto upper = makeFile ("Take.wav").getFullPathName();
    // If the list compared names without case, this load would replace Take.wav, and index 1 would
    // hold take4.wav.
    const auto lower = makeFile ("take.wav").getFullPathName();
    panel->loadUserFile (upper);
    panel->loadUserFile (lower);
    recent = SettingsStore::getRecentReferenceFiles();
    EXPECT_EQ (recent[0], lower);
    EXPECT_EQ (recent[1], upper);
    EXPECT_EQ (SettingsStore::getReferenceBrowseFolder(), folder.folder.getFullPathName());
}

TEST_F (ReferencePanelFilesTest, RestoredLoadsLeaveTheRecentListAndBrowseFolderAlone)
{
    const auto mine = makeFile ("mine.wav");
    panel->loadUserFile (mine.getFullPathName());
    const auto before = SettingsStore::getRecentReferenceFiles();

    // A second folder, so that a browse folder wrongly changed by the restored load would show.
    TemporaryFolder elsewhere;
    const auto projects = elsewhere["project.wav"];
    ASSERT_TRUE (projects.replaceWithText ("x"));
    panel->loadFileFromState (projects.getFullPathName());
    EXPECT_TRUE (panel->isLoadedFromState());
    EXPECT_EQ (SettingsStore::getRecentReferenceFiles(), before);
    EXPECT_EQ (SettingsStore::getReferenceBrowseFolder(), folder.folder.getFullPathName());

    // The owner clears the flag before a drop: that load is the user's again.
    panel->loadedFromState = false;
    panel->loadFile (projects);
    EXPECT_EQ (SettingsStore::getRecentReferenceFiles()[0], projects.getFullPathName());
    EXPECT_EQ (SettingsStore::getReferenceBrowseFolder(), elsewhere.folder.getFullPathName());

    panel->loadFileFromState (mine.getFullPathName());
    panel->clearReference();
    EXPECT_FALSE (panel->isLoadedFromState());
}

TEST_F (ReferencePanelFilesTest, TheMenuOffersOnlyUsableRecentFilesAndActsOnItsResult)
{
    openMenu();
    ASSERT_EQ (shownMenu.size(), 1u); // no recent files: no separator either
    EXPECT_EQ (shownMenu[0].id, ReferencePanel::kMenuOpenFileId);
    EXPECT_EQ (shownMenu[0].text, "Open File...");
    EXPECT_EQ (menuTarget, &panel->getFilePill());

    const auto first = makeFile ("first.wav").getFullPathName();
    const auto second = makeFile ("second.flac").getFullPathName();
    const auto pipe = folder["pipe.wav"];
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE (folder["album.wav"].createDirectory());
    // Usable files stand first and last, with six kinds of unusable entry between them. The stored
    // count is eight, within the limit, so second.flac is still read.
    const juce::StringArray stored { first,
                                     folder["missing.wav"].getFullPathName(),
                                     "relative/song.wav",
                                     first + "\r",
                                     folder["album.wav"].getFullPathName(),
                                     makeFile ("notes.txt").getFullPathName(),
                                     pipe.getFullPathName(),
                                     second };
    storeRecentText (stored.joinIntoString ("\n"));

    openMenu();
    ASSERT_EQ (shownMenu.size(), 4u);
    EXPECT_TRUE (shownMenu[1].separator);
    // Ids count from 100 over the files offered, not over those stored: second.flac is the eighth
    // stored entry but gets 101.
    EXPECT_EQ (shownMenu[2].id, 100);
    EXPECT_EQ (shownMenu[2].text, "first.wav");
    EXPECT_EQ (shownMenu[3].id, 101);
    EXPECT_EQ (shownMenu[3].text, "second.flac");

    // The list changes while the menu is open: the menu's own copy counts.
    storeRecentText ({});
    menuResult (101);
    EXPECT_EQ (panel->getFilePath(), second);
    EXPECT_FALSE (panel->isLoadedFromState());

    // 0 is what a JUCE menu returns when dismissed. 99 and 102 lie just outside the two ids given
    // out, so they test both ends of the range check.
    for (int ignored : { 0, -1, 2, 99, 102 })
    {
        menuResult (ignored);
        EXPECT_EQ (panel->getFilePath(), second) << ignored;
    }
    EXPECT_TRUE (dialogStarts.empty());
    menuResult (ReferencePanel::kMenuOpenFileId);
    EXPECT_EQ (dialogStarts.size(), 1u);

    // A path with a line break is loaded but never stored: it would split the list.
    const auto broken = makeFile ("two\nlines.wav").getFullPathName();
    panel->loadUserFile (broken);
    EXPECT_EQ (panel->getFilePath(), broken);
    EXPECT_FALSE (SettingsStore::getRecentReferenceFiles().contains (broken));
    // The one entry is second.flac, stored when it was picked from the menu after the list had
    // been replaced.
    EXPECT_EQ (SettingsStore::getRecentReferenceFiles().size(), 1);
}

TEST_F (ReferencePanelFilesTest, TheMenuOffersNothingPastTheEightRecentFilesKept)
{
    // A list made longer by hand: eight entries that are no files, then real
    // ones. Only the eight are read, and none of them is offered.
    juce::StringArray stored;
    for (int i = 0; i < SettingsStore::kMaxRecentReferenceFiles; ++i)
        stored.add (folder["gone" + juce::String (i) + ".wav"].getFullPathName());
    for (int i = 0; i < 100; ++i)
        stored.add (makeFile ("take" + juce::String (i) + ".wav").getFullPathName());
    // The blank lines in front yield no menu entries. If missing files were skipped before the
    // limit was applied, take0 to take7 would be offered and the menu would have ten entries.
    storeRecentText (juce::String::repeatedString ("\n", 1000) + stored.joinIntoString ("\n"));

    openMenu();
    ASSERT_EQ (shownMenu.size(), 1u);
    EXPECT_EQ (shownMenu[0].id, ReferencePanel::kMenuOpenFileId);
}

TEST_F (ReferencePanelFilesTest, HandlersOfAMenuOrDialogThatOutliveTheStripDoNothing)
{
    const auto file = makeFile ("first.wav");
    panel->loadUserFile (file.getFullPathName());
    openMenu();
    panel->getWaveform().onClickEmpty();
    ASSERT_TRUE (menuResult != nullptr);
    ASSERT_TRUE (dialogResult != nullptr);

    // From here the callbacks outlive their strip and must notice that before touching it. Id 100
    // would load first.wav and the open item would start a second dialog, so the count must stay
    // at one.
    panel.reset();
    menuResult (100);
    menuResult (ReferencePanel::kMenuOpenFileId);
    dialogResult (file);
    EXPECT_EQ (dialogStarts.size(), 1u);
}

TEST_F (ReferencePanelFilesTest, TheDialogStartsInTheBrowseFolderElseMusicElseHome)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto music = home.getChildFile ("Music");
    music.deleteRecursively();

    // The start folder is worked out anew at each opening, so one panel can go through all the
    // cases in turn.
    const auto browse = [this]
    {
        panel->getWaveform().onClickEmpty();
        return dialogStarts.back();
    };
    EXPECT_EQ (browse(), home);
    ASSERT_TRUE (music.createDirectory());
    EXPECT_EQ (browse(), music);

    SettingsStore::setReferenceBrowseFolder (folder.folder.getFullPathName());
    EXPECT_EQ (browse(), folder.folder);
    // A stored folder that no longer exists, and below one that is not absolute, must fall back
    // just as if none were stored.
    SettingsStore::setReferenceBrowseFolder (folder["gone"].getFullPathName());
    EXPECT_EQ (browse(), music);
    SettingsStore::setReferenceBrowseFolder ("relative/folder");
    EXPECT_EQ (browse(), music);
    music.deleteRecursively();

    // What the dialog returns: a folder or a vanished file does nothing.
    dialogResult (folder.folder);
    dialogResult (folder["vanished.wav"]);
    // An empty file is what a cancelled dialog gives.
    dialogResult ({});
    EXPECT_TRUE (panel->getFilePath().isEmpty());
    const auto chosen = makeFile ("chosen.wav");
    // Set by hand to show that a choice in the dialog counts as the user's own load, even after a
    // restored one.
    panel->loadedFromState = true;
    dialogResult (chosen);
    EXPECT_EQ (panel->getFilePath(), chosen.getFullPathName());
    EXPECT_FALSE (panel->isLoadedFromState());
}

TEST_F (ReferencePanelFilesTest, TheWindowRepaintsWhereTheClosedDialogWas)
{
    // Without a compositor the dialog's picture stays over the window until
    // the window paints that area again, whatever the dialog returned.
    juce::Component window;
    window.setSize (1100, 600);
    window.setVisible (true);
    window.addAndMakeVisible (*panel);
    auto& recorder = RepaintRecorder::installOn (window);

    // One round for a cancelled dialog, one for a chosen file: both must repaint the window.
    for (const auto& chosen : { juce::File(), makeFile ("chosen.wav") })
    {
        panel->getWaveform().onClickEmpty();
        ASSERT_TRUE (dialogResult != nullptr);
        // Drops the repaints made so far, so that those counted below come from the dialog's
        // answer.
        recorder.clear();
        // Empties the member before the call, so the check in the next round proves that a new
        // dialog was opened.
        std::exchange (dialogResult, nullptr) (chosen);
        EXPECT_GE (recorder.wholeRepaints, 1) << chosen.getFileName();
        panel->clearReference();
    }
    // The window ends with this test but does not own the panel, which lives on until TearDown.
    window.removeChildComponent (panel.get());
}

TEST_F (ReferencePanelFilesTest, LongFileNamesAreCutAfterNineteenCharacters)
{
    struct Case
    {
        juce::String name, shown;
    };
    // Up to 22 characters are shown whole. A longer name keeps its first 19 and gets three dots,
    // which makes 22 again, so the shown text is never longer than the longest uncut name.
    const Case cases[] = {
        { "abcdefghijklmnopqr.wav", "abcdefghijklmnopqr.wav" },    // 22: whole
        { "abcdefghijklmnopqrs.wav", "abcdefghijklmnopqrs..." },   // 23: cut
        { "a very long reference file name.wav", "a very long referen..." },
    };
    for (const auto& c : cases)
    {
        // A missing file shows its name too.
        panel->loadUserFile (folder[c.name].getFullPathName());
        EXPECT_EQ (panel->getFilePill().getButtonText(), c.shown) << c.name;
    }
    panel->clearReference();
    EXPECT_EQ (panel->getFilePill().getButtonText(), "No reference file");
}

} // namespace orvanta::test
