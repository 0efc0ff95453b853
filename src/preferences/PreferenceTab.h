#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvanta
{

/** The base of the settings pages: rows of controls grouped on rounded cards,
    and the three operations through which the preferences panel drives every
    page. A page's `resized` empties the card list and carves its cards from its
    bounds top to bottom with `addCard`, so the list always describes the
    current layout. Message thread only. */
class PreferenceTab : public juce::Component
{
public:
    PreferenceTab();
    ~PreferenceTab() override;

    /** Re-applies the palette's colours and the scaled fonts to the page. */
    virtual void applyTheme() {}
    /** Puts back and applies what the page showed when it was built. */
    virtual void revertChanges() {}
    /** Applies and stores the page's factory values. */
    virtual void resetToDefaults() {}

    /** Takes a card of contentHeight + 16 pixels (at most what the area has) off
        the top of area, records it and returns the rectangle inside its 8-pixel
        padding, in which the page places the card's rows. */
    juce::Rectangle<int> addCard (juce::Rectangle<int>& area, int contentHeight);
    /** Records the given card and returns its inside as above. */
    juce::Rectangle<int> addCard (juce::Rectangle<int> card);

    const juce::Array<juce::Rectangle<int>>& getCards() const noexcept { return cards; }

    /** Draws the cards; the page's children draw over them. */
    void paint (juce::Graphics& g) override;

    static constexpr int kCardPadding = 8;
    static constexpr int kCardGap = 8;
    static constexpr int kRowHeight = 30;
    static constexpr int kRowGap = 4;
    static constexpr float kFontHeight = 14.0f;

protected:
    void clearCards() noexcept { cards.clearQuick(); }

    /** Takes one row (30 high, or what is left) off the top of area and then the
        gap to the next row (4, or what is left). */
    static juce::Rectangle<int> takeRow (juce::Rectangle<int>& area);
    /** Takes a row and puts the caption at its left, labelWidth wide, and the
        control in the rest. */
    static void placeRow (juce::Rectangle<int>& area, juce::Component& caption, juce::Component& control,
                          int labelWidth);

    /** The caption width of a page: min(inner width, nominal × text scale). */
    static int labelWidthFor (const juce::Rectangle<int>& inner, int nominalWidth);

    /** A caption or card title in a font and colour. The font is set only when it
        differs, so a re-theme that changes nothing repaints nothing. */
    static void styleLabel (juce::Label& label, const juce::Font& font, juce::Colour colour);
    /** A slider's text box in the page's field colours. */
    static void styleSliderTextBox (juce::Slider& slider);
    /** A caption right-aligned and vertically centred, added and made visible. */
    void addCaption (juce::Label& label, const juce::String& text);
    /** A card title left-aligned and vertically centred, added and made visible. */
    void addTitle (juce::Label& label, const juce::String& text);

    /** The regular and the bold page font at the current text scale. */
    static juce::Font rowFont();
    static juce::Font titleFont();
    /** Card titles: the bright text at 80 %. */
    static juce::Colour titleColour();

private:
    juce::Array<juce::Rectangle<int>> cards;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PreferenceTab)
};

/** Gives a page's combo box its colours: text and arrow in text, the
    background in background, no outline; then repaints it. */
void styleComboBox (juce::ComboBox& box, juce::Colour text, juce::Colour background);

} // namespace orvanta
