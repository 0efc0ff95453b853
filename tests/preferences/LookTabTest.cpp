/*
 * Checks the page with the theme, scale, brightness, fill and view switches against real spectrum
 * and scope views, the global palette and the settings store. Each page is built by the fixture's
 * factory, which hands it the views and four callbacks that write to a shared event log. The tests
 * then work the page's own controls and compare the views, the stored keys and the order of the
 * logged events. Stored values have to be in place before a page is made, because its controls are
 * checked against them straight after construction.
 */
#include "preferences/LookTab.h"

#include "preferences/PreferenceTestSupport.h"
#include "ui/ApproximatelyEqual.h"

#include <gtest/gtest.h>

namespace orvanta::test
{

// The four callbacks live in the fixture and a page holds their addresses, so a page must not
// outlive its test; the tests keep each one in a local or a temporary.
class LookTabTest : public PreferencesTest
{
protected:
    // Passing false gives the page a null scope while the fixture's scope still exists, so a test
    // can prove that the page leaves that scope alone.
    std::unique_ptr<LookTab> makePage (bool withScope = true)
    {
        // The page receives the addresses of the four functions, not the functions, so assigning
        // them below still reaches a page that is already built. The look callback is passed by
        // value and must be ready here.
        auto page = std::make_unique<LookTab> (spectrum, withScope ? &scope : nullptr, &uiScale, &textScale,
                                               &bandHints, &piano, [this] { spy.add ("look"); });
        // Each callback logs a name and its new value, such as uiScale:1.50 or piano:on, and the
        // tests compare those strings exactly.
        uiScale = [this] (float v) { spy.add ("uiScale", v); };
        textScale = [this] (float v) { spy.add ("textScale", v); };
        bandHints = [this] (bool v) { spy.add ("bandHints", v); };
        piano = [this] (bool v) { spy.add ("piano", v); };
        page->setSize (596, 464);
        return page;
    }

