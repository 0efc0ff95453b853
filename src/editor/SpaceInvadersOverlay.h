#pragma once

#include "editor/SpaceInvadersGame.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <initializer_list>

namespace orvanta
{

/** The hidden arcade game, drawn over the editor's whole area.

    A 16 ms timer advances the game and repaints the playfield while a round
    runs. Left,
    Right and Space are polled at each tick rather than taken from key events,
    so several can be held at once and key repeat plays no part; they count as
    up while the overlay lacks the keyboard focus, because a key released in
    another window never reports its release here. Only Escape (close) and
    Return (a new round, once the round is over) arrive as key events, and
    every key press stops here, so none reaches the editor's shortcuts.

    Closing is the owner's business: Escape only fires `onClose`. The owner
    hides the overlay and deletes it later from a posted message; because the
    user can close and reopen the game before that message runs, each overlay
    carries an opening token, and the message deletes the game only while it is
    still the opening it was posted for:

        const auto token = game->getOpeningToken();
        juce::MessageManager::callAsync ([safeEditor, token]
        {
            if (safeEditor != nullptr
                && SpaceInvadersOverlay::isSameOpening (safeEditor->gameOverlay.get(), token))
                safeEditor->gameOverlay.reset();
        });

    Comparing addresses is not enough: a new game may be allocated where the
    old one lived. Message thread only. */
class SpaceInvadersOverlay : public juce::Component, private juce::Timer
{
public:
    /** Tells one opening of the game from every other in this process. */
    using OpeningToken = std::uint64_t;

    /** A new round, the sprites in the palette's current primary colour, the
        timer running. */
    SpaceInvadersOverlay();
    ~SpaceInvadersOverlay() override;

    /** Fired by Escape; the owner closes the overlay (see above). */
    std::function<void()> onClose;

    /** Reads whether a key is held now (a JUCE key code); tests replace it. */
    std::function<bool (int keyCode)> isKeyDown = juce::KeyPress::isKeyCurrentlyDown;
    /** Whether the overlay holds the keyboard focus; tests replace it, since a
        component without a window never has it. */
    std::function<bool()> hasFocus;

    OpeningToken getOpeningToken() const noexcept { return openingToken; }

    /** True when `current` (the game the owner holds now, possibly null) is
        the opening that `token` was taken from. */
    static bool isSameOpening (const SpaceInvadersOverlay* current, OpeningToken token) noexcept;

    /** Starts a new round and repaints. */
    void resetGame();

    /** The keys as the next tick will see them: all up without the focus. */
    GameKeys readKeys() const;

    /** One game step with the polled keys; repaints what can have moved. */
    void timerCallback() override;
    bool keyPressed (const juce::KeyPress&) override;
    void paint (juce::Graphics&) override;

    const SpaceInvadersGame& getGame() const noexcept { return game; }
    /** For tests that arrange a situation directly. */
    SpaceInvadersGame& getGame() noexcept { return game; }

    /** Playfield units to component pixels at the current size. */
    float getPlayfieldScale() const noexcept;
    /** Where the playfield lies in the component. */
    juce::Rectangle<float> getPlayfieldArea() const noexcept;
    /** What a tick of a running round can change: the playfield with the
        score and the spare cannons above it. */
    juce::Rectangle<int> getMovingArea() const noexcept;

    /** An image from rows of '0' and '1' of equal length: '1' is a pixel of
        `colour`, '0' stays transparent. */
    static juce::Image makeSprite (std::initializer_list<const char*> rows, juce::Colour colour);

    static constexpr int kTickMs = 16;
    /** The march animation changes frame every this many ticks. */
    static constexpr int kAnimationTicks = 20;
    static constexpr float kFieldShare = 0.86f;

    static const juce::Colour kBackground;

private:
    void paintPlayfield (juce::Graphics&, juce::Point<float> origin, float scale) const;
    void paintStatus (juce::Graphics&, juce::Point<float> origin, float scale) const;
    void paintOutcome (juce::Graphics&) const;

    SpaceInvadersGame game;
    juce::Image invaderFrameA;
    juce::Image invaderFrameB;
    juce::Image cannonSprite;
    const OpeningToken openingToken;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpaceInvadersOverlay)
};

} // namespace orvanta
