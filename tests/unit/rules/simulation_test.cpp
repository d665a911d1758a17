/*
 * Pins the rules of a whole game, tick by tick. Many tests start from a corridor where the ghosts
 * stand still, place pellets, a cherry or ghosts by hand, and then call eat or ghost_tick alone,
 * or step for a full tick. In a step the player moves and eats before the ghosts are handled, so
 * the order decides which tick a life, a point or the end of the game belongs to. Results are read
 * from the public state, outcome() and the event list.
 */
#include "rules/simulation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "build_paths.h"
#include "grids.h"
#include "logic/field.h"

namespace {

FieldGrid shipped_level() { return Field().load_field(std::string(CHECKOUT_PROGRAM_ROOT) + "/logic/field"); }

// Walls everywhere but the player's row 10, open from column 0 to 4. The ghosts' start
// cell is a wall, so they never get a path and stand still.
FieldGrid corridor_level() {
    // Ten wall rows come first so that the open row gets index 10, where the player starts at y =
    // 640. The ghosts' start at (640, 448) is column 10 of row 7, inside the walls.
    FieldGrid level(10, std::vector<int>(18, 1));
    level.push_back(grid_of({"000001111111111111"}).front());
    return level;
}

// The position is the centre of the cell, col × 64 + 32 across and row × 64 + 32 up; the last
// value is the score.
Collectible seed_at(GridPos cell) { return {cell, cell_centre_px(cell.col), cell_centre_px(cell.row), 1}; }
Collectible big_at(GridPos cell) { return {cell, cell_centre_px(cell.col), cell_centre_px(cell.row), 10}; }

// The corridor with nothing to collect but what a test places, and one pellet far out of
// reach so that the game is neither won nor restarted. Pellets are searched row-major, so
// tests add theirs (all on row 10) after it.
Simulation bare() {
    // The fixed seed makes every test that starts here see the same game.
    Simulation game(corridor_level(), 7);
    game.seeds = {seed_at({0, 15})};
    game.big_seeds.clear();
    return game;
}

TEST(Simulation, StartsWithEveryPelletTenBigOnesThreeLivesAndTheActorsInPlace) {
    const Simulation game(shipped_level(), 1);
    EXPECT_EQ(game.seeds.size(), game.graph.may_be_target.size());
    // Cells compare by row and then by column, and eating searches the pellets in this order.
    EXPECT_TRUE(std::is_sorted(game.seeds.begin(), game.seeds.end(),
                               [](const auto& a, const auto& b) { return a.cell < b.cell; }));
    ASSERT_EQ(game.big_seeds.size(), 10u);
    std::set<GridPos> cells;
    for (const Collectible& big : game.big_seeds) {
        cells.insert(big.cell);
        EXPECT_TRUE(is_open_cell(game.field, big.cell.row, big.cell.col));
        EXPECT_EQ(big.x, big.cell.col * 64 + 32);
        EXPECT_EQ(big.score, 10);
    }
    // A set drops duplicates, so ten entries prove that no two big pellets share a cell.
    EXPECT_EQ(cells.size(), 10u);
    EXPECT_FALSE(game.cherry);
    EXPECT_EQ(game.lives.counter, 3);
    EXPECT_EQ(game.points, 0);
    EXPECT_EQ(game.player.x, 0);
    EXPECT_EQ(game.player.y, 640);
    // The bounds come from the level, 18 × 64 by 12 × 64, not from PlayerMotion's default of 800 ×
    // 600.
    EXPECT_EQ(game.player.window_width, 1152);
    EXPECT_EQ(game.player.window_height, 768);
    const GridPos homes[] = {{1, 16}, {1, 1}, {10, 16}, {9, 1}};
    ASSERT_EQ(game.ghosts.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(game.ghosts[i].x, 640);
        EXPECT_EQ(game.ghosts[i].y, 448);
        EXPECT_EQ(game.ghosts[i].home, homes[i]);
    }
    EXPECT_EQ(game.outcome(), Outcome::Playing);
}

TEST(Simulation, FewerOpenCellsThanTenGetABigPelletEach) {
    const Simulation game(grid_of({"0100", "10"}), 3);
    std::set<GridPos> cells;
    for (const Collectible& big : game.big_seeds) cells.insert(big.cell);
    // The grid has just four open cells, so each of them holds a big pellet and the count stops
    // short of ten.
    EXPECT_EQ(cells, (std::set<GridPos>{{0, 0}, {0, 2}, {0, 3}, {1, 1}}));
}

TEST(Simulation, TheSeedDecidesThePlacesOfTheBigPellets) {
    const auto places = [](std::uint64_t seed) { return Simulation(shipped_level(), seed).big_seeds; };
    EXPECT_EQ(places(42), places(42));
    // Compares two particular seeds; different seeds are not bound to give different places in
    // general.
    EXPECT_NE(places(42), places(43));
}

TEST(Simulation, ATickMovesThePlayerFourAndTheGhostsTwoPixels) {
    Simulation game(shipped_level(), 5);
    const Steer right[] = {Steer::Right};
    game.step(right);
    EXPECT_EQ(game.player.x, 4);
    EXPECT_EQ(game.points, 1);  // the pellet under the start position
    for (const auto& ghost : game.ghosts) {
        ASSERT_TRUE(ghost.way);
        EXPECT_EQ(ghost.x, 640);  // the first call only leaves the start node
    }
    // With the first call spent on leaving the start node, 32 further ticks of 2 pixels make 64,
    // exactly one cell, so the distance is the same whichever way a ghost went.
    for (int i = 0; i < 32; ++i) game.step();
    for (const auto& ghost : game.ghosts) EXPECT_EQ(std::abs(ghost.x - 640) + std::abs(ghost.y - 448), 64);
    EXPECT_EQ(game.ticks, 33);
}

struct ReachCase {
    std::string name;
    int cx;
    int cy;
    int player_x;
    int reach;
    bool reached;
};

class SimulationReach : public testing::TestWithParam<ReachCase> {};

// The player's rectangle spans y 640..703; its right edge is x + 63.
TEST_P(SimulationReach, MeasuresFromThePlayersRectangleEdgesIncluded) {
    const ReachCase& c = GetParam();
    EXPECT_EQ(in_reach(PlayerMotion(c.player_x, 640), c.cx, c.cy, c.reach), c.reached);
}

// With the player at x = 23 the right edge is 86, and a centre at 96 is 10 away; at x = 22 it is
// 11 away and out of reach. The distance is measured in a straight line: past the corner, 7 across
// and 8 up would each pass alone, but the root of 49 + 64 is about 10.6, more than 10. A centre
// inside the rectangle is at distance 0.
INSTANTIATE_TEST_SUITE_P(Distances, SimulationReach,
                         testing::Values(ReachCase{"SeedAtTen", 96, 672, 23, 10, true},
                                         ReachCase{"SeedAtEleven", 96, 672, 22, 10, false},
                                         ReachCase{"BigAtTwenty", 96, 672, 13, 20, true},
                                         ReachCase{"BigAtTwentyOne", 96, 672, 12, 20, false},
                                         ReachCase{"InsideTheRectangle", 32, 672, 0, 10, true},
                                         ReachCase{"AboveTheTopEdgeAtTen", 32, 713, 0, 10, true},
                                         ReachCase{"PastTheCornerDiagonally", 70, 711, 0, 10, false},
                                         ReachCase{"LeftOfTheLeftEdgeAtTen", 0, 672, 10, 10, true}),
                         [](const auto& info) { return info.param.name; });

struct EatCase {
    std::string name;
    char kind;  // 's' small pellet, 'b' big pellet, 'c' cherry
    int player_x;
    bool eaten;
};

class SimulationEats : public testing::TestWithParam<EatCase> {};

// A collectible on cell (10, 1), centred at (96, 672).
TEST_P(SimulationEats, WhatLiesWithinItsReach) {
    const EatCase& c = GetParam();
    // The far pellet of the bare corridor stays out of reach, so any points come from the
    // collectible placed here.
    Simulation game = bare();
    game.player.x = c.player_x;
    if (c.kind == 's') game.seeds.push_back(seed_at({10, 1}));
    if (c.kind == 'b') game.big_seeds.push_back(big_at({10, 1}));
    if (c.kind == 'c') game.cherry = Collectible{{10, 1}, 96, 672, 100};
    game.eat();
    const int worth = c.kind == 's' ? 1 : c.kind == 'b' ? 10 : 100;
    EXPECT_EQ(game.points, c.eaten ? worth : 0);
    EXPECT_EQ(game.events.size(), c.eaten ? 1u : 0u);
}

// Small pellets are reached from 10 pixels, big pellets and the cherry from 20; each pair of cases
// sits on the last distance that counts and the first that does not.
INSTANTIATE_TEST_SUITE_P(Kinds, SimulationEats,
                         testing::Values(EatCase{"SeedAtTen", 's', 23, true}, EatCase{"SeedAtEleven", 's', 22, false},
                                         EatCase{"BigAtTwenty", 'b', 13, true},
                                         EatCase{"BigAtTwentyOne", 'b', 12, false},
                                         EatCase{"CherryAtTwenty", 'c', 13, true},
                                         EatCase{"CherryAtTwentyOne", 'c', 12, false}),
                         [](const auto& info) { return info.param.name; });

// Both pellets lie under the player, yet each call of eat takes only one: first the small one for
// 1 point, then the big one for 10.
TEST(Simulation, EatsOneCandidatePerTickSmallPelletsFirst) {
    Simulation game = bare();
    game.big_seeds.push_back(big_at({10, 0}));
    game.seeds.push_back(seed_at({10, 0}));
    game.eat();
    EXPECT_EQ(game.points, 1);
    EXPECT_EQ(game.big_seeds.size(), 1u);
    game.eat();
    EXPECT_EQ(game.points, 11);
    EXPECT_TRUE(game.big_seeds.empty());
    // eat does not advance the tick count, so the second event still carries tick 0.
    EXPECT_EQ(game.events[1], (GameEvent{0, EventKind::BigSeedEaten, {10, 0}, 10}));
}

TEST(Simulation, ComingTowardsACellTheBigPelletIsReachedFirst) {
    Simulation game = bare();
    game.seeds.push_back(seed_at({10, 2}));
    game.big_seeds.push_back(big_at({10, 2}));
    game.player.x = 77;  // right edge 140: 20 from the centre
    game.eat();
    EXPECT_EQ(game.points, 10);
}

struct CherryCase {
    std::string name;
    // Points gathered from pellets since the last cherry was placed; the cherry's own 100 points
    // do not count towards it.
    int cherry_points_before;
    bool cherry_present;
    char eaten;  // 's', 'b' or 'c'
    int cherry_points_after;
    bool cherry_after;
};

class SimulationCherry : public testing::TestWithParam<CherryCase> {};

TEST_P(SimulationCherry, PlacesACherryEveryTwentyPelletPoints) {
    const CherryCase& c = GetParam();
    Simulation game = bare();
    game.cherry_points = c.cherry_points_before;
    // The cherry lies within reach too, but a pellet placed on the same cell is eaten first and
    // leaves it for a later call.
    if (c.cherry_present) game.cherry = Collectible{{10, 0}, 32, 672, 100};
    if (c.eaten == 's') game.seeds.push_back(seed_at({10, 0}));
    if (c.eaten == 'b') game.big_seeds.push_back(big_at({10, 0}));

    game.eat();

    EXPECT_EQ(game.cherry_points, c.cherry_points_after);
    EXPECT_EQ(game.cherry.has_value(), c.cherry_after);
    EXPECT_EQ(game.points, c.eaten == 's' ? 1 : c.eaten == 'b' ? 10 : 100);
    if (c.cherry_after) {
        // A cherry may land on any open cell, here one of the five in row 10, so only the kind of
        // cell is checked.
        EXPECT_TRUE(is_open_cell(game.field, game.cherry->cell.row, game.cherry->cell.col));
    }
}

// The check for a new cherry comes after eating, within the same call. 19 + 1 = 20 places one and
// resets the count; 19 + 10 = 29 does the same and drops the 9 left over. While a cherry is
// present the count runs on, 25 + 1 = 26, and once that cherry is eaten the gathered 26 places the
// next at once.
INSTANTIATE_TEST_SUITE_P(
    Points, SimulationCherry,
    testing::Values(CherryCase{"NineteenAndASmallPellet", 19, false, 's', 0, true},
                    CherryCase{"EighteenAndASmallPellet", 17, false, 's', 18, false},
                    CherryCase{"NineteenAndABigPelletStartAgainFromZero", 19, false, 'b', 0, true},
                    CherryCase{"NoSecondCherryWhileOneIsPresent", 25, true, 's', 26, true},
                    CherryCase{"EatingACherryAddsNoCherryPoints", 5, true, 'c', 5, false},
                    CherryCase{"EatingACherryWithTwentyGatheredPlacesTheNext", 26, true, 'c', 0, true}),
    [](const auto& info) { return info.param.name; });

struct ContactCase {
    std::string name;
    int dx;
    int dy;
    bool touches;
};

class SimulationContact : public testing::TestWithParam<ContactCase> {};

TEST_P(SimulationContact, ComparesBothAxesWithinThirtyPixels) {
    Simulation game = bare();
    // The other three ghosts stay at (640, 448), far from the player, so only this one can cost a
    // life.
    GhostWalker& ghost = game.ghosts[0];
    ghost.x = game.player.x + GetParam().dx;
    ghost.y = game.player.y + GetParam().dy;
    game.ghost_tick();
    EXPECT_EQ(game.lives.counter, GetParam().touches ? 2 : 3);
    // A hit disarms the ghost, which is what keeps one long contact from costing a life on every
    // tick.
    EXPECT_EQ(ghost.can_hit, !GetParam().touches);
}

// Contact needs both axis distances to be at most 30, whatever their sign. Thirty on both touches
// although the straight line is over 42; 31 on one axis is enough to miss.
INSTANTIATE_TEST_SUITE_P(Distances, SimulationContact,
                         testing::Values(ContactCase{"ThirtyOnBothAxes", 30, 30, true},
                                         ContactCase{"MinusThirtyOnBothAxes", -30, -30, true},
                                         ContactCase{"ThirtyAndThirtyOne", 30, 31, false},
                                         ContactCase{"ThirtyOneAndZero", -31, 0, false}),
                         [](const auto& info) { return info.param.name; });

TEST(Simulation, AGhostCostsALifePerContactNotPerTick) {
    Simulation game = bare();
    GhostWalker& ghost = game.ghosts[0];
    ghost.x = 10;
    ghost.y = 650;
    // The ghost has no path and stays 10 pixels off on both axes, so the contact lasts for all 20
    // ticks and costs one life.
    for (int i = 0; i < 20; ++i) game.step();
    EXPECT_EQ(game.lives.counter, 2);
    ghost.x = 41;  // away along one axis re-arms it
    game.step();
    EXPECT_TRUE(ghost.can_hit);
    // 30 is the largest distance that still touches, so the re-armed ghost hits again.
    ghost.x = 30;
    game.step();
    EXPECT_EQ(game.lives.counter, 1);
}

TEST(Simulation, TwoGhostsInOneTickCostTwoLivesButNeverBelowZero) {
    Simulation game = bare();
    for (int i : {0, 1}) game.ghosts[i].x = 0, game.ghosts[i].y = 640;
    game.ghost_tick();
    EXPECT_EQ(game.lives.counter, 1);
    // The first two ghosts still touch but are disarmed. Of the two new ones, the first takes the
    // last life and the second finds none to take.
    for (int i : {2, 3}) game.ghosts[i].x = 0, game.ghosts[i].y = 640;
    game.ghost_tick();
    EXPECT_EQ(game.lives.counter, 0);
    EXPECT_EQ(game.outcome(), Outcome::Playing);  // the ghosts never end the game
}

TEST(Simulation, LosingTheLastLifeEndsTheGameOnTheNextTickCountingItsPellet) {
    Simulation game = bare();
    game.lives.counter = 1;
    game.ghosts[0].x = 0;
    game.ghosts[0].y = 640;
    game.seeds.push_back(seed_at({10, 1}));
    // Moves the pellet to 14 pixels from the right edge at 63, out of reach on the first tick;
    // after a step to x = 4 the edge is 67 and the distance 10.
    game.seeds.back().x = 77;
    game.points = 40;

    game.step();  // the player first (nothing in reach), then the ghost takes the last life
    EXPECT_EQ(game.lives.counter, 0);
    EXPECT_EQ(game.outcome(), Outcome::Playing);

    const Steer right[] = {Steer::Right};
    game.step(right);  // the step to x = 4 brings the pellet within 10
    EXPECT_EQ(game.outcome(), Outcome::GameOver);
    EXPECT_EQ(game.final_score(), 41);
    EXPECT_EQ(game.events.back(), (GameEvent{1, EventKind::GameOver, {}, 41}));
    const int ended_at = game.ticks;
    // Once the game has ended, step does nothing, so the tick count stays where it was.
    game.step(right);
    EXPECT_EQ(game.ticks, ended_at);
}

struct EndCase {
    std::string name;
    // The test adds one more step after these, so the level is cleared on the tick after this
    // number.
    int ticks_before_the_last_pellet;
    Outcome outcome;
    long long score;
};

class SimulationEnd : public testing::TestWithParam<EndCase> {};

// Three seconds are 180 ticks: a level cleared on tick 180 or later is won.
TEST_P(SimulationEnd, NothingLeftWinsAfterThreeSecondsAndRestartsBefore) {
    Simulation game = bare();
    for (int i = 0; i < GetParam().ticks_before_the_last_pellet; ++i) game.step();
    // Lives and points are set after the waiting ticks, right before the step that finds the level
    // empty, so the final score depends on these two values alone.
    game.lives.counter = 2;
    game.points = 150;
    game.seeds.clear();
    game.step();
    EXPECT_EQ(game.outcome(), GetParam().outcome);
    EXPECT_EQ(game.final_score(), GetParam().score);
}

// 178 + 1 = 179 ticks is under three seconds: the game restarts and the score is 0. 179 + 1 = 180
// wins, and the final score is 150 points plus 200 for the two lives left.
INSTANTIATE_TEST_SUITE_P(Timing, SimulationEnd,
                         testing::Values(EndCase{"ClearedOnTick179Restarts", 178, Outcome::Restart, 0},
                                         EndCase{"ClearedOnTick180WinsWithTwoLives", 179, Outcome::Won, 350}),
                         [](const auto& info) { return info.param.name; });

TEST(Simulation, ACherryLeftOnTheMazeHasToBeEatenToWin) {
    Simulation game = bare();
    // 600 ticks are well past the 180 needed to win, so only the cherry keeps the game going.
    for (int i = 0; i < 600; ++i) game.step();
    game.seeds.clear();
    game.cherry = Collectible{{0, 15}, 992, 32, 100};
    game.step();
    EXPECT_EQ(game.outcome(), Outcome::Playing);
}

// With no cells there is nothing to collect, so the level counts as cleared on tick 1, long before
// tick 180, and restarts. Player and ghosts must also cope with a grid without rows: neither
// moves.
TEST(Simulation, AnEmptyLevelRestartsOnItsFirstTick) {
    Simulation game(FieldGrid{}, 9);
    EXPECT_TRUE(game.seeds.empty());
    const Steer right[] = {Steer::Right};
    game.step(right);
    EXPECT_EQ(game.player.x, 0);
    for (const auto& ghost : game.ghosts) EXPECT_EQ(ghost.x, 640);
    EXPECT_EQ(game.outcome(), Outcome::Restart);
}

}  // namespace
