/*
 * Draws a logo that scales with its component height and reacts to clicks. Idle, it is painted
 * through a pixel-aligned cache; a click outside the "g" swaps the cache for a timer that advances
 * the phase and repaints. Each paint also records where the "g" landed, and the next mouse press
 * is tested against that area. A press before the first paint therefore toggles the animation.
 */
#include "ui/Logo.h"

#include "ui/MonoTypefaces.h"
#include "ui/PixelAlignedCachedImage.h"
#include "ui/ThemePalette.h"

#include <cmath>

namespace orvanta
{

namespace
{
constexpr int kNumBars = 5;
constexpr float kBarCornerSize = 3.5f;
constexpr float kBobAmplitude = 6.0f;
constexpr float kBarPhaseSpacing = 1.2f;
constexpr juce::uint8 kDividerAlpha = 0x26;
constexpr float kWordMarkX = 92.0f + 10.0f;
constexpr float kWordMarkWidth = 150.0f;

juce::Font makeWordMarkFont()
{
    const auto font = monoFont (Logo::kWordMarkHeight);
    return font.withStyle (font.getStyleFlags() | juce::Font::bold);
}
} // namespace

Logo::Logo() : wordMarkFont (makeWordMarkFont())
{
    setPixelAlignedCaching (*this, true);
}

Logo::~Logo()
{
    stopTimer();
}

juce::Rectangle<float> Logo::barDesignRect (int index) noexcept
{
    static constexpr float bars[kNumBars][4] = {
        { 0, 14, 9, 35 }, { 15, 7, 9, 48 }, { 30, 36, 9, 19 }, { 45, 8, 9, 41 }, { 60, 36, 9, 19 },
    };
    // An index out of range is clamped, so -1 gives the first bar and 9 the last.
    const auto& b = bars[juce::jlimit (0, kNumBars - 1, index)];
    return { b[0], b[1], b[2], b[3] };
}

bool Logo::hitTest (int x, int)
{
    // At height 30 the scale is 0.5, so clicks count up to x = 110 and the rest of a wider
    // component ignores them.
    const auto f = (float) getHeight() / kDesignHeight;
    return x >= 0 && (float) x <= f * kDesignWidth;
}

void Logo::mouseDown (const juce::MouseEvent& event)
{
    // Half-open: the right and bottom edges of the "g" belong to the word mark.
    if (onSecretClick != nullptr && secretArea.contains (event.position))
    {
        onSecretClick();
        return;
    }

    animating = ! animating;
    if (onAnimationToggled != nullptr)
        onAnimationToggled (animating);

    // The moving bars would re-render the cache every tick: paint directly.
    setPixelAlignedCaching (*this, ! animating);

    if (animating)
    {
        phase = 0.0f;
        startTimer (kTimerIntervalMs);
    }
    else
    {
        // The bars are offset only while animating, so this last repaint puts them back at rest.
        stopTimer();
        repaint();
    }
}

void Logo::timerCallback()
{
    // A full swing of 2 pi takes about 42 ticks. The wrap is a whole number of swings, so
    // subtracting it causes no jump and keeps the float small enough to stay precise.
    phase += kPhaseStep;
    if (phase > kPhaseWrap)
        phase -= kPhaseWrap;
    repaint();
}

void Logo::paint (juce::Graphics& g)
{
    const auto f = (float) getHeight() / kDesignHeight;
    const auto height = (float) getHeight();

    g.setColour (animating ? ThemePalette::primary : ThemePalette::textBright);
    for (int i = 0; i < kNumBars; ++i)
    {
        auto bar = barDesignRect (i) * f;
        if (animating)
            bar = bar.translated (0.0f, std::sin ((float) i * kBarPhaseSpacing + phase) * kBobAmplitude * f);
        g.fillRoundedRectangle (bar, kBarCornerSize * f);
    }

    g.setColour (ThemePalette::textBright.withAlpha (kDividerAlpha));
    g.fillRect (juce::Rectangle<float> (85.0f, 10.0f, 2.0f, 38.0f) * f);

    const auto x0 = kWordMarkX * f;
    g.setFont (wordMarkFont);

    if (! letterMarkWidth.has_value())
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (wordMarkFont, "g", 0.0f, 0.0f);
        letterMarkWidth = glyphs.getBoundingBox (0, -1, false).getWidth();
    }
    // The 2 extra units are not scaled, like the word mark font itself.
    const auto gw = *letterMarkWidth + 2.0f;

    secretArea = { x0, 0.0f, gw, height };
    g.setColour (ThemePalette::primary);
    g.drawText ("g", secretArea, juce::Justification::centredLeft, false);

    g.setColour (ThemePalette::textBright);
    g.drawText ("/Orvanta", juce::Rectangle<float> (x0 + gw + 1.0f, 0.0f, kWordMarkWidth, height),
                juce::Justification::centredLeft, false);
}

} // namespace orvanta
