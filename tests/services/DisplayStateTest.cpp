/*
 * Checks how a stored display tree becomes usable settings. DisplayState::read turns a ValueTree
 * into optionals: a missing or unreadable property leaves its optional empty, while an
 * out-of-range one is limited or replaced. Trees loaded from XML hold nothing but text, so read
 * accepts numbers as strings, normaliseTypes converts a tree in place to the declared types, and
 * areEquivalent compares trees by value whatever their types. The default tree from PresetManager
 * serves as the reference for names, order and types.
 */
#include "services/DisplayState.h"
#include "services/PresetManager.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace orvanta::test
{

namespace Ids = DisplayStateIds;

// Order is compared index by index, so a property inserted in the middle fails here even if the
// count is adjusted.
TEST (DisplayStateTest, DefaultTreeHoldsTheTwentySevenPropertiesInOrder)
{
    const auto tree = PresetManager::createDefaultDisplayState();
    EXPECT_TRUE (tree.hasType ("Display"));
    ASSERT_EQ (tree.getNumProperties(), 27);
    // The preset name is an extra property that a tree may carry, not one of the defaults.
    EXPECT_FALSE (tree.hasProperty (Ids::presetName));

    const char* order[] = { "channelMode",      "viewMode",         "vScale",         "timeDivision",
                            "timeOffset",       "spectralColoring", "primaryVisible", "secondaryVisible",
                            "ghostVisible",     "infinitePeak",     "wtfFftIndex",    "wtfScrollSpeed",
                            "wtfReassign",      "wtfColorScheme",   "fftOrder",       "overlapFactor",
                            "curveDecay",       "slope",            "smoothing",      "refPanelVisible",
                            "refFilePath",      "refLoopStart",     "refLoopEnd",     "refMatchLoudness",
                            "refTrimDb",        "refPlaying",       "refSource" };
    for (int i = 0; i < 27; ++i)
        EXPECT_EQ (tree.getPropertyName (i).toString(), order[i]);

    EXPECT_TRUE (tree[Ids::fftOrder].isInt());
    EXPECT_EQ ((int) tree[Ids::fftOrder], 13);
    EXPECT_TRUE (tree[Ids::curveDecay].isDouble());
    // The default is a float widened to double, about 0.94999999, which isn't equal to the double
    // 0.95; the cast keeps this exact comparison valid.
    EXPECT_EQ ((double) tree[Ids::curveDecay], (double) 0.95f);
    EXPECT_TRUE (tree[Ids::wtfReassign].isBool());
    EXPECT_TRUE ((bool) tree[Ids::refMatchLoudness]);
    EXPECT_DOUBLE_EQ ((double) tree[Ids::refLoopEnd], 20.0);
    EXPECT_TRUE (tree[Ids::refFilePath].isString());
}

TEST (DisplayStateTest, ApplyingAnEmptyTreeChangesNothing)
{
    const auto v = DisplayState::read (juce::ValueTree (Ids::display));
    // Each operand tests whether an optional is set, not its value, so a flag that was set to
    // false would also fail here.
    EXPECT_FALSE (v.channelMode || v.viewMode || v.vScale || v.timeDivision || v.timeOffset || v.fftOrder
                  || v.overlapFactor || v.curveDecay || v.slope || v.smoothing || v.refFilePath || v.refLoopStart
                  || v.refLoopEnd || v.refSource || v.refTrimDb || v.primaryVisible || v.wtfReassign);
}

TEST (DisplayStateTest, ValuesAreMappedAndClampedAsTheyAreApplied)
{
    // One row of the table: a single property is stored, read back and compared. An empty expected
    // value means that the stored one must be ignored.
    struct Case
    {
        const juce::Identifier& id;
        juce::var stored;
        // Picks the field under test and converts it to double, so that fields of different types
        // fit in one table.
        std::function<std::optional<double> (const DisplayState::Values&)> applied;
        std::optional<double> expected;
    };
    auto asDouble = [] (auto optional) -> std::optional<double> {
        if (optional)
            return (double) *optional;
        return std::nullopt;
    };
    // vScale holds an index, so its rows compare the resulting factor: index 9 ends at the
    // largest, 5.0, and -1 at the smallest, 0.5.
    auto vScaleFactor = [] (const DisplayState::Values& v) -> std::optional<double> {
        if (v.vScale)
            return DisplayState::verticalScaleFactor (*v.vScale);
        return std::nullopt;
    };
    auto channel = [asDouble] (const DisplayState::Values& v) { return asDouble (v.channelMode); };
    auto view = [asDouble] (const DisplayState::Values& v) { return asDouble (v.viewMode); };
    auto fft = [asDouble] (const DisplayState::Values& v) { return asDouble (v.fftOrder); };
    auto overlap = [asDouble] (const DisplayState::Values& v) { return asDouble (v.overlapFactor); };
    auto smoothing = [asDouble] (const DisplayState::Values& v) { return asDouble (v.smoothing); };
    auto decay = [asDouble] (const DisplayState::Values& v) { return asDouble (v.curveDecay); };
    auto trim = [asDouble] (const DisplayState::Values& v) { return asDouble (v.refTrimDb); };
    auto wtf = [asDouble] (const DisplayState::Values& v) { return asDouble (v.wtfFftIndex); };
    auto source = [asDouble] (const DisplayState::Values& v) { return asDouble (v.refSource); };
    const std::optional<double> none;

    // Out-of-range input is handled in two ways. fftOrder is limited to 8 to 16, so 20 gives 16
    // and 3 gives 8, and channelMode 7 gives 3. viewMode 3 and refSource 5 fall back to 0 instead,
    // and overlapFactor 6 becomes 4. Text that isn't a finite number leaves the setting alone, and
    // so does 1e300, which fits a double but not a float.
    const Case cases[] = {
        { Ids::vScale, 9, vScaleFactor, 5.0 },
        { Ids::vScale, -1, vScaleFactor, 0.5 },
        { Ids::vScale, "3", vScaleFactor, 2.0 }, // as XML stores it
        { Ids::overlapFactor, 6, overlap, 4 },
        { Ids::overlapFactor, 16, overlap, 16 },
        { Ids::fftOrder, 20, fft, 16 },
        { Ids::fftOrder, 3, fft, 8 },
        { Ids::fftOrder, "nan", fft, none },
        { Ids::channelMode, 7, channel, 3 },
        { Ids::channelMode, -2, channel, 0 },
        { Ids::viewMode, 3, view, 0 },
        { Ids::viewMode, "2", view, 2 },
        { Ids::smoothing, 9, smoothing, 3 },
        { Ids::wtfFftIndex, 5, wtf, 2 },
        { Ids::curveDecay, "0.5", decay, 0.5 },
        { Ids::curveDecay, "inf", decay, none },
        { Ids::curveDecay, "1e300", decay, none },
        { Ids::refTrimDb, 40.0, trim, 12.0 },
        { Ids::refSource, 5, source, 0 },
        { Ids::refSource, "abc", source, none },
    };

    for (const auto& c : cases)
    {
        // A fresh tree for each row, so a property from the previous one can't influence the
        // result.
        juce::ValueTree tree (Ids::display);
        tree.setProperty (c.id, c.stored, nullptr);
        const auto got = c.applied (DisplayState::read (tree));
        // Has to stop the test on a mismatch, because expected is dereferenced below whenever got
        // holds a value.
        ASSERT_EQ (got.has_value(), c.expected.has_value()) << c.id.toString() << " = " << c.stored.toString();
        if (got)
            EXPECT_NEAR (*got, *c.expected, 1.0e-6) << c.id.toString() << " = " << c.stored.toString();
    }
}

// The two loop ends are read as a pair: either both are applied or neither is.
TEST (DisplayStateTest, LoopNeedsBothEndsAndIsLimitedToAMinute)
{
    juce::ValueTree tree (Ids::display);
    tree.setProperty (Ids::refLoopStart, -5.0, nullptr);
    EXPECT_FALSE (DisplayState::read (tree).refLoopStart);

    // With both ends present, -5 is raised to 0 and 200 is cut to 60.
    tree.setProperty (Ids::refLoopEnd, 200.0, nullptr);
    auto v = DisplayState::read (tree);
    EXPECT_DOUBLE_EQ (*v.refLoopStart, 0.0);
    EXPECT_DOUBLE_EQ (*v.refLoopEnd, 60.0);

    tree.setProperty (Ids::refLoopStart, 10.0, nullptr);
    // A loop of 0.2 s is too short, so the end moves to one second after the start: 10 + 1 = 11.
    tree.setProperty (Ids::refLoopEnd, 10.2, nullptr);
    v = DisplayState::read (tree);
    EXPECT_DOUBLE_EQ (*v.refLoopEnd, 11.0);

    // An unreadable end counts as missing, even though a valid start is still in the tree.
    tree.setProperty (Ids::refLoopEnd, "nan", nullptr);
    EXPECT_FALSE (DisplayState::read (tree).refLoopEnd);
}

TEST (DisplayStateTest, ReferencePathIsFollowedOnlyToAnAudioFileOrToNothing)
{
    // createTempFile only chooses an unused name; the folder itself is made on the next line.
    const auto folder = juce::File::createTempFile ("refs");
    ASSERT_TRUE (folder.createDirectory());
    // The upper-case extension checks that matching ignores case.
    const auto wav = folder.getChildFile ("Song.WAV");
    ASSERT_TRUE (wav.create());
    const auto text = folder.getChildFile ("notes.txt");
    ASSERT_TRUE (text.create());
    // A folder with an audio extension, so the name alone must not be enough.
    const auto fakeFolder = folder.getChildFile ("album.flac");
    ASSERT_TRUE (fakeFolder.createDirectory());
    const auto pipe = folder.getChildFile ("pipe.wav");
    // A named pipe with an audio extension. Opening one for reading can block until a writer
    // appears, so it must be refused although it exists and isn't a folder.
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);

    struct Case
    {
        juce::String path;
        bool applied;
        // The source that read works out from the path when none is stored; -1 stands for no
        // source at all.
        int derivedSource;
    };
    // An empty path is applied and selects source 0, meaning no reference file. A missing file
    // with an audio extension is still accepted, whereas a relative path is refused.
    const Case cases[] = {
        { wav.getFullPathName(), true, 1 },
        { "", true, 0 },
        { text.getFullPathName(), false, -1 },
        { fakeFolder.getFullPathName(), false, -1 },
        { folder.getChildFile ("missing.wav").getFullPathName(), true, 1 },
        { "relative/song.wav", false, -1 },
        { pipe.getFullPathName(), false, -1 },
    };
    for (const auto& c : cases)
    {
        juce::ValueTree tree (Ids::display);
        tree.setProperty (Ids::refFilePath, c.path, nullptr);
        const auto v = DisplayState::read (tree);
        EXPECT_EQ (v.refFilePath.has_value(), c.applied) << c.path;
        EXPECT_EQ (v.refSource.value_or (-1), c.derivedSource) << c.path;

        // A stored source wins over the derived one.
        tree.setProperty (Ids::refSource, 0, nullptr);
        // Holds for refused paths too: the stored source is read independently of the path.
        EXPECT_EQ (*DisplayState::read (tree).refSource, 0) << c.path;
    }
    folder.deleteRecursively();
}

