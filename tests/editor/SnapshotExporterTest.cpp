// Snapshot export: the picture (size, margins, strip), the file naming, the
// folder fall-backs, failures that leave nothing behind, and the notices of
// the snapshot command. A temporary folder stands in for the user's
// pictures, desktop and home folders.

#include "editor/SnapshotExporter.h"

#include "editor/DesktopLauncher.h"
#include "support/RenderHelpers.h"
#include "support/UiTestHelpers.h"
#include "ui/OrvantaLookAndFeel.h"
#include "visualizers/SpectrumAnalyzer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <vector>

namespace orvanta::test
{

namespace
{
const juce::Colour kPanelColour (0xff3070c0);

/** Stands in for the editor's content root: it paints nothing itself, so
    everything outside its one panel is margin. */
class FakeContentRoot : public juce::Component
{
public:
    // In the doubled picture the panel covers columns 200 to 799 and rows 100 to 499, and the
    // content as a whole 2200 x 1200.
    FakeContentRoot()
    {
        panel.setBounds (100, 50, 300, 200);
        addAndMakeVisible (panel);
        setSize (1100, 600);
    }

    struct Panel : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (kPanelColour); }
    } panel;
};

// A delayed call that is recorded instead of waited for; a test lets the time run out by calling
// the function itself.
struct ScheduledCall
{
    int milliseconds = 0;
    std::function<void()> function;
};

/** A directory that even root cannot write into: mode 0555 and, where the
    file system allows, the immutable flag. Undone when it goes. */
class UnwritableFolder
{
public:
    // The mode bits do not stop root, so the immutable flag is tried only when a probe file can
    // still be created.
    explicit UnwritableFolder (const juce::File& f) : folder (f)
    {
        folder.setReadOnly (true);
        if (isWritable())
            immutable = setImmutable (true);
    }
    // The flag has to go first, because the mode of an immutable folder cannot be changed.
    ~UnwritableFolder()
    {
        if (immutable)
            setImmutable (false);
        folder.setReadOnly (false);
    }

    // Tries a real file instead of reading the mode bits, which say nothing about what root may
    // do. The probe is deleted again so that it does not show up in the file counts.
    bool isWritable() const
    {
        const auto probe = folder.getChildFile ("probe");
        if (! probe.create().wasOk())
            return false;
        probe.deleteFile();
        return true;
    }

private:
    // Returns false when the folder cannot be opened, the file system has no such flags or the
    // user may not set them; the folder then has only its mode bits.
    bool setImmutable (bool on) const
    {
        const auto fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY);
        if (fd < 0)
            return false;
        int flags = 0;
        auto ok = ::ioctl (fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (ok)
        {
            // Changes one bit of the flags just read, so the folder's other attributes are kept.
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ok = ::ioctl (fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close (fd);
        return ok;
    }

    juce::File folder;
    // True only when the flag was really set, so the destructor clears nothing it did not set.
    bool immutable = false;
};

/** Limits the size of any file this process writes; writes beyond it fail
    (and no signal kills the process). */
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit (rlim_t bytes)
    {
        // The default action of SIGXFSZ ends the process, so it is ignored before the limit drops;
        // a write past the limit then fails with an error instead.
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        ::getrlimit (RLIMIT_FSIZE, &previous);
        rlimit limited = previous;
        // Only the soft limit is lowered. The hard limit stays, which lets the destructor raise
        // the soft one again without special rights.
        limited.rlim_cur = bytes;
        ::setrlimit (RLIMIT_FSIZE, &limited);
    }
    ~ScopedFileSizeLimit()
    {
        ::setrlimit (RLIMIT_FSIZE, &previous);
        // Restored after the limit, so that the default action is never in force while the low
        // limit still applies.
        std::signal (SIGXFSZ, previousHandler);
    }

private:
    rlimit previous {};
    void (*previousHandler) (int) = nullptr;
};

class SnapshotExporterTest : public PaletteRestoringTest
{
protected:
    void SetUp() override
    {
        setTheme (ThemePalette::kLight);
        root = juce::File::createTempFile ("snapshots");
        ASSERT_TRUE (root.createDirectory().wasOk());
        pictures = root.getChildFile ("Pictures");
        desktop = root.getChildFile ("Desktop");
        home = root.getChildFile ("home");
        // Only the pictures folder is created. Desktop and home are mere paths until a test makes
        // them, so deleting pictures is enough to make a save fail.
        ASSERT_TRUE (pictures.createDirectory().wasOk());

        savedFolders = snapshotBaseFolders();
        // The order of this list is the order of the fall-back. The folders are read at each call,
        // so a test may create or delete them between saves.
        snapshotBaseFolders() = [this] { return juce::Array<juce::File> { pictures, desktop, home }; };
        savedStarter = DesktopLauncher::processStarter();
        DesktopLauncher::processStarter() = [this] (const juce::StringArray& arguments) {
            started.push_back (arguments);
            // Reports a successful start, although nothing was launched.
            return true;
        };
        savedScheduler = SnapshotNotice::scheduler();
        SnapshotNotice::scheduler() = [this] (int ms, std::function<void()> f) {
            scheduled.push_back ({ ms, std::move (f) });
        };
    }

