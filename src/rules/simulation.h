#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "rules/field_grid.h"
#include "rules/game_mode.h"
#include "rules/game_random.h"
#include "rules/ghost_walker.h"
#include "rules/graphlogic.h"
#include "rules/life_count.h"
#include "rules/player_motion.h"
#include "rules/steer.h"

// Something to eat, with its centre in window pixels.
struct Collectible {
    GridPos cell;
    int x = 0;
    int y = 0;
    int score = 0;

    friend bool operator==(const Collectible&, const Collectible&) = default;
};

enum class EventKind { SeedEaten, BigSeedEaten, CherryEaten, CherryPlaced, LifeLost, GameOver, Won, Restart, MazeCleared };

// What happened on a tick. `cell` is the collectible's cell; `value` is the ghost's index
// for a lost life, the final score for an end and the points so far for a cleared maze.
struct GameEvent {
    int tick = 0;
    EventKind kind = EventKind::SeedEaten;
    GridPos cell;
    long long value = 0;

    friend bool operator==(const GameEvent&, const GameEvent&) = default;
};

enum class Outcome { Playing, GameOver, Won, Restart };

// The rules of one game, headless and deterministic: the same level, seed and steers per
// tick give the same events and score with every build. Knows nothing of windows, files or
// the wall clock; time is the count of ticks.
class Simulation {
public:
    Simulation(FieldGrid field, std::uint64_t seed, GameMode mode = GameMode::Classic);

    // One tick: the steers taken since the previous tick in order, the player's step, its
    // eating and the lives test, then the ghosts, then the end test. Does nothing once the
    // game has ended.
    void step(std::span<const Steer> steers = {});

    // The parts of a tick, in the order step() runs them.
    void player_tick();
    void eat();
    void ghost_tick();
    void end_test();

    // Hunt: the extra steps every ghost takes on this tick, by the maze being played.
    int hunt_extra_steps() const;
    // Hunt: where a chasing ghost that has been home heads from its next cell on.
    GridPos chase_goal(std::size_t index) const;

    bool something_left() const { return !seeds.empty() || !big_seeds.empty() || cherry.has_value(); }
    Outcome outcome() const { return outcome_; }
    // The score the game ends with: the points, plus the life bonus on a win.
    long long final_score() const { return final_score_; }

    GameMode mode;
    int maze = 1;  // the maze being played: always 1 in Classic, counts up in Hunt
    FieldGrid field;
    Graphlogic graph;
    GameRandom random;
    std::vector<GridPos> open;  // every open cell, row-major
    std::vector<Collectible> seeds;  // row-major
    std::vector<Collectible> big_seeds;  // in placement order
    std::optional<Collectible> cherry;
    int cherry_points = 0;
    long long points = 0;
    LifeCount lives{START_LIVES};
    PlayerMotion player;
    std::vector<GhostWalker> ghosts;  // red, orange, pink, blue
    int ticks = 0;  // ticks run so far
    std::vector<GameEvent> events;

private:
    void add_points(int amount, int towards_cherry);
    void lay_out_maze();
    void new_way(std::size_t index);
    void step_ghost(std::size_t index);
    void next_maze();
    void place_cherry_when_due();
    void end(Outcome outcome, EventKind kind, long long score);

    Outcome outcome_ = Outcome::Playing;
    long long final_score_ = 0;
};

// The player's rectangle, edges included, against a centre: within `reach` pixels.
bool in_reach(const PlayerMotion& player, int cx, int cy, int reach);

// The centre of a cell in window pixels.
inline int cell_centre_px(int index) { return index * WALL_SIZE + WALL_SIZE / 2; }
