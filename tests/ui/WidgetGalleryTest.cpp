// Writes a picture of every shared widget in each theme into the build tree
// (tests/gallery/widgets-<theme>.png next to the test binary), to look at.

#include "support/UiTestHelpers.h"
#include "ui/Dividers.h"
#include "ui/DropdownPill.h"
#include "ui/Logo.h"
#include "ui/OrvantaLookAndFeel.h"
#include "ui/PillButton.h"
#include "ui/ToggleButton.h"

#include <gtest/gtest.h>

namespace orvanta::test
{

namespace
{
// Drawn by stroke alone with no fill, so recolouring has to reach strokes as well as the filled
// dot below.
const char* const kWaveIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><path d="M1 8 L4 3 L7 13 L10 5 L13 11 L15 8" stroke="#000000" stroke-width="2" fill="none"/></svg>)";
const char* const kDotIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><circle cx="8" cy="8" r="6" fill="#000000"/></svg>)";
const char* const kRingIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><circle cx="8" cy="8" r="5" stroke="#000000" stroke-width="2" fill="none"/></svg>)";

/** Every widget once, in the current theme. */
class Gallery : public juce::Component
{
public:
    Gallery()
    {
        // Adds a child and places it in the gallery's own coordinates, before the doubling of
        // scale done by the test.
        const auto add = [this] (juce::Component& c, int x, int y, int w, int h) {
            addAndMakeVisible (c);
            c.setBounds (x, y, w, h);
        };

        add (logo, 16, 12, 220, 60);

        pillOff.setClickingTogglesState (true);
        pillOn.setToggleState (true, juce::dontSendNotification);
        pillDisabled.setEnabled (false);
        pillIcon.setIcon (kWaveIcon);
        // The ideal width depends on the label, so each text pill is sized by asking it and not by
        // a fixed number.
        add (pillOff, 16, 90, pillOff.getIdealWidth(), 26);
        add (pillOn, 120, 90, pillOn.getIdealWidth(), 26);
        add (pillDisabled, 224, 90, pillDisabled.getIdealWidth(), 26);
        add (pillIcon, 340, 90, 26, 26);

        split.setLeadingIcon (kDotIcon, 12.0f);
        split.setInactiveLeadingIcon (kRingIcon);
        split.pillMode = split.splitZone = true;
        split.setClickingTogglesState (false);
        // Both the active mark and the toggle state are set, so this pill is shown in its lit
        // form, next to the untouched splitOff.
        split.setActive (true);
        split.setToggleState (true, juce::dontSendNotification);
        splitOff.setLeadingIcon (kDotIcon, 12.0f);
        splitOff.setInactiveLeadingIcon (kRingIcon);
        splitOff.pillMode = splitOff.splitZone = true;
        outlined.outlined = true;
        outlined.setToggleState (true, juce::dontSendNotification);
        iconOnly.setIcon (kWaveIcon);
        iconOnly.setToggleState (true, juce::dontSendNotification);
        // The width of 110 is provisional. The pill gets its height first because the ideal width
        // can depend on it, and is then resized to that width.
        add (split, 16, 130, 110, 28);
        split.setSize (split.getIdealWidth(), 28);
        add (splitOff, 150, 130, 110, 28);
        splitOff.setSize (splitOff.getIdealWidth(), 28);
        add (outlined, 284, 130, outlined.getIdealWidth(), 28);
        add (iconOnly, 380, 130, 28, 28);

        dropdownIcon.setIcon (kWaveIcon, 14.0f);
        dropdownIcon.setSelectedIndex (2);
        dropdownDisabled.setEnabled (false);
        add (dropdown, 16, 172, 110, 28);
        add (dropdownIcon, 140, 172, 140, 28);
        add (dropdownDisabled, 294, 172, 110, 28);

        add (vertical, 416, 86, 9, 34);
        add (panelDivider, 440, 0, 6, 260);

        textButton.setButtonText ("Apply");
        tick.setButtonText ("Snap to peaks");
        tick.setToggleState (true, juce::dontSendNotification);
        slider.setRange (0.0, 1.0);
        slider.setValue (0.6);
        rotary.setRange (0.0, 1.0);
        rotary.setValue (0.3);
        // Item ids start at 1 because JUCE's combo box keeps 0 for "nothing selected".
        combo.addItemList ({ "Hann", "Blackman" }, 1);
        combo.setSelectedId (1, juce::dontSendNotification);
        add (textButton, 16, 214, 80, 28);
        add (tick, 110, 214, 160, 28);
        add (slider, 16, 250, 250, 24);
        add (rotary, 280, 210, 60, 60);
        add (combo, 350, 220, 80, 24);
        // Large enough to leave an empty corner: the widgets end at x 446 (the panel divider) and
        // y 274 (the slider). The test samples the background there, so a widget placed in that
        // corner would break it.
        setSize (460, 290);
    }