    void TearDown() override
    {
        // The hooks outlive the fixture; left in place they would point to a destroyed object in
        // the next test.
        snapshotBaseFolders() = savedFolders;
        DesktopLauncher::processStarter() = savedStarter;
        SnapshotNotice::scheduler() = savedScheduler;
        // Makes everything below the root writable again first, since a folder left read-only
        // would keep its contents from being deleted.
        root.setReadOnly (false, true);
        root.deleteRecursively();
        PaletteRestoringTest::TearDown();
    }

    /** Every file below the temporary root, hidden ones included. */
    juce::Array<juce::File> allFiles() const { return root.findChildFiles (juce::File::findFiles, true, "*"); }

    // JUCE counts months from 0, so 2 is March, and the last argument selects local time: file
    // names carry 20260314-091502 in any time zone.
    static juce::Time fixedTime() { return juce::Time (2026, 2, 14, 9, 15, 2, 0, true); }

    const SnapshotInfo info { "1.3.3", "Oscilloscope", "Left/Right", {} };
    // Declared before the content, so it is destroyed after it and is there for every rendering in
    // the test.
    std::shared_ptr<OrvantaLnfHolder> lookAndFeel = getSharedLookAndFeel();
    FakeContentRoot content;
    juce::File root, pictures, desktop, home;
    SnapshotBaseFolders savedFolders;
    DesktopLauncher::ProcessStarter savedStarter;
    SnapshotNotice::DelayedCall savedScheduler;
    // One entry per launch, holding the command and its arguments.
    std::vector<juce::StringArray> started;
    std::vector<ScheduledCall> scheduled;
};

juce::Image loadPng (const juce::String& path)
{
    juce::FileInputStream in { juce::File (path) };
    return juce::PNGImageFormat().decodeImage (in);
}
} // namespace

