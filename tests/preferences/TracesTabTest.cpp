// The Traces page: each colour on the spectrum, the oscilloscope and the
// editor; colours per theme; the stacking drag; revert and reset.

#include "preferences/TracesTab.h"

#include "preferences/PreferenceTestSupport.h"
#include "support/UiTestHelpers.h"
#include "visualizers/SpectrumSettingsStore.h"

#include <gtest/gtest.h>

namespace orvanta::test
{

namespace
{
// Same order as spectrumColours(), the swatches and getThemeTraceColours(): index i means the same
// trace in all of them. The settings key is the stem, an underscore and the theme's index, for
// example sideColour_1 for light.
constexpr const char* kColourStems[] = { "midColour", "sideColour", "refMidColour", "refSideColour" };

std::array<juce::Colour, 4> spectrumColours (const SpectrumAnalyzer& s)
{
    return { s.getMidColour(), s.getSideColour(), s.getRefMidColour(), s.getRefSideColour() };
}

// Gives the vertical middle of a row in the stacking list, so that a mouse event lands well inside
// it.
float rowY (int row)
{
    return (float) (CurveOrderPanel::kMargin + CurveOrderPanel::kRowPitch * row + CurveOrderPanel::kRowHeight / 2);
}
} // namespace

class TracesTabTest : public PreferencesTest
{
protected:
    TracesTab& tracesPage()
    {
        auto& p = openPanel();
        p.showTab (PreferencePanel::tracesTab);
        return p.getTracesTab();
    }

    /** What a user's drag of one row to another does. */
    static void dragRow (CurveOrderPanel& list, int from, int to)
    {
        list.mouseDown (makeMouseEvent (list, { 50.0f, rowY (from) }));
        list.mouseDrag (makeMouseEvent (list, { 50.0f, rowY (to) }));
        list.mouseUp (makeMouseEvent (list, { 50.0f, rowY (to) }));
    }

