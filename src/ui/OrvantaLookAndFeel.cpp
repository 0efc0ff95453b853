/*
 * Gives JUCE's widgets the application's colours, shapes and embedded fonts. applyPalette copies
 * the theme into members and JUCE colour ids, and the drawing methods read those copies, so it
 * must run before the first paint and again after a theme change. Some methods also read
 * ThemePalette directly, above all for the text scale. The holder at the end installs one instance
 * as JUCE's default, and a weakly held slot shares that holder among its users.
 */
#include "ui/OrvantaLookAndFeel.h"

#include "ui/Contrast.h"
#include "ui/PillStyle.h"
#include "ui/ThemePalette.h"

namespace orvanta
{

namespace
{
constexpr float kTickBoxCornerSize = 3.0f;
constexpr float kMaxTrackWidth = 6.0f;
constexpr int kMaxThumbRadius = 12;
constexpr float kPopupMenuFontHeight = 17.0f;
constexpr float kComboBoxFontHeight = 16.0f;
constexpr float kTextButtonFontHeight = 14.0f;
constexpr float kMaxToggleFontSize = 15.0f;
constexpr float kMenuBrighten = 0.08f;
constexpr juce::uint8 kHighlightAlpha = 0x4c;

// JUCE's alert window keeps this column free for the icon, left of the text,
// starts the text this far down and leaves this gap below its buttons.
constexpr int kAlertIconColumn = 80;
constexpr int kAlertTextTop = 30;
constexpr int kAlertButtonGap = 20;
constexpr int kAlertIconSize = 40;
constexpr float kAlertIconCornerRounding = 3.0f;

// JUCE's file rows: the icon column, then name, size and date at these
// fractions of the row's width once it is wider than kFileRowDetailsWidth.
constexpr int kFileRowIconColumn = 32;
constexpr int kFileRowDetailsWidth = 450;
constexpr float kFileRowSizeStart = 0.7f;
constexpr float kFileRowDateStart = 0.8f;
constexpr int kFileRowDetailGap = 8;
constexpr float kFileRowNameFont = 0.7f;
constexpr float kFileRowDetailFont = 0.5f;

/** The icon's square: at the text's top in the icon column, no taller than
    the room above the buttons; empty when there is none. */
juce::Rectangle<float> alertIconArea (juce::Rectangle<int> box, int buttonHeight)
{
    // With a box 200 high and buttons 28 high the icon gets its full 40 and sits 20 in from the
    // left. At 80 high only 80 - 30 - 28 = 22 remain, so it shrinks to 22 and is inset by 29,
    // still centred in the column.
    const auto size = juce::jmin (kAlertIconSize, box.getHeight() - kAlertTextTop - buttonHeight, kAlertIconColumn);
    if (size <= 0)
        return {};
    return juce::Rectangle<int> (box.getX() + (kAlertIconColumn - size) / 2, box.getY() + kAlertTextTop, size, size)
        .toFloat();
}

// Any style not listed, rotary ones included, counts as not horizontal, so the thumb radius is
// then taken from the width.
bool isHorizontalStyle (juce::Slider::SliderStyle style)
{
    return style == juce::Slider::LinearHorizontal || style == juce::Slider::LinearBar
           || style == juce::Slider::TwoValueHorizontal || style == juce::Slider::ThreeValueHorizontal;
}
} // namespace

// Holding the set here keeps the faces loaded for as long as this object lives. The colours are
// not set yet; that is left to applyPalette.
OrvantaLookAndFeel::OrvantaLookAndFeel() : faces (acquireEmbeddedTypefaces()) {}

void OrvantaLookAndFeel::applyPalette()
{
    background = ThemePalette::background;
    grid = ThemePalette::grid;
    border = ThemePalette::border;
    accent = ThemePalette::accent;
    text = ThemePalette::text;
    textDim = ThemePalette::textDim;
    fieldBackground = ThemePalette::fieldBackground;
    // The label is matched to controlBackground because drawButtonBackground fills with that
    // colour, not with the accent registered under buttonColourId. drawButtonText uses this member
    // instead of the text colour ids.
    buttonLabel = readableOn (accent, ThemePalette::controlBackground, text);

    const auto menuBackground = background.brighter (kMenuBrighten);
    const auto highlight = accent.withAlpha (kHighlightAlpha);

    // JUCE's own widgets that the ids below do not name (the file browser's
    // list, path box and title, tooltips, scroll bars, the standalone's
    // windows) take their colours from the colour scheme: JUCE's dark scheme
    // would draw white names on the Light theme's white list.
    setColourScheme ({ background, fieldBackground, menuBackground, border, text, accent, text, highlight, text });

    // The individual colours must come after setColourScheme, which resets the ids of JUCE's
    // standard widgets from the scheme and would overwrite them.
    setColour (juce::ResizableWindow::backgroundColourId, background);
    setColour (juce::Slider::thumbColourId, accent);
    setColour (juce::Slider::trackColourId, border);
    setColour (juce::Slider::backgroundColourId, grid);
    setColour (juce::Slider::textBoxTextColourId, text);
    setColour (juce::Slider::textBoxBackgroundColourId, fieldBackground);
    // Zero alpha hides the outline, leaving the value box marked only by its field colour.
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000));
    setColour (juce::Label::textColourId, text);
    setColour (juce::Label::textWhenEditingColourId, text);
    setColour (juce::Label::backgroundWhenEditingColourId, fieldBackground);
    setColour (juce::Label::outlineWhenEditingColourId, accent);
    setColour (juce::ToggleButton::textColourId, text);
    setColour (juce::ToggleButton::tickColourId, accent);
    setColour (juce::ToggleButton::tickDisabledColourId, textDim);
    setColour (juce::ComboBox::backgroundColourId, fieldBackground);
    setColour (juce::ComboBox::textColourId, text);
    setColour (juce::ComboBox::outlineColourId, border);
    setColour (juce::ComboBox::buttonColourId, accent.withAlpha ((juce::uint8) 0x38));
    setColour (juce::ComboBox::arrowColourId, accent.brighter (0.35f));
    setColour (juce::PopupMenu::backgroundColourId, menuBackground);
    setColour (juce::PopupMenu::textColourId, text);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, highlight);
    setColour (juce::PopupMenu::highlightedTextColourId, text);
    setColour (juce::AlertWindow::backgroundColourId, background);
    setColour (juce::AlertWindow::textColourId, text);
    // The field colour equals the background in the Light theme: a box outlined
    // in it would have no edge over the white editor.
    setColour (juce::AlertWindow::outlineColourId, border);
    setColour (juce::TextEditor::backgroundColourId, fieldBackground);
    setColour (juce::TextEditor::textColourId, text);
    setColour (juce::TextEditor::highlightColourId, accent.withAlpha ((juce::uint8) 0x66));
    setColour (juce::TextEditor::highlightedTextColourId, text);
    setColour (juce::TextEditor::outlineColourId, border);
    setColour (juce::TextEditor::focusedOutlineColourId, accent);
    setColour (juce::ListBox::backgroundColourId, fieldBackground);
    setColour (juce::ListBox::textColourId, text);
    setColour (juce::ListBox::outlineColourId, border);
    setColour (juce::TextButton::buttonColourId, accent);
    setColour (juce::TextButton::textColourOffId, text);
    setColour (juce::TextButton::textColourOnId, text);
    setColour (juce::TooltipWindow::backgroundColourId, menuBackground);
    setColour (juce::TooltipWindow::textColourId, text);
    setColour (juce::TooltipWindow::outlineColourId, border);
}

