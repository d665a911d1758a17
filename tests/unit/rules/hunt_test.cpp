#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grids.h"
#include "rules/replay.h"
#include "rules/simulation.h"

namespace {

FieldGrid open_level() { return FieldGrid(12, std::vector<int>(18, 0)); }

// Walls everywhere but the player's row 10, open from column 0 to 4. The ghosts' start
// cell is a wall, so they never get a path and stand still.
FieldGrid corridor_level() {
    FieldGrid level(10, std::vector<int>(18, 1));
    level.push_back(grid_of({"000001111111111111"}).front());
    return level;
}

Collectible seed_at(GridPos cell) { return {cell, cell_centre_px(cell.col), cell_centre_px(cell.row), 1}; }

struct ChaseCase {
    std::string name;
    int x, y;          // the player's corner
    Direction moving;  // its step
    Direction buffered;
    GridPos red, pink;
};

class HuntChase : public testing::TestWithParam<ChaseCase> {};

TEST_P(HuntChase, RedAimsAtThePlayersCellAndPinkAhead) {
    Simulation game(open_level(), 1, GameMode::Hunt);
    const ChaseCase& c = GetParam();
    game.player.x = c.x;
    game.player.y = c.y;
    game.player.direction = c.moving;
    game.player.next_direction = c.buffered;
    EXPECT_EQ(game.chase_goal(0), c.red);
    EXPECT_EQ(game.chase_goal(2), c.pink);
}

INSTANTIATE_TEST_SUITE_P(
    Goals, HuntChase,
    testing::Values(ChaseCase{"AtRestOnACell", 320, 320, {}, {}, {5, 5}, {5, 5}},
                    ChaseCase{"MovingRight", 320, 320, {4, 0}, {}, {5, 5}, {5, 7}},
                    ChaseCase{"MovingDown", 320, 320, {0, -4}, {}, {5, 5}, {3, 5}},
                    ChaseCase{"AtRestWithATurnWaiting", 320, 320, {}, {0, 4}, {5, 5}, {7, 5}},
                    ChaseCase{"BetweenCellsByItsCentre", 320 + 36, 320, {4, 0}, {}, {5, 6}, {5, 8}},
                    ChaseCase{"NextToTheEdgeAimsNoFurther", 1088, 0, {4, 0}, {}, {0, 17}, {0, 17}},
                    ChaseCase{"OneCellFromTheEdge", 0, 64, {-4, 0}, {}, {1, 0}, {1, 0}}),
    [](const auto& info) { return info.param.name; });

TEST(Hunt, AChaserHomeStepsOneCellTowardsThePlayerTheWanderersKeepClassicsWays) {
    Simulation hunt(open_level(), 5, GameMode::Hunt);
    Simulation classic(open_level(), 5, GameMode::Classic);
    for (Simulation* game : {&hunt, &classic}) {
        game->player.x = 9 * 64;
        game->player.y = 5 * 64;
        for (GhostWalker& ghost : game->ghosts) {
            ghost.was_home = true;
            ghost.pos = {5, 3};
            ghost.x = 3 * 64;
            ghost.y = 5 * 64;
        }
        game->ghosts[2].pos = {2, 9};
        game->ghosts[2].x = 9 * 64;
        game->ghosts[2].y = 2 * 64;
        game->ghosts[0].x = 3 * 64;
    }
    hunt.ticks = classic.ticks = 1;  // a tick without an extra step in the first maze
    hunt.ghost_tick();
    classic.ghost_tick();
    ASSERT_TRUE(hunt.ghosts[0].way);
    EXPECT_EQ(*hunt.ghosts[0].way, (Path{{5, 4}}));
    EXPECT_EQ(hunt.ghosts[0].x, 3 * 64 + 2);
    ASSERT_TRUE(hunt.ghosts[2].way);
    EXPECT_EQ(*hunt.ghosts[2].way, (Path{{3, 9}}));  // pink aims at the player, at rest
    // Orange and blue search a whole way to a random cell from their own, as every ghost of
    // Classic does: its first call only arrives on the cell they stand on.
    for (std::size_t wanderer : {1u, 3u}) {
        ASSERT_TRUE(hunt.ghosts[wanderer].way) << wanderer;
        EXPECT_EQ(hunt.ghosts[wanderer].x, 3 * 64) << wanderer;
        EXPECT_EQ(hunt.ghosts[wanderer].y, 5 * 64) << wanderer;
    }
    EXPECT_EQ(classic.ghosts[0].x, 3 * 64);
}

TEST(Hunt, GhostsSpeedUpWithEachMazeAndStayBelowThePlayer) {
    struct Case {
        int maze;
        int extra_in_twelve_ticks;
    };
    const std::vector<Case> cases{{1, 3}, {2, 4}, {3, 6}, {4, 8}, {5, 8}, {40, 8}};
    for (const Case& c : cases) {
        Simulation game(open_level(), 1, GameMode::Hunt);
        game.maze = c.maze;
        int extra = 0;
        for (game.ticks = 0; game.ticks < 12; ++game.ticks) extra += game.hunt_extra_steps();
        EXPECT_EQ(extra, c.extra_in_twelve_ticks) << "maze " << c.maze;
        // Pixels a second: two a tick and two for each extra step, against the player's 240.
        EXPECT_LT((12 + extra) * 2 * 5, PLAYER_SPEED * 60) << "maze " << c.maze;
    }
}

TEST(Hunt, AGhostOnItsWayTakesTheExtraStepsClassicNever) {
    for (GameMode mode : {GameMode::Classic, GameMode::Hunt}) {
        Simulation game(open_level(), 3, mode);
        for (int i = 0; i < 12; ++i) game.step();
        // The first call of a path only arrives on its first node.
        EXPECT_EQ(std::abs(game.ghosts[0].x - 640) + std::abs(game.ghosts[0].y - 448),
                  mode == GameMode::Hunt ? 2 * (11 + 3) : 2 * 11);
    }
}

// The corridor with one pellet under the player: eaten on the first tick, and after three
// seconds the last one goes.
Simulation almost_cleared(GameMode mode) {
    Simulation game(corridor_level(), 9, mode);
    game.seeds = {seed_at({10, 0}), seed_at({10, 4})};
    game.big_seeds.clear();
    game.lives.counter = 2;
    game.points = 300;
    return game;
}

TEST(Hunt, AClearedMazeIsFollowedByTheNextWithPointsAndLivesCarried) {
    Simulation game = almost_cleared(GameMode::Hunt);
    game.step({});
    for (int i = 1; i < RESTART_TICKS; ++i) game.step({});
    game.player.x = 4 * 64 - 8;  // the last pellet in reach
    game.player.direction = {4, 0};
    game.events.clear();
    game.step({});

    ASSERT_EQ(game.outcome(), Outcome::Playing);
    ASSERT_FALSE(game.events.empty());
    EXPECT_EQ(game.events.back().kind, EventKind::MazeCleared);
    EXPECT_EQ(game.events.back().value, 302);
    EXPECT_EQ(game.maze, 2);
    EXPECT_EQ(game.points, 302);
    EXPECT_EQ(game.lives.counter, 2);
    EXPECT_EQ(game.seeds.size(), 5u);  // every open cell again
    EXPECT_EQ(game.big_seeds.size(), 5u);
    EXPECT_FALSE(game.cherry);
    EXPECT_EQ(game.player.x, PLAYER_START_X);
    EXPECT_EQ(game.player.y, PLAYER_START_Y);
    EXPECT_TRUE(game.player.direction.is_zero());
    EXPECT_EQ(game.ghosts[0].x, GHOST_START_X);

    Simulation classic = almost_cleared(GameMode::Classic);
    for (int i = 0; i < RESTART_TICKS; ++i) classic.step({});
    classic.player.x = 4 * 64 - 8;
    classic.step({});
    EXPECT_EQ(classic.outcome(), Outcome::Won);
}

TEST(Hunt, TheLastLifeEndsTheGameWithEveryMazesPointsAndNoBonus) {
    Simulation game(corridor_level(), 9, GameMode::Hunt);
    game.seeds = {seed_at({0, 15})};
    game.big_seeds.clear();
    game.maze = 3;
    game.points = 1234;
    game.lives.counter = 1;
    game.ghosts[0].x = 0;
    game.ghosts[0].y = 640;
    game.step({});
    game.step({});
    EXPECT_EQ(game.outcome(), Outcome::GameOver);
    EXPECT_EQ(game.final_score(), 1234);
}

TEST(Hunt, AReplayNamesItsModeAndPlaysToTheSameGame) {
    Simulation played(open_level(), 77, GameMode::Hunt);
    ReplayRecorder recorder(open_level(), 77, GameMode::Hunt);
    const Steer steers[] = {Steer::Right, Steer::Up, Steer::Left, Steer::Down};
    std::vector<GameEvent> events;
    for (int tick = 0; tick < 3000 && played.outcome() == Outcome::Playing; ++tick) {
        std::vector<Steer> now;
        if (tick % 45 == 0) {
            now.push_back(steers[(tick / 45) % 4]);
            recorder.record(played.ticks, now.back());
        }
        played.step(now);
    }
    const Replay replay = parse_replay(replay_text(recorder.finish(played.ticks, played.final_score())));
    EXPECT_EQ(replay.mode, GameMode::Hunt);
    const ReplayRun run = run_replay(replay);
    EXPECT_EQ(run.events, played.events);
    Replay as_classic = replay;
    as_classic.mode = GameMode::Classic;
    EXPECT_NE(run_replay(as_classic).events, played.events);
}

}  // namespace