    int traceColourCallbacks() const
    {
        return (int) std::count (spy.events.begin(), spy.events.end(), "traceColours");
    }
};

TEST_F (TracesTabTest, EachSwatchSetsItsColourOnTheSpectrumTheScopeAndTellsTheEditor)
{
    auto& tab = tracesPage();
    const juce::Colour picked (0xff123456);
    for (int i = 0; i < TracesTab::kNumColours; ++i)
    {
        // Expected is the current set with entry i replaced, so a swatch wired to the wrong trace,
        // or to two of them, fails.
        auto expected = spectrumColours (spectrum);
        expected[(size_t) i] = picked;
        const int before = traceColourCallbacks();

        // What the swatch passes on for every colour its picker reports.
        tab.getSwatch (i).onColourChanged (picked);

        EXPECT_EQ (spectrumColours (spectrum), expected) << i;
        EXPECT_EQ (traceColourCallbacks(), before + 1) << i;
        // The scope takes two of the four colours, and the spectrum's reload at the end of the
        // loop does not reach it. These checks therefore also require that a reference swatch
        // hands the scope the spectrum's current mid and side colours.
        EXPECT_EQ (scope.getPrimaryColour(), spectrum.getMidColour()) << i;
        EXPECT_EQ (scope.getSecondaryColour(), spectrum.getSideColour()) << i;
        EXPECT_EQ (storedText (juce::String (kColourStems[i]) + "_2"), "<absent>") << "nothing stored before Save";
        spectrum.refreshThemeColours();
    }
}

TEST_F (TracesTabTest, ColoursAreStoredPerThemeAndResetRemovesThoseOfEveryTheme)
{
    // Light: a chosen secondary colour, stored by Save under the light key.
    setTheme (ThemePalette::kLight);
    spectrum.refreshThemeColours();
    auto& tab = tracesPage();
    tab.getSwatch (1).onColourChanged (juce::Colour (0xff00aa00));
    panel->save();
    // A colour is stored as a signed 32-bit number: 0xff00aa00 becomes -16733696, because the full
    // alpha byte sets the sign bit.
    EXPECT_EQ (storedText ("sideColour_1"), juce::String ((int) 0xff00aa00));
    EXPECT_EQ (storedText ("midColour_1"), "<absent>") << "a default colour leaves no key";

    // Dark shows its own default secondary; the light choice stays stored.
    setTheme (ThemePalette::kDark);
    // The secondary trace has one key per theme: dark finds none and falls back on its palette,
    // and returning to light finds sideColour_1 again.
    spectrum.refreshThemeColours();
    EXPECT_EQ (spectrum.getSideColour(), ThemePalette::secondary);
    setTheme (ThemePalette::kLight);
    spectrum.refreshThemeColours();
    EXPECT_EQ (spectrum.getSideColour(), juce::Colour (0xff00aa00));

    // Keys of all three themes, then Reset in the light theme.
    {
        // Twelve keys, four stems in three themes, plus one that the page does not own: clearing
        // the whole file instead of removing keys by name would lose it. The braces end the access
        // before the page is opened.
        auto access = SettingsStore::open();
        for (int theme = 0; theme < 3; ++theme)
            for (auto* stem : kColourStems)
                access->setValue (juce::String (stem) + "_" + juce::String (theme), (int) 0xff102030);
        access->setValue ("unrelated", "kept");
    }
    auto& again = tracesPage();
    spy.events.clear();
    again.resetToDefaults();

    for (int theme = 0; theme < 3; ++theme)
        for (auto* stem : kColourStems)
            EXPECT_EQ (storedText (juce::String (stem) + "_" + juce::String (theme)), "<absent>") << stem << theme;
    EXPECT_EQ (storedText ("unrelated"), "kept");
    const std::array<juce::Colour, 4> light { ThemePalette::primary, ThemePalette::secondary,
                                              ThemePalette::referenceMid, ThemePalette::referenceSide };
    EXPECT_EQ (light, getThemeTraceColours (ThemePalette::kLight));
    EXPECT_EQ (spectrumColours (spectrum), light);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (again.getSwatch (i).colour, light[(size_t) i]) << i;
    EXPECT_EQ (scope.getSecondaryColour(), light[1]);
    // One callback for the whole reset, not one for each colour.
    EXPECT_EQ (traceColourCallbacks(), 1);
}

// A look change makes the editor's spectrum reload its theme's palette and
// stored colours; a colour picked and not yet saved must survive it.
TEST_F (TracesTabTest, APickedColourSurvivesALookChangeInTheEditorUntilSave)
{
    const juce::Colour picked (0xff112233);
    const auto pickedText = juce::String ((int) picked.getARGB());
    // Item ids of the look tab's boxes, not theme indices: Balanced is item 1 there, yet its
    // colour keys end in _2.
    constexpr int kBalancedId = 1, kDarkId = 2, kTextSize115Id = 2;

    struct Case
    {
        const char* name;
        std::function<void (LookTab&)> change;
        // What the spectrum's secondary trace shows after the change.
        juce::Colour shownAfter;
        // Stored by Save: the key of the theme picked in, and of the theme shown.
        int themeSaved;
    };
    const Case cases[] = {
        { "text size", [&] (LookTab& d) { choose (d.getTextSizeBox(), kTextSize115Id); }, picked, ThemePalette::kBalanced },
        { "theme away and back",
          [&] (LookTab& d)
          {
              choose (d.getThemeBox(), kDarkId);
              choose (d.getThemeBox(), kBalancedId);
          },
          picked, ThemePalette::kBalanced },
        { "another theme", [&] (LookTab& d) { choose (d.getThemeBox(), kDarkId); },
          getThemeTraceColours (ThemePalette::kDark)[1], ThemePalette::kDark },
    };
    for (const auto& c : cases)
    {
        // Theme and text scale are shared state, and a case may leave dark or the larger text
        // behind, so both are put back before the next editor is built.
        clearSettings();
        setTheme (ThemePalette::kBalanced);
        setTextScale (1.0f);
        // A real editor is needed here, because its own look-changed callback does the reload that
        // could wipe the pick.
        EditorInstance instance;
        ASSERT_NE (instance.editor, nullptr);
        auto& shown = instance.editor->getSpectrumAnalyzer();
        auto& p = instance.openSettings();
        auto& swatch = p.getTracesTab().getSwatch (1);

        swatch.onColourChanged (picked);
        c.change (p.getLookTab());
        EXPECT_EQ (shown.getSideColour(), c.shownAfter) << c.name;
        EXPECT_EQ (swatch.colour, c.shownAfter) << c.name;

        p.getSaveButton().onClick();
        EXPECT_EQ (shown.getSideColour(), c.shownAfter) << c.name;
        EXPECT_EQ (storedText ("sideColour_2"), pickedText) << c.name << ": kept for the theme picked in";
        // Save has to write the pick under the Balanced key even while dark is shown, and must
        // copy neither the pick nor dark's default to the dark key. In the other cases both keys
        // are the same one, so there is nothing more to check.
        if (c.themeSaved != ThemePalette::kBalanced)
            EXPECT_EQ (storedText ("sideColour_" + juce::String (c.themeSaved)), "<absent>")
                << c.name << ": the theme shown keeps its own colour";
    }
}

TEST_F (TracesTabTest, TheStackingDragIsStoredAndDrawnByTheSpectrumAndTheScope)
{
    spectrum.setBounds (0, 0, 862, 450);
    auto& tab = tracesPage();
    auto* list = tab.getCurveOrderPanel();
    ASSERT_NE (list, nullptr);
    ASSERT_TRUE (list->isVisible());
    EXPECT_GT (list->getHeight(), 3 * CurveOrderPanel::kRowPitch) << "three rows fit";

    // Painting once gives the spectrum an up-to-date curve image. Without that, the dirty flag
    // after the drag would not prove that the new order causes a redraw.
    juce::Image image (juce::Image::ARGB, 862, 450, true);
    {
        juce::Graphics g (image);
        spectrum.paintEntireComponent (g, false);
    }
    ASSERT_FALSE (spectrum.isCurveImageDirty());

    // The list shows the top curve first, the draw order starts at the bottom: the rows are its
    // first three entries reversed. The default 1,2,0 shows as 0,2,1; moving row 2 above row 1
    // makes that 0,1,2, which is drawn as 2,1,0. Entries 3 and 4 have no row and keep their
    // places.
    dragRow (*list, 2, 1); // rows Ghost, Primary, Secondary: Primary now over Secondary
    EXPECT_EQ (spectrum.getCurveDrawOrder().order, (std::vector<int> { 2, 1, 0, 3, 4 }));
    EXPECT_EQ (storedText ("curveDrawOrder"), "2,1,0,3,4");
    EXPECT_TRUE (spectrum.isCurveImageDirty());
    EXPECT_EQ (scope.drawOrder, (std::vector<int> { 2, 1, 0 }));

    // A scope built afterwards reads the same trace order from the settings.
    OscilloscopeView next;
    EXPECT_EQ (next.drawOrder, (std::vector<int> { 2, 1, 0 }));

    // Reset puts the stacking back to its default everywhere.
    tab.resetToDefaults();
    EXPECT_EQ (spectrum.getCurveDrawOrder().order, CurveDrawOrder::defaultOrder());
    // The default order is written out, whereas a reset colour has its key removed.
    EXPECT_EQ (storedText ("curveDrawOrder"), "1,2,0,3,4");
    EXPECT_EQ (scope.drawOrder, (std::vector<int> { 1, 2, 0 }));
    EXPECT_EQ (list->getRows(), (std::vector<int> { 0, 2, 1 }));
}

TEST_F (TracesTabTest, RevertRestoresTheOpeningColoursAndStackingWithOneCallback)
{
    auto& tab = tracesPage();
    const auto opening = spectrumColours (spectrum);
    tab.getSwatch (1).onColourChanged (juce::Colour (0xff00ff00));
    tab.getSwatch (3).onColourChanged (juce::Colour (0xff0000ff));
    dragRow (*tab.getCurveOrderPanel(), 2, 0);
    // Two picks and a drag have filled the spy; from here it holds the revert's events alone, so
    // the count of 1 covers both colours together.
    spy.events.clear();

    tab.revertChanges();
    EXPECT_EQ (spectrumColours (spectrum), opening);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (tab.getSwatch (i).colour, opening[(size_t) i]);
    EXPECT_EQ (scope.getSecondaryColour(), opening[1]);
    EXPECT_EQ (traceColourCallbacks(), 1);
    EXPECT_EQ (spectrum.getCurveDrawOrder().order, CurveDrawOrder::defaultOrder());
    EXPECT_EQ (scope.drawOrder, (std::vector<int> { 1, 2, 0 }));
    EXPECT_EQ (tab.getCurveOrderPanel()->getRows(), (std::vector<int> { 0, 2, 1 }));
}

TEST_F (TracesTabTest, WithoutASpectrumThereIsNoStackingListAndResetOnlyResetsColours)
{
    std::function<void()> callback;
    // The first argument still supplies the trace colours; the null pointers leave the page
    // without a stacking list and without a scope.
    TracesTab tab (&spectrum, &callback, nullptr, nullptr);
    tab.setSize (596, 464);
    EXPECT_EQ (tab.getCurveOrderPanel(), nullptr);
    // A non-default order, so that the check below shows whether the reset touched it.
    writeCurveDrawOrderSetting ("2,0,1,3,4");
    tab.getSwatch (0).onColourChanged (juce::Colour (0xff808080)); // an empty callback is skipped
    tab.resetToDefaults();
    EXPECT_EQ (spectrum.getMidColour(), ThemePalette::primary);
    EXPECT_EQ (storedText ("curveDrawOrder"), "2,0,1,3,4");
    tab.revertChanges();
}

TEST_F (TracesTabTest, TwoCardsWithScaledLabelsAndThemedTitles)
{
    setTextScale (1.3f);
    auto& tab = tracesPage();
    tab.applyTheme();
    tab.resized();
    ASSERT_EQ (tab.getCards().size(), 2);
    // Padding 8, title 30, gap 4, four rows of 30 with 4 between them and padding 8 make 182. The
    // second card begins 8 lower, at 190, and takes what is left of 464 except the bottom 38,
    // which is 236.
    EXPECT_EQ (tab.getCards()[0], juce::Rectangle<int> (0, 0, 596, 182));
    EXPECT_EQ (tab.getCards()[1], juce::Rectangle<int> (0, 190, 596, 464 - 190 - 38));
    EXPECT_EQ (tab.getColoursTitle().getBounds(), juce::Rectangle<int> (8, 8, 580, 30));
    for (int i = 0; i < 4; ++i)
    {
        // Rows begin at 42 and step by 34; the last one ends at 144 + 30 = 174, 8 above the card's
        // edge. The label column is 120 * 1.3 = 156 wide.
        EXPECT_EQ (tab.getRowLabel (i).getBounds(), juce::Rectangle<int> (8, 8 + 30 + 4 + 34 * i, 156, 30)) << i;
        EXPECT_EQ (tab.getSwatch (i).getBounds(), juce::Rectangle<int> (164, 42 + 34 * i, 424, 30)) << i;
        EXPECT_EQ (tab.getRowLabel (i).getJustificationType(), juce::Justification::centredRight);
    }
    EXPECT_EQ (tab.getStackingTitle().getBounds(), juce::Rectangle<int> (8, 198, 580, 30));
    // The list fills the card below its title: from 198 + 30 + 4 = 232 down to 190 + 236 - 8 =
    // 418, so it is 186 high.
    EXPECT_EQ (tab.getCurveOrderPanel()->getBounds(), juce::Rectangle<int> (8, 232, 580, 190 + 236 - 8 - 232));
    EXPECT_EQ (tab.getColoursTitle().findColour (juce::Label::textColourId),
               ThemePalette::textBright.withAlpha ((juce::uint8) 0xcc));
    EXPECT_TRUE (tab.getColoursTitle().getFont().isBold());
    EXPECT_EQ (tab.getRowLabel (0).findColour (juce::Label::textColourId), ThemePalette::textBright);
}

} // namespace orvanta::test

