/*
 * Tests the look-and-feel shared by the user interface: its lifetime, its colours, the geometry
 * and fonts it gives to widgets, and the legibility of its text. Holding the shared pointer
 * installs it as JUCE's default, and releasing the last holder removes it along with the typefaces
 * it served. It keeps its own copy of the theme's colours, so tests that switch the theme while
 * holding it call applyPalette() before they look at the result. Painting is checked by drawing
 * widgets into images, legibility by contrast ratios in the three themes.
 */
#include "ui/OrvantaLookAndFeel.h"

#include "support/RenderHelpers.h"
#include "support/UiTestHelpers.h"
#include "ui/Contrast.h"

#include <gtest/gtest.h>

#include <functional>

namespace orvanta::test
{

using OrvantaLookAndFeelTest = PaletteRestoringTest;

TEST_F (OrvantaLookAndFeelTest, HoldersShareOneInstanceInstalledUntilTheLastGoes)
{
    // Taken before any holder exists, so that the end of the first part can check that this same
    // object is the default again.
    auto* const juceDefault = &juce::LookAndFeel::getDefaultLookAndFeel();

    auto first = getSharedLookAndFeel();
    auto second = getSharedLookAndFeel();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first, second);
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &first->lookAndFeel);

    // One holder remains, so the look-and-feel must stay installed.
    first.reset();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &second->lookAndFeel);

    // Kept only to compare addresses; the object is gone after the reset below and must not be
    // dereferenced.
    const auto* removed = &second->lookAndFeel;
    second.reset();
    EXPECT_NE (&juce::LookAndFeel::getDefaultLookAndFeel(), removed);
    EXPECT_EQ (dynamic_cast<OrvantaLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), juceDefault);

    // A later call makes a fresh one with the palette as it is then.
    setTheme (ThemePalette::kLight);
    const auto fresh = getSharedLookAndFeel();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &fresh->lookAndFeel);
    EXPECT_EQ (fresh->lookAndFeel.background, juce::Colour (0xffffffff));
}

TEST_F (OrvantaLookAndFeelTest, RemovingItClearsTheFacesItServed)
{
    // Fonts share their resolved face when copied: make a new one each time.
    const auto makeFont = [] { return juce::Font ("No Such Family", 14.0f, juce::Font::plain); };
    // Resolving the name once without our look-and-feel puts the system's face into JUCE's
    // typeface cache, so the check in the block below also shows that installing ours replaces an
    // entry that is already cached.
    const auto systemFace = makeFont().getTypefacePtr();
    ASSERT_NE (systemFace, nullptr);
    // If the system itself answered with this family, the comparisons below could not tell the two
    // sources apart.
    ASSERT_NE (systemFace->getName(), "JetBrains Mono");
    {
        // Lives only for this block; its end releases the look-and-feel and should clear the
        // faces.
        const auto holder = getSharedLookAndFeel();
        EXPECT_EQ (makeFont().getTypefacePtr()->getName(), "JetBrains Mono");
    }
    // Without the cache cleared, JUCE would keep handing out the embedded face
    // for this name after our look-and-feel is gone.
    const auto after = makeFont().getTypefacePtr();
    ASSERT_NE (after, nullptr);
    EXPECT_NE (after->getName(), "JetBrains Mono");
}

