#pragma once

// A simple bot: from every cell it reaches it heads for the nearest thing to eat along a
// shortest path that keeps a cell away from every ghost, and takes any path when none does.
// It sees the rules' state, as a player sees the screen. The benchmarks let it play each mode
// to see how long the same player lasts in each.

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <optional>
#include <vector>

#include "rules/replay.h"
#include "rules/simulation.h"

namespace greedy {

inline bool near_ghost(const Simulation& game, GridPos cell) {
    for (const GhostWalker& ghost : game.ghosts) {
        const GridPos at{(ghost.y + ACTOR_SIZE / 2) / WALL_SIZE, (ghost.x + ACTOR_SIZE / 2) / WALL_SIZE};
        if (std::abs(at.row - cell.row) + std::abs(at.col - cell.col) <= 1) return true;
    }
    return false;
}

inline bool has_food(const Simulation& game, GridPos cell) {
    const auto on = [&](const Collectible& item) { return item.cell == cell; };
    for (const Collectible& item : game.seeds) if (on(item)) return true;
    for (const Collectible& item : game.big_seeds) if (on(item)) return true;
    return game.cherry && on(*game.cherry);
}

// The first step from `from` towards the nearest cell with food, or none.
inline std::optional<Steer> first_step(const Simulation& game, GridPos from, bool avoid) {
    const int rows = static_cast<int>(game.field.size()), cols = rows ? static_cast<int>(game.field[0].size()) : 0;
    std::vector<int> first(static_cast<std::size_t>(rows * cols), -1);
    std::deque<GridPos> queue;
    constexpr Steer STEERS[] = {Steer::Down, Steer::Left, Steer::Up, Steer::Right};
    constexpr int DR[] = {-1, 0, 1, 0}, DC[] = {0, -1, 0, 1};
    first[static_cast<std::size_t>(from.row * cols + from.col)] = 4;
    queue.push_back(from);
    while (!queue.empty()) {
        const GridPos cell = queue.front();
        queue.pop_front();
        const int came = first[static_cast<std::size_t>(cell.row * cols + cell.col)];
        if (came != 4 && has_food(game, cell)) return STEERS[came];
        for (int d = 0; d < 4; ++d) {
            const GridPos next{cell.row + DR[d], cell.col + DC[d]};
            if (next.row < 0 || next.row >= rows || next.col < 0 || next.col >= cols) continue;
            if (game.field[next.row][next.col] != 0) continue;
            auto& seen = first[static_cast<std::size_t>(next.row * cols + next.col)];
            if (seen != -1 || (avoid && near_ghost(game, next))) continue;
            seen = came == 4 ? d : came;
            queue.push_back(next);
        }
    }
    return std::nullopt;
}

struct Game {
    Replay replay;
    Outcome outcome = Outcome::Playing;
    int mazes_cleared = 0;
    long long points = 0;
    std::vector<GameEvent> events;
};

inline Game play(const FieldGrid& level, std::uint64_t seed, GameMode mode, int max_ticks) {
    Simulation game(level, seed, mode);
    ReplayRecorder recorder(level, seed, mode);
    std::vector<GameEvent> events;
    constexpr int NONE = -1;  // an int, not an optional: g++ 12 misreads the optional as unset at -O2
    int last = NONE;
    int cleared = 0;
    int maze = game.maze;
    std::vector<Steer> steers;
    while (game.outcome() == Outcome::Playing && game.ticks < max_ticks) {
        steers.clear();
        if (game.player.x % WALL_SIZE == 0 && game.player.y % WALL_SIZE == 0) {
            const GridPos at{game.player.y / WALL_SIZE, game.player.x / WALL_SIZE};
            auto step = first_step(game, at, true);
            if (!step) step = first_step(game, at, false);
            if (step && static_cast<int>(*step) != last) {
                steers.push_back(*step);
                recorder.record(game.ticks, *step);
                last = static_cast<int>(*step);
            }
        }
        game.step(steers);
        for (const GameEvent& event : game.events) cleared += event.kind == EventKind::MazeCleared || event.kind == EventKind::Won;
        events.insert(events.end(), game.events.begin(), game.events.end());
        game.events.clear();
        if (game.maze != maze) last = NONE;  // a new maze: the player stands still at the start
        maze = game.maze;
    }
    return {recorder.finish(game.ticks, game.final_score()), game.outcome(), cleared, game.points, std::move(events)};
}

}  // namespace greedy