//==============================================================================
// Cancel after edits in the Traces and Guidelines pages: the settings file is
// byte for byte as at opening, and the views show the opening state again.

namespace orvanta::test
{

// Adds a settings file with a known starting state to the Traces fixture, and views loaded from
// it. The stacking and several colours are not the defaults, so that restoring the opening state
// cannot be mistaken for a reset.
class TracesAndGuidelinesCancelTest : public TracesTabTest
{
protected:
    void SetUp() override
    {
        TracesTabTest::SetUp();
        SettingsStore::setUiTheme (ThemePalette::kLight);
        setTheme (ThemePalette::kLight);
        {
            auto access = SettingsStore::open();
            // One unrelated key goes in before the panel's keys and one after them; a byte
            // comparison also notices a key put back in another place. The colours belong to three
            // themes while light is shown, and those of the other two must survive as well.
            access->setValue ("aKeyBefore", "first");
            access->setValue ("midColour_0", (int) 0xff010203);
            access->setValue ("sideColour_1", (int) 0xff040506);
            access->setValue ("refSideColour_2", (int) 0xff070809);
        }
        spectrum.setLineCount (5);
        spectrum.setLineEnabled (1, true);
        spectrum.setLineLabel (4, "Mine");
        SpectrumSettingsStore::save (spectrum);
        writeCurveDrawOrderSetting ("0,1,2,3,4");
        SettingsStore::setUiScale (1.25f);
        {
            auto access = SettingsStore::open();
            access->setValue ("aKeyAfter", "last");
        }

        // What the editor does at start.
        SpectrumSettingsStore::load (spectrum);
        // The stored colours are read here, so this has to come after the writes above and before
        // the scope copies the two trace colours.
        spectrum.refreshThemeColours();
        spectrum.getCurveDrawOrder().load();
        scope.loadDrawOrder();
        scope.setTraceColours (spectrum.getMidColour(), spectrum.getSideColour());

        openingBytes = SettingsStore::getSettingsFile().loadFileAsString();
        openingColours = spectrumColours (spectrum);
        openingLines = lines();
    }

