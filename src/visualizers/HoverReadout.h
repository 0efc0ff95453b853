#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace orvanta
{

/** The texts of the spectrum's hover readout and the helpers that size its box. */
namespace HoverReadout
{
    /** Below this no note is named (just under C-1, 8.1758 Hz). */
    static constexpr float kLowestNamedHz = 8.18f;

    /** "999 Hz" (truncated) below 1 kHz, else "1.00 kHz" with kiloHertzDecimals
        decimals (two in the readout). */
    juce::String formatFrequency (float frequencyHz, int kiloHertzDecimals = 2);
    /** The level with one decimal: "-12.3 dB". */
    juce::String formatLevel (float dB);
    /** The cent sign, built from its UTF-8 bytes. */
    juce::String centSign();

    /** Where the readout box of the given size goes for a pointer at hover:
        right of and above it, to the left when it would pass the plot's right
        edge, then held inside the plot. */
    juce::Rectangle<float> placeBox (juce::Point<float> hover, float width, float height,
                                     juce::Rectangle<float> plot) noexcept;

    /** The readout's three texts (frequency, level, note), its font and the
        sizes taken from them, remade only when the hovered frequency, the
        level or the text scale changed. Message thread. */
    class Text
    {
    public:
        static constexpr float kFontHeight = 14.0f;

        /** Remakes everything when any of the three differs from the last call;
            true when it did. */
        bool update (float frequencyHz, float dB, float textScale);

        const juce::Font& getFont() const noexcept { return font; }
        /** The font height rounded up. */
        int getRowHeight() const noexcept { return rowHeight; }
        const juce::String& getRow (int index) const { return rows[(size_t) index]; }
        /** The widest of the three rows (measureTextWidth). */
        int getWidestRow() const noexcept { return widest; }

    private:
        bool valid = false;
        float frequency = 0.0f, level = 0.0f, scale = 0.0f;
        juce::Font font { kFontHeight };
        int rowHeight = 0;
        std::array<juce::String, 3> rows;
        int widest = 0;
    };
} // namespace HoverReadout

/** The nearest note, its octave and its deviation: "A4", "A4 +20¢", "A#4 -1¢";
    empty below 8.18 Hz or for a non-finite frequency. */
juce::String noteNameForFrequency (float frequencyHz);

/** Width of the text laid out on one line in the font: the union of its glyph
    boxes without whitespace, rounded up. */
int measureTextWidth (const juce::Font& font, const juce::String& text);

} // namespace orvanta