juce::Typeface::Ptr OrvantaLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // The embedded faces serve every family name: fonts made from memory on
    // Linux cannot be found by their family name through JUCE's own lookup.
    juce::Typeface::Ptr face;
    // Bold is tested first, so a font that is both bold and light gets the bold face.
    if (font.isBold())
        face = faces->bold;
    else if (font.getTypefaceStyle().containsIgnoreCase ("Light"))
        face = faces->light;

    // A missing bold or light face falls back to the regular one, so the text loses its weight but
    // keeps its design.
    if (face == nullptr)
        face = faces->regular;

    if (face != nullptr)
        return face;

    // Reached only when the regular face is missing too. The copy keeps the height and style and
    // changes just the family, so JUCE looks up an installed monospace font instead of the name
    // first asked for.
    auto fallback = font;
    fallback.setTypefaceName (monoFontFamily());
    return juce::LookAndFeel_V4::getTypefaceForFont (fallback);
}

void OrvantaLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                               bool shouldDrawButtonAsHighlighted, bool)
{
    // The colour passed in is ignored, so a button's own buttonColourId has no effect here.
    // Hovering brightens the fill, while pressing adds nothing.
    auto fill = ThemePalette::controlBackground;
    if (shouldDrawButtonAsHighlighted)
        fill = fill.brighter (PillStyle::kHoverBrighten);

    g.setColour (fill);
    g.fillRoundedRectangle (PillStyle::bounds (button), PillStyle::kCornerSize);
    // The fill is the background the dialogs are drawn on: the outline gives
    // a button its shape.
    g.setColour (ThemePalette::border);
    g.drawRoundedRectangle (PillStyle::bounds (button), PillStyle::kCornerSize, 1.0f);
}

void OrvantaLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // monoFontBold applies the text scale itself, so the height is passed unscaled; multiplying
    // here would apply the scale twice.
    g.setFont (monoFontBold (kTextButtonFontHeight));
    g.setColour (buttonLabel);
    g.drawFittedText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, 1);
}

void OrvantaLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // A button 16 high gives a 12 high font and a 13.2 wide tick box placed 1.4 from the top. From
    // a height of 20 upwards the font stays at 15. The text scale is left out, so the tick box
    // does not grow with it.
    const auto fontSize = juce::jmin (kMaxToggleFontSize, (float) button.getHeight() * 0.75f);
    const auto tickWidth = fontSize * 1.1f;

    drawTickBox (g, button, 4.0f, ((float) button.getHeight() - tickWidth) * 0.5f, tickWidth, tickWidth,
                 button.getToggleState(), button.isEnabled(), shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    g.setColour (button.findColour (juce::ToggleButton::textColourId));
    // monoFont takes an exact height, so the scale is applied here. The opacity must be set after
    // setColour, which would replace it; only the label is dimmed, as the tick box is already
    // drawn.
    g.setFont (monoFont (fontSize * ThemePalette::textScale));
    if (! button.isEnabled())
        g.setOpacity (0.5f);

    constexpr int kTextGap = 10;
    constexpr int kRightInset = 2;
    constexpr int kMaxLines = 10;
    // With the 13.2 wide tick box, which ends at 17.2, the text starts at 13 + 10 = 23.
    g.drawFittedText (button.getButtonText(),
                      button.getLocalBounds().withTrimmedLeft (juce::roundToInt (tickWidth) + kTextGap).withTrimmedRight (kRightInset),
                      juce::Justification::centredLeft, kMaxLines);
}

void OrvantaLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component& component, float x, float y, float w,
                                      float h, bool ticked, bool, bool, bool)
{
    g.setColour (grid);
    g.fillRoundedRectangle (x, y, w, h, kTickBoxCornerSize);

    if (ticked)
    {
        // A box 16.5 wide leaves 8.5 for the tick. Below 8 the inset would make the size negative,
        // so it is held at zero.
        constexpr float kTickInset = 4.0f;
        const juce::Rectangle<float> area (x + kTickInset, y + kTickInset, juce::jmax (0.0f, w - 2 * kTickInset),
                                           juce::jmax (0.0f, h - 2 * kTickInset));
        auto tick = getTickShape (0.75f);
        g.setColour (component.findColour (juce::ToggleButton::tickColourId));
        // Passing false lets the tick stretch to fill the area instead of keeping its proportions.
        g.fillPath (tick, tick.getTransformToScaleToFit (area, false));
    }
}

void OrvantaLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>&,
                                       juce::TextLayout& textLayout)
{
    // Square corners: the box is a window of its own, and without a
    // compositor the corners a rounded box leaves unpainted show black.
    const auto bounds = alert.getLocalBounds();
    g.fillAll (alert.findColour (juce::AlertWindow::backgroundColourId));
    g.setColour (alert.findColour (juce::AlertWindow::outlineColourId));
    g.drawRect (bounds);

    const auto type = alert.getAlertType();
    // Without an icon the text may use the full width. With one, the indent is set before the
    // icon's area is checked, so the text keeps its column even when the icon has no room to be
    // drawn.
    int textLeft = 0;
    if (type != juce::MessageBoxIconType::NoIcon)
    {
        // JUCE's own icon is 130 pixels wide and starts above and left of the
        // box, which cuts it off: ours fits the column left of the text.
        textLeft = kAlertIconColumn;
        const auto area = alertIconArea (bounds, getAlertWindowButtonHeight());
        if (! area.isEmpty())
        {
            juce::Path icon;
            juce::juce_wchar mark;
            juce::Colour colour;
            if (type == juce::MessageBoxIconType::WarningIcon)
            {
                icon.addTriangle (area.getCentreX(), area.getY(), area.getRight(), area.getBottom(), area.getX(),
                                  area.getBottom());
                icon = icon.createPathWithRoundedCorners (kAlertIconCornerRounding);
                mark = '!';
                colour = juce::Colour (kWarningColour);
            }
            else
            {
                icon.addEllipse (area);
                // Anything that is neither a warning nor information is drawn as a question.
                mark = type == juce::MessageBoxIconType::InfoIcon ? 'i' : '?';
                colour = accent;
            }

            // The mark is cut out of the shape, so the box shows through it;
            // in the triangle it keeps to the wide lower part.
            const auto markArea = type == juce::MessageBoxIconType::WarningIcon
                                      ? area.withTrimmedTop (area.getHeight() * 0.3f).reduced (area.getWidth() * 0.3f, 0.0f)
                                      : area.reduced (area.getWidth() * 0.2f);
            // In a 40 unit icon the triangle leaves an area 16 wide and 28 high for its mark, and
            // the ellipse one of 24 by 24. The font is 0.8 of that height before the text scale,
            // and the fitted layout squeezes a glyph that is too wide.
            juce::GlyphArrangement glyphs;
            glyphs.addFittedText (monoFontBold (markArea.getHeight() * 0.8f), juce::String::charToString (mark),
                                  markArea.getX(), markArea.getY(), markArea.getWidth(), markArea.getHeight(),
                                  juce::Justification::centred, 1);
            // The glyph outline joins the same path as the shape. Under the even-odd rule an area
            // covered by both is left unfilled, which makes the hole. The rule is set after the
            // rounding step, since that replaces the path object.
            glyphs.createPath (icon);
            icon.setUsingNonZeroWinding (false);
            g.setColour (colour);
            g.fillPath (icon);
        }
    }

    g.setColour (alert.findColour (juce::AlertWindow::textColourId));
    textLayout.draw (g, juce::Rectangle<int> (bounds.getX() + textLeft, kAlertTextTop, bounds.getWidth() - textLeft,
                                              bounds.getHeight() - getAlertWindowButtonHeight() - kAlertButtonGap)
                            .toFloat());
}

