#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>

namespace orvanta
{

/** A small clickable colour field of the settings pages. A press (any button)
    opens JUCE's colour picker in a call-out bubble pointing at the swatch;
    every colour the picker reports becomes the swatch's colour and is passed
    to onColourChanged at once.

    The bubble owns the picker and outlives the swatch when the owner goes
    first (the host may close the editor while a picker is open), so the
    swatch keeps only a safe pointer to the open picker and stops listening to
    it when destroyed. Message thread only. */
class ColourSwatch : public juce::Component,
                     private juce::ChangeListener
{
public:
    /** The component ID of the editor's scaled content root, in which the
        bubble opens so that it scales with the editor. */
    static constexpr const char* kContentRootId = "orvanta.contentRoot";
    static constexpr int kSelectorWidth = 200;
    static constexpr int kSelectorHeight = 260;

    ColourSwatch();
    ~ColourSwatch() override;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;

    /** The picker opened by the last press, while its bubble is open. */
    juce::ColourSelector* getOpenSelector() const noexcept { return selector.getComponent(); }

    /** The colour shown; owners write it directly and repaint. Setting it fires nothing. */
    juce::Colour colour { 0 };
    /** Drawn centred over the colour; empty draws nothing. */
    juce::String caption;
    /** Every colour the picker reports, without comparison to the previous one. */
    std::function<void (juce::Colour)> onColourChanged;

private:
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    juce::Component::SafePointer<juce::ColourSelector> selector;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColourSwatch)
};

} // namespace orvanta
