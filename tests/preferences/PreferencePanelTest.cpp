// The panel's frame, its layout rules, and what "Save", "Cancel" and "Reset"
// do to the views, the processor and the settings file.

#include "visualizers/SpectrumSettingsStore.h"
#include "preferences/PreferencePanel.h"

#include "editor/KeyboardShortcuts.h"
#include "editor/OrvantaAudioProcessorEditor.h"
#include "support/RenderHelpers.h"
#include "support/UiTestHelpers.h"
#include "preferences/PreferenceTestSupport.h"
#include "ui/Contrast.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace orvanta::test
{

namespace
{
/** Where the tab buttons must lie for a content width: the centred row of
    ideal widths, or seven equal widths when the labels do not fit. */
std::vector<juce::Rectangle<int>> expectedTabBounds (PreferencePanel& panel, int contentWidth)
{
    // The ideal widths come from the buttons themselves, as they depend on font and text size; the
    // function works out only the positions.
    int sum = 0;
    for (int i = 0; i < PreferencePanel::kNumTabs; ++i)
        sum += panel.getTabButton (i).getIdealWidth();

    std::vector<juce::Rectangle<int>> bounds;
    // 24 is six gaps at their minimum of 4. The row counts as fitting as long as the labels leave
    // at least that much.
    if (sum + 24 <= contentWidth)
    {
        // The spare width is shared among the six gaps but held between 4 and 8, and the rest goes
        // to both sides. With labels of 500 in 596, 96 / 6 = 16 is cut to 8, and the row starts at
        // 8 + (596 - 48 - 500) / 2 = 32.
        const int gap = juce::jlimit (4, 8, (contentWidth - sum) / 6);
        int x = 8 + (contentWidth - 6 * gap - sum) / 2;
        for (int i = 0; i < PreferencePanel::kNumTabs; ++i)
        {
            const int w = panel.getTabButton (i).getIdealWidth();
            bounds.emplace_back (x, 42, w, 28);
            x += w + gap;
        }
    }
    else
    {
        // The division rounds down, so a few pixels can stay free at the right: for 516 it is 492
        // / 7 = 70, and seven buttons with six gaps cover 514.
        const int w = (contentWidth - 24) / 7;
        for (int i = 0; i < PreferencePanel::kNumTabs; ++i)
            bounds.emplace_back (8 + i * (w + 4), 42, w, 28);
    }
    return bounds;
}
} // namespace

class PreferencePanelTest : public PreferencesTest
{
};

// The content is 24 narrower than the panel, 620 - 24 = 596, starting at 8 and ending at 604.
// Titles, tabs and pages are stacked above each other, with the tabs at 42 and the pages at 78.
TEST_F (PreferencePanelTest, LaysOutTitleTabsPagesAndActionsAt620By550)
{
    auto& p = openPanel();

    for (int i = 0; i < PreferencePanel::kNumTabs; ++i)
        EXPECT_EQ (p.getTab (i).getBounds(), juce::Rectangle<int> (8, 78, 596, 464)) << i;

    const auto tabs = expectedTabBounds (p, 596);
    for (int i = 0; i < PreferencePanel::kNumTabs; ++i)
        EXPECT_EQ (p.getTabButton (i).getBounds(), tabs[(size_t) i]) << PreferencePanel::getTabNames()[(size_t) i];
    // At the normal text size the labels fit: the row is centred, not stretched.
    EXPECT_NE (p.getTabButton (1).getWidth(), p.getTabButton (2).getWidth());

    // Save and Cancel have a fixed width of 74 with 4 between the buttons, 128 + 74 + 4 = 206, and
    // Reset takes all that is left up to 604.
    EXPECT_EQ (p.getSaveButton().getBounds(), juce::Rectangle<int> (128, 512, 74, 30));
    EXPECT_EQ (p.getCancelButton().getBounds(), juce::Rectangle<int> (206, 512, 74, 30));
    EXPECT_EQ (p.getResetButton().getBounds(), juce::Rectangle<int> (284, 512, 604 - 284, 30));
}

TEST_F (PreferencePanelTest, TabLabelsTooWideForTheRowGetSevenEqualWidths)
{
    struct Case
    {
        float textScale;
        int width;
    };
    // Two ways to run out of room: larger text in a slightly narrower panel, and normal text in a
    // much narrower one. Their content widths are 516 and 416, giving buttons 70 and 56 wide.
    for (const auto& c : { Case { 1.3f, 540 }, Case { 1.0f, 440 } })
    {
        // The text scale is set before the panel opens, because the ideal widths measured below
        // depend on it.
        setTextScale (c.textScale);
        auto& p = openPanel();
        p.setSize (c.width, 550);
        const int contentWidth = c.width - 24;

        int sum = 0;
        for (int i = 0; i < PreferencePanel::kNumTabs; ++i)
            sum += p.getTabButton (i).getIdealWidth();
        // Guards the test itself. If the labels did fit, the expected bounds would silently come
        // from the centred branch and the equal widths would go untested.
        ASSERT_GT (sum + 24, contentWidth) << "the case must not fit";

        const auto tabs = expectedTabBounds (p, contentWidth);
        for (int i = 0; i < PreferencePanel::kNumTabs; ++i)
            EXPECT_EQ (p.getTabButton (i).getBounds(), tabs[(size_t) i]) << c.textScale << " " << c.width;
    }
}

TEST_F (PreferencePanelTest, SevenTabsOneShownAtATimeEachWithItsCards)
{
    auto& p = openPanel();
    EXPECT_EQ (p.getCurrentTab(), 0);

    // The panel opens on tab 0, so going from the last tab down makes each click a real change;
    // going up, the first click would hit the tab already shown.
    for (int shown = PreferencePanel::kNumTabs - 1; shown >= 0; --shown)
    {
        click (p.getTabButton (shown), { 10.0f, 10.0f });
        EXPECT_EQ (p.getCurrentTab(), shown);
        // The other tabs are checked as well as the clicked one, so a page or button left on from
        // the previous click is noticed.
        for (int i = 0; i < PreferencePanel::kNumTabs; ++i)
        {
            EXPECT_EQ (p.getTab (i).isVisible(), i == shown) << "shown " << shown << " page " << i;
            EXPECT_EQ (p.getTabButton (i).getToggleState(), i == shown) << "shown " << shown << " button " << i;
        }
    }

    for (int i = 0; i < PreferencePanel::kNumTabs; ++i)
        EXPECT_FALSE (p.getTab (i).getCards().isEmpty()) << i;
}

// The action buttons must not keep a pressed state like the tab buttons do. Save reports that it
// has saved before it asks to be closed, Cancel only asks to be closed, and Reset does neither.
TEST_F (PreferencePanelTest, SaveCancelAndResetArePushButtonsFiringInOrder)
{
    struct Case
    {
        const char* name;
        std::function<juce::Button& (PreferencePanel&)> button;
        std::vector<std::string> panelEvents; // the panel's own: saved and close
    };
    const Case cases[] = {
        { "Save", [] (PreferencePanel& p) -> juce::Button& { return p.getSaveButton(); }, { "saved", "close" } },
        { "Cancel", [] (PreferencePanel& p) -> juce::Button& { return p.getCancelButton(); }, { "close" } },
        { "Reset", [] (PreferencePanel& p) -> juce::Button& { return p.getResetButton(); }, {} },
    };
    for (const auto& c : cases)
    {
        spy.events.clear();
        auto& p = openPanel();
        auto& button = c.button (p);
        EXPECT_FALSE (button.getClickingTogglesState()) << c.name;

        click (button, { 10.0f, 10.0f });
        EXPECT_FALSE (button.getToggleState()) << c.name;

        // The log also holds what the pages announce during a reset or a cancel. Only the panel's
        // own two events are picked out, in the order in which they came.
        std::vector<std::string> own;
        for (const auto& e : spy.events)
            if (e == "saved" || e == "close")
                own.push_back (e);
        EXPECT_EQ (own, c.panelEvents) << c.name;
    }
}

TEST_F (PreferencePanelTest, ResetFiresThePagesCallbacksInPageOrderAndStaysOpen)
{
    auto& p = openPanel();
    p.resetAll();
    // An exact match, so the list also shows that a reset neither saves nor closes: those two
    // events would appear here. The scale entry is the sum of its two ends, -15 + 2.
    const std::vector<std::string> expected {
        "followNyquist:on",      "traceColours",     "look",             "uiScale:1.00",
        "textScale:1.00",        "bandHints:on",     "piano:off",        "lufsScale:-13.00",
        "lufsTarget:-7.00",      "lufsResetOnPlay:off", "goniometer:0",  "highDpi:on",
        "softwareRenderer:off"
    };
    EXPECT_EQ (spy.events, expected);
}

// These three edits live in the views and the palette until Save writes them, which is why the
// keys are looked up both before and after.
TEST_F (PreferencePanelTest, SaveStoresTheSpectrumSettingsAndTheThemeThatThePagesKeepInMemory)
{
    auto& p = openPanel();
    move (p.getSpectrumTab().getMinDbSlider(), -70.0);
    choose (p.getLookTab().getFillBox(), 3);
    choose (p.getLookTab().getThemeBox(), 3); // Light
    EXPECT_EQ (storedText ("minDb"), "<absent>");
    EXPECT_EQ (storedText ("uiTheme"), "<absent>");

    p.save();
    EXPECT_DOUBLE_EQ (storedText ("minDb").getDoubleValue(), -70.0);
    // The file holds the value and not the item id: fill item 3 is stored as 2, and theme item 3
    // as 1.
    EXPECT_EQ (storedText ("fillMode"), "2");
    EXPECT_EQ (storedText ("uiTheme"), "1");
}

TEST_F (PreferencePanelTest, UiScale150PercentTellsTheEditorOneAndAHalfAndStaysOpen)
{
    auto& p = openPanel();
    p.showTab (PreferencePanel::displayTab);
    // Item 5 stands for 1.5. The log must hold this single event, so choosing a scale neither
    // closes the panel nor announces a changed look.
    choose (p.getLookTab().getUiScaleBox(), 5);
    EXPECT_EQ (p.getLookTab().getUiScaleBox().getText(), "150%");
    EXPECT_EQ (spy.events, (std::vector<std::string> { "uiScale:1.50" }));
    // The argument 1.0 differs from the expected 1.5, so the result has to come from the settings.
    EXPECT_FLOAT_EQ (SettingsStore::getUiScale (1.0f), 1.5f);
}

TEST_F (PreferencePanelTest, ANewThemeReachesTheButtonsOfThePanel)
{
    auto& p = openPanel();
    // A copy of the colour, taken before the theme changes, to compare against afterwards.
    const auto balanced = p.getSaveButton().textColour;
    choose (p.getLookTab().getThemeBox(), 3); // Light
    // The muted text of the Light theme, shaded until it reads on the pills.
    const auto light = readableOn (ThemePalette::textMuted, ThemePalette::controlBackground, ThemePalette::text);
    // Makes sure that the two themes give different button colours; otherwise the next checks
    // would pass on buttons that were never updated.
    EXPECT_NE (light, balanced);
    EXPECT_EQ (p.getTabButton (0).textColour, light);
    EXPECT_EQ (p.getSaveButton().textColour, light);
    EXPECT_EQ (p.getLookTab().getLabels()[0]->findColour (juce::Label::textColourId), ThemePalette::textBright);
}

TEST_F (PreferencePanelTest, TabsAndActionButtonsKeepTheirShapeAndReadInEveryTheme)
{
    auto& p = openPanel();
    // The pointers refer to buttons of the open panel, so the same panel is kept through all three
    // themes and is recoloured, not rebuilt.
    std::vector<std::pair<juce::String, PillButton*>> buttons { { "Save", &p.getSaveButton() },
                                                                { "Cancel", &p.getCancelButton() },
                                                                { "Reset", &p.getResetButton() } };
    for (int i = 0; i < PreferencePanel::kNumTabs; ++i)
        buttons.emplace_back (PreferencePanel::getTabNames()[(size_t) i], &p.getTabButton (i));

    for (int theme : { ThemePalette::kDark, ThemePalette::kLight, ThemePalette::kBalanced })
    {
        setTheme (theme);
        // The theme was set directly and not through the Theme box, so the notification that a
        // choice there would cause has to be run by hand for the buttons to take the new colours.
        p.onLookChanged();
        const auto image = renderThroughParent (p);
        for (const auto& [name, button] : buttons)
        {
            const auto b = button->getBounds();
            // The pill's top edge stands out from the panel around it.
            EXPECT_FALSE (coloursNear (image.getPixelAt (b.getCentreX(), b.getY()), ThemePalette::surface, 8))
                << name << " has no edge in theme " << theme;
            // Its label reads on its fill (left of the label, inside the edge).
            const auto fill = image.getPixelAt (b.getX() + 3, b.getCentreY());
            // Searches the inside of the button for the pixel that contrasts most with the fill,
            // which is the label. The 3 pixels taken off each side keep the edge out, as it could
            // reach the limit without a readable label.
            EXPECT_GE (highestContrast (image, b.reduced (3), fill), kMinTextContrast)
                << name << " in theme " << theme;
        }
    }
}

//==============================================================================
// "Cancel" returns every value of the three pages, shown and stored, to the
// state at opening, whatever happened in between.

class PreferenceCancelTest : public PreferencesTest
{
protected:
    /** A user who had changed a lot before opening the panel: stored and shown. */
    void SetUp() override
    {
        // The base fixture is set up first, since the rest of this function works on what it
        // provides. After that the order is stored values, live values and, last, the snapshots.
        PreferencesTest::SetUp();
        SettingsStore::setAnalyticsConsent (true);
        SettingsStore::setHighDpiSpectrum (false);
        SettingsStore::setSoftwareRenderer (true);
        // 1.1 lies between two items of the UI scale box, which can only show 100%. A cancel
        // therefore has to bring back the stored number, not the item shown.
        SettingsStore::setUiScale (1.1f);
        SettingsStore::setTextScale (1.15f);
        SettingsStore::setDisplayBrightness (0.7f);
        SettingsStore::setSplitView (true);
        SettingsStore::setSplitSpectrum (true);
        SettingsStore::setScopeDbCursor (false);
        SettingsStore::setBandHints (false);
        SettingsStore::setPianoKeyboard (true);
        SettingsStore::setUiTheme (ThemePalette::kLight);
        SettingsStore::KeyCodes keys {};
        // Gives each key its own code, A, B, C and so on, so that a lost or swapped entry would
        // show.
        for (int i = 0; i < SettingsStore::kNumKeyRemaps; ++i)
            keys[(size_t) i] = 'A' + i;
        SettingsStore::saveKeyRemaps (keys);

        // The palette, the views and the processor are brought in line with the settings above, as
        // they would be in an editor that had loaded them.
        setTheme (ThemePalette::kLight);
        setTextScale (1.15f);
        spectrum.setDbRange (-80.0f, -6.0f);
        spectrum.setFrequencyRange (30.0f, 18000.0f);
        spectrum.setFollowNyquist (false);
        spectrum.setFrequencyScale (1);
        spectrum.setInterpolation (true);
        spectrum.setCurveSimplify (true);
        spectrum.setFillMode (1);
        spectrum.setShowTooltip (false);
        spectrum.setBrightness (0.7f);
        spectrum.setSplitView (true);
        scope.setSplitView (true);
        scope.setDbCursorEnabled (false);
        scope.setBrightness (0.7f);
        auto* length = processor.getParameters().getParameter (ParameterIDs::transientLength);
        // The parameter takes values from 0 to 1, so 4.5 is converted through its own range first.
        length->setValueNotifyingHost (length->convertTo0to1 (4.5f));
        // Writes the analysis settings too, so the opening file has values for keys that a reset
        // overwrites.
        SpectrumSettingsStore::save (spectrum);

        // Both snapshots must come after everything above; a value changed later would be compared
        // against the wrong opening state.
        openingFile = storedPanelKeys();
        openingLive = liveValues();
    }

    /** What the views, the processor, the palette and the last callbacks show. */
    std::map<std::string, std::string> liveValues()
    {
        // Everything becomes text with three decimals, so numbers and switches fit in one map and
        // tiny float differences do not matter. A switch reads 1.000 or 0.000.
        const auto text = [] (double v) { return juce::String (v, 3).toStdString(); };
        return {
            { "minDb", text (spectrum.getMinDb()) },
            { "maxDb", text (spectrum.getMaxDb()) },
            { "minFreq", text (spectrum.getMinFrequency()) },
            { "maxFreq", text (spectrum.getMaxFrequency()) },
            { "followNyquist", text (spectrum.getFollowNyquist()) },
            { "frequencyScale", text (spectrum.getFrequencyScale()) },
            { "interpolation", text (spectrum.getInterpolation()) },
            { "curveSimplify", text (spectrum.getCurveSimplify()) },
            { "fillMode", text (spectrum.getFillMode()) },
            { "showTooltip", text (spectrum.getShowTooltip()) },
            { "brightness", text (spectrum.getBrightness()) },
            { "splitSpectrum", text (spectrum.isSplitView()) },
            { "scopeSplit", text (scope.isSplitView()) },
            { "scopeDbCursor", text (scope.isDbCursorEnabled()) },
            { "scopeBrightness", text (scope.getBrightness()) },
            { "transientLength", text (transientLength()) },
            { "theme", text (ThemePalette::themeIndex) },
            { "textScale", text (ThemePalette::textScale) },
            // What the editor was last told, or nothing when it was never told.
            { "uiScaleCallback", spy.last ("uiScale") },
            { "textScaleCallback", spy.last ("textScale") },
            { "bandHintsCallback", spy.last ("bandHints") },
            { "pianoCallback", spy.last ("piano") },
            { "highDpiCallback", spy.last ("highDpi") },
            { "rendererCallback", spy.last ("softwareRenderer") },
            { "followNyquistCallback", spy.last ("followNyquist") },
        };
    }

    /** Every control of the three pages moved away from its opening value. */
    void editEverything (PreferencePanel& p)
    {
        auto& a = p.getSpectrumTab();
        move (a.getMinDbSlider(), -100.0);
        move (a.getMaxDbSlider(), 6.0);
        move (a.getMinHzSlider(), 50.0);
        move (a.getMaxHzSlider(), 12000.0);
        toggle (a.getNyquistToggle());
        choose (a.getFrequencyScaleBox(), 1);
        toggle (a.getInterpolationToggle());
        toggle (a.getSimplifyToggle());
        move (a.getTransientSlider(), 8.0);

        auto& d = p.getLookTab();
        // The items are picked to differ from the state made in SetUp: Dark instead of Light, 150%
        // instead of 1.1, 130% instead of 1.15 and fill mode 2 instead of 1.
        choose (d.getThemeBox(), 2);
        choose (d.getUiScaleBox(), 5);
        choose (d.getTextSizeBox(), 3);
        move (d.getBrightnessSlider(), 1.6);
        choose (d.getFillBox(), 3);
        // Flipping works without knowing the opening states, but it also means that a second run
        // flips back. In the scenario that edits twice, the reset in between gives the second run
        // a new starting point.
        for (auto* t : { &d.getTooltipToggle(), &d.getBandHintsToggle(), &d.getPianoToggle(), &d.getSplitScopeToggle(),
                         &d.getDbCursorToggle(), &d.getSplitSpectrumToggle() })
            toggle (*t);

        auto& s = p.getSystemTab();
        choose (s.getAnalyticsBox(), SystemTab::kOffId);
        choose (s.getHighDpiBox(), SystemTab::kOnId);
    }

    // Compares three things: what is shown, what the editor was last told, and what is stored. The
    // scenario name goes into each message, because several scenarios share this function.
    void expectAsAtOpening (const char* scenario)
    {
        const auto live = liveValues();
        for (const auto& [name, value] : openingLive)
            if (name.find ("Callback") == std::string::npos)
                EXPECT_EQ (live.at (name), value) << scenario << ": " << name;

        // The editor's side: every callback that was fired ends on the opening value.
        const std::map<std::string, std::string> toldLast {
            { "uiScaleCallback", "uiScale:1.10" },   { "textScaleCallback", "textScale:1.15" },
            { "bandHintsCallback", "bandHints:off" }, { "pianoCallback", "piano:on" },
            { "highDpiCallback", "highDpi:off" },     { "rendererCallback", "softwareRenderer:on" },
            { "followNyquistCallback", "followNyquist:off" },
        };
        // A callback that never fired is fine, since the editor then still has the opening value.
        // One that did fire must end on it: after an edit has sent 1.50 for the UI scale, cancel
        // has to send 1.10.
        for (const auto& [name, value] : toldLast)
            if (! live.at (name).empty())
                EXPECT_EQ (live.at (name), value) << scenario << ": " << name;

        const auto file = storedPanelKeys();
        // Goes through the keys of the opening snapshot. A key missing from the later one makes
        // at() throw, so it cannot pass unnoticed.
        for (const auto& [key, text] : openingFile)
            EXPECT_EQ (file.at (key), text) << scenario << ": stored " << key;
    }

    // Filled once in SetUp and not changed afterwards, so each scenario is measured against the
    // same opening state.
    std::map<juce::String, juce::String> openingFile;
    std::map<std::string, std::string> openingLive;
};

TEST_F (PreferenceCancelTest, PutsBackWhatIsShownAndWhatIsStored)
{
    struct Case
    {
        const char* name;
        std::function<void (PreferencePanel&)> before;
    };
    // The last scenario checks that a reset does not become the new state to return to: cancel
    // still goes back to the opening values and not to the factory ones.
    const Case cases[] = {
        { "nothing changed", [] (PreferencePanel&) {} },
        { "every control edited", [this] (PreferencePanel& p) { editEverything (p); } },
        { "reset", [] (PreferencePanel& p) { p.resetAll(); } },
        { "edited, then reset, then edited again",
          [this] (PreferencePanel& p)
          {
              editEverything (p);
              p.resetAll();
              editEverything (p);
          } },
    };
    for (const auto& c : cases)
    {
        // The events of the previous scenario are dropped, so the check of what was last told sees
        // this one alone. The views and settings are not set up again; each scenario starts from
        // what the cancel before it restored.
        spy.events.clear();
        auto& p = openPanel();
        c.before (p);
        p.cancel();
        EXPECT_EQ (spy.last ("close"), "close") << c.name;
        expectAsAtOpening (c.name);
        panel.reset();
    }
}

TEST_F (PreferenceCancelTest, ACancelThatChangedNothingTellsTheHostNothing)
{
    // Counts the parameter changes that a host would be told about. Both functions have to be
    // overridden because they are pure virtual in the listener.
    struct CountingListener : juce::AudioProcessorListener
    {
        int changes = 0;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    } listener;

    auto& p = openPanel();
    // Added after the panel has opened and before the cancel, so the count covers the cancel
    // alone.
    processor.addListener (&listener);
    p.cancel();
    EXPECT_EQ (listener.changes, 0);
    EXPECT_EQ (spy.last ("uiScale"), "");
    EXPECT_EQ (spy.last ("textScale"), "");
    // The listener is a local while the processor belongs to the fixture, so it has to be taken
    // off before it goes out of scope.
    processor.removeListener (&listener);
}

TEST_F (PreferenceCancelTest, ResetThenCancelLeavesTheNextEditorWithTheUsersSettingsAndKeys)
{
    SettingsStore::KeyCodes openingKeys {};
    // Read back from the settings before the panel opens, to have the user's keys for comparison
    // at the end.
    SettingsStore::loadKeyRemaps (openingKeys);

    auto& p = openPanel();
    p.resetAll();
    // What the Keys page's reset stores.
    SettingsStore::saveKeyRemaps (KeyboardShortcuts::kDefaultKeys);
    p.cancel();
    panel.reset();

    // The next start: the editor reads the settings afresh.
    setTheme (ThemePalette::kBalanced);
    setTextScale (1.0f);
    // The caller owns the editor that the processor creates, so it is put in a unique_ptr straight
    // away.
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    auto* orvantaEditor = dynamic_cast<OrvantaAudioProcessorEditor*> (editor.get());
    ASSERT_NE (orvantaEditor, nullptr);
    auto& shown = orvantaEditor->getSpectrumAnalyzer();

    // The palette, the editor's analyzer and the store are all looked at, so a value that was
    // stored correctly but not loaded would show too.
    EXPECT_EQ (ThemePalette::themeIndex, ThemePalette::kLight);
    EXPECT_FLOAT_EQ (ThemePalette::textScale, 1.15f);
    EXPECT_FLOAT_EQ (shown.getMinDb(), -80.0f);
    EXPECT_FLOAT_EQ (shown.getMaxDb(), -6.0f);
    EXPECT_FLOAT_EQ (shown.getMinFrequency(), 30.0f);
    EXPECT_FLOAT_EQ (shown.getMaxFrequency(), 18000.0f);
    EXPECT_FALSE (shown.getFollowNyquist());
    EXPECT_EQ (shown.getFrequencyScale(), 1);
    EXPECT_EQ (shown.getFillMode(), 1);
    EXPECT_FALSE (shown.getShowTooltip());
    EXPECT_FALSE (shown.getBandHints());
    EXPECT_TRUE (shown.getPianoKeyboard());
    EXPECT_FLOAT_EQ (SettingsStore::getUiScale (1.0f), 1.1f);
    EXPECT_FLOAT_EQ (SettingsStore::getDisplayBrightness(), 0.7f);
    EXPECT_TRUE (SettingsStore::getAnalyticsConsent());
    EXPECT_FALSE (SettingsStore::getHighDpiSpectrum());
    EXPECT_TRUE (SettingsStore::getSoftwareRenderer());

    SettingsStore::KeyCodes keys {};
    SettingsStore::loadKeyRemaps (keys);
    EXPECT_EQ (keys, openingKeys);

    // The processor still points to the editor as its active one. It has to be told to forget it
    // before the unique_ptr deletes the editor at the end of the test.
    processor.editorBeingDeleted (editor.get());
}

//==============================================================================
TEST_F (PreferencePanelTest, ResetStoresEveryPagesFactoryValues)
{
    // Far from the factory values, so that every key must be written.
    SettingsStore::setAnalyticsConsent (true);
    SettingsStore::setUiScale (2.0f);
    SettingsStore::setBandHints (false);
    // Changed in the view alone and not in the file. The reset must set the view back and also
    // write the keys, without a Save.
    spectrum.setDbRange (-50.0f, 0.0f);
    spectrum.setFillMode (2);
    setTheme (ThemePalette::kDark);

    openPanel().resetAll();

    struct Case
    {
        const char* key;
        double expected;
    };
    // Switches are stored as 0 or 1 and can be read as numbers like the rest. Theme 2 is Balanced.
    const Case cases[] = {
        { "uiTheme", 2 },        { "uiScale", 1.0 },        { "textScale", 1.0 },      { "displayBrightness", 1.0 },
        { "splitView", 0 },      { "splitSpectrum", 0 },    { "scopeDbCursor", 1 },    { "bandHints", 1 },
        { "pianoKeyboard", 0 },  { "analyticsConsent", 0 }, { "highDpiSpectrum", 1 },  { "softwareRenderer", 0 },
        { "minDb", -90 },        { "maxDb", 3 },            { "minFreq", 20 },         { "maxFreq", 20000 },
        { "followNyquist", 1 },  { "fillMode", 0 },         { "showTooltip", 1 },      { "interpolation", 0 },
        { "curveSimplify", 0 },  { "frequencyScale", 0 },
    };
    // Opened after the reset, so that the lookups see what it has written.
    auto access = SettingsStore::open();
    for (const auto& c : cases)
    {
        // Several expected values are 0, which is also what a lookup of a missing key returns.
        // Without this check those rows would pass even if the reset had written nothing.
        ASSERT_TRUE (access->containsKey (c.key)) << c.key;
        EXPECT_DOUBLE_EQ (access->getDoubleValue (c.key), c.expected) << c.key;
    }
}

} // namespace orvanta::test