    void paint (juce::Graphics& g) override { g.fillAll (ThemePalette::background); }

    Logo logo;
    PillButton pillOff { "SNAPSHOT", ThemePalette::textMuted, 11.0f };
    PillButton pillOn { "FREEZE", ThemePalette::primary, 11.0f };
    PillButton pillDisabled { "GHOST", ThemePalette::secondary, 11.0f };
    PillButton pillIcon { "", ThemePalette::text, 11.0f };
    ToggleButton split { "MID", ThemePalette::primary, 11.0f };
    ToggleButton splitOff { "SIDE", ThemePalette::secondary, 11.0f };
    ToggleButton outlined { "PEAK", ThemePalette::accent, 11.0f };
    ToggleButton iconOnly { "", ThemePalette::referenceMid, 11.0f };
    DropdownPill dropdown { { "4096", "8192", "16384" }, ThemePalette::text };
    DropdownPill dropdownIcon { { "1/3 oct", "1/6 oct", "1/12 oct" }, ThemePalette::text };
    DropdownPill dropdownDisabled { { "8x" }, ThemePalette::text };
    VerticalDivider vertical;
    PanelDivider panelDivider;
    juce::TextButton textButton;
    juce::ToggleButton tick;
    juce::Slider slider { juce::Slider::LinearHorizontal, juce::Slider::NoTextBox };
    juce::Slider rotary { juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox };
    juce::ComboBox combo;
};
} // namespace

using WidgetGalleryTest = PaletteRestoringTest;

TEST_F (WidgetGalleryTest, WritesEveryWidgetInEachTheme)
{
    // Held for the whole test, so the same look-and-feel serves all three themes.
    const auto holder = getSharedLookAndFeel();
    const auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                            .getParentDirectory()
                            .getChildFile ("gallery");
    // A folder left by an earlier run is fine: creating an existing directory counts as success.
    ASSERT_TRUE (folder.createDirectory());

    // The position is the theme index, so the order has to match the one setTheme uses.
    const char* const names[] = { "dark", "light", "balanced" };
    for (int theme = 0; theme < 3; ++theme)
    {
        setTheme (theme);
        // Follows setTheme because the look-and-feel has to pick up the new palette before
        // anything is drawn with it.
        holder->lookAndFeel.applyPalette();

        // Built anew for each theme, after the switch, because the widgets are handed their
        // palette colours in the member initialisers.
        Gallery gallery;
        gallery.setVisible (true);
        constexpr float kScale = 2.0f;
        // 460 by 290 at scale 2 gives 920 by 580 pixels. The last argument clears the image to
        // transparent.
        juce::Image image (juce::Image::ARGB, (int) (gallery.getWidth() * kScale), (int) (gallery.getHeight() * kScale), true);
        {
            // The scope ends the drawing context before the pixels are read and written out.
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (kScale));
            gallery.paintEntireComponent (g, false);
        }
        // Pixel (900, 560) is (450, 280) in gallery coordinates, right of and below every widget,
        // so only the gallery's own background can show.
        EXPECT_TRUE (coloursNear (image.getPixelAt (900, 560), ThemePalette::background));

        const auto file = folder.getChildFile (juce::String ("widgets-") + names[theme] + ".png");
        // JUCE's file stream appends to an existing file. Without the delete, the new picture
        // would land behind the old one and a reader would still see the old one.
        file.deleteFile();
        {
            // The stream must be destroyed, and so flushed and closed, before the file is read
            // back.
            juce::FileOutputStream out (file);
            ASSERT_TRUE (out.openedOk());
            ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
        }
        // A file that cannot be decoded gives a null image with width and height 0, so the size
        // checks also catch a damaged file.
        const auto reread = juce::ImageFileFormat::loadFrom (file);
        EXPECT_EQ (reread.getWidth(), image.getWidth());
        EXPECT_EQ (reread.getHeight(), image.getHeight());
    }
}

} // namespace orvanta::test