void OrvantaLookAndFeel::drawFileBrowserRow (juce::Graphics& g, int width, int height, const juce::File&,
                                             const juce::String& filename, juce::Image* icon,
                                             const juce::String& fileSizeDescription,
                                             const juce::String& fileTimeDescription, bool isDirectory,
                                             bool isItemSelected, int, juce::DirectoryContentsDisplayComponent& dcc)
{
    // JUCE's own row draws the size and date in a fixed dark grey, which
    // vanishes on a dark list: every column takes the list's text colour.
    auto* list = dynamic_cast<juce::Component*> (&dcc);
    // Colours set on the list itself win. The display interface is not a component by type, hence
    // the cast; if it fails, this look-and-feel's own colours are used.
    const auto colourOf = [this, list] (int id) { return list != nullptr ? list->findColour (id) : findColour (id); };

    if (isItemSelected)
        g.fillAll (colourOf (juce::DirectoryContentsDisplayComponent::highlightColourId));

    const auto iconArea = juce::Rectangle<float> (2.0f, 2.0f, (float) kFileRowIconColumn - 4.0f, (float) height - 4.0f);
    // Icons are centred and may shrink to fit, but a small one is never enlarged and blurred.
    const auto placement = juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize;
    // An image is drawn with the opacity of the current colour, so an opaque one must be set
    // first; otherwise a translucent highlight colour could fade the icon.
    g.setColour (juce::Colours::black);
    if (icon != nullptr && icon->isValid())
        g.drawImageWithin (*icon, 2, 2, kFileRowIconColumn - 4, height - 4, placement, false);
    else if (auto* artwork = isDirectory ? getDefaultFolderImage() : getDefaultDocumentFileImage())
        artwork->drawWithin (g, iconArea, placement, 1.0f);

    g.setColour (colourOf (isItemSelected ? juce::DirectoryContentsDisplayComponent::highlightedTextColourId
                                          : juce::DirectoryContentsDisplayComponent::textColourId));
    g.setFont ((float) height * kFileRowNameFont);

    // Folders show no size or date, and a narrow row has no room for them, so the name takes all
    // the width after the icon.
    if (width <= kFileRowDetailsWidth || isDirectory)
    {
        g.drawFittedText (filename, kFileRowIconColumn, 0, width - kFileRowIconColumn, height,
                          juce::Justification::centredLeft, 1);
        return;
    }

    // In a row 600 wide the name runs from 32 to 420, the size from 420 to 472 and the date from
    // 480 to 592. The 8 unit gap keeps the right-aligned size clear of the date.
    const auto sizeX = juce::roundToInt ((float) width * kFileRowSizeStart);
    const auto dateX = juce::roundToInt ((float) width * kFileRowDateStart);
    g.drawFittedText (filename, kFileRowIconColumn, 0, sizeX - kFileRowIconColumn, height,
                      juce::Justification::centredLeft, 1);
    g.setFont ((float) height * kFileRowDetailFont);
    g.drawFittedText (fileSizeDescription, sizeX, 0, dateX - sizeX - kFileRowDetailGap, height,
                      juce::Justification::centredRight, 1);
    g.drawFittedText (fileTimeDescription, dateX, 0, width - kFileRowDetailGap - dateX, height,
                      juce::Justification::centredRight, 1);
}

juce::Font OrvantaLookAndFeel::getPopupMenuFont()
{
    // No family is named because getTypefaceForFont serves the embedded faces for every name.
    return juce::Font (kPopupMenuFontHeight * ThemePalette::textScale);
}

juce::Font OrvantaLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    // The scale raises only the upper limit, so large text cannot outgrow the box. At scale 1 a
    // box 16 high gives 13.6 and one 20 high gives 16, the limit.
    return juce::Font (juce::jmin ((float) box.getHeight() * 0.85f, kComboBoxFontHeight * ThemePalette::textScale));
}

float OrvantaLookAndFeel::linearTrackWidth (float crossSize) noexcept
{
    // A slider 20 across gets a track of 5; from 24 upwards it stays at 6.
    return juce::jmin (kMaxTrackWidth, crossSize * 0.25f);
}