    // Turns each guide line into one string, so comparing the vectors covers number, order, label,
    // slope, anchor, colour and switch.
    std::vector<juce::String> lines() const
    {
        std::vector<juce::String> result;
        for (int i = 0; i < spectrum.getLineCount(); ++i)
            result.push_back (spectrum.getLineLabel (i) + "|" + juce::String (spectrum.getLineSlope (i)) + "|"
                              + juce::String (spectrum.getLineAnchorDb (i)) + "|"
                              + spectrum.getLineColour (i).toString() + "|"
                              + juce::String ((int) spectrum.isLineEnabled (i)));
        return result;
    }

    /** A panel whose look-changed callback does what the editor's does: the
        views take the theme's colours and the stored trace colours. */
    PreferencePanel& openPanelAsTheEditorDoes()
    {
        // Replaces the panel of the case before. The callback refreshes the colours first and then
        // copies them to the scope; the other way round the scope would keep the old theme's.
        panel = std::make_unique<PreferencePanel> (&spectrum, processor.getParameters(), &spectrum, &scope,
                                                   [this]
                                                   {
                                                       spectrum.refreshThemeColours();
                                                       scope.setTraceColours (spectrum.getMidColour(),
                                                                              spectrum.getSideColour());
                                                   });
        spy.attach (*panel);
        panel->setSize (620, 550);
        return *panel;
    }

