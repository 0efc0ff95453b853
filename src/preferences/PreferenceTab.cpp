/*
 * Lays out, draws and styles what the settings pages have in common. A page cuts cards off a
 * rectangle with `addCard` and fills each one through `takeRow` and `placeRow`; these shrink the
 * rectangle passed in, so the order of calls is the order from top to bottom. `addCard` also
 * records the outer rectangle that `paint` reads later, so a page has to clear the list before
 * each new layout. The styling helpers read the palette when called and must be called again after
 * a theme change.
 */
#include "preferences/PreferenceTab.h"

#include "ui/MonoTypefaces.h"
#include "ui/ThemePalette.h"

namespace orvanta
{

namespace
{
constexpr float kCardCorner = 4.0f;
constexpr juce::uint8 kCardFillAlpha = 56; // 22 % of the border colour
constexpr juce::uint8 kTitleAlpha = 0xcc;

// A card narrower or lower than 16 pixels gives a zero size, never a negative one: a width of 10
// gives max(0, 10 - 16) = 0.
juce::Rectangle<int> inside (juce::Rectangle<int> card)
{
    constexpr int pad = PreferenceTab::kCardPadding;
    return { card.getX() + pad, card.getY() + pad, juce::jmax (0, card.getWidth() - 2 * pad),
             juce::jmax (0, card.getHeight() - 2 * pad) };
}
} // namespace

PreferenceTab::PreferenceTab() = default;
PreferenceTab::~PreferenceTab() = default;

juce::Rectangle<int> PreferenceTab::addCard (juce::Rectangle<int>& area, int contentHeight)
{
    // With 600 pixels left, a content height of 132 takes 148 and leaves 452. With 100 left the
    // card gets 100 and its inside 84.
    const auto card = area.removeFromTop (juce::jmin (contentHeight + 2 * kCardPadding, area.getHeight()));
    return addCard (card);
}

juce::Rectangle<int> PreferenceTab::addCard (juce::Rectangle<int> card)
{
    cards.add (card);
    return inside (card);
}

void PreferenceTab::paint (juce::Graphics& g)
{
    const auto border = ThemePalette::border;
    for (const auto& card : cards)
    {
        // A page too short for its cards still records them with zero height; they stay in the
        // list but are not drawn.
        if (card.getWidth() < 1 || card.getHeight() < 1)
            continue;
        const auto r = card.toFloat();
        g.setColour (border.withAlpha (kCardFillAlpha));
        g.fillRoundedRectangle (r, kCardCorner);
        g.setColour (border);
        // A 1-pixel stroke is centred on its path, so the half-pixel inset keeps it within the
        // card: at 200 wide the path runs from 0.5 to 199.5 and the stroke covers 0 to 200.
        g.drawRoundedRectangle (r.getX() + 0.5f, r.getY() + 0.5f, juce::jmax (0.0f, r.getWidth() - 1.0f),
                                juce::jmax (0.0f, r.getHeight() - 1.0f), kCardCorner, 1.0f);
    }
}

juce::Rectangle<int> PreferenceTab::takeRow (juce::Rectangle<int>& area)
{
    // Four rows fit exactly in 4 × 30 + 3 × 4 = 132 pixels: after the last one nothing is left, so
    // its gap is 0.
    const auto row = area.removeFromTop (juce::jmin (kRowHeight, area.getHeight()));
    area.removeFromTop (juce::jmin (kRowGap, area.getHeight()));
    return row;
}

void PreferenceTab::placeRow (juce::Rectangle<int>& area, juce::Component& caption, juce::Component& control,
                              int labelWidth)
{
    auto row = takeRow (area);
    caption.setBounds (row.removeFromLeft (juce::jmin (labelWidth, row.getWidth())));
    control.setBounds (row);
}

int PreferenceTab::labelWidthFor (const juce::Rectangle<int>& inner, int nominalWidth)
{
    // The caption column grows with the text: 120 at a scale of 1.25 becomes 150, unless the card
    // is narrower.
    return juce::jmin (inner.getWidth(), juce::roundToInt ((float) nominalWidth * ThemePalette::textScale));
}

void PreferenceTab::styleLabel (juce::Label& label, const juce::Font& font, juce::Colour colour)
{
    if (label.getFont() != font)
        label.setFont (font);
    // At a scale of 1 the label does not squeeze its text horizontally when space is short.
    if (label.getMinimumHorizontalScale() != 1.0f)
        label.setMinimumHorizontalScale (1.0f);
    label.setColour (juce::Label::textColourId, colour);
}

void PreferenceTab::styleSliderTextBox (juce::Slider& slider)
{
    slider.setColour (juce::Slider::textBoxTextColourId, ThemePalette::textBright);
    slider.setColour (juce::Slider::textBoxBackgroundColourId, ThemePalette::surface);
    slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colour());
    slider.repaint();
}

void PreferenceTab::addCaption (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centredRight);
    addAndMakeVisible (label);
}

void PreferenceTab::addTitle (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (label);
}

juce::Font PreferenceTab::rowFont()
{
    return monoFont (kFontHeight * ThemePalette::textScale);
}

juce::Font PreferenceTab::titleFont()
{
    return rowFont().boldened();
}

juce::Colour PreferenceTab::titleColour()
{
    return ThemePalette::textBright.withAlpha (kTitleAlpha);
}

void styleComboBox (juce::ComboBox& box, juce::Colour text, juce::Colour background)
{
    box.setColour (juce::ComboBox::textColourId, text);
    box.setColour (juce::ComboBox::arrowColourId, text);
    box.setColour (juce::ComboBox::backgroundColourId, background);
    box.setColour (juce::ComboBox::outlineColourId, juce::Colour());
    box.repaint();
}

} // namespace orvanta
