// The hidden game's rules, tick by tick with chosen keys: cannon movement,
// fire cadence, scores, winning, losing to bombs and to the invasion, the march
// speed, and the repeatable bomb pattern.

#include "editor/SpaceInvadersGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace orvanta::test
{

namespace
{
using Game = SpaceInvadersGame;

constexpr GameKeys kNoKeys {};
// The flags go by position: left, right, fire. This one holds fire while the cannon stands still.
constexpr GameKeys kFire { false, false, true };

/** Leaves only the invader at `index` alive, moved to (x, y). */
void keepOnlyInvader (Game& game, std::size_t index, float x, float y)
{
    for (auto& invader : game.invaders)
        invader.alive = false;
    // The row must be carried over, because a hit is scored by it. The dead invaders stay in the
    // list, so an index still means row times 8 plus column.
    game.invaders[index] = { x, y, game.invaders[index].row, true };
}

/** The alive invader the autopilot aims at: the lowest, then the leftmost. */
const Game::Invader* lowestInvader (const Game& game)
{
    const Game::Invader* target = nullptr;
    // The strict comparison keeps the first of several invaders at the same y, and a row is stored
    // from left to right, so the leftmost wins. The result is null when none is alive.
    for (const auto& invader : game.invaders)
        if (invader.alive && (target == nullptr || invader.y > target->y))
            target = &invader;
    return target;
}
} // namespace

TEST (SpaceInvadersGameTest, ARoundStartsWithTheFullGrid)
{
    Game game;
    // Asserted first, since a shorter list would send the indexes below out of bounds. Columns are
    // 16 units apart and rows 14, so index 39 (row 4, column 7) sits at 16 + 7 * 16 = 128 and 24 +
    // 4 * 14 = 80.
    ASSERT_EQ (game.invaders.size(), 40u);
    EXPECT_EQ (game.invaders[0].x, 16.0f);
    EXPECT_EQ (game.invaders[0].y, 24.0f);
    EXPECT_EQ (game.invaders[9].x, 32.0f); // row 1, column 1
    EXPECT_EQ (game.invaders[9].y, 38.0f);
    EXPECT_EQ (game.invaders[9].row, 1);
    EXPECT_EQ (game.invaders[39].x, 128.0f);
    EXPECT_EQ (game.invaders[39].y, 80.0f);
    EXPECT_EQ (game.cannonX, 103.0f);
    EXPECT_EQ (game.lives, 3);
    EXPECT_EQ (game.outcome, Game::running);
}

TEST (SpaceInvadersGameTest, TheCannonMovesWithTheArrowsAndStaysOnTheField)
{
    struct Case
    {
        const char* name;
        GameKeys keys;
        int ticks;
        float expectedX;
    };
    // One tick moves the cannon 2.2 units, so 10 ticks give 22. The wall cases ask for 220 units
    // where 103 are left, so the cannon has to stop at 0 or at 206.
    const Case cases[] = {
        { "no key", kNoKeys, 10, 103.0f },
        { "left", { true, false, false }, 10, 103.0f - 22.0f },
        { "right", { false, true, false }, 10, 103.0f + 22.0f },
        { "both", { true, true, false }, 10, 103.0f },
        { "left to the wall", { true, false, false }, 100, 0.0f },
        { "right to the wall", { false, true, false }, 100, 224.0f - 18.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Game game;
        game.lives = 1000; // bombs must not end the round here
        for (int i = 0; i < c.ticks; ++i)
            game.tick (c.keys);
        EXPECT_NEAR (game.cannonX, c.expectedX, 1.0e-3f);
    }
}

TEST (SpaceInvadersGameTest, HeldFireShootsOnlyAfterThePreviousShotEnded)
{
    Game game;
    game.lives = 1000;
    // Cannon at the left wall, one invader far to the right: every shot flies
    // to the top of the field.
    for (int i = 0; i < 50; ++i)
        game.tick ({ true, false, false });
    // With the cannon at x 0 the muzzle is at 9. The lone invader marches right to its turn near
    // 204 and is back at about 85 by the end, so it stays out of the shots' path.
    keepOnlyInvader (game, 39, 150.0f, 24.0f);

    std::vector<int> fired;
    for (int i = 0; i < 200; ++i)
    {
        // The flag must be read before the tick. It stays set during the whole flight, and a new
        // shot is the change from idle to active.
        const bool before = game.shotActive;
        game.tick (kFire);
        if (! before && game.shotActive)
            fired.push_back (game.tickCount);
    }
    // Without this the loop over the gaps could pass with nothing to compare. At one shot per 40
    // ticks, 200 ticks have room for five.
    ASSERT_GE (fired.size(), 4u);
    EXPECT_EQ (game.score, 0);
    for (std::size_t i = 1; i < fired.size(); ++i)
        EXPECT_EQ (fired[i] - fired[i - 1], 40) << "a shot from y 232 leaves the top after 40 ticks";
}

TEST (SpaceInvadersGameTest, HeldFireShootsAtMostEverySixteenTicks)
{
    Game game;
    game.lives = 1000;
    std::vector<int> fired;
    for (int i = 0; i < 100; ++i)
    {
        game.tick (kFire);
        // The flag is cleared after each shot, so finding it set means that this very tick fired.
        // That takes the flight time away and leaves the pause between shots as the limit: ticks
        // 1, 17, 33 and so on.
        if (game.shotActive)
        {
            fired.push_back (game.tickCount);
            game.shotActive = false; // as if it hit at once
        }
    }
    ASSERT_GE (fired.size(), 6u);
    EXPECT_EQ (fired[0], 1);
    for (std::size_t i = 1; i < fired.size(); ++i)
        EXPECT_EQ (fired[i] - fired[i - 1], 16);
}

TEST (SpaceInvadersGameTest, AHitScoresByRowAndTakesOneInvader)
{
    for (int row = 0; row < Game::kRows; ++row)
    {
        SCOPED_TRACE (row);
        Game game;
        // A single invader of this row just above the cannon's muzzle.
        keepOnlyInvader (game, static_cast<std::size_t> (row * Game::kColumns), 106.0f, 210.0f);
        // A second one, later in the list, in the same place.
        game.invaders[39] = { 106.0f, 210.0f, 4, true };

        // The muzzle at 103 + 9 = 112 is under the centre of both invaders. The keys are let go
        // after one shot, so a second shot cannot take the other invader.
        game.tick (kFire);
        for (int i = 0; i < 5 && game.score == 0; ++i)
            game.tick (kNoKeys);

        // Row 0 gives 5 * 5 + 5 = 30 and row 4 gives 10. The second invader is worth 10, so
        // hitting it instead would show in rows 0 to 3.
        EXPECT_EQ (game.score, 5 * (5 - row) + 5);
        EXPECT_EQ (game.countAlive(), 1) << "one invader per shot";
        EXPECT_FALSE (game.shotActive);
    }
    EXPECT_EQ (Game::pointsForRow (0), 30);
    EXPECT_EQ (Game::pointsForRow (4), 10);
}

TEST (SpaceInvadersGameTest, ClearingTheGridScores800AndWins)
{
    Game game;
    int ticks = 0;
    // The cap keeps the test from hanging if the round does not end.
    while (game.outcome == Game::running && ticks < 20000)
    {
        // Autopilot: stand under the lowest invader and fire.
        GameKeys keys { false, false, true };
        if (const auto* target = lowestInvader (game))
        {
            const float muzzle = game.cannonX + Game::kCannonWidth / 2.0f;
            const float centre = target->x + Game::kInvaderWidth / 2.0f;
            // The band without movement is 4 units wide, more than one step of 2.2, so the cannon
            // comes to rest under the target and does not swing across it.
            keys.left = muzzle > centre + 2.0f;
            keys.right = muzzle < centre - 2.0f;
        }
        game.lives = 3; // the autopilot does not dodge
        game.tick (keys);
        ++ticks;
    }
    EXPECT_EQ (game.outcome, Game::won);
    // Eight invaders per row: 8 * (30 + 25 + 20 + 15 + 10) = 800.
    EXPECT_EQ (game.score, 800);
    EXPECT_EQ (game.countAlive(), 0);

    // The round is frozen until a new one starts.
    const auto frozenTicks = game.tickCount;
    EXPECT_FALSE (game.tick ({ true, false, true }));
    EXPECT_EQ (game.tickCount, frozenTicks);
}

TEST (SpaceInvadersGameTest, ThreeBombHitsEndTheRound)
{
    Game game;
    std::vector<int> livesSeen { game.lives };
    for (int i = 0; i < 20000 && game.outcome == Game::running; ++i)
    {
        game.tick (kNoKeys);
        if (game.lives != livesSeen.back())
            livesSeen.push_back (game.lives);
    }
    EXPECT_EQ (game.outcome, Game::lost);
    // Reaching 0 in single steps shows that bombs ended the round. An invasion leaves the lives as
    // they were.
    EXPECT_EQ (livesSeen, (std::vector<int> { 3, 2, 1, 0 }));
    EXPECT_LE (game.bombs.size(), 3u);

    const auto frozen = game.invaders[0].x;
    EXPECT_FALSE (game.tick (kNoKeys));
    EXPECT_EQ (game.invaders[0].x, frozen);
}

TEST (SpaceInvadersGameTest, AnInvaderReachingTheCannonLineEndsTheRound)
{
    struct Case
    {
        float y;
        int outcome;
    };
    // The limit itself counts as reached: 230 loses, and half a unit higher plays on. At x 100 the
    // invader is far from both margins, so this tick does not also drop it.
    for (const auto c : { Case { 229.5f, Game::running }, Case { 230.0f, Game::lost } })
    {
        SCOPED_TRACE (c.y);
        Game game;
        keepOnlyInvader (game, 0, 100.0f, c.y);
        game.bombTimer = 100; // no bomb in this tick
        game.tick (kNoKeys);
        EXPECT_EQ (game.outcome, c.outcome);
        EXPECT_EQ (game.lives, 3);
    }
}

TEST (SpaceInvadersGameTest, TheMarchQuickensAsInvadersDie)
{
    struct Case
    {
        int alive;
        float speed;
    };
    // The speed is 0.35 * (1 + 1.5 * the share of invaders killed). With 20 left that is 1.75 *
    // 0.35 = 0.6125.
    const Case cases[] = {
        { 40, 0.35f },
        { 20, (20.0f / 40.0f * 1.5f + 1.0f) * 0.35f },
        { 1, (39.0f / 40.0f * 1.5f + 1.0f) * 0.35f }, // about 0.86
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.alive);
        Game game;
        // Killing from the back of the list keeps invader 0 alive to be measured.
        for (int i = c.alive; i < 40; ++i)
            game.invaders[static_cast<std::size_t> (i)].alive = false;
        const float x0 = game.invaders[0].x;
        game.tick (kNoKeys);
        EXPECT_NEAR (game.invaders[0].x - x0, c.speed, 1.0e-5f);
        EXPECT_EQ (game.invaders[0].y, 24.0f);
    }
    EXPECT_NEAR (Game().marchSpeed (1), 0.861875f, 1.0e-6f);
}

TEST (SpaceInvadersGameTest, TheMarchTurnsAtTheMarginsAndDrops)
{
    Game game;
    keepOnlyInvader (game, 0, 224.0f - 8.0f - 12.0f - 0.5f, 24.0f); // 0.5 from the right margin
    game.bombTimer = 100;
    // A step of 0.86 from 203.5 would cross the limit at 204, so the tick turns the march and
    // drops the invader by 8 instead.
    game.tick (kNoKeys);
    EXPECT_EQ (game.marchDirection, -1);
    EXPECT_EQ (game.invaders[0].x, 203.5f) << "no sideways step in the turning tick";
    EXPECT_EQ (game.invaders[0].y, 32.0f);

    game.tick (kNoKeys);
    EXPECT_NEAR (game.invaders[0].x, 203.5f - 0.861875f, 1.0e-4f);

    // The march now runs left, and 8.5 - 0.86 would pass the margin at 8, so the same turn happens
    // on this side.
    game.invaders[0].x = 8.5f;
    game.tick (kNoKeys);
    EXPECT_EQ (game.marchDirection, 1);
    EXPECT_EQ (game.invaders[0].y, 40.0f);
}

TEST (SpaceInvadersGameTest, EveryRoundDropsTheSameBombs)
{
    const auto play = [] (Game& game) {
        std::vector<float> dropXs;
        for (int i = 0; i < 400; ++i)
        {
            const auto before = game.bombs.size();
            // The keys follow from the tick index alone, so both runs get the same input: 25 ticks
            // left, 25 right, and fire on each third tick.
            game.tick ({ i % 50 < 25, i % 50 >= 25, i % 3 == 0 });
            if (game.bombs.size() > before)
                dropXs.push_back (game.bombs.back().x);
        }
        return dropXs;
    };

    Game game;
    const auto first = play (game);
    ASSERT_GE (first.size(), 5u);
    game.reset();
    EXPECT_EQ (game.score, 0);
    EXPECT_EQ (game.lives, 3);
    EXPECT_EQ (game.tickCount, 0);
    // Exact equality of floats holds because the same steps from the same start give the same
    // values. It would fail if reset left the choice of bombs where the first run ended.
    EXPECT_EQ (play (game), first);

    // Bombs fall from invaders, one every 45 ticks, starting at once.
    Game fresh;
    fresh.tick (kNoKeys);
    ASSERT_EQ (fresh.bombs.size(), 1u);
    EXPECT_EQ (fresh.bombTimer, 45);
    const auto& bomb = fresh.bombs[0];
    // The invader's position after the tick is used, so the march step comes before the drop and
    // the bomb's first fall of 2.2 after it. Another order would be off by 0.35 or 2.2, far beyond
    // the tolerance.
    const bool fromAnInvader = std::any_of (fresh.invaders.begin(), fresh.invaders.end(), [&bomb] (const auto& i) {
        return std::abs (i.x + 5.0f - bomb.x) < 1.0e-4f && std::abs (i.y + 8.0f + 2.2f - bomb.y) < 1.0e-4f;
    });
    EXPECT_TRUE (fromAnInvader) << "dropped from below an invader's centre, then fell one step";
}

} // namespace orvanta::test
