#include "ui/OrvantaLookAndFeel.h"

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

bool isHorizontalStyle (juce::Slider::SliderStyle style)
{
    return style == juce::Slider::LinearHorizontal || style == juce::Slider::LinearBar
           || style == juce::Slider::TwoValueHorizontal || style == juce::Slider::ThreeValueHorizontal;
}
} // namespace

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

    setColour (juce::ResizableWindow::backgroundColourId, background);
    setColour (juce::Slider::thumbColourId, accent);
    setColour (juce::Slider::trackColourId, border);
    setColour (juce::Slider::backgroundColourId, grid);
    setColour (juce::Slider::textBoxTextColourId, text);
    setColour (juce::Slider::textBoxBackgroundColourId, fieldBackground);
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000));
    setColour (juce::Label::textColourId, text);
    setColour (juce::ToggleButton::textColourId, text);
    setColour (juce::ToggleButton::tickColourId, accent);
    setColour (juce::ToggleButton::tickDisabledColourId, textDim);
    setColour (juce::ComboBox::backgroundColourId, fieldBackground);
    setColour (juce::ComboBox::textColourId, text);
    setColour (juce::ComboBox::outlineColourId, border);
    setColour (juce::ComboBox::buttonColourId, accent.withAlpha ((juce::uint8) 0x38));
    setColour (juce::ComboBox::arrowColourId, accent.brighter (0.35f));
    setColour (juce::PopupMenu::backgroundColourId, background.brighter (0.08f));
    setColour (juce::PopupMenu::textColourId, text);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, accent.withAlpha ((juce::uint8) 0x4c));
    setColour (juce::PopupMenu::highlightedTextColourId, text);
    setColour (juce::AlertWindow::backgroundColourId, background);
    setColour (juce::AlertWindow::textColourId, text);
    setColour (juce::AlertWindow::outlineColourId, fieldBackground);
    setColour (juce::TextEditor::backgroundColourId, fieldBackground);
    setColour (juce::TextEditor::textColourId, text);
    setColour (juce::TextEditor::highlightColourId, accent.withAlpha ((juce::uint8) 0x66));
    setColour (juce::TextEditor::outlineColourId, border);
    setColour (juce::TextEditor::focusedOutlineColourId, accent);
    setColour (juce::ListBox::backgroundColourId, fieldBackground);
    setColour (juce::ListBox::textColourId, text);
    setColour (juce::ListBox::outlineColourId, border);
    setColour (juce::TextButton::buttonColourId, accent);
    setColour (juce::TextButton::textColourOffId, text);
    setColour (juce::TextButton::textColourOnId, text);
}

juce::Typeface::Ptr OrvantaLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // The embedded faces serve every family name: fonts made from memory on
    // Linux cannot be found by their family name through JUCE's own lookup.
    juce::Typeface::Ptr face;
    if (font.isBold())
        face = faces->bold;
    else if (font.getTypefaceStyle().containsIgnoreCase ("Light"))
        face = faces->light;

    if (face == nullptr)
        face = faces->regular;

    if (face != nullptr)
        return face;

    auto fallback = font;
    fallback.setTypefaceName (monoFontFamily());
    return juce::LookAndFeel_V4::getTypefaceForFont (fallback);
}

void OrvantaLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                               bool shouldDrawButtonAsHighlighted, bool)
{
    auto fill = ThemePalette::controlBackground;
    if (shouldDrawButtonAsHighlighted)
        fill = fill.brighter (PillStyle::kHoverBrighten);

    g.setColour (fill);
    g.fillRoundedRectangle (PillStyle::bounds (button), PillStyle::kCornerSize);
}

void OrvantaLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setFont (monoFontBold (kTextButtonFontHeight));
    g.setColour (accent);
    g.drawFittedText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, 1);
}

void OrvantaLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto fontSize = juce::jmin (kMaxToggleFontSize, (float) button.getHeight() * 0.75f);
    const auto tickWidth = fontSize * 1.1f;

    drawTickBox (g, button, 4.0f, ((float) button.getHeight() - tickWidth) * 0.5f, tickWidth, tickWidth,
                 button.getToggleState(), button.isEnabled(), shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    g.setColour (button.findColour (juce::ToggleButton::textColourId));
    g.setFont (monoFont (fontSize * ThemePalette::textScale));
    if (! button.isEnabled())
        g.setOpacity (0.5f);

    constexpr int kTextGap = 10;
    constexpr int kRightInset = 2;
    constexpr int kMaxLines = 10;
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
        constexpr float kTickInset = 4.0f;
        const juce::Rectangle<float> area (x + kTickInset, y + kTickInset, juce::jmax (0.0f, w - 2 * kTickInset),
                                           juce::jmax (0.0f, h - 2 * kTickInset));
        auto tick = getTickShape (0.75f);
        g.setColour (component.findColour (juce::ToggleButton::tickColourId));
        g.fillPath (tick, tick.getTransformToScaleToFit (area, false));
    }
}

