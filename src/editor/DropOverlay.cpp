/*
 * Paints a translucent prompt in layers: the shade over the whole component, then a tinted frame
 * with its outline, then the text on top.
 */
#include "editor/DropOverlay.h"

#include "ui/MonoTypefaces.h"
#include "ui/ThemePalette.h"

namespace orvanta
{

DropOverlay::DropOverlay (const juce::String& promptText) : text (promptText)
{
    setInterceptsMouseClicks (false, false);
}

DropOverlay::~DropOverlay() = default;

void DropOverlay::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::background.withAlpha (kShadeAlpha));

    // A component narrower or lower than twice the inset gets a frame of size zero, not a negative
    // one: a width of 10 gives 10 - 12 = -2, raised to 0.
    const auto frame = juce::Rectangle<int> (kFrameInset, kFrameInset, juce::jmax (getWidth() - 2 * kFrameInset, 0),
                                             juce::jmax (getHeight() - 2 * kFrameInset, 0))
                           .toFloat();
    g.setColour (ThemePalette::accent.withAlpha (kTintAlpha));
    g.fillRoundedRectangle (frame, kCornerSize);
    g.setColour (ThemePalette::accent);
    g.drawRoundedRectangle (frame, kCornerSize, kFrameThickness);

    g.setColour (ThemePalette::textBright);
    g.setFont (monoFontBold (kFontHeight));
    // The text is read at each paint, so a new value shows only after a repaint.
    g.drawText (text, getLocalBounds(), juce::Justification::centred, true);
}

} // namespace orvanta