    void editTraces (PreferencePanel& p)
    {
        auto& tab = p.getTracesTab();
        tab.getSwatch (0).onColourChanged (juce::Colour (0xffabcdef));
        tab.getSwatch (3).onColourChanged (juce::Colour (0xff123123));
        dragRow (*tab.getCurveOrderPanel(), 2, 0);
    }

    void editGuidelines (PreferencePanel& p)
    {
        auto& tab = p.getGuidelinesTab();
        click (tab.getAddButton(), { 5.0f, 5.0f });
        move (tab.getRow (2).anchorSlider, -3.0);
        toggle (tab.getRow (3).enabledToggle);
        tab.getRow (1).swatch.onColourChanged (juce::Colour (0xff00ff00));
        // The delete comes last, as removing row 0 would shift the numbers of the rows edited
        // before it.
        click (tab.getRow (0).deleteButton, { 5.0f, 5.0f });
    }

    juce::String openingBytes;
    std::array<juce::Colour, 4> openingColours;
    std::vector<juce::String> openingLines;
};

TEST_F (TracesAndGuidelinesCancelTest, LeavesTheFileByteForByteAndTheViewsAsAtOpening)
{
    struct Case
    {
        const char* name;
        std::function<void (PreferencePanel&)> edit;
        bool writesTheFile; // the guide lines reach the file only through Save and Reset
    };
    const Case cases[] = {
        { "traces edited", [this] (PreferencePanel& p) { editTraces (p); }, true },
        { "guide lines edited", [this] (PreferencePanel& p) { editGuidelines (p); }, false },
        { "both edited, both pages reset, edited again",
          [this] (PreferencePanel& p)
          {
              // Editing again after a reset checks that Cancel still returns to the opening state
              // and not to the one the reset left.
              editTraces (p);
              editGuidelines (p);
              p.getTracesTab().resetToDefaults();
              p.getGuidelinesTab().resetToDefaults();
              editTraces (p);
              editGuidelines (p);
          },
          true },
        { "edited, then the panel's Reset",
          [this] (PreferencePanel& p)
          {
              editTraces (p);
              editGuidelines (p);
              p.resetAll();
          },
          true },
    };
    // The file and the views are not set up again between cases, so each case also depends on the
    // Cancel before it; the first failure may cause the later ones.
    for (const auto& c : cases)
    {
        auto& p = openPanelAsTheEditorDoes();
        c.edit (p);
        // Checked before the cancel: where a case is meant to write, this proves that its edits
        // did reach the file, without which the byte comparison below would say little.
        EXPECT_EQ (SettingsStore::getSettingsFile().loadFileAsString() != openingBytes, c.writesTheFile) << c.name;
        p.cancel();
        // Destroyed before the checks, so anything written while the panel goes away is caught
        // too.
        panel.reset();

        EXPECT_EQ (SettingsStore::getSettingsFile().loadFileAsString(), openingBytes) << c.name;
        EXPECT_EQ (ThemePalette::themeIndex, ThemePalette::kLight) << c.name;
        EXPECT_EQ (spectrumColours (spectrum), openingColours) << c.name;
        EXPECT_EQ (scope.getPrimaryColour(), openingColours[0]) << c.name;
        EXPECT_EQ (scope.getSecondaryColour(), openingColours[1]) << c.name;
        // Not the default 1,2,0,3,4, so a reset in place of a restore would fail here.
        EXPECT_EQ (spectrum.getCurveDrawOrder().order, (std::vector<int> { 0, 1, 2, 3, 4 })) << c.name;
        EXPECT_EQ (scope.drawOrder, (std::vector<int> { 0, 1, 2 })) << c.name;
        EXPECT_EQ (lines(), openingLines) << c.name;
    }
}

} // namespace orvanta::test
