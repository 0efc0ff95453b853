// A damaged settings file: every spectrum value read from it is held to the
// range of the control that edits it, so the view uses what the preferences
// show, and "Save" writes back only values the controls can set.

#include "preferences/PreferenceTestSupport.h"
#include "visualizers/SpectrumSettingsStore.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace orvanta::test
{

// Adds nothing to the shared fixture; it gives these tests their own suite name. The test builds
// its own view and panel instead of using the fixture's.
class DamagedSettingsTest : public PreferencesTest
{
};

// Each value is followed through three stages: what the view holds after loading, what the panel's
// control shows for it, and what "Save" writes back. All three must give the same number, or
// opening the preferences and saving would change the picture.
TEST_F (DamagedSettingsTest, ValuesOutsideTheControlsRangesAreReadShownAndSavedAsTheNearestTheyCanSet)
{
    /** One value: what the view uses, what the panel shows, under which key
        "Save" stores it. */
    struct Check
    {
        const char* key;
        // Left at 0.0 in the templates below and filled in for each case by expect().
        double expected;
        // Reads the value from the view, after loading.
        std::function<double (const SpectrumAnalyzer&)> used;
        // Reads the same value from the control in the panel that edits it.
        std::function<double (PreferencePanel&)> shown;
    };
    const auto minDb = Check { "minDb", 0.0, [] (auto& s) { return s.getMinDb(); },
                               [] (auto& p) { return p.getSpectrumTab().getMinDbSlider().getValue(); } };
    const auto maxDb = Check { "maxDb", 0.0, [] (auto& s) { return s.getMaxDb(); },
                               [] (auto& p) { return p.getSpectrumTab().getMaxDbSlider().getValue(); } };
    const auto minHz = Check { "minFreq", 0.0, [] (auto& s) { return s.getMinFrequency(); },
                               [] (auto& p) { return p.getSpectrumTab().getMinHzSlider().getValue(); } };
    const auto maxHz = Check { "maxFreq", 0.0, [] (auto& s) { return s.getMaxFrequency(); },
                               [] (auto& p) { return p.getSpectrumTab().getMaxHzSlider().getValue(); } };
    // The box works with item ids, not with modes, so the selected id is turned back into a mode
    // before it is compared.
    const auto fill = Check { "fillMode", 0.0, [] (auto& s) { return s.getFillMode(); },
                              [] (auto& p)
                              { return LookTab::fillModeForId (p.getLookTab().getFillBox().getSelectedId()); } };
    const auto anchor = Check { "refLine0AnchorDb", 0.0, [] (auto& s) { return s.getLineAnchorDb (0); },
                                [] (auto& p) { return p.getGuidelinesTab().getRow (0).anchorSlider.getValue(); } };
    // Takes the template by value, so filling in a number for one case leaves the shared one
    // unchanged for the next.
    const auto expect = [] (Check check, double value)
    {
        check.expected = value;
        return check;
    };

    struct Case
    {
        const char* name;
        // Key and text as they go into the settings file. Keys a case does not list stay absent.
        std::vector<std::pair<const char*, const char*>> stored;
        std::vector<Check> checks;
    };
    // The limits can be read off the cases: the bottom level ends at -120 or -12 and the top level
    // at 12 at most. For frequencies the highest bottom, 200, lies below the lowest top, 5000, so
    // an inverted pair needs no further pushing apart as the level pair does.
    const Case cases[] = {
        { "level range far out and inverted",
          { { "minDb", "1e30" }, { "maxDb", "-1e30" } },
          // The view keeps its top 1 dB above the bottom.
          { expect (minDb, -12.0), expect (maxDb, -11.0) } },
        { "level range far out the other way",
          { { "minDb", "-1e30" }, { "maxDb", "1e30" } },
          { expect (minDb, -120.0), expect (maxDb, 12.0) } },
        { "frequency range far out",
          { { "minFreq", "1e30" }, { "maxFreq", "-1e30" }, { "followNyquist", "0" } },
          { expect (minHz, 200.0), expect (maxHz, 5000.0) } },
        { "unknown fill mode", { { "fillMode", "99" } }, { expect (fill, 0.0) } },
        { "negative fill mode", { { "fillMode", "-3" } }, { expect (fill, 0.0) } },
        { "guide line anchor far below",
          { { "refLineCount", "1" }, { "refLine0AnchorDb", "-1e30" } },
          { expect (anchor, -60.0) } },
        { "guide line anchor far above",
          { { "refLineCount", "1" }, { "refLine0AnchorDb", "1e30" } },
          { expect (anchor, 12.0) } },
        { "values inside the ranges are kept",
          { { "minDb", "-96" }, { "maxDb", "-3" }, { "fillMode", "2" }, { "refLineCount", "1" },
            { "refLine0AnchorDb", "-41" } },
          { expect (minDb, -96.0), expect (maxDb, -3.0), expect (fill, 2.0), expect (anchor, -41.0) } },
    };

    for (const auto& c : cases)
    {
        // Without this a key from the case before, such as refLineCount, would still be in the
        // file and take part in this case.
        clearSettings();
        {
            // The inner block ends this access before the view loads from the same settings.
            auto access = SettingsStore::open();
            for (const auto& [key, text] : c.stored)
                access->setValue (key, text);
        }
        auto view = std::make_unique<SpectrumAnalyzer>();
        // Load before the panel is built: its controls are expected to show the values as the view
        // holds them, already brought into range.
        SpectrumSettingsStore::load (*view);
        auto p = std::make_unique<PreferencePanel> (view.get(), processor.getParameters(), view.get(), nullptr,
                                                    [] {});
        for (const auto& check : c.checks)
        {
            // The expected numbers are whole and small, so float and double both hold them exactly
            // and the strict comparison does not trip over rounding.
            EXPECT_DOUBLE_EQ (check.used (*view), check.expected) << c.name << ": the view's " << check.key;
            EXPECT_DOUBLE_EQ (check.shown (*p), check.expected) << c.name << ": the panel's " << check.key;
        }

        // Saved without touching a control, so what reaches the file is the corrected value and
        // not the damaged text.
        p->save();
        // Compared as numbers, so the way the text is written, "-12" or "-12.0", does not matter.
        for (const auto& check : c.checks)
            EXPECT_DOUBLE_EQ (storedText (check.key).getDoubleValue(), check.expected)
                << c.name << ": saved " << check.key;
        // The panel was given plain pointers to the view, so it goes first.
        p.reset();
    }
}

} // namespace orvanta::test
