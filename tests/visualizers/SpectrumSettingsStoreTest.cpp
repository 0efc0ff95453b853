/*
 * Checks which analyzer settings reach the settings file and what comes back from it. Most tests
 * save one SpectrumAnalyzer or plant raw keys with write(), then load into an analyzer and
 * compare. The number given to save() and load() is a theme index, and it ends the names of the
 * trace colour keys, as in "midColour_0". The tests go through the same settings file, so the
 * fixture deletes it before and after each one.
 */
#include "services/SettingsStore.h"
#include "visualizers/SpectrumAnalyzer.h"
#include "visualizers/SpectrumSettingsStore.h"

#include <gtest/gtest.h>

namespace orvanta::test
{

namespace
{
class SpectrumSettingsStoreTest : public ::testing::Test
{
protected:
    void SetUp() override { SettingsStore::getSettingsFile().deleteFile(); }
    void TearDown() override { SettingsStore::getSettingsFile().deleteFile(); }

    // Plants raw values without going through SpectrumSettingsStore, so a test can store text or
    // numbers that save() would not produce. Keys already in the file and not named in the list
    // stay there, which some tests rely on and others avoid by deleting the file first.
    static void write (std::initializer_list<std::pair<const char*, juce::var>> values)
    {
        auto access = SettingsStore::open();
        for (const auto& [key, value] : values)
            access->setValue (key, value);
        access->saveIfNeeded();
    }

    // Looks at the stored key itself, because loading cannot tell a removed key from one that
    // holds the default value.
    static bool hasKey (const juce::String& key)
    {
        auto access = SettingsStore::open();
        return access->containsKey (key);
    }
};
} // namespace

TEST_F (SpectrumSettingsStoreTest, RoundTripThroughAFreshFile)
{
    SpectrumAnalyzer saved;
    saved.setDbRange (-101.25f, 6.5f);
    saved.setFollowNyquist (false);
    // Neither 31.7 nor 18123.4 has an exact binary form, so storing too few digits would break the
    // exact comparisons below.
    saved.setFrequencyRange (31.7f, 18123.4f);
    saved.setMidColour (juce::Colour (0xff102030));
    // The alpha of 0x80 checks that transparency is stored along with the colour.
    saved.setRefSideColour (juce::Colour (0x80a0b0c0));
    saved.setSmoothingMode (3);
    saved.setFftOrder (15);
    saved.setOverlapFactor (16);
    saved.setCurveDecay (0.8123f);
    saved.setSlopeDb (4.5f);
    saved.setFillMode (1);
    saved.setShowTooltip (false);
    saved.setInterpolation (true);
    saved.setCurveSimplify (true);
    saved.setFrequencyScale (1);
    // Five differs from the four lines of a fresh analyzer, so the count checked later has to come
    // from the file.
    saved.setLineCount (5);
    saved.setLineEnabled (1, true);
    saved.setLineSlope (1, -3.3f);
    saved.setLineAnchorDb (1, -17.75f);
    saved.setLineColour (1, juce::Colour (0xff123456));
    saved.setLineLabel (1, "Mix bus");
    SpectrumSettingsStore::save (saved, 0);

    SpectrumAnalyzer loaded;
    SpectrumSettingsStore::load (loaded, 0);

    EXPECT_EQ (loaded.getMinDb(), -101.25f);
    EXPECT_EQ (loaded.getMaxDb(), 6.5f);
    EXPECT_FALSE (loaded.getFollowNyquist());
    EXPECT_EQ (loaded.getMinFrequency(), 31.7f); // floats survive the trip through double
    EXPECT_EQ (loaded.getMaxFrequency(), 18123.4f);
    EXPECT_EQ (loaded.getMidColour(), juce::Colour (0xff102030));
    EXPECT_EQ (loaded.getRefSideColour(), juce::Colour (0x80a0b0c0));
    EXPECT_EQ (loaded.getSmoothingMode(), 3);
    EXPECT_EQ (loaded.getFftOrder(), 15);
    EXPECT_EQ (loaded.getOverlapFactor(), 16);
    EXPECT_EQ (loaded.getCurveDecay(), 0.8123f);
    EXPECT_EQ (loaded.getSlopeDb(), 4.5f);
    EXPECT_EQ (loaded.getFillMode(), 1);
    EXPECT_FALSE (loaded.getShowTooltip());
    EXPECT_TRUE (loaded.getInterpolation());
    EXPECT_TRUE (loaded.getCurveSimplify());
    EXPECT_EQ (loaded.getFrequencyScale(), 1);
    EXPECT_EQ (loaded.getLineCount(), 5);
    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (loaded.isLineEnabled (i), saved.isLineEnabled (i));
        EXPECT_EQ (loaded.getLineSlope (i), saved.getLineSlope (i));
        EXPECT_EQ (loaded.getLineAnchorDb (i), saved.getLineAnchorDb (i));
        EXPECT_EQ (loaded.getLineColour (i), saved.getLineColour (i));
        EXPECT_EQ (loaded.getLineLabel (i), saved.getLineLabel (i));
    }

