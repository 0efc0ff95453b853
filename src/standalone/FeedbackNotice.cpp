#include "standalone/FeedbackNotice.h"

#include "ui/MonoTypefaces.h"
#include "ui/ThemePalette.h"
#include "views/LufsMeterPanel.h"

#include <cmath>

namespace orvanta
{

namespace
{
constexpr int kMargin = 4;
constexpr int kMarkWidth = 4;
constexpr float kButtonTextHeight = 11.0f;
} // namespace

FeedbackNotice::FeedbackNotice() : unmuteButton (kButtonText, juce::Colour (LufsMeterPanel::kOrange), kButtonTextHeight)
{
    setOpaque (true);
    unmuteButton.setClickingTogglesState (false);
    unmuteButton.setWantsKeyboardFocus (false);
    unmuteButton.setMouseClickGrabsKeyboardFocus (false);
    unmuteButton.onClick = [this] {
        if (onUnmute != nullptr)
            onUnmute();
    };
    addAndMakeVisible (unmuteButton);
}

juce::Rectangle<int> FeedbackNotice::getTextArea() const
{
    return getLocalBounds().withTrimmedLeft (kMarkWidth + 2 * kMargin).withRight (unmuteButton.getX() - kMargin);
}

int FeedbackNotice::heightAtScale (float scale) noexcept
{
    // A hair of slack keeps an exact product such as 30 x 1.1 from losing a
    // pixel to the float's rounding.
    constexpr float kSlack = 1.0e-3f;
    return (int) std::floor ((float) kHeight * scale + kSlack);
}

void FeedbackNotice::lookChanged()
{
    resized();
    repaint();
    // The button paints through a cached image of its own, which a repaint of
    // its parent leaves as it was.
    unmuteButton.repaint();
}

void FeedbackNotice::paint (juce::Graphics& g)
{
    g.fillAll (ThemePalette::panelBackground);
    // The loudness panel's warning colour marks the strip as a warning in every theme.
    g.setColour (juce::Colour (LufsMeterPanel::kOrange));
    g.fillRect (getLocalBounds().withWidth (kMarkWidth).reduced (0, kMargin).withX (kMargin));
    g.setColour (ThemePalette::border);
    g.fillRect (getLocalBounds().removeFromBottom (1));

    g.setColour (ThemePalette::textBright);
    g.setFont (monoFont (kTextHeight * ThemePalette::textScale));
    g.drawText (kText, getTextArea(), juce::Justification::centredLeft, true);
}

void FeedbackNotice::resized()
{
    auto area = getLocalBounds().reduced (kMargin);
    const int buttonWidth = juce::jmin (area.getWidth(), unmuteButton.getIdealWidth());
    unmuteButton.setBounds (area.removeFromRight (buttonWidth));
}

} // namespace orvanta
