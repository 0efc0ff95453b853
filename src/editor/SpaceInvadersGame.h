#pragma once

#include <cstdint>
#include <vector>

namespace orvanta
{

/** Which game keys are held during one tick. */
struct GameKeys
{
    bool left = false;
    bool right = false;
    bool fire = false;
};

/** The record of the hidden arcade game: rows of invaders march sideways and
    down and drop bombs, a cannon moves along the bottom and fires upwards.

    Everything lives in a fixed playfield of 224 x 256 units (x to the right,
    y downwards) and advances one fixed step per `tick`, so a round played with
    the same keys always goes the same way: the bomb picker's random sequence
    restarts from its seed with every round. No clock, no GUI. The state is
    public: it is the game's whole record, read by the painter. */
class SpaceInvadersGame
{
public:
    enum Outcome
    {
        running = 0,
        won = 1,
        lost = 2
    };

    struct Invader
    {
        float x = 0.0f;
        float y = 0.0f;
        int row = 0;
        bool alive = true;
    };

    struct Bomb
    {
        float x = 0.0f;
        float y = 0.0f;
        bool alive = true;
    };

    static constexpr float kFieldWidth = 224.0f;
    static constexpr float kFieldHeight = 256.0f;
    static constexpr int kRows = 5;
    static constexpr int kColumns = 8;
    static constexpr float kInvaderWidth = 12.0f;
    static constexpr float kInvaderHeight = 8.0f;
    static constexpr float kGapX = 4.0f;
    static constexpr float kGapY = 6.0f;
    static constexpr float kGridTop = 24.0f;
    static constexpr float kGridLeft = 16.0f;
    static constexpr float kMarchMargin = 8.0f;
    static constexpr float kBaseMarchSpeed = 0.35f;
    static constexpr float kMarchDrop = 8.0f;
    static constexpr float kCannonWidth = 18.0f;
    static constexpr float kCannonHeight = 8.0f;
    /** The cannon's top line, which an invader must not reach. */
    static constexpr float kCannonTop = kFieldHeight - 18.0f;
    static constexpr float kCannonSpeed = 2.2f;
    static constexpr float kShotWidth = 2.0f;
    static constexpr float kShotHeight = 6.0f;
    static constexpr float kShotSpeed = 6.0f;
    static constexpr float kBombWidth = 2.0f;
    static constexpr float kBombHeight = 6.0f;
    static constexpr float kBombSpeed = 2.2f;
    static constexpr int kShotCooldownTicks = 16;
    static constexpr int kBombIntervalTicks = 45;
    static constexpr int kBombLimit = 3;
    static constexpr int kLivesAtStart = 3;
    static constexpr std::uint32_t kRandomSeed = 0x1234567;

    SpaceInvadersGame();

    /** Starts a new round: full grid, cannon centred, three lives, score 0. */
    void reset();

    /** Advances the round by one step with the keys held now. Returns false
        when the round is over and nothing moved. */
    bool tick (GameKeys keys);

    /** The march step of this tick for `aliveCount` invaders, in units,
        signed by the direction: it quickens as invaders die. */
    float marchSpeed (int aliveCount) const noexcept;

    /** Points for an invader of a row: 30 for the top row down to 10. */
    static int pointsForRow (int row) noexcept;

    int countAlive() const noexcept;

    std::vector<Invader> invaders;
    std::vector<Bomb> bombs;
    float shotX = 0.0f;
    float shotY = 0.0f;
    bool shotActive = false;
    float cannonX = 0.0f;
    int marchDirection = 1;
    int score = 0;
    int lives = kLivesAtStart;
    int tickCount = 0;
    int shotCooldown = 0;
    int bombTimer = 0;
    int outcome = running;
    std::uint32_t randomState = kRandomSeed;

private:
    void moveShot();
    void march (int aliveCount);
    void dropBomb (int aliveCount);
    void moveBombs();
    std::uint32_t nextRandom() noexcept;
};

} // namespace orvanta