// The content of 1100 x 600 doubles to 2200 x 1200, and a strip of 60 rows below it makes the
// height 1260. The points probed sit on the edges of these regions, so a shift by a pixel shows.
TEST_F (SnapshotExporterTest, PictureIsTheContentAtTwiceItsSizeOverTheBackgroundWithTheStrip)
{
    const auto image = renderSnapshot (content, info);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 2200);
    EXPECT_EQ (image.getHeight(), 1260);
    EXPECT_EQ (image.getFormat(), juce::Image::RGB);

    const auto white = ThemePalette::background;
    // Fixes the value that the margin and strip checks below compare with; another theme would
    // make them meaningless.
    ASSERT_EQ (white, juce::Colour (0xffffffff));
    // Margins the content root never paints equal the Light background.
    for (const auto p : { juce::Point<int> (0, 0), juce::Point<int> (2199, 0), juce::Point<int> (10, 1199),
                          juce::Point<int> (2199, 1199), juce::Point<int> (199, 99), juce::Point<int> (800, 99) })
        EXPECT_TRUE (coloursNear (image.getPixelAt (p.x, p.y), white)) << p.toString();
    // The panel at (100, 50, 300, 200) lands at twice its place and size.
    for (const auto p : { juce::Point<int> (200, 100), juce::Point<int> (799, 499), juce::Point<int> (500, 300) })
        EXPECT_TRUE (coloursNear (image.getPixelAt (p.x, p.y), kPanelColour)) << p.toString();
    // Column 800 is the first one right of the panel, 2 x (100 + 300), and row 500 the first one
    // below it, 2 x (50 + 200).
    EXPECT_TRUE (coloursNear (image.getPixelAt (800, 300), white));
    EXPECT_TRUE (coloursNear (image.getPixelAt (500, 500), white));

    // The strip: a border line on its top row, then the background, the logo,
    // the version from x 244 and the summary ending 24 pixels short of the edge.
    for (const auto x : { 0, 1100, 2199 })
        EXPECT_TRUE (coloursNear (image.getPixelAt (x, 1200), ThemePalette::border)) << x;
    EXPECT_TRUE (coloursNear (image.getPixelAt (2199, 1259), white));
    // The strip from left to right: logo, gap, version, empty middle, summary, right margin. Parts
    // with text must hold some pixel away from the background, and the gaps must hold none.
    EXPECT_TRUE (anyPixelAwayFrom (image, { 0, 1201, 220, 59 }, white, 40));
    EXPECT_TRUE (anyPixelAwayFrom (image, { 244, 1201, 60, 59 }, white, 40));
    EXPECT_FALSE (anyPixelAwayFrom (image, { 221, 1201, 22, 59 }, white, 40));
    EXPECT_TRUE (anyPixelAwayFrom (image, { 2076, 1201, 100, 59 }, white, 40));
    // The summary ends at 2200 - 24 = 2176, so the columns from 2177 on stay empty.
    EXPECT_FALSE (anyPixelAwayFrom (image, { 2177, 1201, 23, 59 }, white, 40));
    EXPECT_FALSE (anyPixelAwayFrom (image, { 700, 1201, 600, 59 }, white, 40));

    // Keeps the picture beside the test executable for viewing by eye.
    auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                      .getParentDirectory()
                      .getChildFile ("panel-snapshots");
    folder.createDirectory();
    juce::FileOutputStream out (folder.getChildFile ("snapshot-light.png"));
    // JUCE opens an existing file for appending, so without the rewind and the truncation a second
    // run would add its picture behind the old one.
    out.setPosition (0);
    out.truncate();
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
}

TEST_F (SnapshotExporterTest, SummaryStaysInsideItsBoxAndGivesWayToTheVersion)
{
    // Far too long for the pictures below, so the summary has to be shortened or dropped.
    const SnapshotInfo longInfo { "1.3.3", "Spectrum", "Tonal/Transient",
                                  "FFT 65536  |  Slope -12.0 dB/oct  |  -150..40 "
                                  "dB  |  and much more text" };
    content.setSize (300, 100); // 600 wide: the version ends near x 340
    const auto narrow = renderSnapshot (content, longInfo);
    ASSERT_EQ (narrow.getWidth(), 600);
    EXPECT_TRUE (anyPixelAwayFrom (narrow, { 420, 201, 150, 59 }, ThemePalette::background, 40));
    // The right margin holds here as well: 600 - 24 = 576, so columns 577 to 599 are empty.
    EXPECT_FALSE (anyPixelAwayFrom (narrow, { 577, 201, 23, 59 }, ThemePalette::background, 40));

    content.setSize (150,
                     100); // 300 wide: the version reaches past 276, no summary
    const auto tiny = renderSnapshot (content, longInfo);
    ASSERT_EQ (tiny.getWidth(), 300);
    // The reference picture has the same version and no summary. Equal pixels across the strip
    // mean that no piece of the summary was drawn and that the version was not moved or cut.
    const auto withoutSummary = renderSnapshot (content, { "1.3.3", {}, {}, {} });
    // The content is 100 high, so the strip begins at row 200 and ends at row 259.
    for (int y = 200; y < 260; ++y)
        for (int x = 0; x < 300; ++x)
            ASSERT_EQ (tiny.getPixelAt (x, y), withoutSummary.getPixelAt (x, y)) << x << ", " << y;

    // Without a width there is no picture, and the save gives up before it creates the product
    // folder.
    content.setSize (0, 100);
    EXPECT_FALSE (renderSnapshot (content, info).isValid());
    EXPECT_TRUE (saveSnapshot (content, info, fixedTime()).isEmpty());
    EXPECT_FALSE (pictures.getChildFile ("Orvanta").exists());
}

