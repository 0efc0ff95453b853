#include "services/SettingsStore.h"
#include "support/OddFileNames.h"
#include "support/Utf16Text.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

namespace orvanta::test
{

class SettingsStoreTest : public ::testing::Test
{
protected:
    void SetUp() override { SettingsStore::getSettingsFile().deleteFile(); }
    void TearDown() override { SettingsStore::getSettingsFile().deleteFile(); }
};

TEST_F (SettingsStoreTest, LivesUnderTheApplicationDataFolder)
{
    const auto file = SettingsStore::getSettingsFile();
    EXPECT_EQ (file.getFileName(), "Orvanta.settings");
    EXPECT_EQ (file.getParentDirectory().getFileName(), "Orvanta");
    EXPECT_EQ (file.getParentDirectory().getParentDirectory().getFileName(), "Vexlune");
    EXPECT_TRUE (file.isAChildOf (juce::File::getSpecialLocation (juce::File::userHomeDirectory)));
}

TEST_F (SettingsStoreTest, ReadingWithoutAFileGivesDefaultsAndCreatesNothing)
{
    {
        auto access = SettingsStore::open();
        EXPECT_EQ (access->getIntValue ("uiTheme", 2), 2);
        EXPECT_FALSE (access->containsKey ("uiTheme"));
    }
    EXPECT_FALSE (SettingsStore::getSettingsFile().exists());
}

TEST_F (SettingsStoreTest, WriteReachesDiskBeforeTheWriterReturns)
{
    {
        auto access = SettingsStore::open();
        access->setValue ("uiScale", 1.25);
        access->saveIfNeeded();
        // On disk already, while the access is still open.
        juce::PropertiesFile fresh (SettingsStore::getSettingsFile(), SettingsStore::getOptions());
        EXPECT_DOUBLE_EQ (fresh.getDoubleValue ("uiScale", 0.0), 1.25);
    }

    auto access = SettingsStore::open();
    EXPECT_DOUBLE_EQ (access->getDoubleValue ("uiScale", 0.0), 1.25);
    // Keys are case-sensitive.
    EXPECT_DOUBLE_EQ (access->getDoubleValue ("UiScale", 7.0), 7.0);

    const auto xml = juce::parseXML (SettingsStore::getSettingsFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("PROPERTIES"));
}

TEST_F (SettingsStoreTest, CorruptFileReadsAsEmptyAndIsRepairedByTheNextWrite)
{
    SettingsStore::getSettingsFile().create();
    SettingsStore::getSettingsFile().replaceWithText ("<PROPERTIES><VALUE name=\"x\" val=");
    {
        auto access = SettingsStore::open();
        EXPECT_EQ (access->getIntValue ("x", 5), 5);
        access->setValue ("y", 3);
        access->saveIfNeeded();
    }
    auto access = SettingsStore::open();
    EXPECT_EQ (access->getIntValue ("y", 0), 3);
    EXPECT_FALSE (access->containsKey ("x"));
}

TEST_F (SettingsStoreTest, AFileMadeToHurtIsKeptAsideUnreadAndTheSettingsStartAfresh)
{
    // Parsed, the first overflowed the parser's stack at every start of the
    // program and of every plug-in, and the document type read a device
    // forever; the others are far wider or larger than any settings file
    // this program writes, or take seconds to read.
    const auto kept = SettingsStore::getBackupFile();
    ASSERT_TRUE (kept.getParentDirectory().createDirectory());
    struct Case
    {
        const char* what;
        juce::String text;
    };
    const Case cases[] = {
        { "150 000 nested elements", "<PROPERTIES><VALUE name=\"x\" val=\"1\"/>"
                                         + juce::String::repeatedString ("<a>", 150000)
                                         + juce::String::repeatedString ("</a>", 150000) + "</PROPERTIES>" },
        { "a value of 100 000 attributes", "<PROPERTIES><VALUE name=\"x\" val=\"1\" "
                                               + juce::String::repeatedString ("a=\"1\" ", 100000) + "/></PROPERTIES>" },
        { "5 000 values, each read after a linear search", [] {
             juce::MemoryOutputStream text;
             text << "<PROPERTIES><VALUE name=\"x\" val=\"1\"/>";
             for (int i = 0; i < 5000; ++i)
                 text << "<VALUE name=\"v" << i << "\" val=\"1\"/>";
             return text.toString() + "</PROPERTIES>";
         }() },
        { "larger than any settings file", "<PROPERTIES><VALUE name=\"x\" val=\"1\"/>"
                                               + juce::String::repeatedString (" ", 5 << 20) + "</PROPERTIES>" },
        { "a document type naming a file that never ends",
          "<!DOCTYPE PROPERTIES SYSTEM \"/dev/zero\"><PROPERTIES><VALUE name=\"x\" val=\"&e;\"/></PROPERTIES>" },
        { "2 000 distinct names, each put into the middle of JUCE's pool of names", [] {
             juce::MemoryOutputStream text;
             text << "<PROPERTIES><VALUE name=\"x\" val=\"1\"/><g";
             for (int i = 0; i < 2000; ++i)
                 text << " n" << i << "=\"\"";
             return text.toString() + "/></PROPERTIES>";
         }() },
        { "a thousand keys alike but for their ends, each looked up among those before it", [] {
             juce::MemoryOutputStream text;
             text << "<PROPERTIES><VALUE name=\"x\" val=\"1\"/>";
             for (int i = 0; i < 1000; ++i)
                 text << "<VALUE name=\"" << juce::String::repeatedString ("k", 60) << i << "\" val=\"1\"/>";
             return text.toString() + "</PROPERTIES>";
         }() },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        kept.deleteFile();
        ASSERT_TRUE (SettingsStore::getSettingsFile().replaceWithText (c.text));
        // Read anyway, some of these would never end.
        ASSERT_FALSE (SettingsStore::isReadableSettingsFile (SettingsStore::getSettingsFile()));
        {
            auto access = SettingsStore::open();
            EXPECT_FALSE (access->containsKey ("x"));
            access->setValue ("y", 3);
            access->saveIfNeeded();
        }
        EXPECT_EQ (kept.loadFileAsString(), c.text) << "the user's file is not kept as it was";
        auto access = SettingsStore::open();
        EXPECT_EQ (access->getIntValue ("y", 0), 3);
    }
    kept.deleteFile();
}

TEST_F (SettingsStoreTest, AFullSettingsFileStillReads)
{
    // Every key this program writes, and many more, each at its longest.
    {
        auto access = SettingsStore::open();
        for (int i = 0; i < 1000; ++i)
            access->setValue ("key" + juce::String (i), juce::String::repeatedString ("v", 200));
        // A document in a value, as an audio setup is kept: JUCE stores it as
        // the value's child element, its attributes' markup as entities.
        juce::XmlElement setup ("DEVICESETUP");
        for (const auto* name : { "deviceType", "audioOutputDeviceName", "audioInputDeviceName", "audioDeviceRate" })
            setup.setAttribute (name, "\"<&>' " + juce::String::repeatedString ("x", 40));
        access->setValue ("audioSetup", &setup);
        access->saveIfNeeded();
    }
    EXPECT_TRUE (SettingsStore::isReadableSettingsFile (SettingsStore::getSettingsFile()));
    auto access = SettingsStore::open();
    EXPECT_EQ (access->getValue ("key999").length(), 200);
    const auto setup = access->getXmlValue ("audioSetup");
    ASSERT_NE (setup, nullptr);
    EXPECT_EQ (setup->getStringAttribute ("audioDeviceRate"), "\"<&>' " + juce::String::repeatedString ("x", 40));
    EXPECT_FALSE (SettingsStore::getBackupFile().exists());
}

TEST_F (SettingsStoreTest, LongNonAsciiRecentPathsReadBackAsWritten)
{
    // JUCE writes every character beyond ASCII as an entity: eight such paths
    // in one value are thousands of entities in some 25 kB, which JUCE reads
    // in well under a millisecond.
    juce::StringArray written;
    for (int i = 0; i < SettingsStore::kMaxRecentReferenceFiles; ++i)
    {
        written.insert (0, juce::String (juce::CharPointer_UTF8 ("/home/ユーザー/")) + juce::String::repeatedString (juce::CharPointer_UTF8 ("音"), 380)
                               + juce::String (i) + ".wav");
        SettingsStore::addRecentReferenceFile (written[0]);
    }
    EXPECT_TRUE (SettingsStore::isReadableSettingsFile (SettingsStore::getSettingsFile()));
    EXPECT_EQ (SettingsStore::getRecentReferenceFiles(), written);
    EXPECT_FALSE (SettingsStore::getBackupFile().exists());
}

TEST_F (SettingsStoreTest, ReferencePathsNamedWithAnyCharacterJuceHoldsReadBackWhole)
{
    // A Linux file name is bytes: these decode to lone surrogates and to
    // characters past U+10FFFF, up to the largest JUCE's decoder makes, which
    // JUCE writes as their numbers. Real files so named, listed by JUCE, are
    // added to the recent files one by one: each time the list, the browse
    // folder and every other setting read back.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("OddNames", "", false);
    ASSERT_TRUE (folder.createDirectory());
    const auto names = oddFileNames();
    for (const auto& name : names)
        std::ofstream (folder.getFullPathName().toStdString() + "/" + name.bytes + ".wav") << "x";
    const auto files = folder.findChildFiles (juce::File::findFiles, false);
    ASSERT_EQ (files.size(), (int) names.size());
    juce::String listed;
    for (const auto& file : files)
        listed << file.getFileName();
    for (const auto& name : names)
        for (const auto character : name.characters)
            ASSERT_TRUE (listed.containsChar (character)) << name.bytes;

    SettingsStore::setSplitView (true);
    juce::StringArray written;
    for (const auto& file : files)
    {
        const auto path = file.getFullPathName();
        SCOPED_TRACE (path);
        written.insert (0, path);
        written.removeRange (SettingsStore::kMaxRecentReferenceFiles, written.size());
        SettingsStore::addRecentReferenceFile (path);
        SettingsStore::setReferenceBrowseFolder (path);

        EXPECT_EQ (SettingsStore::getRecentReferenceFiles(), written);
        EXPECT_EQ (SettingsStore::getReferenceBrowseFolder(), path);
        EXPECT_TRUE (SettingsStore::getSplitView());
        EXPECT_FALSE (SettingsStore::getBackupFile().exists());
    }
    for (const auto& path : SettingsStore::getRecentReferenceFiles())
        EXPECT_TRUE (juce::File (path).existsAsFile()) << path;
    folder.deleteRecursively();
}

TEST_F (SettingsStoreTest, AFileSavedAsUtf16ReadsAsTheSameFileInUtf8)
{
    // As a text editor may leave it: characters past ASCII as they are, past
    // U+FFFF too (a surrogate pair in UTF-16), and saved in UTF-16 with a
    // byte-order mark, either way round. Larger than the first 8 kB that JUCE
    // reads of it to learn its document element.
    const juce::String text = juce::String (juce::CharPointer_UTF8 (
                                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                  "<PROPERTIES>\n"
                                  "  <VALUE name=\"splitView\" val=\"1\"/>\n"
                                  "  <VALUE name=\"refRecentFiles\" val=\"/home/\xe3\x83\xa6\xe3\x83\xbc/\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf/\xc3\xa9t\xc3\xa9.wav\"/>\n"
                                  "  <VALUE name=\"audioSetup\">\n"
                                  "    <DEVICESETUP audioOutputDeviceName=\"Ausgang \xc2\xab\xe5\x87\xba\xc2\xbb\"/>\n"
                                  "  </VALUE>\n"))
                              + "  <VALUE name=\"long\" val=\"" + juce::String::repeatedString ("x", 10000) + "\"/>\n"
                              + "</PROPERTIES>\n";
    const auto settingsFile = SettingsStore::getSettingsFile();
    ASSERT_TRUE (settingsFile.getParentDirectory().createDirectory());
    const auto asRead = [] { return SettingsStore::open()->getAllProperties(); };
    ASSERT_TRUE (settingsFile.replaceWithText (text));
    const auto fromUtf8 = asRead();
    ASSERT_EQ (fromUtf8.size(), 4);
    ASSERT_TRUE (fromUtf8["refRecentFiles"].endsWith (juce::CharPointer_UTF8 ("/\xc3\xa9t\xc3\xa9.wav")));
    ASSERT_TRUE (fromUtf8["refRecentFiles"].containsChar (0x1f600));
    ASSERT_TRUE (fromUtf8["refRecentFiles"].containsChar (0x10ffff));

    for (const bool bigEndian : { false, true })
    {
        SCOPED_TRACE (bigEndian ? "UTF-16BE" : "UTF-16LE");
        const auto bytes = utf16FileOf (utf16UnitsOf (text), bigEndian);
        ASSERT_TRUE (settingsFile.replaceWithData (bytes.data(), bytes.size()));
        EXPECT_TRUE (SettingsStore::isReadableSettingsFile (settingsFile));
        EXPECT_EQ (asRead(), fromUtf8);
        EXPECT_FALSE (SettingsStore::getBackupFile().exists());
    }
}

TEST_F (SettingsStoreTest, AFileThatCannotBeKeptAsideIsNeitherReadNorWritten)
{
    // Nested past the limit, though JUCE would still read it. A folder with
    // something in it stands where it would be kept.
    const auto settingsFile = SettingsStore::getSettingsFile();
    const auto blocked = SettingsStore::getBackupFile();
    ASSERT_TRUE (blocked.getChildFile ("inside").create());
    const auto text = "<PROPERTIES><VALUE name=\"x\" val=\"1\"/>" + juce::String::repeatedString ("<a>", 40)
                      + juce::String::repeatedString ("</a>", 40) + "</PROPERTIES>";
    ASSERT_TRUE (settingsFile.replaceWithText (text));
    ASSERT_FALSE (SettingsStore::isReadableSettingsFile (settingsFile));
    {
        auto access = SettingsStore::open();
        EXPECT_FALSE (access->containsKey ("x")) << "the file was parsed";
        access->setValue ("y", 3);
        access->saveIfNeeded();
    }
    // The settings live on in memory; the file stays as the user had it.
    EXPECT_EQ (SettingsStore::open()->getIntValue ("y", 0), 3);
    EXPECT_EQ (settingsFile.loadFileAsString(), text);
    EXPECT_TRUE (blocked.isDirectory());

    // Once it can be kept aside, it is, and the file is the store's again.
    ASSERT_TRUE (blocked.deleteRecursively());
    {
        auto access = SettingsStore::open();
        access->setValue ("z", 4);
        access->saveIfNeeded();
    }
    EXPECT_EQ (blocked.loadFileAsString(), text);
    EXPECT_EQ (juce::PropertiesFile (settingsFile, SettingsStore::getOptions()).getIntValue ("z", 0), 4);
    blocked.deleteFile();
}

TEST_F (SettingsStoreTest, ConcurrentAccessesNeverInterleave)
{
    // Each thread increments one counter many times; a lost update would show
    // as a smaller total.
    constexpr int perThread = 40;
    auto work = [] {
        for (int i = 0; i < perThread; ++i)
        {
            auto access = SettingsStore::open();
            access->setValue ("counter", access->getIntValue ("counter", 0) + 1);
            access->saveIfNeeded();
        }
    };
    std::thread a (work), b (work), c (work);
    a.join();
    b.join();
    c.join();

    auto access = SettingsStore::open();
    EXPECT_EQ (access->getIntValue ("counter", 0), 3 * perThread);
}

} // namespace orvanta::test
