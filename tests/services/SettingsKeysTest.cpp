/*
 * Checks what the settings readers return for stored text that is usual, out of range, unusable or
 * missing, and what the writers leave in the file. Most tests put raw text into the properties
 * file and fetch it through the typed readers, which shows that values are judged on reading and
 * not on writing. They all share one settings file on disk, so each test has to begin and end
 * without it. The last test follows a file that cannot be parsed into its backup.
 */
#include "services/SettingsStore.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace orvanta::test
{

class SettingsKeysTest : public ::testing::Test
{
protected:
    void SetUp() override { SettingsStore::getSettingsFile().deleteFile(); }
    void TearDown() override
    {
        SettingsStore::getSettingsFile().deleteFile();
        // The test with the unparsable file produces a backup, which must not outlive it.
        SettingsStore::getBackupFile().deleteFile();
    }

    /** Stores the text exactly as it would appear in the file's "val". */
    static void store (const juce::String& key, const juce::String& text)
    {
        auto access = SettingsStore::open();
        access->setValue (key, text);
        // Saved right away, so the text is on disk before a reader opens the file.
        access->saveIfNeeded();
    }
};

// Stored text against what the reader gives, for every key with a clamp or a
// special rule. "absent" means the key is not in the file.
TEST_F (SettingsKeysTest, ReadersClampAndRejectWhatTheyCannotUse)
{
    struct Case
    {
        const char* key;
        // Without a value the key is never written, which is not the same as storing an empty
        // text.
        std::optional<const char*> text;
        // Each reader is brought to a double, so one table can hold scales, modes, flags and
        // sizes.
        std::function<double()> read;
        double expected;
    };
    // The fallback of 1.25 differs from both limits, 0.5 and 2.0, so a rejected value can be told
    // from a clamped one.
    const auto uiScale = [] { return (double) SettingsStore::getUiScale (1.25f); };
    const auto textScale = [] { return (double) SettingsStore::getTextScale(); };
    const auto brightness = [] { return (double) SettingsStore::getDisplayBrightness(); };
    const auto theme = [] { return (double) SettingsStore::getUiTheme(); };
    const auto gonio = [] { return (double) SettingsStore::getGoniometerMode(); };
    const auto target = [] {
        // The loader writes to its argument only when it accepts the text, so getting -7 back
        // means that the key was absent or refused.
        float t = -7.0f;
        SettingsStore::loadLufsTarget (t);
        return (double) t;
    };
    const auto bandHints = [] { return SettingsStore::getBandHints() ? 1.0 : 0.0; };
    const auto editorWidth = [] { return (double) SettingsStore::getEditorSize().width; };
    const auto panelWidth = [] {
        // Starts at 0 although 180 is expected for a missing key: this loader fills in the default
        // it is handed, where loadLufsTarget leaves its argument alone.
        int width = 0;
        bool visible = true;
        SettingsStore::loadMeteringPanelState (width, visible, 180);
        return (double) width;
    };

    const std::optional<const char*> absent;
    // Two outcomes are kept apart. A usable number out of range is clamped, so a uiScale of 3.5
    // gives 2.0 and 0.1 gives 0.5, while zero, negative, non-numeric and non-finite text gives the
    // default; 1e999 overflows a double and counts as infinite. Modes are not clamped: a
    // goniometerMode of 2 gives the default 0, not the nearest mode, 1.
    const Case cases[] = {
        { "uiScale", absent, uiScale, 1.25 },
        { "uiScale", "1.5", uiScale, 1.5 },
        { "uiScale", "3.5", uiScale, 2.0 },
        { "uiScale", "0.1", uiScale, 0.5 },
        { "uiScale", "0", uiScale, 1.25 },
        { "uiScale", "-1", uiScale, 1.25 },
        { "uiScale", "abc", uiScale, 1.25 },
        { "uiScale", "nan", uiScale, 1.25 },
        { "uiScale", "inf", uiScale, 1.25 },
        { "uiScale", "1e999", uiScale, 1.25 },
        { "textScale", absent, textScale, 1.0 },
        { "textScale", "0.9", textScale, 1.0 },
        { "textScale", "1.5", textScale, 1.3 },
        { "textScale", "1.2", textScale, 1.2 },
        { "textScale", "0", textScale, 1.0 },
        { "textScale", "nan", textScale, 1.0 },
        { "displayBrightness", absent, brightness, 1.0 },
        { "displayBrightness", "1.7", brightness, 1.7 },
        { "displayBrightness", "5", brightness, 5.0 }, // the views clamp, not the reader
        { "displayBrightness", "inf", brightness, 1.0 },
        { "displayBrightness", "-nan", brightness, 1.0 },
        { "uiTheme", absent, theme, 2 },
        { "uiTheme", "0", theme, 0 },
        { "uiTheme", "1", theme, 1 },
        { "uiTheme", "5", theme, 2 },
        { "uiTheme", "-1", theme, 2 },
        { "uiTheme", "dark", theme, 2 },
        { "goniometerMode", absent, gonio, 0 },
        { "goniometerMode", "1", gonio, 1 },
        { "goniometerMode", "2", gonio, 0 },
        { "goniometerMode", "-1", gonio, 0 },
        { "goniometerMode", "inf", gonio, 0 },
        { "lufsTarget", absent, target, -7 },
        { "lufsTarget", "-14", target, -14 },
        { "lufsTarget", "nan", target, -7 },
        { "lufsTarget", "inf", target, -7 },
        { "lufsTarget", "1e300", target, -7 }, // finite as a double, not as a float
        { "lufsTarget", "loud", target, -7 },
        { "bandHints", absent, bandHints, 1 },
        { "bandHints", "0", bandHints, 0 },
        { "bandHints", "yes", bandHints, 1 },
        { "editorWidth", absent, editorWidth, 1100 },
        { "editorWidth", "1500", editorWidth, 1500 },
        { "editorWidth", "nan", editorWidth, 1100 },
        { "meteringPanelW", absent, panelWidth, 180 },
        { "meteringPanelW", "240", panelWidth, 240 },
        { "meteringPanelW", "wide", panelWidth, 180 },
    };

    for (const auto& c : cases)
    {
        // Each row starts without a file, or an absent key would still hold the text of the row
        // before.
        SettingsStore::getSettingsFile().deleteFile();
        if (c.text)
            store (c.key, *c.text);
        EXPECT_NEAR (c.read(), c.expected, 1.0e-6) << c.key << " = " << (c.text ? *c.text : "(absent)");
    }
}

TEST_F (SettingsKeysTest, LufsScaleNeedsBothKeysFiniteAndOrdered)
{
    struct Case
    {
        std::optional<const char*> min, max;
        float expectedMin, expectedMax;
    };
    // The two ends are taken together or not at all. A minimum of -10 with a maximum of -20, with
    // an equal maximum or with none leaves both at -15 and 2, even where one of them would be
    // usable alone. -1e300 is finite as a double but not as a float, so it is refused as well.
    const Case cases[] = {
        { "-20", "0", -20.0f, 0.0f },     { "-10", "-20", -15.0f, 2.0f }, { "-10", "-10", -15.0f, 2.0f },
        { "-10", std::nullopt, -15.0f, 2.0f }, { std::nullopt, "0", -15.0f, 2.0f }, { "nan", "0", -15.0f, 2.0f },
        { "-20", "inf", -15.0f, 2.0f },   { "-1e300", "0", -15.0f, 2.0f }, { "low", "0", -15.0f, 2.0f },
    };
    for (const auto& c : cases)
    {
        SettingsStore::getSettingsFile().deleteFile();
        if (c.min)
            store ("lufsScaleMin", *c.min);
        if (c.max)
            store ("lufsScaleMax", *c.max);
        float minimum = -15.0f, maximum = 2.0f;
        SettingsStore::loadLufsScale (minimum, maximum);
        EXPECT_EQ (minimum, c.expectedMin) << (c.min ? *c.min : "-") << " " << (c.max ? *c.max : "-");
        EXPECT_EQ (maximum, c.expectedMax) << (c.min ? *c.min : "-") << " " << (c.max ? *c.max : "-");
    }

    SettingsStore::setLufsScale (-30.0f, -3.0f);
    // Both start at 0, so -30 and -3 can only have come from the file.
    float minimum = 0.0f, maximum = 0.0f;
    SettingsStore::loadLufsScale (minimum, maximum);
    EXPECT_EQ (minimum, -30.0f);
    EXPECT_EQ (maximum, -3.0f);
}

TEST_F (SettingsKeysTest, KeyRemapsUpperCaseLettersAndKeepEverythingElse)
{
    store ("keyRemap_0", "113"); // 'q'
    store ("keyRemap_1", "49");  // '1'
    store ("keyRemap_2", "81");  // 'Q'
    store ("keyRemap_3", "nan");
    store ("keyRemap_4", "x");
    store ("keyRemap_18", "65617"); // an extended key code

    SettingsStore::KeyCodes codes;
    // Marks the entries that the loader leaves alone: 3 and 4 hold unusable text and 5 is not
    // stored, so all three are still -1 afterwards.
    codes.fill (-1);
    SettingsStore::loadKeyRemaps (codes);
    // The code 113 is a small q, and 113 - 32 = 81 is the capital. The digit at index 1 has no
    // case and 65617 is not a small letter, so both come back unchanged.
    EXPECT_EQ (codes[0], 81);
    EXPECT_EQ (codes[1], 49);
    EXPECT_EQ (codes[2], 81);
    EXPECT_EQ (codes[3], -1);
    EXPECT_EQ (codes[4], -1);
    EXPECT_EQ (codes[5], -1);
    EXPECT_EQ (codes[18], 65617);

    // All 19 entries are written, index 12 included, even if only one changed.
    SettingsStore::getSettingsFile().deleteFile();
    SettingsStore::KeyCodes saved;
    // Each index gets a code of its own, from 65 (A) at 0 up to 83 (S) at 18, so a swapped entry
    // would show. A skipped one would read back as the fallback 0, which is none of these codes.
    for (int i = 0; i < SettingsStore::kNumKeyRemaps; ++i)
        saved[(size_t) i] = 'A' + i;
    SettingsStore::saveKeyRemaps (saved);
    auto access = SettingsStore::open();
    for (int i = 0; i < SettingsStore::kNumKeyRemaps; ++i)
        EXPECT_EQ (access->getIntValue ("keyRemap_" + juce::String (i), 0), 'A' + i);
}

TEST_F (SettingsKeysTest, RecentFilesSkipBlankLinesAndKeepEightNewestFirst)
{
    store ("refRecentFiles", "/music/a.wav\n\n   \n/music/b.flac");
    EXPECT_EQ (SettingsStore::getRecentReferenceFiles(), juce::StringArray ({ "/music/a.wav", "/music/b.flac" }));

    // A path that is already listed moves to the front and is not listed twice.
    SettingsStore::addRecentReferenceFile ("/music/b.flac");
    EXPECT_EQ (SettingsStore::getRecentReferenceFiles(), juce::StringArray ({ "/music/b.flac", "/music/a.wav" }));

    // Files 0 to 9 arrive in turn, so the newest, 9, stands at index 0 and index 7 holds 9 - 7 =
    // 2. Files 1 and 0 and the two older paths have dropped off the end.
    for (int i = 0; i < 10; ++i)
        SettingsStore::addRecentReferenceFile ("/music/" + juce::String (i) + ".wav");
    const auto files = SettingsStore::getRecentReferenceFiles();
    ASSERT_EQ (files.size(), SettingsStore::kMaxRecentReferenceFiles);
    EXPECT_EQ (files[0], "/music/9.wav");
    EXPECT_EQ (files[7], "/music/2.wav");

    // Paths compare exactly: another case is another file.
    SettingsStore::addRecentReferenceFile ("/music/9.WAV");
    // The new spelling took the front as an entry of its own and pushed 9.wav to index 1. A
    // comparison that ignored case would have removed 9.wav and left 8.wav here.
    EXPECT_EQ (SettingsStore::getRecentReferenceFiles()[1], "/music/9.wav");

    SettingsStore::getSettingsFile().deleteFile();
    EXPECT_TRUE (SettingsStore::getRecentReferenceFiles().isEmpty());
}

TEST_F (SettingsKeysTest, RecentFilesAreReadNoFurtherThanTheEightKept)
{
    // A list made longer by hand: blank lines of every kind, then twenty
    // paths. The first eight are the list; adding one keeps the first seven
    // others and stores nothing of the rest.
    juce::StringArray paths;
    for (int i = 0; i < 20; ++i)
        paths.add ("/music/take" + juce::String (i) + ".wav");
    store ("refRecentFiles", juce::String::repeatedString ("\n \t\r\n", 1000) + paths.joinIntoString ("\n\n"));
    // Gives the first paths in order, passing over the one at index skipping; the default -1
    // matches no index. The loop ends on the number kept, so a skipped path costs no place: first
    // (7, 3) holds takes 0, 1, 2, 4, 5, 6 and 7.
    const auto first = [&paths] (int count, int skipping = -1)
    {
        juce::StringArray kept;
        for (int i = 0; kept.size() < count; ++i)
            if (i != skipping)
                kept.add (paths[i]);
        return kept;
    };
    EXPECT_EQ (SettingsStore::getRecentReferenceFiles(), first (8));

    // Take 12 lies beyond the eight that are read, so it counts as new: it goes to the front,
    // takes 0 to 6 follow, and take 7 drops out.
    SettingsStore::addRecentReferenceFile (paths[12]);
    auto expected = first (7);
    expected.insert (0, paths[12]);
    EXPECT_EQ (SettingsStore::getRecentReferenceFiles(), expected);
    // Read as raw text, because the getter would hide blank lines and surplus paths that were
    // still stored.
    EXPECT_EQ (SettingsStore::open()->getValue ("refRecentFiles"), expected.joinIntoString ("\n"));

    // One of the kept ones moves to the front; the eighth is the next after them.
    store ("refRecentFiles", paths.joinIntoString ("\n"));
    SettingsStore::addRecentReferenceFile (paths[3]);
    expected = first (7, 3);
    expected.insert (0, paths[3]);
    EXPECT_EQ (SettingsStore::getRecentReferenceFiles(), expected);
}

TEST_F (SettingsKeysTest, CurveOrderIsKeptAsText)
{
    EXPECT_EQ (readCurveDrawOrderSetting(), "");
    writeCurveDrawOrderSetting ("1,2,0,3,4");
    EXPECT_EQ (readCurveDrawOrderSetting(), "1,2,0,3,4");
    // An empty text reads back just as the missing key did at the start, so a reader cannot tell
    // an empty order from none.
    writeCurveDrawOrderSetting ("");
    EXPECT_EQ (readCurveDrawOrderSetting(), "");
}

TEST_F (SettingsKeysTest, WritersStoreTheirTypeUncheckedAndReadBack)
{
    SettingsStore::setUiScale (3.0f);
    SettingsStore::setTextScale (1.1f);
    SettingsStore::setUiTheme (7);
    SettingsStore::setGoniometerMode (1);
    SettingsStore::setLufsTarget (-23.0f);
    SettingsStore::setEditorSize (1400, 800);
    SettingsStore::saveMeteringPanelState (250, true);
    SettingsStore::setSplitSpectrum (true);
    SettingsStore::setKeyboardShortcutsEnabled (false);

    {
        // Unchecked on the way in: the clamp applies only when read.
        auto access = SettingsStore::open();
        EXPECT_DOUBLE_EQ (access->getDoubleValue ("uiScale", 0.0), 3.0);
        EXPECT_EQ (access->getIntValue ("uiTheme", 0), 7);
        EXPECT_EQ (access->getValue ("splitSpectrum"), "1");
    }
    // The stored 3.0 comes back as the upper limit 2.0, whereas the unknown theme 7 below comes
    // back as the default 2.
    EXPECT_FLOAT_EQ (SettingsStore::getUiScale (1.0f), 2.0f);
    EXPECT_FLOAT_EQ (SettingsStore::getTextScale(), 1.1f);
    EXPECT_EQ (SettingsStore::getUiTheme(), 2);
    EXPECT_EQ (SettingsStore::getGoniometerMode(), 1);
    float target = 0.0f;
    SettingsStore::loadLufsTarget (target);
    EXPECT_FLOAT_EQ (target, -23.0f);
    EXPECT_EQ (SettingsStore::getEditorSize().width, 1400);
    EXPECT_EQ (SettingsStore::getEditorSize().height, 800);
    // Both start out different from what was saved, so 250 and true have to come from the file.
    int width = 0;
    bool visible = false;
    SettingsStore::loadMeteringPanelState (width, visible, 180);
    EXPECT_EQ (width, 250);
    EXPECT_TRUE (visible);
    EXPECT_TRUE (SettingsStore::getSplitSpectrum());
    EXPECT_FALSE (SettingsStore::getKeyboardShortcutsEnabled());
}

TEST_F (SettingsKeysTest, UnparsableFileIsKeptAsideBeforeTheNextWrite)
{
    // Cut off just before the end of the VALUE tag, which makes the whole text unparsable.
    const juce::String corrupt ("<PROPERTIES><VALUE name=\"uiTheme\" val=\"1\"/");
    SettingsStore::getSettingsFile().create();
    SettingsStore::getSettingsFile().replaceWithText (corrupt);

    // The default, not the 1 that stands in the broken text: nothing is salvaged from it.
    EXPECT_EQ (SettingsStore::getUiTheme(), 2);
    // This write replaces the broken file with a fresh one, so the old text has to reach the
    // backup first or it would be lost.
    SettingsStore::setUiScale (1.5f);

    EXPECT_EQ (SettingsStore::getBackupFile().loadFileAsString(), corrupt);
    EXPECT_FLOAT_EQ (SettingsStore::getUiScale (1.0f), 1.5f);
    // The backup survives later accesses.
    SettingsStore::setUiTheme (0);
    EXPECT_EQ (SettingsStore::getBackupFile().loadFileAsString(), corrupt);
}

} // namespace orvanta::test
