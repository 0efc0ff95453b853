#pragma once

#include "ui/PillButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orvanta
{

/** The strip above the editor while the program's outputs are silenced: it
    says why, and holds the one control that lets the program be heard. Its
    text and button stay whole at the narrowest window (the editor at UI scale
    50 %, 550 pixels). Themed like the editor; never takes the keyboard focus,
    so the editor's shortcut keys keep working after a click on it. */
class FeedbackNotice : public juce::Component
{
public:
    FeedbackNotice();

    /** The user asked to hear the program. */
    std::function<void()> onUnmute;

    PillButton& getUnmuteButton() noexcept { return unmuteButton; }
    /** Where the text is drawn, in the strip's coordinates. */
    juce::Rectangle<int> getTextArea() const;

    void paint (juce::Graphics& g) override;
    void resized() override;

    static constexpr int kHeight = 30;
    /** The text's nominal height, scaled by the text scale. */
    static constexpr float kTextHeight = 13.0f;
    static constexpr const char* kText = "Output muted to avoid a feedback loop";
    static constexpr const char* kButtonText = "UNMUTE OUTPUT";

private:
    PillButton unmuteButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FeedbackNotice)
};

} // namespace orvanta
