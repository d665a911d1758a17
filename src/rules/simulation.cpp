#include "rules/simulation.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "config/game_rules.h"
#include "rules/open_cells.h"

namespace {

constexpr GridPos GHOST_HOMES[] = {{1, 16}, {1, 1}, {10, 16}, {9, 1}};

Collectible at_cell(GridPos cell, int score) { return {cell, cell_centre_px(cell.col), cell_centre_px(cell.row), score}; }

template <typename Items>
auto first_in_reach(Items& items, const PlayerMotion& player, int reach) {
    return std::find_if(items.begin(), items.end(),
                        [&](const Collectible& item) { return in_reach(player, item.x, item.y, reach); });
}

// Small pellets sit on their cells' centres in row-major order, so only the cells the reach can
// touch are searched: in each row it can touch, from the first pellet of the leftmost such
// column to the last of the rightmost, in row-major order like a search of the whole list.
auto first_seed_in_reach(std::vector<Collectible>& seeds, const PlayerMotion& player) {
    const int lowest_row = (player.y - SEED_REACH - WALL_SIZE / 2) / WALL_SIZE - 1;
    const int highest_row = (player.y + player.height + SEED_REACH) / WALL_SIZE + 1;
    const int lowest_col = (player.x - SEED_REACH - WALL_SIZE / 2) / WALL_SIZE - 1;
    const int highest_col = (player.x + player.width + SEED_REACH) / WALL_SIZE + 1;
    const auto before = [](const Collectible& seed, GridPos cell) { return seed.cell < cell; };
    auto from = std::lower_bound(seeds.begin(), seeds.end(), GridPos{lowest_row, lowest_col}, before);
    for (int row = lowest_row; row <= highest_row && from != seeds.end(); ++row) {
        from = std::lower_bound(from, seeds.end(), GridPos{row, lowest_col}, before);
        for (; from != seeds.end() && from->cell.row == row && from->cell.col <= highest_col; ++from) {
            if (in_reach(player, from->x, from->y, SEED_REACH)) return from;
        }
    }
    return seeds.end();
}

}  // namespace

bool in_reach(const PlayerMotion& player, int cx, int cy, int reach) {
    const int dx = cx - std::clamp(cx, player.x, player.x + player.width);
    const int dy = cy - std::clamp(cy, player.y, player.y + player.height);
    return dx * dx + dy * dy <= reach * reach;
}

Simulation::Simulation(FieldGrid field_grid, std::uint64_t seed, GameMode game_mode)
    : mode(game_mode), field(std::move(field_grid)), graph(field), random(seed), open(open_cells(field)) {
    graph.field_as_graph();
    lay_out_maze();
}

// Pellets everywhere, big ones on cells drawn from the generator, the player and the ghosts on
// their starting places: the start of every maze.
void Simulation::lay_out_maze() {
    seeds.clear();
    for (const GridPos& cell : open) seeds.push_back(at_cell(cell, SEED_SCORE));
    big_seeds.clear();
    const auto shuffled = shuffled_open_cells(field, random);
    for (std::size_t i = 0; i < shuffled.size() && i < BIG_SEED_COUNT; ++i) {
        big_seeds.push_back(at_cell(shuffled[i], BIG_SEED_SCORE));
    }
    cherry.reset();
    player = PlayerMotion(PLAYER_START_X, PLAYER_START_Y, ACTOR_SIZE, ACTOR_SIZE);
    player.speed = PLAYER_SPEED;
    player.set_window_size(PLAY_AREA_WIDTH, PLAY_AREA_HEIGHT);
    ghosts.clear();
    for (const GridPos& home : GHOST_HOMES) ghosts.emplace_back(home);
}

void Simulation::step(std::span<const Steer> steers) {
    if (outcome_ != Outcome::Playing) return;
    for (Steer steer : steers) player.steer(steer);
    player_tick();
    if (outcome_ == Outcome::Playing) {
        ghost_tick();
        end_test();
    }
    ++ticks;
}

// The step, then the eating, then the lives test: a pellet eaten on the last tick counts.
void Simulation::player_tick() {
    player.update(field, WALL_SIZE);
    eat();
    if (lives.counter <= 0) end(Outcome::GameOver, EventKind::GameOver, points);
}

// At most one collectible a tick: small pellets first, then big ones, then the cherry.
void Simulation::eat() {
    if (auto seed = first_seed_in_reach(seeds, player); seed != seeds.end()) {
        events.push_back({ticks, EventKind::SeedEaten, seed->cell, seed->score});
        add_points(seed->score, seed->score);
        seeds.erase(seed);
    } else if (auto big = first_in_reach(big_seeds, player, BIG_SEED_REACH); big != big_seeds.end()) {
        events.push_back({ticks, EventKind::BigSeedEaten, big->cell, big->score});
        add_points(big->score, big->score);
        big_seeds.erase(big);
    } else if (cherry && in_reach(player, cherry->x, cherry->y, CHERRY_REACH)) {
        events.push_back({ticks, EventKind::CherryEaten, cherry->cell, CHERRY_SCORE});
        add_points(CHERRY_SCORE, 0);
        cherry.reset();
    } else {
        return;
    }
    place_cherry_when_due();
}

