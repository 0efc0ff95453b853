#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace orvanta
{

/** The product's mark: five level bars, a thin divider, the letter mark "g"
    and the word mark "/Orvanta", scaled to its height from a 220 by 60 design
    box. A click on the "g" fires `onSecretClick`; any other click toggles the
    bobbing-bars animation and reports the new state. */
class Logo : public juce::Component, private juce::Timer
{
public:
    Logo();
    ~Logo() override;

    std::function<void()> onSecretClick;
    std::function<void (bool)> onAnimationToggled;

    bool isAnimating() const noexcept { return animating; }
    float getPhase() const noexcept { return phase; }
    /** The area of the "g" as last painted; empty before the first paint. */
    juce::Rectangle<float> getSecretArea() const noexcept { return secretArea; }
    bool isAnimationTimerRunning() const noexcept { return isTimerRunning(); }

    /** One animation tick: advances the phase and repaints. */
    void timerCallback() override;

    void mouseDown (const juce::MouseEvent&) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;

    static constexpr float kDesignHeight = 60.0f;
    static constexpr float kDesignWidth = 220.0f;
    static constexpr float kPhaseStep = 0.15f;
    static constexpr float kPhaseWrap = 628.31854f; // 200 pi
    static constexpr int kTimerIntervalMs = 16;
    static constexpr float kWordMarkHeight = 24.0f;

    /** The design rectangles of the five bars, in design units. */
    static juce::Rectangle<float> barDesignRect (int index) noexcept;

private:
    bool animating = false;
    float phase = 0.0f;
    juce::Rectangle<float> secretArea;
    // The word mark keeps its size whatever the height or the text scale.
    juce::Font wordMarkFont;
    /** The glyph width of the "g" in the word mark font, measured at the
        first paint: the font never changes. */
    std::optional<float> letterMarkWidth;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Logo)
};

} // namespace orvanta
