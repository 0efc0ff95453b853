// The game overlay around the game record: keys polled only while it has the
// focus, Escape and Return, the opening token that keeps a stale close request
// from deleting a newer game, and what it paints (probed from the layout rules
// and written to tests/editor-snapshots/space-invaders-*.png in the build tree).

#include "editor/SpaceInvadersOverlay.h"

#include "support/RenderHelpers.h"
#include "support/RepaintRecorder.h"
#include "support/SnapshotFiles.h"
#include "support/UiTestHelpers.h"
#include "ui/ThemePalette.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <set>

namespace orvanta::test
{

namespace
{
using Game = SpaceInvadersGame;

void writePng (const juce::Image& image, const juce::String& name)
{
    writePngFile (image, snapshotOutputFolder ("editor-snapshots").getChildFile (name + ".png"));
}

const juce::KeyPress kEscape (juce::KeyPress::escapeKey);
const juce::KeyPress kReturn (juce::KeyPress::returnKey);

/** An overlay whose keys and focus the test sets. */
class SpaceInvadersOverlayTest : public PaletteRestoringTest
{
protected:
    void SetUp() override
    {
        // Both hooks read the fixture's members at each call, so a test can change the focus or
        // the keys between two ticks. No real window or keyboard takes part.
        overlay.hasFocus = [this] { return focused; };
        overlay.isKeyDown = [this] (int code) {
            // Counted so that a test can tell a key that was read as up from a key that was not
            // asked for.
            ++keyQueries;
            return held.count (code) > 0;
        };
        // This is twice the playfield's 224 by 256 units. The pixel positions in the painting
        // tests rest on it.
        overlay.setSize (448, 512);
    }

    SpaceInvadersOverlay overlay;
    bool focused = true;
    std::set<int> held;
    int keyQueries = 0;
};
} // namespace

TEST_F (SpaceInvadersOverlayTest, PolledKeysDriveTheGame)
{
    held = { juce::KeyPress::leftKey };
    // Called directly, the callback plays one game tick, so no running timer or message loop is
    // needed.
    overlay.timerCallback();
    EXPECT_NEAR (overlay.getGame().cannonX, 103.0f - 2.2f, 1.0e-4f);

    held = { juce::KeyPress::rightKey, juce::KeyPress::spaceKey };
    overlay.timerCallback();
    overlay.timerCallback();
    // Two steps right from 100.8 lead to 105.2, one step past the start.
    EXPECT_NEAR (overlay.getGame().cannonX, 103.0f + 2.2f, 1.0e-4f);
    EXPECT_TRUE (overlay.getGame().shotActive);

    held = { juce::KeyPress::leftKey, juce::KeyPress::rightKey };
    const auto x = overlay.getGame().cannonX;
    overlay.timerCallback();
    EXPECT_EQ (overlay.getGame().cannonX, x);
}

TEST_F (SpaceInvadersOverlayTest, KeysCountAsUpWithoutTheFocus)
{
    // A key released in another window stays down in the polled state.
    held = { juce::KeyPress::leftKey, juce::KeyPress::spaceKey };
    focused = false;
    for (int i = 0; i < 10; ++i)
        overlay.timerCallback();
    EXPECT_EQ (overlay.getGame().cannonX, 103.0f);
    EXPECT_FALSE (overlay.getGame().shotActive);
    // The focus decides before the keyboard is asked: ten ticks look up no key at all.
    EXPECT_EQ (keyQueries, 0);
    EXPECT_EQ (overlay.getGame().tickCount, 10) << "the game runs on without the keys";

    focused = true;
    overlay.timerCallback();
    EXPECT_LT (overlay.getGame().cannonX, 103.0f);
}

TEST_F (SpaceInvadersOverlayTest, WithoutAWindowTheOverlayHasNoFocus)
{
    SpaceInvadersOverlay plain;
    int queries = 0;
    // It answers yes to each query, so a single lookup would show in the keys as well as in the
    // count. hasFocus keeps its default here and has to say no.
    plain.isKeyDown = [&queries] (int) { return ++queries > 0; };
    const auto keys = plain.readKeys();
    EXPECT_FALSE (keys.left || keys.right || keys.fire);
    EXPECT_EQ (queries, 0);
    EXPECT_TRUE (plain.getWantsKeyboardFocus());
    // JUCE does not paint what lies behind an opaque component, so the overlay must fill its whole
    // bounds itself.
    EXPECT_TRUE (plain.isOpaque());
}

TEST_F (SpaceInvadersOverlayTest, EscapeClosesInEveryStateAndNoKeyPassesOn)
{
    int closes = 0;
    overlay.onClose = [&closes] { ++closes; };

    // Returning true tells JUCE that the key is used up. Otherwise it would travel on to the
    // parent components.
    EXPECT_TRUE (overlay.keyPressed (kEscape));
    EXPECT_EQ (closes, 1);

    // With a modifier, Escape is still used up but does not close.
    for (const auto modifier : { juce::ModifierKeys::shiftModifier, juce::ModifierKeys::ctrlModifier,
                                 juce::ModifierKeys::altModifier })
        EXPECT_TRUE (overlay.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, modifier, 0)));
    EXPECT_EQ (closes, 1);

    overlay.getGame().outcome = Game::lost;
    EXPECT_TRUE (overlay.keyPressed (kEscape));
    overlay.getGame().outcome = Game::won;
    EXPECT_TRUE (overlay.keyPressed (kEscape));
    EXPECT_EQ (closes, 3);

    for (const auto& key : { juce::KeyPress ('p'), juce::KeyPress (' '), juce::KeyPress (juce::KeyPress::F1Key),
                             juce::KeyPress ('s', juce::ModifierKeys::ctrlModifier, 's') })
        EXPECT_TRUE (overlay.keyPressed (key));
    EXPECT_EQ (closes, 3);

    // With no callback set, the key must be used up without calling an empty function.
    overlay.onClose = nullptr;
    EXPECT_TRUE (overlay.keyPressed (kEscape));
}

