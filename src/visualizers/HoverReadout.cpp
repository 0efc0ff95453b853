/*
 * Turns a hovered frequency and level into three texts and finds a place for their box.
 * Text::update formats the rows, measures them in the scaled font and keeps the results, which the
 * getters return until an input changes. placeBox uses none of that state, only the size it is
 * given.
 */
#include "visualizers/HoverReadout.h"

#include "ui/MonoTypefaces.h"
#include "visualizers/PianoStrip.h"

#include <algorithm>
#include <cmath>

namespace orvanta
{

namespace
{
constexpr float kKiloHertz = 1000.0f;
constexpr float kCentsPerSemitone = 100.0f;
constexpr float kBoxOffset = 12.0f;
constexpr float kBoxLift = 8.0f;
} // namespace

juce::String HoverReadout::formatFrequency (float frequencyHz, int kiloHertzDecimals)
{
    if (frequencyHz >= kKiloHertz)
        return juce::String (frequencyHz / kKiloHertz, kiloHertzDecimals) + " kHz";
    return juce::String ((int) frequencyHz) + " Hz";
}

juce::String HoverReadout::formatLevel (float dB)
{
    return juce::String (dB, 1) + " dB";
}

juce::String HoverReadout::centSign()
{
    return juce::String::fromUTF8 ("\xc2\xa2");
}

juce::Rectangle<float> HoverReadout::placeBox (juce::Point<float> hover, float width, float height,
                                               juce::Rectangle<float> plot) noexcept
{
    float x = hover.x + kBoxOffset;
    // With the right edge at 500, a pointer at 450 and a width of 80, the box would end at 542, so
    // it starts at 358 instead.
    if (x + width > plot.getRight())
        x = hover.x - width - kBoxOffset;
    if (x < plot.getX())
        x = plot.getX();
    else if (x > plot.getRight() - width)
        x = plot.getRight() - width;

    // There is no flip in this direction: near the top the box stops at the plot's edge and may
    // cover the pointer.
    float y = hover.y - height - kBoxLift;
    if (y < plot.getY())
        y = plot.getY();
    else if (y > plot.getBottom() - height)
        y = plot.getBottom() - height;

    return { x, y, width, height };
}

bool HoverReadout::Text::update (float frequencyHz, float dB, float textScale)
{
    // Compared bit for bit, so a NaN never counts as unchanged.
    if (valid && frequencyHz == frequency && dB == level && textScale == scale)
        return false;

    // Without this flag a first call with three zeros would match the initial fields and leave the
    // rows empty.
    valid = true;
    frequency = frequencyHz;
    level = dB;
    scale = textScale;
    font = monoFont (kFontHeight * textScale);
    rowHeight = (int) std::ceil (font.getHeight());
    rows = { formatFrequency (frequencyHz), formatLevel (dB), noteNameForFrequency (frequencyHz) };
    widest = 0;
    for (const auto& row : rows)
        widest = std::max (widest, measureTextWidth (font, row));
    return true;
}

juce::String noteNameForFrequency (float frequencyHz)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

    // The lower limit also keeps the note number from going negative, which would index before the
    // names.
    if (! std::isfinite (frequencyHz) || frequencyHz < HoverReadout::kLowestNamedHz)
        return {};

    // 445 Hz gives 69.196: note 69, 20 cents, octave 69 / 12 - 1 = 4 and name index 9, hence "A4
    // +20¢".
    const float m = PianoKeys::frequencyToNote (frequencyHz);
    const int note = (int) std::round (m); // halves away from zero
    const int cents = (int) std::round ((m - (float) note) * kCentsPerSemitone);
    const int octave = note / PianoKeys::kSemitonesPerOctave - 1;

    auto text = juce::String (names[note % PianoKeys::kSemitonesPerOctave]) + juce::String (octave);
    if (cents > 0)
        text << " +" << cents << HoverReadout::centSign();
    else if (cents < 0)
        text << " " << cents << HoverReadout::centSign();
    return text;
}

int measureTextWidth (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);

    juce::Rectangle<float> box;
    bool any = false;
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
    {
        const auto& glyph = glyphs.getGlyph (i);
        // A space between visible glyphs still counts, because the union spans it; leading and
        // trailing ones do not.
        if (glyph.isWhitespace())
            continue;
        box = any ? box.getUnion (glyph.getBounds()) : glyph.getBounds();
        any = true;
    }
    return any ? (int) std::ceil (box.getWidth()) : 0;
}

} // namespace orvanta
