// The Meters page wired to a real loudness panel, stereo panel and processor
// the way the editor routes the panel's callbacks: what each control stores
// and what it changes in the panels, and what "Cancel" and "Reset" replay.

#include "preferences/MetersTab.h"

#include "preferences/PreferenceTestSupport.h"
#include "views/LufsMeterPanel.h"
#include "views/StereoMeteringPanel.h"

#include <gtest/gtest.h>

namespace orvanta::test
{

// The tests open the page through the whole preference panel, so a slider move travels from page
// to panel callback to meter. The meters are fixture members and keep their state when the panel
// is closed, which is why the tests feed or reset them on purpose.
class MetersTabTest : public PreferencesTest
{
protected:
    /** The panel with its Meters callbacks routed as the editor routes them. */
    MetersTab& openMeters()
    {
        // The callbacks are replaced after the panel has opened, so from here on an edit is both
        // logged and applied to a real meter.
        auto& p = openPanel();
        p.onLufsScaleChanged = [this] (float lo, float hi)
        {
            // The log takes one number per event, so the two ends are added: the factory scale of
            // -15 to 2 is logged as -13.00. The meter still gets both ends separately.
            spy.add ("lufsScale", lo + hi);
            loudness.setScaleRange (lo, hi);
        };
        p.onLufsTargetChanged = [this] (float lufs)
        {
            spy.add ("lufsTarget", lufs);
            loudness.setRelativeReference (lufs);
        };
        p.onLufsResetOnPlayChanged = [this] (bool on)
        {
            spy.add ("lufsResetOnPlay", on);
            processor.resetLoudnessOnPlay = on;
        };
        p.onGoniometerModeChanged = [this] (GoniometerMode mode)
        {
            // Logged as the number of the mode, 0 for Lissajous and 1 for Polar, the same numbers
            // that the settings hold.
            spy.add ("goniometer", (int) mode);
            stereo.setGoniometerMode (mode);
        };
        p.showTab (PreferencePanel::metersTab);
        return p.getMetersTab();
    }

    /** What the editor fed the panels at start, from the settings. */
    void feedPanelsFromSettings()
    {
        // The locals start at the page's factory values and are then handed to the loads, which
        // put the stored values in their place.
        float lo = MetersTab::kDefaultScaleMin, hi = MetersTab::kDefaultScaleMax, target = MetersTab::kDefaultTarget;
        SettingsStore::loadLufsScale (lo, hi);
        SettingsStore::loadLufsTarget (target);
        loudness.setScaleRange (lo, hi);
        loudness.setRelativeReference (target);
        // Only a stored 1 means Polar. Any other number, such as the 7 used in a test below, shows
        // Lissajous.
        stereo.setGoniometerMode (SettingsStore::getGoniometerMode() == 1 ? GoniometerMode::Polar
                                                                          : GoniometerMode::Lissajous);
        processor.resetLoudnessOnPlay = SettingsStore::getLufsResetOnPlay();
    }

    // A missing key comes back as -999, which no test expects, so a value that was never written
    // fails the comparison instead of passing as a default.
    static double stored (const char* key)
    {
        auto access = SettingsStore::open();
        return access->getDoubleValue (key, -999.0);
    }

