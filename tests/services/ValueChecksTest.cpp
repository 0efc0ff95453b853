#include "services/ValueChecks.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace orvanta::test
{

// The settings and display-state readers pass an absent key on as the text a
// missing settings key reads as ("") or as the void var of a missing tree
// property, and rely on every reader reporting it as missing.
TEST (ValueChecksTest, AbsentValuesReadAsMissing)
{
    for (const auto& absent : { juce::var(), juce::var (juce::String()), juce::var ("  ") })
    {
        EXPECT_FALSE (ValueChecks::readFiniteNumber (absent).has_value());
        EXPECT_FALSE (ValueChecks::readFiniteFloat (absent).has_value());
        EXPECT_FALSE (ValueChecks::readInt (absent).has_value());
        EXPECT_FALSE (ValueChecks::readBool (absent).has_value());
    }

    EXPECT_EQ (ValueChecks::readInt (juce::var ("7")), 7);
    EXPECT_EQ (ValueChecks::readBool (juce::var ("TRUE")), true);
}

TEST (ValueChecksTest, OnlyAnAbsolutePathToARegularFileQualifies)
{
    const auto folder = juce::File::createTempFile ("checks");
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("take.wav");
    ASSERT_TRUE (file.replaceWithText ("RIFF"));
    const auto subFolder = folder.getChildFile ("album.wav");
    ASSERT_TRUE (subFolder.createDirectory());
    const auto pipe = folder.getChildFile ("pipe.wav");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    const auto linkToFile = folder.getChildFile ("link.wav");
    ASSERT_EQ (::symlink (file.getFullPathName().toRawUTF8(), linkToFile.getFullPathName().toRawUTF8()), 0);
    const auto linkToFolder = folder.getChildFile ("folderlink.wav");
    ASSERT_EQ (::symlink (subFolder.getFullPathName().toRawUTF8(), linkToFolder.getFullPathName().toRawUTF8()), 0);
    const auto dangling = folder.getChildFile ("dangling.wav");
    ASSERT_EQ (::symlink (folder.getChildFile ("gone.wav").getFullPathName().toRawUTF8(),
                          dangling.getFullPathName().toRawUTF8()),
               0);

    const struct
    {
        juce::String path;
        bool expected;
    } cases[] = {
        { file.getFullPathName(), true },
        { linkToFile.getFullPathName(), true },
        { subFolder.getFullPathName(), false },
        { linkToFolder.getFullPathName(), false },
        { dangling.getFullPathName(), false },
        { pipe.getFullPathName(), false },
        { folder.getChildFile ("missing.wav").getFullPathName(), false },
        { "take.wav", false },
        { "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ValueChecks::isAbsoluteRegularFile (c.path), c.expected) << c.path;

    // A relative path is refused even when it names a regular file from here.
    const auto previous = juce::File::getCurrentWorkingDirectory();
    ASSERT_TRUE (folder.setAsCurrentWorkingDirectory());
    EXPECT_FALSE (ValueChecks::isAbsoluteRegularFile ("take.wav"));
    previous.setAsCurrentWorkingDirectory();

    EXPECT_TRUE (folder.deleteRecursively());
}

} // namespace orvanta::test