TEST_F (OrvantaLookAndFeelTest, ColourIdsFollowApplyPalette)
{
    const auto holder = getSharedLookAndFeel();
    auto& lnf = holder->lookAndFeel;

    for (int theme : { 0, 1, 2 })
    {
        SCOPED_TRACE (theme);
        setTheme (theme);
        // Setting the theme changes only the palette; the colour ids follow once this has copied
        // the new values.
        lnf.applyPalette();

        // Read inside the loop, after the theme change, as the palette's values differ from theme
        // to theme.
        const auto bg = ThemePalette::background, accent = ThemePalette::accent, text = ThemePalette::text;
        const auto field = ThemePalette::fieldBackground, border = ThemePalette::border;

        EXPECT_EQ (lnf.background, bg);
        EXPECT_EQ (lnf.textDim, ThemePalette::textDim);
        EXPECT_EQ (lnf.findColour (juce::ResizableWindow::backgroundColourId), bg);
        EXPECT_EQ (lnf.findColour (juce::PopupMenu::backgroundColourId), bg.brighter (0.08f));
        // Fully transparent, so no outline shows around a slider's text box.
        EXPECT_EQ (lnf.findColour (juce::Slider::textBoxOutlineColourId), juce::Colour (0x00000000));
        EXPECT_EQ (lnf.findColour (juce::Slider::thumbColourId), accent);
        EXPECT_EQ (lnf.findColour (juce::Slider::trackColourId), border);
        EXPECT_EQ (lnf.findColour (juce::Slider::backgroundColourId), ThemePalette::grid);
        EXPECT_EQ (lnf.findColour (juce::ComboBox::buttonColourId), accent.withAlpha ((juce::uint8) 0x38));
        EXPECT_EQ (lnf.findColour (juce::ComboBox::arrowColourId), accent.brighter (0.35f));
        // Keeps the accent's red, green and blue and replaces the alpha with 0x4c, about 30 %, so
        // that the menu's own background shows through the highlight.
        EXPECT_EQ (lnf.findColour (juce::PopupMenu::highlightedBackgroundColourId).getARGB(),
                   (accent.getARGB() & 0x00ffffffu) | 0x4c000000u);
        EXPECT_EQ (lnf.findColour (juce::TextEditor::highlightColourId).getAlpha(), 0x66);
        EXPECT_EQ (lnf.findColour (juce::TextEditor::focusedOutlineColourId), accent);
        EXPECT_EQ (lnf.findColour (juce::AlertWindow::outlineColourId), border);
        EXPECT_EQ (lnf.findColour (juce::ListBox::backgroundColourId), field);
        EXPECT_EQ (lnf.findColour (juce::ToggleButton::tickDisabledColourId), ThemePalette::textDim);
        EXPECT_EQ (lnf.findColour (juce::TextButton::textColourOnId), text);
    }

    // brighter(k) is 255 - (255 - c) / (1 + k) per channel, truncated.
    setTheme (ThemePalette::kDark);
    lnf.applyPalette();
    EXPECT_EQ (lnf.findColour (juce::PopupMenu::backgroundColourId),
               juce::Colour ((juce::uint8) (255 - 242 / 1.08f), (juce::uint8) (255 - 240 / 1.08f),
                             (juce::uint8) (255 - 242 / 1.08f), (juce::uint8) 0xff));
}

TEST_F (OrvantaLookAndFeelTest, SliderGeometryFollowsItsCrossSize)
{
    const auto holder = getSharedLookAndFeel();
    auto& lnf = holder->lookAndFeel;

    // Without a text box the slider's whole height is available to the track.
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    // The track is a quarter of the cross size, at most 6, and the thumb radius is twice the track
    // in whole pixels. A height of 12 gives 3 and 6, a height of 40 would give 10 but is capped at
    // 6, and a height of 5 gives 1.25 and 2.
    const struct
    {
        int height;
        float track;
        int thumb;
    } cases[] = { { 40, 6.0f, 12 }, { 12, 3.0f, 6 }, { 60, 6.0f, 12 }, { 5, 1.25f, 2 } };

    for (const auto& c : cases)
    {
        slider.setSize (200, c.height);
        EXPECT_FLOAT_EQ (OrvantaLookAndFeel::linearTrackWidth ((float) c.height), c.track) << c.height;
        EXPECT_EQ (lnf.getSliderThumbRadius (slider), c.thumb) << c.height;
    }

    // For a vertical slider the cross size is the width: 10 gives a track of 2.5 and a radius of
    // 5, whatever the height of 300.
    slider.setSliderStyle (juce::Slider::LinearVertical);
    slider.setSize (10, 300);
    EXPECT_EQ (lnf.getSliderThumbRadius (slider), 5);
}