    // Built from the base fixture's processor, which as a base class member is constructed before
    // this panel and destroyed after it.
    LufsMeterPanel loudness { processor };
    StereoMeteringPanel stereo;
};

// Opening is a pure read. The settings file must hold the same text afterwards, even where a
// slider shows something other than the stored number, and no callback may fire.
TEST_F (MetersTabTest, OpensWithTheStoredValuesAndWritesNothing)
{
    struct Case
    {
        const char* name;
        std::function<void()> store;
        double min, max, target;
        bool resetOnPlay;
        const char* mode;
    };
    // A scale of -70 to -65 clamps to -60 and -54, the lowest value of each slider. A scale whose
    // minimum is above its maximum is not clamped but dropped as a whole for -15 to 2. A target of
    // -55 stops at -40, and mode 7 shows Lissajous.
    const Case cases[] = {
        { "nothing stored", [] {}, -15, 2, -7, false, "Lissajous" },
        { "a stored set",
          []
          {
              SettingsStore::setLufsScale (-30.0f, -3.0f);
              SettingsStore::setLufsTarget (-14.5f);
              SettingsStore::setLufsResetOnPlay (true);
              SettingsStore::setGoniometerMode (1);
          },
          -30, -3, -14.5, true, "Polar" },
        // Sliders clamp what lies outside their ranges; the span is not enforced.
        { "a scale below the ranges", [] { SettingsStore::setLufsScale (-70.0f, -65.0f); }, -60, -54, -7, false,
          "Lissajous" },
        { "an unordered scale and a target out of range",
          []
          {
              SettingsStore::setLufsScale (-10.0f, -20.0f);
              SettingsStore::setLufsTarget (-55.0f);
              SettingsStore::setGoniometerMode (7);
          },
          -15, 2, -40, false, "Lissajous" },
    };
    for (const auto& c : cases)
    {
        clearSettings();
        c.store();
        // Read after the case has stored its values and before the panel opens, so that any
        // difference later comes from opening.
        const auto before = SettingsStore::getSettingsFile().loadFileAsString();
        spy.events.clear();

        auto& t = openMeters();
        EXPECT_DOUBLE_EQ (t.getMinSlider().getValue(), c.min) << c.name;
        EXPECT_DOUBLE_EQ (t.getMaxSlider().getValue(), c.max) << c.name;
        EXPECT_DOUBLE_EQ (t.getTargetSlider().getValue(), c.target) << c.name;
        EXPECT_EQ (t.getResetOnPlayToggle().getToggleState(), c.resetOnPlay) << c.name;
        EXPECT_EQ (t.getModeBox().getText(), c.mode) << c.name;
        EXPECT_EQ (SettingsStore::getSettingsFile().loadFileAsString(), before) << c.name;
        EXPECT_TRUE (spy.events.empty()) << c.name;
        // Closes the panel before the next case empties and refills the settings, so no open page
        // is left with the old values.
        panel.reset();
    }
}

// The two scale ends keep at least 6 between them, and the end being dragged wins: the other one
// is pushed along, and both are stored.
TEST_F (MetersTabTest, EachControlStoresAtOnceAndChangesItsPanel)
{
    struct Case
    {
        const char* name;
        std::function<void (MetersTab&)> edit;
        std::vector<std::pair<const char*, double>> storedValues;
        std::function<bool()> panelsShowIt;
        std::string callback;
    };
    // Moving the minimum to 0 pushes the maximum from 2 to 6, logged as 0 + 6 = 6.00. Moving the
    // maximum to 10 leaves -15 alone and logs -5.00. The target snaps to half steps: -12.3 is 0.2
    // from -12.5 and 0.3 from -12.0, so -12.5 is what gets stored, shown and announced.
    const Case cases[] = {
        { "LUFS Min to 0 pushes LUFS Max to 6", [] (MetersTab& t) { move (t.getMinSlider(), 0.0); },
          { { "lufsScaleMin", 0 }, { "lufsScaleMax", 6 } },
          [this] { return loudness.getScaleMin() == 0.0f && loudness.getScaleMax() == 6.0f; }, "lufsScale:6.00" },
        { "LUFS Max to -54 pushes LUFS Min to -60", [] (MetersTab& t) { move (t.getMaxSlider(), -54.0); },
          { { "lufsScaleMin", -60 }, { "lufsScaleMax", -54 } },
          [this] { return loudness.getScaleMin() == -60.0f && loudness.getScaleMax() == -54.0f; },
          "lufsScale:-114.00" },
        { "LUFS Max to 10 leaves LUFS Min", [] (MetersTab& t) { move (t.getMaxSlider(), 10.0); },
          { { "lufsScaleMin", -15 }, { "lufsScaleMax", 10 } },
          [this] { return loudness.getScaleMin() == -15.0f && loudness.getScaleMax() == 10.0f; }, "lufsScale:-5.00" },
        { "LU Target in half steps", [] (MetersTab& t) { move (t.getTargetSlider(), -12.3); },
          { { "lufsTarget", -12.5 } }, [this] { return loudness.getTarget() == -12.5f; }, "lufsTarget:-12.50" },
        { "Goniometer Polar", [] (MetersTab& t) { choose (t.getModeBox(), MetersTab::kPolarId); },
          { { "goniometerMode", 1 } }, [this] { return stereo.getGoniometerMode() == GoniometerMode::Polar; },
          "goniometer:1" },
        { "Reset On Play", [] (MetersTab& t) { toggle (t.getResetOnPlayToggle()); }, { { "lufsResetOnPlay", 1 } },
          [this] { return processor.resetLoudnessOnPlay.load(); }, "lufsResetOnPlay:on" },
    };
    for (const auto& c : cases)
    {
        clearSettings();
        // The meters still hold the previous case's edit. Feeding them from the emptied settings
        // puts them back at the factory values, so a check cannot pass on an old state.
        feedPanelsFromSettings();
        spy.events.clear();
        auto& t = openMeters();
        c.edit (t);

        for (const auto& [key, value] : c.storedValues)
            EXPECT_DOUBLE_EQ (stored (key), value) << c.name << ": " << key;
        EXPECT_TRUE (c.panelsShowIt()) << c.name;
        // Exactly one event per edit, also where a push moves two sliders; a second one would mean
        // that the pushed slider had announced itself too.
        EXPECT_EQ (spy.events, std::vector<std::string> { c.callback }) << c.name;
        panel.reset();
    }
    // The target's text box says what it is.
    auto& t = openMeters();
    EXPECT_EQ (t.getTargetSlider().getTextFromValue (-12.5), "-12.5 LUFS");
}

// Nothing was changed before this reset, yet the keys are written and the callbacks fire. A reset
// therefore does not depend on the page noticing a difference, and the meters end up right even
// when they had drifted from the page.
TEST_F (MetersTabTest, ResetWritesAndAnnouncesEveryFactoryValueEvenWhenUnchanged)
{
    auto& t = openMeters();
    t.resetToDefaults();
    // The order is that of the cards: scale, target, reset on play, goniometer. The scale is again
    // the sum of its ends, -15 + 2.
    EXPECT_EQ (spy.events, (std::vector<std::string> { "lufsScale:-13.00", "lufsTarget:-7.00", "lufsResetOnPlay:off",
                                                       "goniometer:0" }));
    EXPECT_DOUBLE_EQ (stored ("lufsScaleMin"), -15.0);
    EXPECT_DOUBLE_EQ (stored ("lufsScaleMax"), 2.0);
    EXPECT_DOUBLE_EQ (stored ("lufsTarget"), -7.0);
    EXPECT_DOUBLE_EQ (stored ("lufsResetOnPlay"), 0.0);
    EXPECT_DOUBLE_EQ (stored ("goniometerMode"), 0.0);
}

TEST_F (MetersTabTest, ResetThenCancelPutsThePanelsBackAsAtOpening)
{
    // A target between two slider steps, which the slider can only show rounded.
    SettingsStore::setLufsScale (-40.0f, -10.0f);
    // The nearest step is -18.5, so a cancel that read the slider back would return -18.5 to the
    // meter. The opening value has to be kept apart from what the slider shows.
    SettingsStore::setLufsTarget (-18.3f);
    SettingsStore::setLufsResetOnPlay (true);
    SettingsStore::setGoniometerMode (1);
    // Opening the page does not feed the meters, so they must be brought to the stored values
    // first to have an opening state that cancel can return to.
    feedPanelsFromSettings();
    const auto opening = storedPanelKeys();

    auto& t = openMeters();
    panel->resetAll();
    // Checked between reset and cancel, to make sure that the meters really left their opening
    // values and the later checks prove something.
    EXPECT_FLOAT_EQ (loudness.getScaleMin(), -15.0f);
    EXPECT_EQ (stereo.getGoniometerMode(), GoniometerMode::Lissajous);
    EXPECT_FALSE (processor.resetLoudnessOnPlay.load());

    panel->cancel();
    EXPECT_FLOAT_EQ (loudness.getScaleMin(), -40.0f);
    EXPECT_FLOAT_EQ (loudness.getScaleMax(), -10.0f);
    EXPECT_FLOAT_EQ (loudness.getTarget(), -18.3f);
    EXPECT_EQ (stereo.getGoniometerMode(), GoniometerMode::Polar);
    EXPECT_TRUE (processor.resetLoudnessOnPlay.load());
    // The page is still open after the cancel, and its controls have to follow the restored values
    // too.
    EXPECT_DOUBLE_EQ (t.getMinSlider().getValue(), -40.0);
    EXPECT_EQ (t.getModeBox().getText(), "Polar");
    // "Reset" also stores the spectrum's analysis settings, which no page
    // edits and "Cancel" leaves; every key of the pages is as at opening.
    EXPECT_EQ (storedPanelKeys(), opening);
}

// A card is a title row and its control rows, each 30 high and 4 apart, with a margin of 8: two
// controls give 8 + 30 + 4 + 30 + 4 + 30 + 8 = 114, one gives 80. Cards follow each other at a
// distance of 4, hence 118, 202 and 286.
TEST_F (MetersTabTest, LaysOutFourCardsOfTitledRows)
{
    auto& t = openMeters();
    ASSERT_EQ (t.getBounds(), juce::Rectangle<int> (8, 78, 596, 464));
    const auto& cards = t.getCards();
    ASSERT_EQ (cards.size(), 4);
    EXPECT_EQ (cards[0], juce::Rectangle<int> (0, 0, 596, 114));
    EXPECT_EQ (cards[1], juce::Rectangle<int> (0, 118, 596, 80));
    EXPECT_EQ (cards[2], juce::Rectangle<int> (0, 202, 596, 80));
    EXPECT_EQ (cards[3], juce::Rectangle<int> (0, 286, 596, 80));

    EXPECT_EQ (t.getTitles()[0]->getBounds(), juce::Rectangle<int> (8, 8, 580, 30));
    EXPECT_EQ (t.getRowLabels()[0]->getBounds(), juce::Rectangle<int> (8, 42, 120, 30));
    // The control starts where the label column ends, 8 + 120 = 128, and runs to the right margin
    // at 588. In the later cards its top is the card's top plus 42, for instance 118 + 42 = 160.
    EXPECT_EQ (t.getMinSlider().getBounds(), juce::Rectangle<int> (128, 42, 460, 30));
    EXPECT_EQ (t.getMaxSlider().getBounds(), juce::Rectangle<int> (128, 76, 460, 30));
    EXPECT_EQ (t.getTargetSlider().getBounds(), juce::Rectangle<int> (128, 160, 460, 30));
    EXPECT_EQ (t.getModeBox().getBounds(), juce::Rectangle<int> (128, 244, 460, 30));
    EXPECT_EQ (t.getResetOnPlayToggle().getBounds(), juce::Rectangle<int> (128, 328, 460, 30));

    // The label column follows the text size.
    setTextScale (1.3f);
    // The page keeps its size, so no layout is triggered by itself; it is run by hand. The label
    // column then grows from 120 to 120 x 1.3 = 156.
    t.resized();
    EXPECT_EQ (t.getRowLabels()[4]->getWidth(), 156);
}

TEST_F (MetersTabTest, ThemedInThePalettesColours)
{
    // The theme is set before the panel opens, so the colours checked are those given to the
    // controls while the page is set up.
    setTheme (ThemePalette::kLight);
    auto& t = openMeters();
    for (auto* label : t.getRowLabels())
        EXPECT_EQ (label->findColour (juce::Label::textColourId), ThemePalette::textBright);
    for (auto* title : t.getTitles())
    {
        // Titles use the same colour as the row labels at an alpha of 0xcc, 204 of 255 or 80
        // percent.
        EXPECT_EQ (title->findColour (juce::Label::textColourId), ThemePalette::textBright.withAlpha ((juce::uint8) 0xcc));
        EXPECT_TRUE (title->getFont().isBold());
    }
    EXPECT_EQ (t.getModeBox().findColour (juce::ComboBox::backgroundColourId), ThemePalette::surface);
    EXPECT_EQ (t.getResetOnPlayToggle().findColour (juce::ToggleButton::tickColourId), ThemePalette::textBright);
    EXPECT_EQ (t.getTargetSlider().findColour (juce::Slider::textBoxTextColourId), ThemePalette::textBright);
}

} // namespace orvanta::test