    // Opaque colours are stored as negative ints.
    auto access = SettingsStore::open();
    // The alpha of 0xff sets the top bit, so 0xff102030 becomes -15720400 as a 32-bit int. Reading
    // the raw key fixes the stored form, which a round trip alone would not reveal.
    EXPECT_EQ (access->getIntValue ("midColour_0"), (int) 0xff102030);
}

TEST_F (SpectrumSettingsStoreTest, DefaultTraceColoursOfEachTheme)
{
    using Colours = std::array<juce::Colour, 4>;
    // The order within each array is mid, side, reference mid, reference side, the same order in
    // which the next test assigns them.
    const Colours dark { juce::Colour (0xff3dcc6e), juce::Colour (0xffffff00), juce::Colour (0xff4499ff),
                         juce::Colour (0xffff66aa) };
    const Colours light { juce::Colour (0xff165b33), juce::Colour (0xff885810), juce::Colour (0xff236f9e),
                          juce::Colour (0xffa53c80) };
    const Colours balanced { juce::Colour (0xff45b97c), juce::Colour (0xffcf9a3d), juce::Colour (0xff5ea9f2),
                             juce::Colour (0xffe075ac) };

    EXPECT_EQ (SpectrumSettingsStore::getDefaultTraceColours (0), dark);
    EXPECT_EQ (SpectrumSettingsStore::getDefaultTraceColours (1), light);
    EXPECT_EQ (SpectrumSettingsStore::getDefaultTraceColours (2), balanced);
    // Unknown indices get the Dark colours, as the palette does.
    EXPECT_EQ (SpectrumSettingsStore::getDefaultTraceColours (3), dark);
    EXPECT_EQ (SpectrumSettingsStore::getDefaultTraceColours (-1), dark);
}

// A trace colour gets a key just when it differs from the default of the theme being saved. Here
// the side colour alone is changed, so "sideColour_0" appears and "midColour_0" does not.
TEST_F (SpectrumSettingsStoreTest, TraceColoursAreKeptPerThemeOnlyWhenChanged)
{
    SpectrumAnalyzer a;
    const auto dark = SpectrumSettingsStore::getDefaultTraceColours (0);
    a.setMidColour (dark[0]);
    a.setSideColour (juce::Colour (0xff00ff00));
    a.setRefMidColour (dark[2]);
    a.setRefSideColour (dark[3]);
    SpectrumSettingsStore::save (a, 0);

    EXPECT_FALSE (hasKey ("midColour_0"));
    EXPECT_TRUE (hasKey ("sideColour_0"));
    EXPECT_FALSE (hasKey ("sideColour_2"));

    // Another theme: its defaults apply, the changed colour stays with its own theme.
    SpectrumAnalyzer b;
    const auto balanced = SpectrumSettingsStore::getDefaultTraceColours (2);
    // The theme's default is put in place before loading, because a missing colour key leaves the
    // analyzer's current colour as it is.
    b.setSideColour (balanced[1]);
    {
        auto access = SettingsStore::open();
        SpectrumSettingsStore::loadTraceColours (*access, b, 2);
    }
    EXPECT_EQ (b.getSideColour(), balanced[1]);
    {
        auto access = SettingsStore::open();
        SpectrumSettingsStore::loadTraceColours (*access, b, 0);
    }
    EXPECT_EQ (b.getSideColour(), juce::Colour (0xff00ff00));

    // Resetting the colour to the default removes the key again.
    a.setSideColour (dark[1]);
    SpectrumSettingsStore::save (a, 0);
    EXPECT_FALSE (hasKey ("sideColour_0"));
}

TEST_F (SpectrumSettingsStoreTest, EmptyFileSetsOnlyFollowNyquistAndTheLegacySlopes)
{
    SpectrumAnalyzer a;
    // These values differ from what the test expects for an empty file, which shows what load()
    // overwrites. Follow-Nyquist and the slopes are replaced, while the smoothing mode of 2 stays.
    a.setFollowNyquist (false);
    a.setLineSlope (0, 5.0f);
    a.setLineSlope (3, 5.0f);
    a.setSmoothingMode (2);
    SpectrumSettingsStore::load (a, 0);

    EXPECT_TRUE (a.getFollowNyquist());
    EXPECT_EQ (a.getLineSlope (0), 0.0f);
    EXPECT_EQ (a.getLineSlope (1), -3.0f);
    EXPECT_EQ (a.getLineSlope (2), -4.5f);
    EXPECT_EQ (a.getLineSlope (3), -6.0f);
    EXPECT_EQ (a.getSmoothingMode(), 2);
    EXPECT_EQ (a.getLineCount(), 4);
    EXPECT_FALSE (SettingsStore::getSettingsFile().exists()); // loading writes nothing
}