// For each ghost in turn: contact, re-arming, a path when it has none, one step. A ghost
// costs a life when contact begins, and again only after it has been away.
void Simulation::ghost_tick() {
    for (std::size_t i = 0; i < ghosts.size(); ++i) {
        GhostWalker& ghost = ghosts[i];
        const bool touching =
            std::abs(player.x - ghost.x) <= CONTACT_DISTANCE && std::abs(player.y - ghost.y) <= CONTACT_DISTANCE;
        if (touching && ghost.can_hit) {
            if (lives.counter > 0) {
                lives.remove();
                events.push_back({ticks, EventKind::LifeLost, ghost.pos, static_cast<long long>(i)});
            }
            ghost.can_hit = false;
        }
        if (!touching) ghost.can_hit = true;
        step_ghost(i);
    }
    if (mode != GameMode::Hunt) return;
    for (int extra = hunt_extra_steps(); extra > 0; --extra) {
        for (std::size_t i = 0; i < ghosts.size(); ++i) step_ghost(i);
    }
}

// A path when the ghost has none, then one step along it.
void Simulation::step_ghost(std::size_t index) {
    GhostWalker& ghost = ghosts[index];
    if ((!ghost.way || ghost.way->empty()) && (ghost.was_home || ghost.no_way_home_from != ghost.pos)) new_way(index);
    ghost.move();
}

// Home first, then a random cell; in Hunt a chaser home heads for the player instead, one cell
// at a time, so that it turns as the player turns.
void Simulation::new_way(std::size_t index) {
    GhostWalker& ghost = ghosts[index];
    const bool chaser = mode == GameMode::Hunt && (index == HUNT_CHASER_RED || index == HUNT_CHASER_AHEAD);
    if (chaser && ghost.was_home) {
        ghost.way = graph.bfs(ghost.pos, chase_goal(index), false, random);
        if (ghost.way && ghost.way->size() > 1) ghost.way = Path{(*ghost.way)[1]};
        return;
    }
    ghost.way = graph.bfs(ghost.pos, ghost.home, ghost.was_home, random);
    if (!ghost.way && !ghost.was_home) ghost.no_way_home_from = ghost.pos;
}

// Extra steps of every ghost on this tick, by the maze being played.
int Simulation::hunt_extra_steps() const {
    const std::size_t level = std::min<std::size_t>(static_cast<std::size_t>(maze), std::size(HUNT_EXTRA_STEPS)) - 1;
    const ExtraSteps steps = HUNT_EXTRA_STEPS[level];
    return ticks % steps.every < steps.extra ? 1 : 0;
}

// Red aims at the player's cell, pink up to HUNT_AHEAD_CELLS open cells ahead of it.
GridPos Simulation::chase_goal(std::size_t index) const {
    GridPos cell{(player.y + ACTOR_SIZE / 2) / WALL_SIZE, (player.x + ACTOR_SIZE / 2) / WALL_SIZE};
    if (index != HUNT_CHASER_AHEAD) return cell;
    const Direction way = player.direction.is_zero() ? player.next_direction : player.direction;
    const int dr = (way.dy > 0) - (way.dy < 0), dc = (way.dx > 0) - (way.dx < 0);
    for (int i = 0; i < HUNT_AHEAD_CELLS; ++i) {
        const GridPos ahead{cell.row + dr, cell.col + dc};
        if (!graph.field_graph.contains(ahead)) break;
        cell = ahead;
    }
    return cell;
}

// Nothing left to collect wins, unless it came so soon that the level is played again.
void Simulation::end_test() {
    if (something_left()) return;
    if (ticks + 1 < RESTART_TICKS) {
        end(Outcome::Restart, EventKind::Restart, 0);
        return;
    }
    if (mode == GameMode::Hunt) {
        next_maze();
        return;
    }
    end(Outcome::Won, EventKind::Won, points + static_cast<long long>(LIFE_BONUS) * lives.counter);
}

// Hunt goes on in a fresh maze, with the points and lives carried over and faster ghosts.
void Simulation::next_maze() {
    events.push_back({ticks, EventKind::MazeCleared, {}, points});
    ++maze;
    cherry_points = 0;
    lay_out_maze();
}

void Simulation::add_points(int amount, int towards_cherry) {
    points += amount;
    cherry_points += towards_cherry;
}

// Cherry points start again from 0, not from what is over the threshold.
void Simulation::place_cherry_when_due() {
    if (cherry_points < CHERRY_THRESHOLD || cherry) return;
    cherry_points = 0;
    if (open.empty()) return;
    const GridPos cell = random.choice(open);
    cherry = at_cell(cell, CHERRY_SCORE);
    events.push_back({ticks, EventKind::CherryPlaced, cell, 0});
}

void Simulation::end(Outcome outcome, EventKind kind, long long score) {
    outcome_ = outcome;
    final_score_ = score;
    events.push_back({ticks, kind, {}, score});
}