TEST (DisplayStateTest, TextFromXmlTakesTheDeclaredTypes)
{
    auto original = PresetManager::createDefaultDisplayState();
    // A third has no finite decimal form, which tests whether the value survives being written as
    // text.
    original.setProperty (Ids::refLoopStart, 1.0 / 3.0, nullptr);
    original.setProperty (Ids::presetName, "Warm", nullptr);
    // A property the code doesn't know must be kept through conversion and must count in
    // comparisons.
    original.setProperty ("futureProperty", "x", nullptr);

    auto reread = juce::ValueTree::fromXml (original.toXmlString());
    EXPECT_TRUE (reread[Ids::fftOrder].isString());
    // Compared before normalising: the text "13" has to equal the integer 13.
    EXPECT_TRUE (DisplayState::areEquivalent (original, reread));

    DisplayState::normaliseTypes (reread);
    EXPECT_TRUE (reread[Ids::fftOrder].isInt());
    EXPECT_TRUE (reread[Ids::refMatchLoudness].isBool());
    EXPECT_TRUE (reread[Ids::curveDecay].isDouble());
    EXPECT_TRUE (reread[Ids::presetName].isString());
    EXPECT_EQ (reread["futureProperty"].toString(), "x");
    EXPECT_TRUE (DisplayState::areEquivalent (original, reread));

    reread.setProperty (Ids::fftOrder, "12", nullptr);
    EXPECT_FALSE (DisplayState::areEquivalent (original, reread));
    reread.setProperty (Ids::fftOrder, "13", nullptr);
    EXPECT_TRUE (DisplayState::areEquivalent (original, reread));
    // Equivalence needs the same set of properties, so losing even an unknown one makes the trees
    // differ.
    reread.removeProperty ("futureProperty", nullptr);
    EXPECT_FALSE (DisplayState::areEquivalent (original, reread));

    // Unreadable values count as missing.
    juce::ValueTree broken (Ids::display);
    // Three of these four can't be read as their declared type and are removed, which leaves
    // viewMode alone.
    broken.setProperty (Ids::fftOrder, "nan", nullptr);
    broken.setProperty (Ids::slope, "inf", nullptr);
    broken.setProperty (Ids::infinitePeak, "maybe", nullptr);
    broken.setProperty (Ids::viewMode, "1", nullptr);
    DisplayState::normaliseTypes (broken);
    EXPECT_EQ (broken.getNumProperties(), 1);
    EXPECT_EQ (broken[Ids::viewMode], juce::var (1));
}

} // namespace orvanta::test
