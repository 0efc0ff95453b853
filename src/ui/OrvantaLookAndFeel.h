#pragma once

#include "ui/MonoTypefaces.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace orvanta
{

/** The program's look-and-feel: the theme's colours for JUCE's stock
    components, every font routed to the embedded monospace faces, flat
    buttons, tick boxes and sliders, and popup-menu, combo-box and slider
    text scaled by the user's text scale. One instance per process, owned by
    `OrvantaLnfHolder` and handed out by `getSharedLookAndFeel`. */
class OrvantaLookAndFeel : public juce::LookAndFeel_V4
{
public:
    OrvantaLookAndFeel();

    /** Copies the current palette into the members and JUCE's colour ids.
        Called after every theme or text-scale change, before repainting. */
    void applyPalette();

    // Copies of the palette roles of the same names, made by applyPalette.
    juce::Colour background, grid, border, accent, text, textDim, fieldBackground;
    /** The text buttons' label: `accent`, shaded towards `text` where the
        accent alone would not read on the control background. */
    juce::Colour buttonLabel;

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked,
                      bool isEnabled, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** The box with an icon of text size, whole inside it in the column
        JUCE keeps free left of the text. */
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;
    /** JUCE's row in the list's colours, the size and date included. */
    void drawFileBrowserRow (juce::Graphics&, int width, int height, const juce::File&, const juce::String& filename,
                             juce::Image* icon, const juce::String& fileSizeDescription,
                             const juce::String& fileTimeDescription, bool isDirectory, bool isItemSelected,
                             int itemIndex, juce::DirectoryContentsDisplayComponent&) override;

    juce::Font getPopupMenuFont() override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    int getSliderThumbRadius (juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;

    /** The warning icon's colour: the program's red for danger, fixed in
        every theme. */
    static constexpr juce::uint32 kWarningColour = 0xffcc4444;

    /** Track width of a linear slider of the given cross size. */
    static float linearTrackWidth (float crossSize) noexcept;

private:
    // The faces live as long as the look-and-feel that serves them.
    std::shared_ptr<const EmbeddedTypefaces> faces;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrvantaLookAndFeel)
};

/** Owns the shared look-and-feel and keeps it installed as JUCE's default for
    as long as it lives. */
class OrvantaLnfHolder
{
public:
    OrvantaLnfHolder();
    ~OrvantaLnfHolder();

    OrvantaLookAndFeel lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE (OrvantaLnfHolder)
};

/** The one slot through which the holder is shared; it never keeps the holder
    alive by itself. */
struct SharedLookAndFeelSlot
{
    /** The live holder, or a new one (which installs itself) when none lives.
        Created inside the lock, so two editors opening at once share one. */
    std::shared_ptr<OrvantaLnfHolder> acquire();

    juce::SpinLock lock;
    std::weak_ptr<OrvantaLnfHolder> current;
};

/** The process's look-and-feel holder; the look-and-feel stays JUCE's default
    while any returned pointer lives, and is removed with the last one. */
std::shared_ptr<OrvantaLnfHolder> getSharedLookAndFeel();

} // namespace orvanta