int OrvantaLookAndFeel::getSliderThumbRadius (juce::Slider& slider)
{
    // The size across the track decides: 16 gives 8, 15 is cut to 7, and anything from 24 upwards
    // gives 12.
    const auto crossSize = isHorizontalStyle (slider.getSliderStyle()) ? slider.getHeight() : slider.getWidth();
    return juce::jmin (kMaxThumbRadius, (int) (0.5f * (float) crossSize));
}

void OrvantaLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                           float minSliderPos, float maxSliderPos,
                                           juce::Slider::SliderStyle, juce::Slider& slider)
{
    const auto fx = (float) x, fy = (float) y, fw = (float) width, fh = (float) height;

    // A bar slider is a plain fill with no track or thumb. Since y grows downwards, a vertical bar
    // is filled from the slider position down to the bottom edge.
    if (slider.isBar())
    {
        g.setColour (slider.findColour (juce::Slider::trackColourId));
        if (slider.isHorizontal())
            g.fillRect (juce::Rectangle<float> (fx, fy + 0.5f, sliderPos - fx, fh - 1.0f));
        else
            g.fillRect (juce::Rectangle<float> (fx + 0.5f, sliderPos, fw - 1.0f, fy + fh - sliderPos));
        return;
    }

    const auto horizontal = slider.isHorizontal();
    const auto trackWidth = linearTrackWidth (horizontal ? fh : fw);

    // The path starts at the low end of the range, which is the left edge for a horizontal slider
    // and the bottom for a vertical one.
    const juce::Point<float> start (horizontal ? fx : fx + fw * 0.5f, horizontal ? fy + fh * 0.5f : fy + fh);
    const juce::Point<float> end (horizontal ? fx + fw : start.x, horizontal ? start.y : fy);

    const juce::PathStrokeType stroke (trackWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    juce::Path background;
    background.startNewSubPath (start);
    background.lineTo (end);
    g.setColour (grid);
    g.strokePath (background, stroke);

    const auto twoValue = slider.isTwoValue();
    const auto threeValue = slider.isThreeValue();

    juce::Point<float> minPoint, maxPoint, thumbPoint;
    if (twoValue || threeValue)
    {
        minPoint = horizontal ? juce::Point<float> (minSliderPos, fh * 0.5f) : juce::Point<float> (fw * 0.5f, minSliderPos);
        maxPoint = horizontal ? juce::Point<float> (maxSliderPos, fh * 0.5f) : juce::Point<float> (fw * 0.5f, maxSliderPos);
        thumbPoint = horizontal ? juce::Point<float> (sliderPos, fh * 0.5f) : juce::Point<float> (fw * 0.5f, sliderPos);
    }
    else
    {
        // With a single value the filled part starts at the track's low end, and maxPoint stands
        // for the current value, so the code below can treat it as the end.
        minPoint = start;
        maxPoint = horizontal ? juce::Point<float> (sliderPos, fy + fh * 0.5f) : juce::Point<float> (fx + fw * 0.5f, sliderPos);
    }

    // A three-value slider is filled from its minimum to the current value, although the gradient
    // still runs to the maximum.
    const auto valueEnd = threeValue ? thumbPoint : maxPoint;
    juce::Path valueTrack;
    valueTrack.startNewSubPath (minPoint);
    valueTrack.lineTo (valueEnd);
    g.setGradientFill (juce::ColourGradient (accent.brighter (0.3f), minPoint, accent, maxPoint, false));
    g.strokePath (valueTrack, stroke);

    // Two-value sliders get no thumb from this method.
    if (twoValue)
        return;

    const auto thumbCentre = threeValue ? thumbPoint : maxPoint;
    // The value is used as the full width of the outer disc, so 12 gives a disc 12 across with a
    // core of 7.2.
    const auto t = (float) getSliderThumbRadius (slider);
    g.setColour (accent.brighter (0.5f));
    g.fillEllipse (juce::Rectangle<float> (t, t).withCentre (thumbCentre));
    g.setColour (accent.darker (0.2f));
    g.fillEllipse (juce::Rectangle<float> (0.6f * t, 0.6f * t).withCentre (thumbCentre));
}

void OrvantaLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                           float sliderPos, float rotaryStartAngle, float rotaryEndAngle,
                                           juce::Slider&)
{
    constexpr float kRimInset = 4.0f;
    constexpr float kArcThickness = 4.0f;
    constexpr float kPointerWidth = 3.0f;
    constexpr float kPointerLength = 0.6f;

    // In an area 60 by 50 the radius is 25 - 4 = 21. The arc is stroked along the rim and reaches
    // 2 units past it, so the inset keeps it inside the area.
    const auto radius = (float) juce::jmin (width / 2, height / 2) - kRimInset;
    const auto centreX = (float) x + (float) width * 0.5f;
    const auto centreY = (float) y + (float) height * 0.5f;
    // The slider position is a proportion from 0 to 1, and JUCE measures angles clockwise from the
    // top. With limits of 1.2 pi and 2.8 pi, 0.5 gives 2 pi, which points straight up.
    const auto angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);

    g.setColour (grid);
    g.fillEllipse (centreX - radius, centreY - radius, 2 * radius, 2 * radius);

    juce::Path arc;
    arc.addCentredArc (centreX, centreY, radius, radius, 0.0f, rotaryStartAngle, angle, true);
    g.setColour (accent);
    g.strokePath (arc, juce::PathStrokeType (kArcThickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    juce::Path pointer;
    // The pointer is built around the origin, pointing up. With a radius of 21 it runs from -21 to
    // -8.4, from the rim inwards. It must be rotated before it is moved to the centre, or it would
    // swing around the component's corner.
    pointer.addRectangle (-kPointerWidth * 0.5f, -radius, kPointerWidth, radius * kPointerLength);
    pointer.applyTransform (juce::AffineTransform::rotation (angle).translated (centreX, centreY));
    g.setColour (accent.brighter (0.5f));
    g.fillPath (pointer);
}

juce::Label* OrvantaLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    auto* label = juce::LookAndFeel_V4::createSliderTextBox (slider);
    const auto font = label->getFont();
    // The scale is read when the box is made, not at each paint, so an existing box keeps its size
    // until the slider builds a new one.
    label->setFont (font.withHeight (font.getHeight() * ThemePalette::textScale));
    return label;
}

