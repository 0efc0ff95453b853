#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvanta
{

/** The prompt shown over the editor while files are dragged in. Neither it
    nor its children take mouse clicks, so the drag (and any click) passes
    through to the components below. Message thread only. */
class DropOverlay : public juce::Component
{
public:
    explicit DropOverlay (const juce::String& promptText);
    ~DropOverlay() override;

    /** What the prompt says, as given by the owner. */
    juce::String text;

    void paint (juce::Graphics&) override;

    static constexpr int kFrameInset = 6;
    static constexpr float kCornerSize = 4.0f;
    static constexpr float kFrameThickness = 2.0f;
    static constexpr float kFontHeight = 14.0f;
    /** The dimmed background and the tint inside the frame. */
    static constexpr juce::uint8 kShadeAlpha = 0x99;
    static constexpr juce::uint8 kTintAlpha = 0x14;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DropOverlay)
};

} // namespace orvanta