    std::function<void (float)> uiScale, textScale;
    std::function<void (bool)> bandHints, piano;
};

// Item ids start at 1, and an id past the last item falls back to the default value. In the other
// direction a value between two items goes to the nearer one.
TEST_F (LookTabTest, SelectorsMapTheirItemsToValuesAndValuesToTheNearestItem)
{
    struct Case
    {
        const char* what;
        std::function<double (int)> valueOf;
        std::vector<double> values; // for ids 1.., then one id outside
        std::function<int (double)> idOf;
        std::vector<std::pair<double, int>> shown;
    };
    // The fallback entry closes each value list: UI scale id 7 gives 1.0 and theme id 4 gives 2.
    // For the reverse, 0.7 is 0.05 from 0.75 but 0.2 from 0.5, so it shows id 2. Midpoints go up:
    // 1.75 lies halfway between 1.5 and 2.0 and shows id 6. A theme or fill number without an item
    // shows id 1.
    const Case cases[] = {
        { "theme", [] (int id) { return (double) LookTab::themeForId (id); }, { 2, 0, 1, 2 },
          [] (double v) { return LookTab::idForTheme ((int) v); }, { { 0, 2 }, { 1, 3 }, { 2, 1 }, { 7, 1 } } },
        { "UI scale", [] (int id) { return (double) LookTab::uiScaleForId (id); },
          { 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 1.0 },
          [] (double v) { return LookTab::idForUiScale ((float) v); },
          { { 0.6, 1 }, { 0.7, 2 }, { 1.1, 3 }, { 1.2, 4 }, { 1.5, 5 }, { 1.75, 6 }, { 2.0, 6 } } },
        { "text size", [] (int id) { return (double) LookTab::textScaleForId (id); }, { 1.0, 1.15, 1.3, 1.0 },
          [] (double v) { return LookTab::idForTextScale ((float) v); },
          { { 1.0, 1 }, { 1.07, 1 }, { 1.1, 2 }, { 1.225, 3 }, { 1.3, 3 } } },
        { "fill", [] (int id) { return (double) LookTab::fillModeForId (id); }, { 0, 1, 2, 0 },
          [] (double v) { return LookTab::idForFillMode ((int) v); }, { { 0, 1 }, { 1, 2 }, { 2, 3 }, { 5, 1 } } },
    };
    for (const auto& c : cases)
    {
        // Both sides are narrowed to float, since a float 1.15 widened to double is not equal to
        // the double literal 1.15.
        for (size_t i = 0; i < c.values.size(); ++i)
            EXPECT_FLOAT_EQ ((float) c.valueOf ((int) i + 1), (float) c.values[i]) << c.what << " id " << i + 1;
        for (const auto& [value, id] : c.shown)
            EXPECT_EQ (c.idOf (value), id) << c.what << " value " << value;
    }
}

// One edit per row on a fresh page. The theme and the fill mode change in memory while their keys
// stay absent; the other rows also write their key at once.
TEST_F (LookTabTest, EachRowActsAtOnceOnTheViewsTheSettingsAndTheEditor)
{
    struct Case
    {
        const char* row;
        std::function<void (LookTab&)> act;
        std::function<bool()> applied;
        // The complete list in firing order, so an empty list means that the edit must reach the
        // views and the settings without telling the editor.
        std::vector<std::string> callbacks;
    };
    // The toggle rows name the state after one flip. Tooltip, dB cursor and band hints start on
    // and are expected off, while the split views and the piano start off and are expected on.
    // Text size logs two events, the look first and then the scale.
    const Case cases[] = {
        { "Theme Dark", [] (LookTab& t) { choose (t.getThemeBox(), 2); },
          [] { return ThemePalette::themeIndex == 0 && storedText ("uiTheme") == "<absent>"; }, { "look" } },
        { "UI Scale 150%", [] (LookTab& t) { choose (t.getUiScaleBox(), 5); },
          [] { return storedText ("uiScale").getDoubleValue() == 1.5; }, { "uiScale:1.50" } },
        { "Text Size 130%", [] (LookTab& t) { choose (t.getTextSizeBox(), 3); },
          [] {
              return approximatelyEqual (ThemePalette::textScale, 1.3f)
                  && approximatelyEqual (SettingsStore::getTextScale(), 1.3f);
          },
          { "look", "textScale:1.30" } },
        { "Brightness", [] (LookTab& t) { move (t.getBrightnessSlider(), 0.45); },
          [this] {
              return approximatelyEqual (spectrum.getBrightness(), 0.45f)
                  && approximatelyEqual (scope.getBrightness(), 0.45f)
                  && approximatelyEqual (SettingsStore::getDisplayBrightness(), 0.45f);
          },
          {} },
        { "Fill Solid", [] (LookTab& t) { choose (t.getFillBox(), 3); },
          [this] { return spectrum.getFillMode() == 2 && storedText ("fillMode") == "<absent>"; }, {} },
        { "Split Scope", [] (LookTab& t) { toggle (t.getSplitScopeToggle()); },
          [this] { return scope.isSplitView() && SettingsStore::getSplitView(); }, {} },
        { "Split Spectrum", [] (LookTab& t) { toggle (t.getSplitSpectrumToggle()); },
          [this] { return spectrum.isSplitView() && SettingsStore::getSplitSpectrum(); }, {} },
        { "Piano Keys", [] (LookTab& t) { toggle (t.getPianoToggle()); },
          [] { return SettingsStore::getPianoKeyboard(); }, { "piano:on" } },
        { "Show Tooltip", [] (LookTab& t) { toggle (t.getTooltipToggle()); },
          [this] { return ! spectrum.getShowTooltip() && storedText ("showTooltip") == "<absent>"; }, {} },
        { "Scope dB Cursor", [] (LookTab& t) { toggle (t.getDbCursorToggle()); },
          [this] { return ! scope.isDbCursorEnabled() && ! SettingsStore::getScopeDbCursor(); }, {} },
        { "Band Hints", [] (LookTab& t) { toggle (t.getBandHintsToggle()); },
          [] { return ! SettingsStore::getBandHints(); }, { "bandHints:off" } },
    };
    for (const auto& c : cases)
    {
        // The settings are emptied before the page is made, so it opens on the defaults and the
        // absent checks are not met by a key left from an earlier row.
        clearSettings();
        spy.events.clear();
        auto page = makePage();
        c.act (*page);
        EXPECT_TRUE (c.applied()) << c.row;
        EXPECT_EQ (spy.events, c.callbacks) << c.row;
        // The views belong to the fixture and carry over to the next row, so the edit is undone
        // here. Theme and text size are process-wide and are set back explicitly as well.
        page->revertChanges();
        setTheme (ThemePalette::kBalanced);
        setTextScale (1.0f);
    }
}

// With no scope to ask, the two scope toggles take their state from the settings and write their
// flips back there.
TEST_F (LookTabTest, WithoutAScopeTheScopeRowsShowAndWriteOnlyTheirKeys)
{
    // The stored values are chosen against the scope's own state: split is stored on while the
    // scope has it off. A toggle that reads on can therefore only have got it from the settings.
    SettingsStore::setSplitView (true);
    SettingsStore::setScopeDbCursor (false);
    scope.setSplitView (false);
    auto page = makePage (false);
    EXPECT_TRUE (page->getSplitScopeToggle().getToggleState());
    EXPECT_FALSE (page->getDbCursorToggle().getToggleState());

    toggle (page->getSplitScopeToggle());
    toggle (page->getDbCursorToggle());
    // Brightness still reaches the spectrum. The scope stays at 1.0 because this page was never
    // given it.
    move (page->getBrightnessSlider(), 0.2);
    EXPECT_FALSE (SettingsStore::getSplitView());
    EXPECT_TRUE (SettingsStore::getScopeDbCursor());
    EXPECT_FLOAT_EQ (spectrum.getBrightness(), 0.2f);
    EXPECT_FLOAT_EQ (scope.getBrightness(), 1.0f);
}

TEST_F (LookTabTest, StoredScalesShowTheNearestItem)
{
    struct Case
    {
        float stored;
        const char* shown;
    };
    for (const auto& c : { Case { 1.1f, "100%" }, Case { 1.2f, "125%" }, Case { 0.6f, "50%" }, Case { 1.5f, "150%" } })
    {
        // Stored before the page is built, as the box is filled from the store at construction.
        // 1.1 is 0.1 from 1.0 and 0.15 from 1.25, so it shows 100%.
        SettingsStore::setUiScale (c.stored);
        EXPECT_EQ (makePage()->getUiScaleBox().getText(), c.shown) << c.stored;
    }
}

// The palette's text scale can change while the page is open, and the box catches up only when it
// is told to sync. The sync must stay silent, or showing a value would count as choosing it.
TEST_F (LookTabTest, TheTextSizeFollowsAScaleAppliedElsewhere)
{
    auto page = makePage();
    EXPECT_EQ (page->getTextSizeBox().getText(), "100%");
    setTextScale (1.3f);
    page->syncTextSizeSelection();
    EXPECT_EQ (page->getTextSizeBox().getText(), "130%");
    EXPECT_TRUE (spy.events.empty());
}

TEST_F (LookTabTest, ResetAppliesAndStoresTheFactoryLook)
{
    // The values set up here differ from the factory look, so a reset that skipped one of them
    // would be caught by the checks below.
    SettingsStore::setUiScale (2.0f);
    SettingsStore::setBandHints (false);
    SettingsStore::setPianoKeyboard (true);
    setTheme (ThemePalette::kDark);
    setTextScale (1.3f);
    spectrum.setFillMode (2);
    spectrum.setShowTooltip (false);
    spectrum.setSplitView (true);
    spectrum.setBrightness (1.7f);
    scope.setSplitView (true);
    scope.setDbCursorEnabled (false);
    auto page = makePage();

    page->resetToDefaults();
    EXPECT_EQ (ThemePalette::themeIndex, ThemePalette::kBalanced);
    EXPECT_FLOAT_EQ (ThemePalette::textScale, 1.0f);
    // The argument is 0.5 and not 1.0, so the expected 1.0 cannot simply be the argument handed
    // back.
    EXPECT_FLOAT_EQ (SettingsStore::getUiScale (0.5f), 1.0f);
    EXPECT_FLOAT_EQ (SettingsStore::getTextScale(), 1.0f);
    EXPECT_FLOAT_EQ (spectrum.getBrightness(), 1.0f);
    EXPECT_FLOAT_EQ (scope.getBrightness(), 1.0f);
    EXPECT_FLOAT_EQ (SettingsStore::getDisplayBrightness(), 1.0f);
    EXPECT_EQ (spectrum.getFillMode(), 0);
    EXPECT_TRUE (spectrum.getShowTooltip());
    EXPECT_TRUE (scope.isDbCursorEnabled());
    EXPECT_TRUE (SettingsStore::getBandHints());
    EXPECT_FALSE (SettingsStore::getPianoKeyboard());
    EXPECT_FALSE (spectrum.isSplitView());
    EXPECT_FALSE (scope.isSplitView());
    EXPECT_FALSE (SettingsStore::getSplitView());
    EXPECT_FALSE (SettingsStore::getSplitSpectrum());

    const std::pair<juce::ComboBox*, const char*> shown[] = { { &page->getThemeBox(), "Balanced" },
                                                              { &page->getUiScaleBox(), "100%" },
                                                              { &page->getTextSizeBox(), "100%" },
                                                              { &page->getFillBox(), "No Fill" } };
    for (const auto& [box, text] : shown)
        EXPECT_EQ (box->getText(), text);
    EXPECT_DOUBLE_EQ (page->getBrightnessSlider().getValue(), 1.0);
    // One event for each callback. The look is announced once although both the theme and the text
    // size changed, and it comes before the scales.
    EXPECT_EQ (spy.events,
               (std::vector<std::string> { "look", "uiScale:1.00", "textScale:1.00", "bandHints:on", "piano:off" }));
}

// The top card holds five rows 34 apart, each 30 high with a gap of 4: the first control is at 42,
// the fifth at 42 + 4 x 34 = 178, and 178 + 30 + 8 gives the height of 216. Below a gap of 8, two
// columns share the width with 12 between them: (596 - 12) / 2 = 292, so the second starts at 304.
TEST_F (LookTabTest, AppearanceAcrossTheTopAndTwoColumnsBelow)
{
    auto page = makePage();
    page->resized();
    const auto& cards = page->getCards();
    // An assertion that ends the test, because the lines below index the cards.
    ASSERT_EQ (cards.size(), 3);
    EXPECT_EQ (cards[0], juce::Rectangle<int> (0, 0, 596, 216));
    EXPECT_EQ (cards[1], juce::Rectangle<int> (0, 224, 292, 148));
    EXPECT_EQ (cards[2], juce::Rectangle<int> (304, 224, 292, 148));
    EXPECT_EQ (page->getThemeBox().getBounds(), juce::Rectangle<int> (118, 42, 470, 30));
    EXPECT_EQ (page->getFillBox().getBounds(), juce::Rectangle<int> (118, 178, 470, 30));
    EXPECT_EQ (page->getSplitScopeToggle().getBounds(), juce::Rectangle<int> (118, 266, 166, 30));
    // The right column repeats the inner offsets of the left one: 304 + 118 = 422, and its third
    // row lies at 224 + 42 + 2 x 34 = 334.
    EXPECT_EQ (page->getBandHintsToggle().getBounds(), juce::Rectangle<int> (422, 334, 166, 30));
}

} // namespace orvanta::test
