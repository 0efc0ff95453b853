/*
 * Draws a colour field and lets the user edit it through a picker in a call-out bubble. A press
 * creates the picker, subscribes to it, loads the current colour and hands it to the bubble.
 * Change messages from the picker then update the swatch, call the owner's callback and repaint.
 */
#include "preferences/ColourSwatch.h"

#include "ui/MonoTypefaces.h"
#include "ui/ThemePalette.h"

namespace orvanta
{

namespace
{
constexpr float kCorner = 3.0f;
constexpr float kCaptionHeight = 14.0f;
constexpr float kCaptionContrast = 0.8f;
constexpr int kEdgeGap = 4;
constexpr int kColourSpaceGap = 7;
} // namespace

ColourSwatch::ColourSwatch() = default;

ColourSwatch::~ColourSwatch()
{
    // A change message the picker has already posted would otherwise arrive
    // at a deleted swatch.
    if (auto* open = selector.getComponent())
        open->removeChangeListener (this);
}

void ColourSwatch::paint (juce::Graphics& g)
{
    // The one-pixel inset keeps the outline inside the component, and the limits stop a tiny
    // swatch from getting a negative size.
    const juce::Rectangle<float> box (1.0f, 1.0f, juce::jmax ((float) getWidth() - 2.0f, 0.0f),
                                      juce::jmax ((float) getHeight() - 2.0f, 0.0f));
    g.setColour (colour);
    g.fillRoundedRectangle (box, kCorner);
    g.setColour (ThemePalette::textTranslucent);
    g.drawRoundedRectangle (box, kCorner, 1.0f);

    if (caption.isNotEmpty())
    {
        g.setFont (monoFont (kCaptionHeight * ThemePalette::textScale).boldened());
        g.setColour (colour.contrasting (kCaptionContrast));
        g.drawText (caption, getLocalBounds(), juce::Justification::centred, true);
    }
}

void ColourSwatch::mouseDown (const juce::MouseEvent&)
{
    auto picker = std::make_unique<juce::ColourSelector> (juce::ColourSelector::showColourAtTop
                                                              | juce::ColourSelector::showSliders
                                                              | juce::ColourSelector::showColourspace,
                                                          kEdgeGap, kColourSpaceGap);
    // Listening first: a broadcaster without listeners posts no message. So a
    // colour that differs from the picker's white posts one change message,
    // delivered after this press, and a translucent colour comes back opaque.
    picker->addChangeListener (this);
    picker->setCurrentColour (colour);
    picker->setSize (kSelectorWidth, kSelectorHeight);

    juce::Component* target = nullptr;
    // Without a content root among the parents, target stays null; the bubble then opens on the
    // desktop and needs its area in screen coordinates.
    for (auto* p = getParentComponent(); p != nullptr; p = p->getParentComponent())
    {
        if (p->getComponentID() == kContentRootId)
        {
            target = p;
            break;
        }
    }
    const auto area = target != nullptr ? target->getLocalArea (this, getLocalBounds())
                                        : localAreaToGlobal (getLocalBounds());

    // Must come before the move, which leaves picker null.
    selector = picker.get();
    juce::CallOutBox::launchAsynchronously (std::move (picker), area, target);
}

void ColourSwatch::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* picker = dynamic_cast<juce::ColourSelector*> (source);
    if (picker == nullptr)
        return;

    // Stored before the callback runs, so an owner that reads the member there sees the new
    // colour.
    colour = picker->getCurrentColour();
    if (onColourChanged)
        onColourChanged (colour);
    repaint();
}

} // namespace orvanta