TEST_F (OrvantaLookAndFeelTest, TextButtonIgnoresItsColourAndUsesTheControlBackground)
{
    const auto holder = getSharedLookAndFeel();
    juce::TextButton button ("GO");
    // A colour that would show plainly if the drawing still used the button's own setting.
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::red);
    button.setSize (60, 24);
    button.setVisible (true);

    juce::Image image (juce::Image::ARGB, 60, 24, true);
    {
        // The Graphics object ends with this block, before the pixels are read.
        juce::Graphics g (image);
        button.paintEntireComponent (g, false);
    }
    // Both points lie inside the button but away from the centred label, so they show the fill
    // alone.
    EXPECT_TRUE (coloursNear (image.getPixelAt (3, 12), ThemePalette::controlBackground));
    EXPECT_TRUE (coloursNear (image.getPixelAt (56, 4), ThemePalette::controlBackground));
}

TEST_F (OrvantaLookAndFeelTest, TickBoxFillsGridAndTicksInTheTickColour)
{
    const auto holder = getSharedLookAndFeel();
    juce::ToggleButton toggle ("ON");
    toggle.setSize (100, 20);
    // Sets the state without calling listeners; only the drawing matters here.
    toggle.setToggleState (true, juce::dontSendNotification);

    juce::Image image (juce::Image::ARGB, 100, 20, true);
    {
        juce::Graphics g (image);
        toggle.paintEntireComponent (g, false);
    }
    // The box is 15 * 0.75 * 1.1 = 16.5 wide at x 4; its corner area stays grid.
    EXPECT_TRUE (coloursNear (image.getPixelAt (6, 4), ThemePalette::grid));
    // The tick's slanted, smoothed strokes do not fill one predictable pixel, so one pixel close
    // to the accent colour anywhere inside the box is enough.
    bool tickSeen = false;
    for (int x = 8; x < 17; ++x)
        for (int y = 5; y < 16; ++y)
            tickSeen = tickSeen || coloursNear (image.getPixelAt (x, y), ThemePalette::accent, 8);
    EXPECT_TRUE (tickSeen);
}

TEST_F (OrvantaLookAndFeelTest, MenuComboAndSliderTextFollowTheTextScale)
{
    const auto holder = getSharedLookAndFeel();
    auto& lnf = holder->lookAndFeel;
    // A scale other than 1 is needed, as otherwise scaled and unscaled heights would be equal.
    setTextScale (1.2f);

    EXPECT_NEAR (lnf.getPopupMenuFont().getHeight(), 17.0f * 1.2f, 1.0e-4f);

    juce::ComboBox box;
    box.setSize (100, 40);
    // The scaled size applies while the box has room for it: 16 * 1.2 = 19.2 in a box 40 high.
    EXPECT_NEAR (lnf.getComboBoxFont (box).getHeight(), 16.0f * 1.2f, 1.0e-4f);
    box.setSize (100, 20);
    // A low box limits the font to 85 % of its height, 20 * 0.85 = 17, and that limit is applied
    // after the scale; the other way round the text would be 19.2 high and nearly fill the box.
    EXPECT_NEAR (lnf.getComboBoxFont (box).getHeight(), 17.0f, 1.0e-4f);

    juce::Slider slider;
    // The call returns a label that the caller owns, hence the smart pointer.
    std::unique_ptr<juce::Label> label (lnf.createSliderTextBox (slider));
    // The qualified name skips our override and gives JUCE's own label, so the expected height
    // does not depend on a number copied from JUCE.
    std::unique_ptr<juce::Label> plain (lnf.juce::LookAndFeel_V4::createSliderTextBox (slider));
    EXPECT_NEAR (label->getFont().getHeight(), plain->getFont().getHeight() * 1.2f, 1.0e-4f);
}