TEST_F (SpectrumSettingsStoreTest, GuideLineCounts)
{
    struct Case
    {
        juce::var storedCount;
        bool line0Enabled;
        int expectedCount;
    };
    for (auto c : { Case { 9, false, 6 }, Case { -1, false, 0 }, Case { 0, false, 0 }, Case { {}, true, 4 },
                    Case { {}, false, 2 } })
    {
        SCOPED_TRACE (c.storedCount.toString() + (c.line0Enabled ? " with line 0" : ""));
        // Needed for each case: write() adds to the file, so a count left by an earlier case would
        // be read by the two cases that store none.
        SettingsStore::getSettingsFile().deleteFile();
        // A default juce::var is void and stands for a key that is absent, which is not the same
        // as a stored 0.
        if (! c.storedCount.isVoid())
            write ({ { "refLineCount", c.storedCount } });
        if (c.line0Enabled)
            write ({ { "refLine0Enabled", true } });

        SpectrumAnalyzer a;
        // Two is neither a limit nor the fallback of four, so finding it afterwards proves the
        // count was left alone.
        a.setLineCount (2);
        SpectrumSettingsStore::load (a, 0);
        EXPECT_EQ (a.getLineCount(), c.expectedCount);
    }
}

TEST_F (SpectrumSettingsStoreTest, LegacyAndOddValues)
{
    write ({ { "solidFill", true }, { "frequencyScale", 2 } });
    SpectrumAnalyzer a;
    // Starts at 1 so that the 0 expected below must come from load() turning the stored 2 into 0,
    // not from ignoring it.
    a.setFrequencyScale (1);
    SpectrumSettingsStore::load (a, 0);
    EXPECT_EQ (a.getFillMode(), 2);
    EXPECT_EQ (a.getFrequencyScale(), 0);

    // "fillMode" wins over the legacy key; unreadable numbers count as absent.
    write ({ { "fillMode", 1 }, { "minDb", "nan" }, { "fftOrder", "abc" } });
    // The file still holds "solidFill" from the first write, so both fill keys are present and
    // their precedence is really tested.
    SpectrumAnalyzer b;
    SpectrumSettingsStore::load (b, 0);
    EXPECT_EQ (b.getFillMode(), 1);
    EXPECT_EQ (b.getMinDb(), -90.0f);
    EXPECT_EQ (b.getFftOrder(), 13);

    // A damaged order is clamped to 8..16.
    write ({ { "fftOrder", 40 } });
    SpectrumAnalyzer c;
    SpectrumSettingsStore::load (c, 0);
    EXPECT_EQ (c.getFftOrder(), 16);
}

TEST_F (SpectrumSettingsStoreTest, ColourValuesOutsideThirtyTwoBitsCountAsMissing)
{
    // The colour set before each load. It survives when the stored value is rejected, so it marks
    // the cases that count as missing. The limits are tested one step apart: 4294967295 is 2^32 -
    // 1 and gives 0xffffffff, while 4294967296 is refused. Negative text wraps as a signed int, so
    // -16777216 gives 0xff000000.
    const auto keep = juce::Colour (0xff123456);
    struct Case
    {
        juce::var stored;
        juce::Colour expected;
    };
    // Signed and unsigned 32-bit text both fit; anything wider is damage.
    for (auto c : { Case { "1e30", keep }, Case { "-1e30", keep }, Case { "4294967296", keep },
                    Case { "-2147483649", keep }, Case { "4294967295", juce::Colour (0xffffffff) },
                    Case { "-16777216", juce::Colour (0xff000000) }, Case { 0x11223344, juce::Colour (0x11223344) } })
    {
        SCOPED_TRACE (c.stored.toString());
        SettingsStore::getSettingsFile().deleteFile();
        // The same value goes into a trace colour and a guide line colour, so both must follow the
        // same range rule.
        write ({ { "midColour_0", c.stored }, { "refLineCount", 1 }, { "refLine0Colour", c.stored } });

        SpectrumAnalyzer a;
        a.setMidColour (keep);
        a.setLineCount (1);
        a.setLineColour (0, keep);
        SpectrumSettingsStore::load (a, 0);
        EXPECT_EQ (a.getMidColour(), c.expected);
        EXPECT_EQ (a.getLineColour (0), c.expected);
    }
}

TEST_F (SpectrumSettingsStoreTest, SavingFewerLinesRemovesTheKeysOfTheOthers)
{
    SpectrumAnalyzer a;
    a.setLineCount (6);
    SpectrumSettingsStore::save (a, 0);
    EXPECT_TRUE (hasKey ("refLine5Label"));

    a.setLineCount (4);
    SpectrumSettingsStore::save (a, 0);
    for (auto* field : { "Enabled", "Slope", "AnchorDb", "Colour", "Label" })
    {
        EXPECT_FALSE (hasKey (juce::String ("refLine4") + field));
        EXPECT_FALSE (hasKey (juce::String ("refLine5") + field));
        EXPECT_TRUE (hasKey (juce::String ("refLine3") + field));
    }
}

} // namespace orvanta::test