TEST_F (SnapshotExporterTest, SummaryNamesViewModeAndTheSpectrumSettings)
{
    // Order 13 is an FFT of 2 to the power of 13, 8192 points, which is the number the text shows.
    SpectrumAnalyzer spectrum;
    spectrum.setFftOrder (13);
    spectrum.setSlopeDb (4.5f);
    spectrum.setDbRange (-90.0f, 3.0f);

    // Only view 0 adds the spectrum settings. Modes 7 and -1 are out of range and read as
    // Mid/Side; view 5 has no name, and its separator goes with it.
    const struct
    {
        int view, mode;
        const char* expected;
    } cases[] = {
        { 0, 0, "Spectrum  |  Mid/Side  |  FFT 8192  |  Slope 4.5 dB/oct  |  -90..3 dB" },
        { 1, 1, "Oscilloscope  |  Left/Right" },
        { 2, 2, "Waterfall  |  Tonal/Transient" },
        { 2, 3, "Waterfall  |  Mono (L+R)" },
        { 1, 7, "Oscilloscope  |  Mid/Side" },
        { 5, -1, "Mid/Side" },
    };
    for (const auto& c : cases)
    {
        const auto made = makeSnapshotInfo ("1.3.3", c.view, c.mode, spectrum);
        EXPECT_EQ (made.version, "1.3.3");
        EXPECT_EQ (joinSnapshotInfo (made), c.expected) << c.view << " " << c.mode;
    }

    // The range is rounded to whole decibels, -89.6 to -90 and 2.6 to 3, while the slope keeps one
    // decimal even at zero.
    spectrum.setSlopeDb (0.0f);
    spectrum.setDbRange (-89.6f, 2.6f);
    EXPECT_EQ (makeSnapshotInfo ({}, 0, 0, spectrum).details, "FFT 8192  |  Slope 0.0 dB/oct  |  -90..3 dB");
    // The version is not part of the joined text, and empty fields leave no separators behind.
    EXPECT_EQ (joinSnapshotInfo ({ "1.3.3", {}, {}, {} }), "");
    EXPECT_EQ (joinSnapshotInfo ({ {}, {}, {}, "only details" }), "only details");
}

TEST_F (SnapshotExporterTest, SavesAPngAndASecondSaveInTheSameSecondGetsABracketedNumber)
{
    EXPECT_EQ (snapshotFileName (fixedTime()), "Orvanta-20260314-091502.png");

    // All three saves use the same time, so their names collide. The first has no number and
    // counting starts at 2.
    const auto first = saveSnapshot (content, info, fixedTime());
    const auto second = saveSnapshot (content, info, fixedTime());
    const auto third = saveSnapshot (content, info, fixedTime());
    const auto folder = pictures.getChildFile ("Orvanta");
    EXPECT_EQ (first, folder.getChildFile ("Orvanta-20260314-091502.png").getFullPathName());
    EXPECT_EQ (second, folder.getChildFile ("Orvanta-20260314-091502(2).png").getFullPathName());
    EXPECT_EQ (third, folder.getChildFile ("Orvanta-20260314-091502(3).png").getFullPathName());

    // Reads back a numbered file, which must be as complete as an unnumbered one.
    const auto picture = loadPng (second);
    ASSERT_TRUE (picture.isValid());
    EXPECT_EQ (picture.getWidth(), 2200);
    EXPECT_EQ (picture.getHeight(), 1260);
    EXPECT_FALSE (picture.hasAlphaChannel());
    EXPECT_TRUE (coloursNear (picture.getPixelAt (3, 3), ThemePalette::background));
    EXPECT_TRUE (coloursNear (picture.getPixelAt (500, 300), kPanelColour));

    // Only the three pictures: no temporary file is left beside them.
    EXPECT_EQ (allFiles().size(), 3);
}