TEST_F (OrvantaLookAndFeelTest, EveryWidgetsTextReadsOnItsBackgroundInEveryTheme)
{
    // The table below describes each widget by a pair of functions, so one table serves all three
    // themes: the colours are looked up when a case is checked, after the palette has been
    // applied.
    const auto holder = getSharedLookAndFeel();
    auto& lnf = holder->lookAndFeel;

    // A colour as a widget draws it, read from the look-and-feel.
    using Pick = std::function<juce::Colour (OrvantaLookAndFeel&)>;
    // The colour id is copied into the returned function, which runs long after this call has
    // ended.
    const auto id = [] (int colourId) -> Pick { return [colourId] (OrvantaLookAndFeel& l) { return l.findColour (colourId); }; };
    // A translucent fill as it shows over the surface under it.
    const auto over = [] (int fillId, int underId) -> Pick {
        // Contrast has to be measured between the colours that are seen, so the fill is first
        // blended over its surface; its raw value would ignore the alpha.
        return [=] (OrvantaLookAndFeel& l) { return l.findColour (underId).overlaidWith (l.findColour (fillId)); };
    };
    const Pick buttonLabel = [] (OrvantaLookAndFeel& l) { return l.buttonLabel; };
    // Text buttons are filled with the control background whatever their colour id says, as the
    // button test above shows, so the palette is read here directly.
    const Pick buttonFill = [] (OrvantaLookAndFeel&) { return ThemePalette::controlBackground; };
    // The settings pages' cards: the border at 22 % over the panel's field colour.
    const Pick card = [] (OrvantaLookAndFeel&) {
        // Alpha 56 of 255 is 22 %.
        return ThemePalette::fieldBackground.overlaidWith (ThemePalette::border.withAlpha ((juce::uint8) 56));
    };
    const Pick titleBar = [] (OrvantaLookAndFeel& l) {
        // This background comes from the colour scheme and not from a colour id, so the scheme
        // must follow the theme as well.
        return l.getCurrentColourScheme().getUIColour (juce::LookAndFeel_V4::ColourScheme::widgetBackground);
    };

    using Dir = juce::DirectoryContentsDisplayComponent;
    using Browser = juce::FileBrowserComponent;
    // One widget's text and what lies behind it; the name appears only in failure messages.
    struct Case
    {
        const char* widget;
        Pick text, background;
    };
    // The same text colour appears with several backgrounds where a widget can sit on different
    // surfaces. A new colour id that is drawn as text needs a row here to be covered.
    const Case cases[] = {
        { "alert window", id (juce::AlertWindow::textColourId), id (juce::AlertWindow::backgroundColourId) },
        { "text button of a dialog", buttonLabel, buttonFill },
        { "label on a window", id (juce::Label::textColourId), id (juce::ResizableWindow::backgroundColourId) },
        { "label on a dialog", id (juce::Label::textColourId), id (juce::AlertWindow::backgroundColourId) },
        { "label being edited", id (juce::Label::textWhenEditingColourId), id (juce::Label::backgroundWhenEditingColourId) },
        { "toggle button", id (juce::ToggleButton::textColourId), id (juce::ResizableWindow::backgroundColourId) },
        { "toggle button on a card", id (juce::ToggleButton::textColourId), card },
        { "text editor", id (juce::TextEditor::textColourId), id (juce::TextEditor::backgroundColourId) },
        { "text editor selection", id (juce::TextEditor::highlightedTextColourId),
          over (juce::TextEditor::highlightColourId, juce::TextEditor::backgroundColourId) },
        { "combo box", id (juce::ComboBox::textColourId), id (juce::ComboBox::backgroundColourId) },
        { "popup menu", id (juce::PopupMenu::textColourId), id (juce::PopupMenu::backgroundColourId) },
        { "popup menu header", id (juce::PopupMenu::headerTextColourId), id (juce::PopupMenu::backgroundColourId) },
        { "popup menu highlight", id (juce::PopupMenu::highlightedTextColourId),
          over (juce::PopupMenu::highlightedBackgroundColourId, juce::PopupMenu::backgroundColourId) },
        { "list box", id (juce::ListBox::textColourId), id (juce::ListBox::backgroundColourId) },
        { "file list", id (Dir::textColourId), id (juce::ListBox::backgroundColourId) },
        { "file list selection", id (Dir::highlightedTextColourId), over (Dir::highlightColourId, juce::ListBox::backgroundColourId) },
        // JUCE's file dialog is drawn in the alert windows' background colour.
        { "file dialog title", id (juce::FileChooserDialogBox::titleTextColourId), id (juce::AlertWindow::backgroundColourId) },
        { "file dialog folder box", id (Browser::currentPathBoxTextColourId), id (Browser::currentPathBoxBackgroundColourId) },
        { "file dialog name box", id (Browser::filenameBoxTextColourId), id (Browser::filenameBoxBackgroundColourId) },
        { "tooltip", id (juce::TooltipWindow::textColourId), id (juce::TooltipWindow::backgroundColourId) },
        { "slider text box", id (juce::Slider::textBoxTextColourId),
          over (juce::Slider::textBoxBackgroundColourId, juce::ResizableWindow::backgroundColourId) },
        { "window title bar", id (juce::DocumentWindow::textColourId), titleBar },
    };

    for (int theme : { ThemePalette::kDark, ThemePalette::kLight, ThemePalette::kBalanced })
    {
        setTheme (theme);
        lnf.applyPalette();
        for (const auto& c : cases)
        {
            // Both are resolved here, for the theme applied just above.
            const auto text = c.text (lnf), background = c.background (lnf);
            EXPECT_GE (contrastRatio (text, background), kMinTextContrast)
                << c.widget << " in theme " << theme << ": " << text.toDisplayString (true) << " on "
                << background.toDisplayString (true);
        }
    }
}