//==============================================================================
OrvantaLnfHolder::OrvantaLnfHolder()
{
    // The palette goes in before the object becomes the default, so no component can pick up
    // colours that are not set yet.
    lookAndFeel.applyPalette();
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    // JUCE caches faces by name and style: fonts resolved before we were the
    // default would keep the old face.
    juce::Typeface::clearTypefaceCache();
}

OrvantaLnfHolder::~OrvantaLnfHolder()
{
    // The default is cleared while the object still exists, so JUCE is not left pointing at a
    // destroyed one. Emptying the cache then drops its references to the embedded faces.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    juce::Typeface::clearTypefaceCache();
}

std::shared_ptr<OrvantaLnfHolder> SharedLookAndFeelSlot::acquire()
{
    // Held across both the check and the creation, so callers arriving together get the same
    // holder, and the default look-and-feel is installed once.
    const juce::SpinLock::ScopedLockType guard (lock);
    if (auto existing = current.lock())
        return existing;

    auto created = std::make_shared<OrvantaLnfHolder>();
    // The slot does not keep the holder alive: when the last user lets go it is destroyed, and the
    // next call builds a new one.
    current = created;
    return created;
}

std::shared_ptr<OrvantaLnfHolder> getSharedLookAndFeel()
{
    // The static slot lives until the process or plug-in unloads, but it owns no look-and-feel, so
    // no JUCE object is kept past its last user.
    static SharedLookAndFeelSlot slot;
    return slot.acquire();
}

} // namespace orvanta