TEST_F (SnapshotExporterTest, FolderFallsBackFromPicturesToDesktopToHome)
{
    // Each row tells which base folders exist. A null expected base means that there is nowhere to
    // save.
    const struct
    {
        bool pictures, desktop, home;
        const char* expectedBase;
        const char* pathText;
    } cases[] = {
        { true, true, true, "Pictures", "Pictures/Orvanta" },
        { false, true, true, "Desktop", "Desktop/Orvanta" },
        { false, false, true, "home", "home/Orvanta" },
        { true, false, false, "Pictures", "Pictures/Orvanta" },
        { false, false, false, nullptr, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.pathText);
        for (const auto& [folder, wanted] :
             { std::pair { pictures, c.pictures }, std::pair { desktop, c.desktop }, std::pair { home, c.home } })
        {
            // Removes the folders and pictures of the previous case, which would otherwise count
            // as existing bases.
            folder.deleteRecursively();
            if (wanted)
                ASSERT_TRUE (folder.createDirectory().wasOk());
        }

        // Asked before the save, while the product folder does not exist yet: the base folder
        // alone decides the answer.
        EXPECT_EQ (snapshotPathText(), c.pathText);
        const auto path = saveSnapshot (content, info, fixedTime());
        if (c.expectedBase == nullptr)
        {
            EXPECT_TRUE (snapshotFolder().getFullPathName().isEmpty());
            EXPECT_TRUE (path.isEmpty());
            // The failed save must not have created a base folder's picture anywhere below the
            // root either.
            EXPECT_TRUE (allFiles().isEmpty());
            continue;
        }
        const auto expected = root.getChildFile (c.expectedBase).getChildFile ("Orvanta");
        EXPECT_EQ (snapshotFolder(), expected);
        EXPECT_EQ (juce::File (path).getParentDirectory(), expected);
        EXPECT_TRUE (juce::File (path).existsAsFile());
    }

    // A plain file where the pictures folder should be is not a folder.
    pictures.replaceWithText ("not a folder");
    // The last case removed all the bases, so the fall-back needs a desktop folder to land in.
    desktop.createDirectory();
    EXPECT_EQ (snapshotFolder(), desktop.getChildFile ("Orvanta"));
}

TEST_F (SnapshotExporterTest, AnUnwritableFolderFailsAndLeavesNoFile)
{
    // Once with the product folder uncreatable, once with it present but closed.
    for (const auto productFolderExists : { false, true })
    {
        SCOPED_TRACE (productFolderExists ? "product folder read-only" : "pictures folder read-only");
        // In the first pass the product folder cannot be created inside pictures; in the second it
        // exists but takes no new file. The order matters, because the second pass creates the
        // folder.
        const auto target = productFolderExists ? pictures.getChildFile ("Orvanta") : pictures;
        ASSERT_TRUE (target.createDirectory().wasOk());
        {
            // Lives in its own block so that the folder is open again before the next pass creates
            // something in it.
            UnwritableFolder closed (target);
            // Root without a working immutable flag can still write here, and then the failure
            // cannot be provoked. The guard's destructor runs on this way out too.
            if (closed.isWritable())
                GTEST_SKIP() << "this file system lets the user write into read-only folders";

            EXPECT_TRUE (saveSnapshot (content, info, fixedTime()).isEmpty());
        }
        EXPECT_TRUE (allFiles().isEmpty());
    }
}