TEST_F (OrvantaLookAndFeelTest, FileRowsShowNameSizeAndDateInEveryTheme)
{
    const auto holder = getSharedLookAndFeel();
    auto& lnf = holder->lookAndFeel;
    // Not started, as the list scans no folder; the objects exist only because the row drawing
    // needs a list component to take colours from.
    juce::TimeSliceThread thread ("unused");
    juce::DirectoryContentsList contents (nullptr, thread);
    juce::FileListComponent list (contents);

    // Tall rows, so that glyph stems cover whole pixels.
    constexpr int kWidth = 700, kHeight = 50;
    // The columns start at 70 % and 80 % of the width, here 490 and 560, so the areas below are 32
    // to 490, 490 to 560 and 560 to 700. They must agree with where the row drawing puts its text.
    const auto sizeX = juce::roundToInt (kWidth * 0.7f), dateX = juce::roundToInt (kWidth * 0.8f);
    const struct
    {
        const char* column;
        juce::Rectangle<int> area;
    } columns[] = { { "name", { 32, 0, sizeX - 32, kHeight } },
                    { "size", { sizeX, 0, dateX - sizeX, kHeight } },
                    { "date", { dateX, 0, kWidth - dateX, kHeight } } };

    for (int theme : { ThemePalette::kDark, ThemePalette::kLight, ThemePalette::kBalanced })
    {
        setTheme (theme);
        lnf.applyPalette();
        for (bool selected : { false, true })
        {
            // The colour behind the text, worked out as it appears: a selected row has the
            // translucent highlight blended over the list's background.
            auto row = list.findColour (juce::ListBox::backgroundColourId);
            if (selected)
                row = row.overlaidWith (list.findColour (juce::DirectoryContentsDisplayComponent::highlightColourId));

            juce::Image image (juce::Image::ARGB, kWidth, kHeight, true);
            {
                juce::Graphics g (image);
                // The list normally paints this before its rows; without it the highlight would be
                // blended over transparent pixels and not match the expected row colour.
                g.fillAll (list.findColour (juce::ListBox::backgroundColourId));
                // Passes an empty file and no icon, so the texts given here are what the columns
                // show.
                lnf.drawFileBrowserRow (g, kWidth, kHeight, juce::File(), "kick-loop.wav", nullptr, "1.2 MB",
                                        "3 Jan 2024 10:15", false, selected, 0, list);
            }
            // Measures the columns one by one, so that a readable name cannot hide a size or date
            // that is faint or not drawn.
            for (const auto& c : columns)
                EXPECT_GE (highestContrast (image, c.area, row), kMinTextContrast)
                    << c.column << (selected ? " of a selected row" : "") << " in theme " << theme;
        }
    }
}

} // namespace orvanta::test
