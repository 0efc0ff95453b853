/*
 * Advances an arcade round in fixed steps. A tick ages the timers, moves the cannon, then the
 * shot, the invaders and the bombs, and settles the outcome last; the helpers share the public
 * fields, so this order is part of the rules. Invaders that are hit stay in their vector with
 * alive cleared, while spent bombs are erased. The bomb picker draws on randomState alone, which
 * reset seeds again.
 */
#include "editor/SpaceInvadersGame.h"

#include <algorithm>
#include <limits>

namespace orvanta
{

namespace
{
/** Strict overlap: rectangles that only touch do not collide. */
bool overlaps (float ax, float ay, float aw, float ah, float bx, float by, float bw, float bh) noexcept
{
    return ax < bx + bw && bx < ax + aw && ay < by + bh && by < ay + ah;
}
} // namespace

SpaceInvadersGame::SpaceInvadersGame()
{
    reset();
}

void SpaceInvadersGame::reset()
{
    // xorshift never leaves 0, so a zero seed would drop every bomb from the
    // first invader.
    randomState = kRandomSeed != 0 ? kRandomSeed : 1u;

    invaders.clear();
    invaders.reserve (kRows * kColumns);
    // Filled row by row from the top. Columns are 12 + 4 = 16 apart, so the last starts at 16 + 7
    // * 16 = 128; rows are 8 + 6 = 14 apart, so the bottom one starts at 24 + 4 * 14 = 80.
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            invaders.push_back ({ kGridLeft + (kInvaderWidth + kGapX) * static_cast<float> (c),
                                  kGridTop + (kInvaderHeight + kGapY) * static_cast<float> (r), r, true });

    shotX = 0.0f;
    shotY = 0.0f;
    shotActive = false;
    cannonX = (kFieldWidth - kCannonWidth) / 2.0f;
    bombs.clear();
    lives = kLivesAtStart;
    marchDirection = 1;
    score = 0;
    tickCount = 0;
    shotCooldown = 0;
    bombTimer = 0;
    outcome = running;
}

int SpaceInvadersGame::pointsForRow (int row) noexcept
{
    return 5 * (kRows - row) + 5;
}

int SpaceInvadersGame::countAlive() const noexcept
{
    return static_cast<int> (
        std::count_if (invaders.begin(), invaders.end(), [] (const Invader& i) { return i.alive; }));
}

float SpaceInvadersGame::marchSpeed (int aliveCount) const noexcept
{
    // In floating point: with integers (40 - n) / 40 is 0 until the last
    // invader dies, and the march would never quicken.
    constexpr float total = static_cast<float> (kRows * kColumns);
    // With all 40 alive the share is 0 and the step 0.35; with 10 alive it is 0.75, giving 2.125 *
    // 0.35, about 0.74.
    const float killedShare = (total - static_cast<float> (aliveCount)) / total;
    return (killedShare * 1.5f + 1.0f) * kBaseMarchSpeed * static_cast<float> (marchDirection);
}

bool SpaceInvadersGame::tick (GameKeys keys)
{
    if (outcome != running)
        return false;

    ++tickCount;
    if (shotCooldown > 0)
        --shotCooldown;
    if (bombTimer > 0)
        --bombTimer;

    if (keys.left)
        cannonX -= kCannonSpeed;
    if (keys.right)
        cannonX += kCannonSpeed;
    cannonX = std::clamp (cannonX, 0.0f, kFieldWidth - kCannonWidth);

    // One shot flies at a time. A miss needs 40 ticks to leave the field, from 232 in steps of 6,
    // so the 16-tick cooldown matters only after an early hit.
    if (keys.fire && shotCooldown == 0 && ! shotActive)
    {
        shotActive = true;
        shotCooldown = kShotCooldownTicks;
        shotX = cannonX + kCannonWidth / 2.0f - kShotWidth / 2.0f;
        shotY = kCannonTop - kShotHeight;
    }

    moveShot();

    // Counted after the shot has moved, so a kill quickens the march in the same tick and the last
    // kill ends the round at once.
    const int aliveCount = countAlive();
    if (aliveCount > 0)
        march (aliveCount);

    dropBomb (aliveCount);
    moveBombs();

    // A bomb that took the last life has already set lost, and that stands even if the last
    // invader fell in this tick.
    if (outcome == running)
    {
        if (aliveCount == 0)
            outcome = won;
        else if (std::any_of (invaders.begin(), invaders.end(), [] (const Invader& i) {
                     return i.alive && i.y + kInvaderHeight >= kCannonTop;
                 }))
            outcome = lost;
    }
    return true;
}

void SpaceInvadersGame::moveShot()
{
    if (! shotActive)
        return;

    shotY -= kShotSpeed;
    if (shotY + kShotHeight < 0.0f)
    {
        shotActive = false;
        return;
    }

    for (auto& invader : invaders)
    {
        if (invader.alive
            && overlaps (shotX, shotY, kShotWidth, kShotHeight, invader.x, invader.y, kInvaderWidth, kInvaderHeight))
        {
            invader.alive = false;
            shotActive = false;
            score += pointsForRow (invader.row);
            return;
        }
    }
}

void SpaceInvadersGame::march (int aliveCount)
{
    // Only living invaders set the edges, so the block marches further once an outer column is
    // gone. The caller guarantees at least one, which replaces these start values.
    float minX = std::numeric_limits<float>::max();
    float maxRight = std::numeric_limits<float>::lowest();
    for (const auto& invader : invaders)
    {
        if (invader.alive)
        {
            minX = std::min (minX, invader.x);
            maxRight = std::max (maxRight, invader.x + kInvaderWidth);
        }
    }

    const float speed = marchSpeed (aliveCount);
    // The turn is decided from where the block would be after this step, before anyone moves, so
    // no living invader crosses the margin. Marching right, the limit is 224 - 8 = 216.
    const bool turn = (marchDirection > 0 && maxRight + speed > kFieldWidth - kMarchMargin)
                      || (marchDirection < 0 && kMarchMargin > minX + speed);

    if (turn)
        marchDirection = -marchDirection;

    for (auto& invader : invaders)
    {
        if (! invader.alive)
            continue;
        // A turning tick only drops the block; sideways movement in the new direction starts on
        // the next tick.
        if (turn)
            invader.y += kMarchDrop;
        else
            invader.x += speed;
    }
}

void SpaceInvadersGame::dropBomb (int aliveCount)
{
    if (bombTimer > 0 || static_cast<int> (bombs.size()) >= kBombLimit || aliveCount <= 0)
        return;

    // Picks the k-th living invader, counted from 0. aliveCount must match the living ones
    // exactly, which holds here because march kills none.
    const auto k = static_cast<int> (nextRandom() % static_cast<std::uint32_t> (aliveCount));
    int index = 0;
    for (const auto& invader : invaders)
    {
        if (! invader.alive)
            continue;
        if (index++ == k)
        {
            const float x = invader.x + kInvaderWidth / 2.0f - kBombWidth / 2.0f;
            bombs.push_back ({ x, invader.y + kInvaderHeight, true });
            break;
        }
    }
    // Restarted only by a drop. While three bombs fly it runs down to 0 and waits, so the next
    // bomb falls on the tick after one is removed.
    bombTimer = kBombIntervalTicks;
}

void SpaceInvadersGame::moveBombs()
{
    for (auto& bomb : bombs)
    {
        if (! bomb.alive)
            continue;
        bomb.y += kBombSpeed;
        if (overlaps (bomb.x, bomb.y, kBombWidth, kBombHeight, cannonX, kCannonTop, kCannonWidth, kCannonHeight))
        {
            bomb.alive = false;
            // The loop continues after the last life, so a second hit in the same tick would take
            // the count to -1; it is put back to 0.
            if (--lives <= 0)
            {
                lives = 0;
                outcome = lost;
            }
        }
        else if (bomb.y > kFieldHeight)
        {
            bomb.alive = false;
        }
    }
    bombs.erase (std::remove_if (bombs.begin(), bombs.end(), [] (const Bomb& b) { return ! b.alive; }), bombs.end());
}

std::uint32_t SpaceInvadersGame::nextRandom() noexcept
{
    auto x = randomState;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    randomState = x;
    return x;
}

} // namespace orvanta