TEST_F (SpaceInvadersOverlayTest, ReturnStartsANewRoundOnlyAfterTheEnd)
{
    // Five steps left and a score of 55 make this round differ from a fresh one, so an ignored
    // Return and a real reset can be told apart.
    held = { juce::KeyPress::leftKey };
    for (int i = 0; i < 5; ++i)
        overlay.timerCallback();
    overlay.getGame().score = 55;

    EXPECT_TRUE (overlay.keyPressed (kReturn));
    EXPECT_EQ (overlay.getGame().score, 55);
    EXPECT_EQ (overlay.getGame().tickCount, 5);

    overlay.getGame().outcome = Game::lost;
    overlay.getGame().lives = 0;
    EXPECT_TRUE (overlay.keyPressed (juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_EQ (overlay.getGame().outcome, Game::lost);

    EXPECT_TRUE (overlay.keyPressed (kReturn));
    EXPECT_EQ (overlay.getGame().outcome, Game::running);
    EXPECT_EQ (overlay.getGame().score, 0);
    EXPECT_EQ (overlay.getGame().lives, 3);
    EXPECT_EQ (overlay.getGame().tickCount, 0);
    EXPECT_EQ (overlay.getGame().cannonX, 103.0f);
}

TEST_F (SpaceInvadersOverlayTest, RepaintsThePlayfieldWhileTheRoundRunsAndNothingWhenItIsOver)
{
    // JUCE drops repaints of a hidden component, and a component starts hidden, so nothing would
    // be recorded without this.
    overlay.setVisible (true);
    auto& recorder = RepaintRecorder::installOn (overlay);
    const auto moving = overlay.getMovingArea();
    const auto field = overlay.getPlayfieldArea().getSmallestIntegerContainer();
    // The area reaches 22 pixels above the playfield to take in the row with the score and the
    // spare cannons, which change during play too.
    EXPECT_TRUE (moving.contains (field.withTop (field.getY() - 22)));
    EXPECT_LT (moving.getWidth(), overlay.getWidth());

    overlay.timerCallback();
    EXPECT_EQ (recorder.wholeRepaints, 0);
    EXPECT_EQ (recorder.partialUnion(), moving);

    // The tick that ends the round veils everything.
    recorder.clear();
    // With the grid emptied by hand, the next tick finds no invader alive and ends the round as
    // won.
    for (auto& invader : overlay.getGame().invaders)
        invader.alive = false;
    overlay.timerCallback();
    EXPECT_EQ (overlay.getGame().outcome, Game::won);
    EXPECT_EQ (recorder.wholeRepaints, 1);

    recorder.clear();
    overlay.timerCallback();
    overlay.timerCallback();
    EXPECT_EQ (recorder.wholeRepaints, 0);
    EXPECT_TRUE (recorder.areas.empty());

    // The veil also covers the margins, so taking it off needs a whole repaint. A partial one
    // would leave them dark.
    overlay.keyPressed (kReturn);
    EXPECT_EQ (recorder.wholeRepaints, 1);
}

TEST_F (SpaceInvadersOverlayTest, ATickChangesNoPixelOutsideTheRepaintedArea)
{
    // Small, so that the many renders stay quick; bombs fall off the bottom
    // and hit the cannon, shots fly off the top, lives are lost.
    overlay.setSize (300, 280);
    // Taken after the resize, because the area follows from the overlay's size.
    const auto moving = overlay.getMovingArea();
    auto& game = overlay.getGame();
    int checked = 0;
    for (int i = 0; i < 600 && game.outcome == Game::running; ++i)
    {
        held.clear();
        if (i % 90 < 45)
            held.insert (juce::KeyPress::leftKey);
        if (i % 7 == 0)
            held.insert (juce::KeyPress::spaceKey);
        if (i % 40 != 0)
        {
            overlay.timerCallback();
            continue;
        }
        // The two renders enclose exactly one tick. A difference outside the area would stay stale
        // on the screen, since the tick asks for no repaint there.
        const auto before = render (overlay);
        overlay.timerCallback();
        // The tick that ends the round darkens the whole overlay and repaints all of it, so the
        // rule does not apply to it.
        if (game.outcome != Game::running)
            break;
        const auto after = render (overlay);
        for (int y = 0; y < after.getHeight(); ++y)
            for (int x = 0; x < after.getWidth(); ++x)
                if (! moving.contains (x, y))
                    ASSERT_EQ (before.getPixelAt (x, y), after.getPixelAt (x, y)) << x << ", " << y << " at tick " << i;
        ++checked;
    }
    // The round may end early. Ten comparisons, one per 40 ticks, mean that it lasted at least to
    // i = 360.
    EXPECT_GE (checked, 10);
}

namespace
{
/** The owner's side of closing, as the class comment describes it, with the
    posted messages in a queue the test runs one at a time. */
struct GameOwner
{
    void open()
    {
        game = std::make_unique<SpaceInvadersOverlay>();
        // The callback holds the owner's address, so the owner must stay in place while a game is
        // open.
        game->onClose = [this] { requestClose(); };
    }

    void requestClose()
    {
        // This runs inside the overlay's own keyPressed, so deleting the game here would destroy
        // an object whose method is still running. It is hidden now and deleted by the posted
        // message.
        game->setVisible (false);
        // Taken at the time of the request and stored by value. When the message runs, the game
        // may be gone or replaced, and the token then no longer matches.
        const auto token = game->getOpeningToken();
        posted.push_back ([this, token] {
            if (SpaceInvadersOverlay::isSameOpening (game.get(), token))
                game.reset();
        });
    }

    void runNextMessage()
    {
        // The message leaves the queue before it runs, so it may post another one. The queue must
        // not be empty.
        auto message = std::move (posted.front());
        posted.pop_front();
        message();
    }

    std::unique_ptr<SpaceInvadersOverlay> game;
    std::deque<std::function<void()>> posted;
};
} // namespace

TEST (SpaceInvadersOverlayTokenTest, AStaleCloseRequestKeepsANewerGame)
{
    GameOwner owner;
    owner.open();
    owner.game->keyPressed (kEscape);
    // The hidden game still exists until a message runs, so the second Escape posts a request with
    // the same token.
    owner.game->keyPressed (kEscape);
    ASSERT_EQ (owner.posted.size(), 2u);

    owner.runNextMessage();
    EXPECT_EQ (owner.game, nullptr);

    owner.open();
    auto* newer = owner.game.get();
    owner.runNextMessage(); // the second Escape's request, for the old game
    ASSERT_EQ (owner.game.get(), newer);

    // The newer game still closes by its own request.
    owner.game->keyPressed (kEscape);
    owner.runNextMessage();
    EXPECT_EQ (owner.game, nullptr);
}

TEST (SpaceInvadersOverlayTokenTest, ANewGameAtTheOldAddressIsStillANewOpening)
{
    // Building both games in one storage forces what the heap does just by chance: a new game at a
    // deleted one's address. Placement new needs the storage to have the class's alignment.
    alignas (SpaceInvadersOverlay) unsigned char storage[sizeof (SpaceInvadersOverlay)];
    auto* first = new (storage) SpaceInvadersOverlay();
    const auto firstToken = first->getOpeningToken();
    // Placement new leaves destruction to the caller, and it must happen before the storage is
    // used again.
    first->~SpaceInvadersOverlay();

    auto* second = new (storage) SpaceInvadersOverlay();
    EXPECT_EQ (static_cast<void*> (second), static_cast<void*> (first));
    // The addresses are equal, so a token made from the address would match here and let an old
    // request delete the new game.
    EXPECT_FALSE (SpaceInvadersOverlay::isSameOpening (second, firstToken));
    EXPECT_TRUE (SpaceInvadersOverlay::isSameOpening (second, second->getOpeningToken()));
    EXPECT_FALSE (SpaceInvadersOverlay::isSameOpening (nullptr, firstToken));
    second->~SpaceInvadersOverlay();
}

TEST_F (SpaceInvadersOverlayTest, PaintsThePlayfieldWhereTheLayoutPutsIt)
{
    // 448 x 512 shows the playfield at 1.72 units per pixel, centred.
    const float s = overlay.getPlayfieldScale();
    EXPECT_NEAR (s, 1.72f, 1.0e-5f);
    // The scaled field is 385.28 by 440.32 pixels, so centring puts its corner at (31.36, 35.84).
    const auto field = overlay.getPlayfieldArea();
    EXPECT_NEAR (field.getX(), 224.0f - 224.0f * s / 2.0f, 1.0e-3f);
    EXPECT_NEAR (field.getY(), 256.0f - 256.0f * s / 2.0f, 1.0e-3f);

    auto& game = overlay.getGame();
    game.shotActive = true;
    game.shotX = 60.0f;
    game.shotY = 150.0f;
    game.bombs = { { 170.0f, 150.0f, true } };
    const auto image = render (overlay);

    // Turns playfield units into the pixel that holds them. For example, (22, 27.8) gives 31.36 +
    // 37.84, so column 69, and 35.84 + 47.8, so row 83.
    const auto at = [&] (float x, float y) {
        return juce::Point<int> (static_cast<int> (field.getX() + s * x), static_cast<int> (field.getY() + s * y));
    };
    // Scan lines darken every third row; probe the rows between them.
    const auto clean = [] (juce::Point<int> p) { return p.y % 3 == 0 ? p.translated (0, 1) : p; };
    const auto pixel = [&] (juce::Point<int> p) { return image.getPixelAt (p.x, p.y); };

    const auto background = SpaceInvadersOverlay::kBackground;
    const auto primary = ThemePalette::primary;
    EXPECT_TRUE (coloursNear (image.getPixelAt (5, 1), background));
    // Row 0 is a scan line, with about 18 percent black (46 of 255) over the background. Column 5
    // lies in the margin left of the playfield.
    const auto scanLine = background.interpolatedWith (juce::Colours::black, 46.0f / 255.0f);
    EXPECT_TRUE (coloursNear (image.getPixelAt (5, 0), scanLine));
    EXPECT_TRUE (coloursNear (pixel (clean ({ juce::roundToInt (field.getX()) + 1, 200 })),
                              background.overlaidWith (primary.withAlpha ((juce::uint8) 0x59)), 6));

    // The first invader's widest row (3 of 8), its middle; the cannon's body.
    EXPECT_TRUE (coloursNear (pixel (clean (at (16.0f + 6.0f, 24.0f + 3.5f * 12.0f / 11.0f))), primary, 6));
    // The probe at x 30 lies between this invader's end at 28 and the next one's start at 32.
    EXPECT_TRUE (coloursNear (pixel (clean (at (16.0f + 14.0f, 24.0f + 4.0f))), background, 6)) << "the gap";
    EXPECT_TRUE (coloursNear (pixel (clean (at (103.0f + 9.0f, 238.0f + 6.0f))), primary, 6));
    EXPECT_TRUE (coloursNear (pixel (clean (at (61.0f, 153.0f))), primary, 6)) << "the shot";
    EXPECT_TRUE (coloursNear (pixel (clean (at (171.0f, 153.0f))), ThemePalette::secondary, 6)) << "the bomb";

    // Score above the playfield's left end, three spare cannons above its right end.
    const auto statusRow = juce::Rectangle<int> (0, juce::roundToInt (field.getY()) - 22, 448, 18);
    EXPECT_TRUE (anyPixelNear (image, statusRow.withX (juce::roundToInt (field.getX())).withWidth (160),
                               ThemePalette::textBright, 24));
    // A spare cannon is 21.7 pixels wide, 0.7 of the real one, plus a gap of 6. Counted back from
    // the right end at 416.64, slot 1 starts at 389 and slot 4 at 306.
    const float spare = 0.7f * 18.0f * s + 6.0f;
    const auto spareSlot = [&] (int i) {
        const int left = juce::roundToInt (field.getRight() - static_cast<float> (i) * spare);
        return statusRow.withX (left).withWidth (juce::roundToInt (spare - 6.0f));
    };
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE (anyPixelNear (image, spareSlot (i), primary, 6)) << "spare cannon " << i;
    EXPECT_FALSE (anyPixelNear (image, spareSlot (4), primary, 6));

    // The bomb has the same colour but starts at about row 293, below this band, which ends at row
    // 281.
    EXPECT_FALSE (anyPixelNear (image, { 0, 250, 448, 32 }, ThemePalette::secondary, 40)) << "no banner in play";
}

TEST_F (SpaceInvadersOverlayTest, TheEndOfARoundVeilsTheFieldAndSaysHowItEnded)
{
    struct Case
    {
        int outcome;
        juce::Colour bannerColour;
    };
    for (const auto& c : { Case { Game::lost, ThemePalette::secondary }, Case { Game::won, ThemePalette::primary } })
    {
        SCOPED_TRACE (c.outcome);
        overlay.resetGame();
        auto& game = overlay.getGame();
        // Invaders and bombs share the two banner colours, so they are removed, and a match in the
        // band below comes from the banner. The cannon is painted further down.
        for (auto& invader : game.invaders)
            invader.alive = false;
        game.bombs.clear();
        game.outcome = c.outcome;
        const auto image = render (overlay);

        const auto veiled = SpaceInvadersOverlay::kBackground.interpolatedWith (juce::Colours::black, 140.0f / 255.0f);
        EXPECT_TRUE (coloursNear (image.getPixelAt (5, 1), veiled));
        // The banner ends at 0.55 of the height, the prompt starts there.
        const int split = juce::roundToInt (0.55f * 512.0f);
        EXPECT_TRUE (anyPixelNear (image, { 0, split - 40, 448, 40 }, c.bannerColour, 60));
        EXPECT_TRUE (anyPixelNear (image, { 0, split, 448, 20 }, ThemePalette::textBright, 60));
        // The prompt is a single line, so no bright text may follow from row 312 down.
        EXPECT_FALSE (anyPixelNear (image, { 0, split + 30, 448, 100 }, ThemePalette::textBright, 60));
    }
}

TEST_F (SpaceInvadersOverlayTest, SnapshotsForALook)
{
    // Play a little: move right, fire, and let bombs fall.
    held = { juce::KeyPress::rightKey, juce::KeyPress::spaceKey };
    for (int i = 0; i < 70; ++i)
        overlay.timerCallback();
    held.clear();
    for (int i = 0; i < 20; ++i)
        overlay.timerCallback();
    // Without a hit the picture would show a full grid and a score of 0.
    EXPECT_GT (overlay.getGame().score, 0);
    writePng (render (overlay), "space-invaders-play");

    // Set without a tick, so the veil lies over the same scene as in the first picture.
    overlay.getGame().outcome = Game::lost;
    writePng (render (overlay), "space-invaders-game-over");

    overlay.setSize (1100, 700);
    // Running again, so the larger layout is drawn without the veil. The images are written for a
    // person to look at and are not compared with anything here.
    overlay.getGame().outcome = Game::running;
    writePng (render (overlay), "space-invaders-editor-size");
}

} // namespace orvanta::test