TEST_F (SnapshotExporterTest, AWriteCutShortLeavesNeitherPictureNorTemporaryFile)
{
    const auto folder = pictures.getChildFile ("Orvanta");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    // An older file in the same folder shows that the clean-up removes only what the failed save
    // wrote.
    ASSERT_TRUE (folder.getChildFile ("earlier.png").replaceWithText ("kept"));

    // A large picture goes past the stream's buffer in one write; a small one
    // sits in the buffer until the flush, whose short write JUCE does not report.
    const struct
    {
        int width, height;
        rlim_t limit;
    } cases[] = { { 1100, 600, 4096 }, { 40, 20, 256 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        content.setSize (c.width, c.height);
        {
            // The limit covers every file the process writes, so it is held just for the save and
            // is gone before the folder is examined.
            ScopedFileSizeLimit limit (c.limit);
            EXPECT_TRUE (saveSnapshot (content, info, fixedTime()).isEmpty());
        }
        const auto files = allFiles();
        // One file means that neither a cut-off picture nor a temporary file remains; its text
        // shows that the older one was not touched.
        ASSERT_EQ (files.size(), 1);
        EXPECT_EQ (files[0].getFileName(), "earlier.png");
        EXPECT_EQ (files[0].loadFileAsString(), "kept");
    }
}

TEST_F (SnapshotExporterTest, AnyVisiblePanelOrAnExistingGameBlocksTheSnapshot)
{
    // A JUCE component starts out invisible, so the one that is never shown stands for a panel
    // that exists but is closed.
    juce::Component shown, hidden, game;
    shown.setVisible (true);
    game.setVisible (false); // a closing game is still there until its deletion runs

    // Panels block only while they are visible, so three hidden ones do not. The game blocks by
    // existing at all, even when invisible.
    const struct
    {
        const juce::Component *preferences, *calibration, *about, *game;
        bool blocked;
    } cases[] = {
        { nullptr, nullptr, nullptr, nullptr, false }, { &shown, nullptr, nullptr, nullptr, true },
        { nullptr, &shown, nullptr, nullptr, true },   { nullptr, nullptr, &shown, nullptr, true },
        { &hidden, &hidden, &hidden, nullptr, false }, { nullptr, nullptr, nullptr, &game, true },
    };
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        EXPECT_EQ (isSnapshotBlocked (c.preferences, c.calibration, c.about, c.game), c.blocked) << "case " << i;
    }
}

TEST_F (SnapshotExporterTest, CommandRefusesSavesRevealsAndReportsInTheHintBar)
{
    juce::Component editor;
    HintManager hints;
    HintManager::Handle notice;
    // Lies beneath the notices, so it shows whether an expired notice really makes way for what
    // was there before.
    auto hover = hints.addHint ("CLICK", "hover help", HintManager::kHoverPriority);

    // Refused: nothing written, nothing revealed, the notice stays.
    EXPECT_TRUE (runSnapshotCommand (editor, content, info, true, hints, notice).isEmpty());
    EXPECT_EQ (hints.getTopContent().label, "KEY E");
    EXPECT_EQ (hints.getTopContent().text, "Close the panel first");
    EXPECT_TRUE (allFiles().isEmpty());
    EXPECT_TRUE (started.empty());
    EXPECT_TRUE (scheduled.empty());

    // The same handle is passed again, so the new notice replaces the refusal: two hints remain,
    // this one and the hover help.
    const auto path = runSnapshotCommand (editor, content, info, false, hints, notice);
    ASSERT_TRUE (juce::File (path).existsAsFile());
    EXPECT_EQ (hints.getTopContent().text, "Saved to Pictures/Orvanta");
    EXPECT_EQ (hints.getNumHints(), 2); // the refusal was replaced
    ASSERT_EQ (started.size(), 1u);
    // The folder is opened, not the picture in it.
    EXPECT_EQ (started[0], (juce::StringArray { "xdg-open", pictures.getChildFile ("Orvanta").getFullPathName() }));
    ASSERT_EQ (scheduled.size(), 1u);
    EXPECT_EQ (scheduled[0].milliseconds, 2500);

    // Stands for the 2500 ms running out.
    scheduled[0].function();
    EXPECT_TRUE (notice.isEmpty());
    EXPECT_EQ (hints.getTopContent().text, "hover help");

    // A failure stays: nothing expires it.
    pictures.deleteRecursively();
    // With pictures deleted no base folder is left, so the save fails. The counts below stay at
    // one, from the earlier save: a failure neither schedules an expiry nor opens a folder.
    EXPECT_TRUE (runSnapshotCommand (editor, content, info, false, hints, notice).isEmpty());
    EXPECT_EQ (hints.getTopContent().text, "Snapshot failed to save");
    EXPECT_EQ (scheduled.size(), 1u);
    EXPECT_EQ (started.size(), 1u);
}

