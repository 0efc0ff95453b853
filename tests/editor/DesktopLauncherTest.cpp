/*
 * Checks which command lines the desktop launcher builds for pages and folders, and which requests
 * it refuses. The fixture swaps the process starter for one that records its arguments, so the
 * first two tests start no program. The last test puts the real starter back and watches what a
 * started program does on disk.
 */
#include "editor/DesktopLauncher.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvanta::test
{

namespace
{
/** Records what would be started instead of starting it. */
class DesktopLauncherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved = DesktopLauncher::processStarter();
        DesktopLauncher::processStarter() = [this] (const juce::StringArray& arguments) {
            started.push_back (arguments);
            return true;
        };
    }
    // The recording starter captures this fixture, so it must not stay installed after the test.
    void TearDown() override { DesktopLauncher::processStarter() = saved; }

    DesktopLauncher::ProcessStarter saved;
    std::vector<juce::StringArray> started;
};
} // namespace

TEST_F (DesktopLauncherTest, PagesAndFoldersGoToTheOpenerAsOneArgumentEach)
{
    // The name holds spaces, quotes and shell substitutions, and has to arrive unchanged as one
    // argument.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("orvanta launcher $(touch pwned) `id` \"q\"");
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("Orvanta-20260101-120000.png");
    ASSERT_TRUE (file.replaceWithText ("x"));

    EXPECT_TRUE (DesktopLauncher::openInBrowser (juce::URL ("https://example.org/plugins/orvanta.html#download")));
    EXPECT_TRUE (DesktopLauncher::revealInFileManager (file));
    EXPECT_TRUE (DesktopLauncher::revealInFileManager (folder));

    ASSERT_EQ (started.size(), 3u);
    EXPECT_EQ (started[0], (juce::StringArray { "xdg-open", "https://example.org/plugins/orvanta.html#download" }));
    // For a file the opener gets the folder that contains it; for a folder it gets the folder
    // itself, so both entries are equal.
    EXPECT_EQ (started[1], (juce::StringArray { "xdg-open", folder.getFullPathName() }));
    EXPECT_EQ (started[2], (juce::StringArray { "xdg-open", folder.getFullPathName() }));
    folder.deleteRecursively();
}

TEST_F (DesktopLauncherTest, OtherSchemesAndMissingFoldersStartNothing)
{
    for (const auto* url : { "http://example.org/", "file:///etc/passwd", "javascript:alert(1)", "" })
        EXPECT_FALSE (DesktopLauncher::openInBrowser (juce::URL (url))) << url;
    EXPECT_FALSE (DesktopLauncher::revealInFileManager (juce::File ("/nonexistent-orvanta-folder/shot.png")));
    EXPECT_TRUE (started.empty());
}

TEST_F (DesktopLauncherTest, TheDefaultStarterPassesArgumentsWithoutAShell)
{
    DesktopLauncher::processStarter() = saved;
    // createTempFile only picks an unused name, so the directory still has to be created.
    const auto folder = juce::File::createTempFile ("launch");
    ASSERT_TRUE (folder.createDirectory());
    // A shell would run the substitution and create "b" instead.
    const auto target = folder.getChildFile ("a$(echo b)`echo c`");
    ASSERT_TRUE (DesktopLauncher::processStarter() ({ "touch", target.getFullPathName() }));

    // The started program runs on its own, so the test polls for its file for up to 500 * 10 ms =
    // 5 s.
    for (int i = 0; i < 500 && ! target.existsAsFile(); ++i)
        juce::Thread::sleep (10);
    EXPECT_TRUE (target.existsAsFile());
    // Exactly one file shows that the name was not split into several arguments.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1);
    EXPECT_FALSE (DesktopLauncher::processStarter() ({ "orvanta-no-such-program" }));
    folder.deleteRecursively();
}

} // namespace orvanta::test
