#pragma once

#include "ui/PillButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orvanta
{

/** The strip above the editor while the program's outputs are silenced: it
    says why, and holds the one control that lets the program be heard.

    It looks like the editor: its owner lays it out at the editor's logical
    width and draws it at the editor's UI scale, and calls `lookChanged` when
    the theme or the text size changes. Its text and button stay whole at the
    largest text size in a strip of 550 logical pixels, half the editor's
    narrowest. Never takes the keyboard focus, so the editor's shortcut keys
    keep working after a click on it. */
class FeedbackNotice : public juce::Component
{
public:
    FeedbackNotice();

    /** The user asked to hear the program. */
    std::function<void()> onUnmute;

    PillButton& getUnmuteButton() noexcept { return unmuteButton; }
    /** Where the text is drawn, in the strip's coordinates. */
    juce::Rectangle<int> getTextArea() const;

    /** The theme or the text size changed: lays the button out for its label
        and repaints everything in the new palette. */
    void lookChanged();

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The strip's height in logical pixels. */
    static constexpr int kHeight = 30;
    /** The room the strip takes on screen at a UI scale: rounded down, so that
        the strip and an editor that fit the screen together still do. */
    static int heightAtScale (float scale) noexcept;
    /** The text's nominal height, scaled by the text scale. */
    static constexpr float kTextHeight = 13.0f;
    static constexpr const char* kText = "Output muted to avoid a feedback loop";
    static constexpr const char* kButtonText = "UNMUTE OUTPUT";

private:
    PillButton unmuteButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FeedbackNotice)
};

} // namespace orvanta