TEST_F (SnapshotExporterTest, AnExpiringNoticeClearsOnlyItself)
{
    juce::Component editor;
    HintManager hints;
    HintManager::Handle notice;

    // Two saves within 2500 ms: the first expiry leaves the second notice.
    ASSERT_TRUE (runSnapshotCommand (editor, content, info, false, hints, notice).isNotEmpty());
    ASSERT_TRUE (runSnapshotCommand (editor, content, info, false, hints, notice).isNotEmpty());
    ASSERT_EQ (scheduled.size(), 2u);
    // This call belongs to the first notice, which the second save has already replaced, so it
    // must not clear the handle's present content.
    scheduled[0].function();
    EXPECT_EQ (hints.getTopContent().text, "Saved to Pictures/Orvanta");
    scheduled[1].function();
    // There is no hover hint in this test, so the second expiry leaves the bar empty.
    EXPECT_EQ (hints.getNumHints(), 0);

    // A save, then a failure before the save's notice expired: the failure stays.
    ASSERT_TRUE (runSnapshotCommand (editor, content, info, false, hints, notice).isNotEmpty());
    pictures.deleteRecursively();
    EXPECT_TRUE (runSnapshotCommand (editor, content, info, false, hints, notice).isEmpty());
    // The failure scheduled nothing, so the last entry is still the expiry of the save before it.
    scheduled.back().function();
    EXPECT_EQ (hints.getTopContent().text, "Snapshot failed to save");

    // A save, then a refusal: the refusal stays too.
    pictures.createDirectory();
    // Needs the pictures folder again, as the step before had deleted it.
    ASSERT_TRUE (runSnapshotCommand (editor, content, info, false, hints, notice).isNotEmpty());
    runSnapshotCommand (editor, content, info, true, hints, notice);
    scheduled.back().function();
    EXPECT_EQ (hints.getTopContent().text, "Close the panel first");
}

TEST_F (SnapshotExporterTest, AnExpiryAfterTheEditorWentDoesNothing)
{
    HintManager hints;
    HintManager::Handle notice;
    {
        // Destroyed at the end of the block, before the expiry runs. The hints and the handle live
        // outside it so that they can still be examined.
        juce::Component editor;
        ASSERT_TRUE (runSnapshotCommand (editor, content, info, false, hints, notice).isNotEmpty());
    }
    ASSERT_EQ (scheduled.size(), 1u);
    scheduled[0].function();
    // The notice is still there: once its editor is gone, the expiry leaves both the handle and
    // the hint bar alone.
    EXPECT_FALSE (notice.isEmpty());
    EXPECT_EQ (hints.getTopContent().text, "Saved to Pictures/Orvanta");
}

TEST_F (SnapshotExporterTest, TheDefaultSchedulerExpiresTheNoticeOnTheMessageThread)
{
    // Puts the real scheduler back in place of the recording one, so the notice expires through a
    // true delay and the message loop has to run.
    SnapshotNotice::scheduler() = savedScheduler;
    juce::Component editor;
    HintManager hints;
    HintManager::Handle notice;
    ASSERT_TRUE (runSnapshotCommand (editor, content, info, false, hints, notice).isNotEmpty());

    // Stays below the 2500 ms of the notice, which must therefore still be showing afterwards.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (2000);
    EXPECT_FALSE (notice.isEmpty());
    // Polls in steps of 50 ms for up to 2000 ms more, about 4 seconds in all. A slow machine gets
    // that slack, while a fast one stops as soon as the notice is gone.
    for (int i = 0; i < 40 && ! notice.isEmpty(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_TRUE (notice.isEmpty());
}

} // namespace orvanta::test