juce::Font OrvantaLookAndFeel::getPopupMenuFont()
{
    return juce::Font (kPopupMenuFontHeight * ThemePalette::textScale);
}

juce::Font OrvantaLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    return juce::Font (juce::jmin ((float) box.getHeight() * 0.85f, kComboBoxFontHeight * ThemePalette::textScale));
}

float OrvantaLookAndFeel::linearTrackWidth (float crossSize) noexcept
{
    return juce::jmin (kMaxTrackWidth, crossSize * 0.25f);
}

int OrvantaLookAndFeel::getSliderThumbRadius (juce::Slider& slider)
{
    const auto crossSize = isHorizontalStyle (slider.getSliderStyle()) ? slider.getHeight() : slider.getWidth();
    return juce::jmin (kMaxThumbRadius, (int) (0.5f * (float) crossSize));
}

void OrvantaLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                           float minSliderPos, float maxSliderPos,
                                           juce::Slider::SliderStyle, juce::Slider& slider)
{
    const auto fx = (float) x, fy = (float) y, fw = (float) width, fh = (float) height;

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
        minPoint = start;
        maxPoint = horizontal ? juce::Point<float> (sliderPos, fy + fh * 0.5f) : juce::Point<float> (fx + fw * 0.5f, sliderPos);
    }

    const auto valueEnd = threeValue ? thumbPoint : maxPoint;
    juce::Path valueTrack;
    valueTrack.startNewSubPath (minPoint);
    valueTrack.lineTo (valueEnd);
    g.setGradientFill (juce::ColourGradient (accent.brighter (0.3f), minPoint, accent, maxPoint, false));
    g.strokePath (valueTrack, stroke);

    if (twoValue)
        return;

    const auto thumbCentre = threeValue ? thumbPoint : maxPoint;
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

    const auto radius = (float) juce::jmin (width / 2, height / 2) - kRimInset;
    const auto centreX = (float) x + (float) width * 0.5f;
    const auto centreY = (float) y + (float) height * 0.5f;
    const auto angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);

    g.setColour (grid);
    g.fillEllipse (centreX - radius, centreY - radius, 2 * radius, 2 * radius);

    juce::Path arc;
    arc.addCentredArc (centreX, centreY, radius, radius, 0.0f, rotaryStartAngle, angle, true);
    g.setColour (accent);
    g.strokePath (arc, juce::PathStrokeType (kArcThickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    juce::Path pointer;
    pointer.addRectangle (-kPointerWidth * 0.5f, -radius, kPointerWidth, radius * kPointerLength);
    pointer.applyTransform (juce::AffineTransform::rotation (angle).translated (centreX, centreY));
    g.setColour (accent.brighter (0.5f));
    g.fillPath (pointer);
}

juce::Label* OrvantaLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    auto* label = juce::LookAndFeel_V4::createSliderTextBox (slider);
    const auto font = label->getFont();
    label->setFont (font.withHeight (font.getHeight() * ThemePalette::textScale));
    return label;
}

//==============================================================================
OrvantaLnfHolder::OrvantaLnfHolder()
{
    lookAndFeel.applyPalette();
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    // JUCE caches faces by name and style: fonts resolved before we were the
    // default would keep the old face.
    juce::Typeface::clearTypefaceCache();
}

OrvantaLnfHolder::~OrvantaLnfHolder()
{
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    juce::Typeface::clearTypefaceCache();
}

std::shared_ptr<OrvantaLnfHolder> SharedLookAndFeelSlot::acquire()
{
    const juce::SpinLock::ScopedLockType guard (lock);
    if (auto existing = current.lock())
        return existing;

    auto created = std::make_shared<OrvantaLnfHolder>();
    current = created;
    return created;
}

std::shared_ptr<OrvantaLnfHolder> getSharedLookAndFeel()
{
    static SharedLookAndFeelSlot slot;
    return slot.acquire();
}

} // namespace orvanta
