/*
 * Displays the arcade round and drives it from a timer. Each timer call reads the held keys, ticks
 * the game and repaints the moving part, or the whole component when the round ends. keyPressed
 * handles just closing and restarting. Painting and repaint areas share one mapping from game
 * units to a centred rectangle, computed from the current size, so a resize leaves the game state
 * untouched.
 */
#include "editor/SpaceInvadersOverlay.h"

#include "ui/MonoTypefaces.h"
#include "ui/ThemePalette.h"

#include <cstring>

namespace orvanta
{

namespace
{
using Game = SpaceInvadersGame;

// A counter rather than an address identifies an overlay, since a new one may be allocated where a
// deleted one was. The first token is 1.
SpaceInvadersOverlay::OpeningToken nextOpeningToken() noexcept
{
    // Message thread only, like every overlay.
    static SpaceInvadersOverlay::OpeningToken counter = 0;
    return ++counter;
}

// Alpha of the playfield frame, of the scan lines and of the end-of-round veil.
constexpr juce::uint8 kFrameAlpha = 0x59;
// Alphas run from 0 to 255: 46 darkens a scan line by about 18 percent, and 140 darkens the
// finished picture by about 55 percent.
constexpr juce::uint8 kScanLineAlpha = 46;
constexpr juce::uint8 kVeilAlpha = 140;
constexpr int kScanLineSpacing = 3;
constexpr float kFrameThickness = 2.0f;

// The score line and the spare cannons sit this far above the playfield.
constexpr float kStatusRise = 22.0f;
constexpr float kScoreWidth = 160.0f;
constexpr float kStatusHeight = 18.0f;
constexpr float kSpareCannonShare = 0.7f;
constexpr float kSpareCannonGap = 6.0f;

constexpr float kScoreFont = 14.0f;
constexpr float kBannerFont = 42.0f;
constexpr float kPromptFont = 16.0f;
// The banner ends and the prompt starts at this share of the height.
constexpr float kBannerSplit = 0.55f;
} // namespace

const juce::Colour SpaceInvadersOverlay::kBackground { 0xff05070a };

SpaceInvadersOverlay::SpaceInvadersOverlay() : openingToken (nextOpeningToken())
{
    // The true argument also accepts focus held by a child component. readKeys asks this before it
    // looks at a key, so keys held while the focus is elsewhere do not steer the cannon.
    hasFocus = [this] { return hasKeyboardFocus (true); };

    const auto colour = ThemePalette::primary;
    // One character is one sprite pixel. The two 11 x 8 frames differ only in their bottom two
    // rows, so alternating them moves the legs alone.
    invaderFrameA = makeSprite ({ "00011111000",
                                  "01111111110",
                                  "11011111011",
                                  "11111111111",
                                  "00110001100",
                                  "01101110110",
                                  "11000000011",
                                  "01100000110" },
                                colour);
    invaderFrameB = makeSprite ({ "00011111000",
                                  "01111111110",
                                  "11011111011",
                                  "11111111111",
                                  "00110001100",
                                  "01101110110",
                                  "00110001100",
                                  "11000000011" },
                                colour);
    cannonSprite = makeSprite ({ "0000001000000",
                                 "0000011100000",
                                 "0000011100000",
                                 "0111111111110",
                                 "1111111111111",
                                 "1111111111111",
                                 "1111111111111",
                                 "1111111111111" },
                               colour);

    // Promises JUCE that paint covers the whole component, so nothing behind it is drawn first.
    // The fillAll with an opaque colour at the start of paint keeps that promise.
    setOpaque (true);
    setWantsKeyboardFocus (true);
    startTimer (kTickMs);
}

SpaceInvadersOverlay::~SpaceInvadersOverlay()
{
    stopTimer();
}

bool SpaceInvadersOverlay::isSameOpening (const SpaceInvadersOverlay* current, OpeningToken token) noexcept
{
    // Only current is followed, so it must be null or a live overlay; a token may outlast the
    // overlay it came from.
    return current != nullptr && current->openingToken == token;
}

juce::Image SpaceInvadersOverlay::makeSprite (std::initializer_list<const char*> rows, juce::Colour colour)
{
    const int height = static_cast<int> (rows.size());
    // The first row fixes the width: longer rows are cut off and shorter ones leave transparent
    // pixels.
    const int width = height > 0 ? static_cast<int> (std::strlen (*rows.begin())) : 0;
    // An empty list still yields a 1 x 1 image, which keeps the width non-zero for the scale
    // divisions in the paint methods. The true argument clears it to transparent.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true);

    int y = 0;
    for (const char* row : rows)
    {
        for (int x = 0; x < width && row[x] != '\0'; ++x)
            if (row[x] == '1')
                image.setPixelAt (x, y, colour);
        ++y;
    }
    return image;
}

void SpaceInvadersOverlay::resetGame()
{
    game.reset();
    // Repaints everything because the veil of the finished round covered the whole component.
    repaint();
}

GameKeys SpaceInvadersOverlay::readKeys() const
{
    GameKeys keys;
    // Without focus the keys read as released, but the tick still happens: invaders and bombs keep
    // moving.
    if (hasFocus == nullptr || ! hasFocus() || isKeyDown == nullptr)
        return keys;

    keys.left = isKeyDown (juce::KeyPress::leftKey);
    keys.right = isKeyDown (juce::KeyPress::rightKey);
    keys.fire = isKeyDown (juce::KeyPress::spaceKey);
    return keys;
}

void SpaceInvadersOverlay::timerCallback()
{
    // A finished round is a still picture: nothing to redraw until Return.
    if (! game.tick (readKeys()))
        return;

    // While the round runs only the playfield and the status row above it
    // change; the end veils everything.
    if (game.outcome == Game::running)
        repaint (getMovingArea());
    else
        repaint();
}

juce::Rectangle<int> SpaceInvadersOverlay::getMovingArea() const noexcept
{
    const float s = getPlayfieldScale();
    const auto field = getPlayfieldArea();
    // The score box has a fixed width of 160 pixels and can be wider than a small playfield, so it
    // is joined to the area separately. Raising the field's top to the same line takes in the
    // spare cannons.
    const juce::Rectangle<float> score (field.getX(), field.getY() - kStatusRise, kScoreWidth, kStatusHeight);
    // A bomb is drawn until its top passes the playfield's bottom.
    const auto area = field.withTop (score.getY())
                          .withBottom (field.getBottom() + Game::kBombHeight * s)
                          .getUnion (score)
                          .expanded (kFrameThickness);
    // Rounded outwards, so pixels only partly covered at fractional edges are redrawn too.
    return area.getSmallestIntegerContainer().getIntersection (getLocalBounds());
}

bool SpaceInvadersOverlay::keyPressed (const juce::KeyPress& key)
{
    // The arrows and space have no branch here because readKeys polls them on each tick, which
    // lets them act for as long as they are held.
    const auto modifiers = key.getModifiers();
    const bool plain = ! (modifiers.isShiftDown() || modifiers.isCtrlDown() || modifiers.isAltDown());

    if (plain && key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        // The owner may hide this overlay here; it deletes it only later.
        if (onClose != nullptr)
            onClose();
    }
    else if (plain && key.getKeyCode() == juce::KeyPress::returnKey && game.outcome != Game::running)
    {
        resetGame();
    }
    // Reports every key as used, even those ignored above, so none is passed on to parent
    // components.
    return true;
}

float SpaceInvadersOverlay::getPlayfieldScale() const noexcept
{
    // The tighter direction decides, so the whole field fits without distortion: at 896 x 512 the
    // ratios are 512 / 256 = 2 and 896 / 224 = 4, and 2 is taken before the share is applied.
    return juce::jmin (static_cast<float> (getHeight()) / Game::kFieldHeight,
                       static_cast<float> (getWidth()) / Game::kFieldWidth)
           * kFieldShare;
}

juce::Rectangle<float> SpaceInvadersOverlay::getPlayfieldArea() const noexcept
{
    const float s = getPlayfieldScale();
    const float w = Game::kFieldWidth * s;
    const float h = Game::kFieldHeight * s;
    return { static_cast<float> (getWidth()) / 2.0f - w / 2.0f, static_cast<float> (getHeight()) / 2.0f - h / 2.0f,
             w, h };
}

void SpaceInvadersOverlay::paint (juce::Graphics& g)
{
    g.fillAll (kBackground);

    const float s = getPlayfieldScale();
    const auto field = getPlayfieldArea();
    const auto origin = field.getPosition();

    g.setColour (ThemePalette::primary.withAlpha (kFrameAlpha));
    g.drawRect (field, kFrameThickness);

    // Must come before the status row, whose spare cannons rely on the resampling quality set in
    // here.
    paintPlayfield (g, origin, s);
    paintStatus (g, origin, s);

    g.setColour (juce::Colours::black.withAlpha (kScanLineAlpha));
    const auto clip = g.getClipBounds();
    // Starts on a multiple of the spacing at or above the clip, so a partial repaint hits the same
    // rows as a full one: a clip top of 100 gives 100 - 1 = 99.
    const int firstLine = juce::jmax (0, clip.getY() - clip.getY() % kScanLineSpacing);
    for (int y = firstLine; y < juce::jmin (getHeight(), clip.getBottom()); y += kScanLineSpacing)
        g.fillRect (0, y, getWidth(), 1);

    if (game.outcome != Game::running)
        paintOutcome (g);
}

void SpaceInvadersOverlay::paintPlayfield (juce::Graphics& g, juce::Point<float> origin, float s) const
{
    const auto toScreen = [origin, s] (float x, float y) {
        return juce::Point<float> (origin.x + s * x, origin.y + s * y);
    };
    const auto drawSprite = [&g] (const juce::Image& sprite, juce::Point<float> at, float scale) {
        g.drawImageTransformed (sprite, juce::AffineTransform::scale (scale).translated (at));
    };

    // Low quality picks the nearest pixel, which keeps the enlarged sprite blocks hard-edged.
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    // Images are drawn with the current opacity, which the frame's translucent colour has lowered;
    // without this the sprites would be faint.
    g.setOpacity (1.0f);

    // The march animation follows the tick count, so it stops with the game.
    const bool firstFrame = (game.tickCount / kAnimationTicks) % 2 == 1;
    // The quotient starts at 0, so a round opens with invaderFrameB and changes frame every
    // kAnimationTicks ticks.
    const auto& invaderSprite = firstFrame ? invaderFrameA : invaderFrameB;
    // Fitted by width alone: 11 pixels span 12 units, so the 8 pixel rows cover about 8.7 units,
    // while the game's collisions use a height of 8.
    const float invaderScale = s * Game::kInvaderWidth / static_cast<float> (invaderSprite.getWidth());
    for (const auto& invader : game.invaders)
        if (invader.alive)
            drawSprite (invaderSprite, toScreen (invader.x, invader.y), invaderScale);

    drawSprite (cannonSprite, toScreen (game.cannonX, Game::kCannonTop),
                s * Game::kCannonWidth / static_cast<float> (cannonSprite.getWidth()));

    if (game.shotActive)
    {
        g.setColour (ThemePalette::primary);
        const auto at = toScreen (game.shotX, game.shotY);
        g.fillRect (at.x, at.y, Game::kShotWidth * s, Game::kShotHeight * s);
    }

    g.setColour (ThemePalette::secondary);
    for (const auto& bomb : game.bombs)
    {
        const auto at = toScreen (bomb.x, bomb.y);
        g.fillRect (at.x, at.y, Game::kBombWidth * s, Game::kBombHeight * s);
    }
}

void SpaceInvadersOverlay::paintStatus (juce::Graphics& g, juce::Point<float> origin, float s) const
{
    g.setColour (ThemePalette::textBright);
    g.setFont (monoFontBold (kScoreFont));
    g.drawText ("SCORE " + juce::String (game.score),
                juce::Rectangle<float> (origin.x, origin.y - kStatusRise, kScoreWidth, kStatusHeight),
                juce::Justification::centredLeft, true);

    // Spare cannons line up leftwards from the playfield's right edge; those
    // that would start left of the playfield are not drawn (a huge count would
    // otherwise cost a transformed image each, every frame).
    const float spareWidth = kSpareCannonShare * Game::kCannonWidth * s;
    const float spareScale = spareWidth / static_cast<float> (cannonSprite.getWidth());
    const float right = origin.x + Game::kFieldWidth * s;
    // Counts from 1 because cannons are placed by their left edge: at scale 2 one is 25.2 wide, so
    // the first starts 31.2 left of the right edge and the second 62.4. The cannon in play is
    // counted too, so a new round shows three if they fit.
    for (int i = 1; i <= game.lives; ++i)
    {
        const juce::Point<float> at (right - static_cast<float> (i) * (spareWidth + kSpareCannonGap),
                                     origin.y - kStatusRise);
        if (at.x < origin.x)
            break;
        g.drawImageTransformed (cannonSprite, juce::AffineTransform::scale (spareScale).translated (at));
    }
}

void SpaceInvadersOverlay::paintOutcome (juce::Graphics& g) const
{
    // A translucent fill blends with what is there, so the final position stays visible under the
    // text.
    g.fillAll (juce::Colours::black.withAlpha (kVeilAlpha));

    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const bool won = game.outcome == Game::won;

    g.setColour (won ? ThemePalette::primary : ThemePalette::secondary);
    g.setFont (monoFontBold (kBannerFont));
    // The banner sits at the bottom of its box and the prompt at the top of the next, so both meet
    // at the split: 330 pixels down at a height of 600.
    g.drawText (won ? "YOU WIN" : "GAME OVER", juce::Rectangle<float> (0.0f, 0.0f, w, kBannerSplit * h),
                juce::Justification::centredBottom, false);

    g.setColour (ThemePalette::textBright);
    g.setFont (monoFontBold (kPromptFont));
    g.drawText ("PRESS ENTER TO PLAY AGAIN     ESC TO QUIT",
                juce::Rectangle<float> (0.0f, kBannerSplit * h, w, (1.0f - kBannerSplit) * h),
                juce::Justification::centredTop, false);
}

} // namespace orvanta
