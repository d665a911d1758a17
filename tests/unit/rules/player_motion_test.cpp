/*
 * Pins how the player's square moves over a grid of open (0) and wall (1) cells. can_move is
 * probed first, one position and direction at a time; then scripts press keys through steer, call
 * update repeatedly and compare position, direction and buffered turn. Row 0 is the lowest row, so
 * UP adds to y. A direction key waits in next_direction until an update can take it, which is why
 * each script pairs a key with a number of updates.
 */
#include "rules/player_motion.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "grids.h"

namespace {

constexpr int CELL = 64;
// Directions are pixel steps per update: at 4 pixels, 16 updates cross one cell of 64.
constexpr Direction UP{0, 4};
constexpr Direction DOWN{0, -4};
constexpr Direction LEFT{-4, 0};
constexpr Direction RIGHT{4, 0};
constexpr Direction NONE{0, 0};

// Three rows of three cells, with a wall in the middle.
const FieldGrid RING = grid_of({"000", "010", "000"});
// A corridor along row 0 with one opening upward at column 3.
const FieldGrid CORRIDOR = grid_of({"0000000", "1110111"});
// With no opening above row 0, a buffered upward turn has nowhere to be taken.
const FieldGrid CLOSED_CORRIDOR = grid_of({"0000000", "1111111"});

TEST(PlayerMotion, StartsAtRest) {
    const PlayerMotion player(0, 640);
    EXPECT_EQ(player.x, 0);
    EXPECT_EQ(player.y, 640);
    EXPECT_FALSE(player.is_moving);
    EXPECT_EQ(player.direction, NONE);
    EXPECT_EQ(player.next_direction, NONE);
    // These bounds apply until set_window_size is called; the window test at the end relies on
    // them.
    EXPECT_EQ(player.window_width, 800);
    EXPECT_EQ(player.window_height, 600);
    EXPECT_EQ(PlayerMotion().y, 704);
}

struct ProbeCase {
    std::string name;
    FieldGrid field;
    int x;
    int y;
    Direction direction;
    bool free;
};

class PlayerMotionCanMove : public testing::Test, public testing::WithParamInterface<ProbeCase> {};

TEST_P(PlayerMotionCanMove, ProbesTheLeadingEdge) {
    const ProbeCase& c = GetParam();
    EXPECT_EQ(PlayerMotion(c.x, c.y).can_move(c.direction, c.field, CELL), c.free);
}

// A cell is a pixel position divided by 64. At x = 32 the player covers columns 0 and 1, so going
// up from row 0 needs (1, 0) and (1, 1) both open, and the wall at (1, 1) blocks it. A column must
// exist in the first row and in the probed row: in {"00", "0000"} column 2 is refused although row
// 1 has it.
INSTANTIATE_TEST_SUITE_P(
    Probes, PlayerMotionCanMove,
    testing::Values(ProbeCase{"RightIntoOpenCell", RING, 0, 0, RIGHT, true},
                    ProbeCase{"UpIntoOpenCell", RING, 0, 0, UP, true},
                    ProbeCase{"UpIntoWall", RING, 64, 0, UP, false},
                    ProbeCase{"RightIntoWall", RING, 0, 64, RIGHT, false},
                    ProbeCase{"LeftAtZeroProbesColumnMinusOne", RING, 0, 0, LEFT, false},
                    ProbeCase{"DownAtZeroProbesRowMinusOne", RING, 0, 0, DOWN, false},
                    ProbeCase{"RightPastTheLastColumn", RING, 128, 0, RIGHT, false},
                    ProbeCase{"UpPastTheTopRow", RING, 0, 128, UP, false},
                    ProbeCase{"UpStraddlingAnOpenAndAWallColumn", RING, 32, 0, UP, false},
                    ProbeCase{"RightStraddlingAnOpenAndAWallRow", RING, 0, 32, RIGHT, false},
                    ProbeCase{"BetweenCellsTheProbeLiesInTheCellAhead", RING, 32, 0, LEFT, true},
                    ProbeCase{"ZeroDirectionNeverMoves", RING, 0, 0, NONE, false},
                    ProbeCase{"PastTheEndOfAShorterRowIsAWall", grid_of({"000", "0"}), 0, 64, RIGHT, false},
                    ProbeCase{"ColumnBoundComesFromTheFirstRow", grid_of({"00", "0000"}), 64, 64, RIGHT, false},
                    ProbeCase{"EmptyLevelBlocksEverything", FieldGrid{}, 0, 0, RIGHT, false}),
    [](const auto& info) { return info.param.name; });

struct MoveCase {
    std::string name;
    FieldGrid field;
    int x;
    int y;
    // Keys pressed before the given number of updates, in order.
    std::vector<std::pair<std::optional<Steer>, int>> script;
    int expected_x;
    int expected_y;
    Direction direction;
    // The turn still waiting after the last update; NONE if it was taken, dropped or never asked
    // for.
    Direction buffered;
};

class PlayerMotionMoves : public testing::Test, public testing::WithParamInterface<MoveCase> {};

TEST_P(PlayerMotionMoves, FollowsTheBufferedTurns) {
    const MoveCase& c = GetParam();
    PlayerMotion player(c.x, c.y);
    // 1152 × 768 is 18 × 12 cells, as large as the biggest grid used here, so walls and grid edges
    // stop the player before the window does.
    player.set_window_size(1152, 768);
    for (const auto& [key, updates] : c.script) {
        // An empty key runs updates without steering, and a count of 0 lets the next key follow
        // before the player moves.
        if (key) player.steer(*key);
        for (int i = 0; i < updates; ++i) player.update(c.field, CELL);
    }
    EXPECT_EQ(player.x, c.expected_x);
    EXPECT_EQ(player.y, c.expected_y);
    EXPECT_EQ(player.direction, c.direction);
    EXPECT_EQ(player.is_moving, c.direction != NONE);
    EXPECT_EQ(player.next_direction, c.buffered);
}

// Positions follow from the update counts. One update to the right and 47 more give 48 × 4 = 192,
// the left edge of column 3; the next update finds the opening, turns and steps to y = 4. The end
// of the seven-column corridor is 6 × 64 = 384. Stop acts at once, even with 0 updates after it:
// five steps right leave x = 20, and the player stays there until another key can be applied.
INSTANTIATE_TEST_SUITE_P(
    Scripts, PlayerMotionMoves,
    testing::Values(
        MoveCase{"NothingMovesWithoutAKey", CORRIDOR, 0, 0, {{std::nullopt, 10}}, 0, 0, NONE, NONE},
        // W early: right until x = 192, where the turn is taken and stepped in the same update.
        MoveCase{"TurnsUpAtTheOpening", CORRIDOR, 0, 0, {{Steer::Right, 1}, {Steer::Up, 47}}, 192, 0, RIGHT, UP},
        MoveCase{"TurnsAndStepsInOneUpdate", CORRIDOR, 0, 0, {{Steer::Right, 1}, {Steer::Up, 48}}, 192, 4, UP, NONE},
        MoveCase{"StopsAtTheCorridorEndWithTheTurnStillBuffered",
                 CLOSED_CORRIDOR, 0, 0, {{Steer::Right, 1}, {Steer::Up, 200}}, 384, 0, NONE, UP},
        MoveCase{"StopsInFrontOfAWall", grid_of({"00010"}), 0, 0, {{Steer::Right, 40}}, 128, 0, NONE, NONE},
        MoveCase{"StopsAtTheTopRow", RING, 0, 64, {{Steer::Up, 40}}, 0, 128, NONE, NONE},
        MoveCase{"AtZeroALeftTurnStaysBuffered", CORRIDOR, 0, 0, {{Steer::Left, 10}}, 0, 0, NONE, LEFT},
        MoveCase{"SpaceStopsBetweenCellsAndDropsTheTurn", CORRIDOR, 0, 0,
                 {{Steer::Right, 5}, {Steer::Up, 0}, {Steer::Stop, 3}}, 20, 0, NONE, NONE},
        // Off the grid line a turn needs both cells ahead open; along the axis it restarts.
        MoveCase{"OffTheGridLineATurnWaits", CORRIDOR, 0, 0, {{Steer::Right, 5}, {Steer::Stop, 0}, {Steer::Up, 3}}, 20, 0,
                 NONE, UP},
        MoveCase{"OffTheGridLineAKeyAlongTheAxisRestarts", CORRIDOR, 0, 0,
                 {{Steer::Right, 5}, {Steer::Stop, 0}, {Steer::Right, 1}}, 24, 0, RIGHT, NONE},
        MoveCase{"ReversesAtOnceBetweenCells", CORRIDOR, 0, 0, {{Steer::Right, 5}, {Steer::Left, 1}}, 16, 0, LEFT, NONE},
        MoveCase{"OpenAreaTurnsOffTheGridLine", open_grid(3, 3), 0, 0, {{Steer::Right, 5}, {Steer::Up, 2}}, 20, 8, UP, NONE},
        MoveCase{"StaysWithinTheGridHorizontally", open_grid(12, 18), 0, 0, {{Steer::Right, 400}}, 1088, 0, NONE, NONE},
        MoveCase{"StaysWithinTheGridVertically", open_grid(12, 18), 0, 0, {{Steer::Up, 400}}, 0, 704, NONE, NONE}),
    [](const auto& info) { return info.param.name; });

TEST(PlayerMotion, WindowBoundsHoldItWithoutStoppingIt) {
    PlayerMotion player(0, 0);  // the default 800 × 600 bounds
    player.steer(Steer::Right);
    // The window holds the player at 800 - 64 = 736, reached after 184 updates, while the grid
    // itself would let it go on to 1088.
    for (int i = 0; i < 400; ++i) player.update(open_grid(12, 18), CELL);
    EXPECT_EQ(player.x, 736);
    EXPECT_TRUE(player.is_moving);
    EXPECT_EQ(player.direction, RIGHT);
    // Held at the edge, update returns false although is_moving and the direction stay set, unlike
    // a stop at a wall, which clears both.
    EXPECT_FALSE(player.update(open_grid(12, 18), CELL));
}

}  // namespace
