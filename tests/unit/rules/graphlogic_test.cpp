/*
 * Builds neighbour tables from small grids and checks the paths that the breadth-first search
 * finds in them. A grid must go through field_as_graph before a search, which the built helper
 * ensures. The order of neighbours in the table decides between equally short paths, so the table
 * tests and the expected paths depend on each other.
 */
#include "rules/graphlogic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "build_paths.h"
#include "grids.h"
#include "logic/field.h"
#include "rules/game_random.h"

namespace {

// Shared by the searches here, so its state depends on which tests ran before. Checks must not
// expect a particular random goal.
GameRandom random{1};

Graphlogic built(const FieldGrid& field) {
    Graphlogic graph(field);
    graph.field_as_graph();
    return graph;
}

TEST(GraphlogicTable, ListsInGridNeighboursBelowLeftAboveRightWallsIncluded) {
    const auto graph = built(grid_of({"000", "010", "000"}));
    // The order is row - 1, column - 1, row + 1, column + 1. The wall {1, 1} is listed as a
    // neighbour but has no entry of its own.
    EXPECT_EQ(graph.field_graph.at({1, 0}), (Path{{0, 0}, {2, 0}, {1, 1}}));
    EXPECT_EQ(graph.field_graph.at({0, 1}), (Path{{0, 0}, {1, 1}, {0, 2}}));
    EXPECT_EQ(graph.field_graph.at({2, 2}), (Path{{1, 2}, {2, 1}}));
    EXPECT_FALSE(graph.field_graph.contains({1, 1}));
    EXPECT_EQ(graph.may_be_target, (Path{{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 2}, {2, 0}, {2, 1}, {2, 2}}));
}

TEST(GraphlogicTable, RowsOfDifferentLengthsKeepTheirOwnBounds) {
    const auto graph = built(grid_of({"000", "0"}));
    // Row 1 has a single cell, so {0, 1} gets no neighbour {1, 1}.
    EXPECT_EQ(graph.field_graph.at({0, 1}), (Path{{0, 0}, {0, 2}}));
    EXPECT_EQ(graph.field_graph.at({1, 0}), (Path{{0, 0}}));
    EXPECT_EQ(graph.may_be_target.size(), 4u);
}

struct SearchCase {
    std::string name;
    FieldGrid field;
    GridPos start;
    GridPos goal;
    // No value means that the goal cannot be reached, which differs from a path of one node.
    std::optional<Path> path;
};

class GraphlogicSearch : public testing::TestWithParam<SearchCase> {};

TEST_P(GraphlogicSearch, FindsTheFirstShortestPath) {
    const SearchCase& c = GetParam();
    EXPECT_EQ(built(c.field).bfs(c.start, c.goal, false, random), c.path);
}

const FieldGrid OPEN = open_grid(10, 10);

// For {5, 5} to {6, 6}, the cell {6, 5} is queued before {5, 6}, so it reaches the goal first. A
// start equal to the goal gives a one-node path even in an empty level.
INSTANTIATE_TEST_SUITE_P(
    Paths, GraphlogicSearch,
    testing::Values(
        SearchCase{"StartIsGoal", OPEN, {5, 5}, {5, 5}, Path{{5, 5}}},
        SearchCase{"UpBeforeRight", OPEN, {5, 5}, {6, 6}, Path{{5, 5}, {6, 5}, {6, 6}}},
        SearchCase{"DownBeforeLeft", OPEN, {5, 5}, {4, 4}, Path{{5, 5}, {4, 5}, {4, 4}}},
        SearchCase{"LeftBeforeUp", OPEN, {5, 5}, {7, 2}, Path{{5, 5}, {5, 4}, {5, 3}, {5, 2}, {6, 2}, {7, 2}}},
        SearchCase{"AroundAWall", grid_of({"000", "010", "000"}), {0, 1}, {2, 1},
                   Path{{0, 1}, {0, 0}, {1, 0}, {2, 0}, {2, 1}}},
        SearchCase{"WalledOffGoal", grid_of({"010"}), {0, 0}, {0, 2}, std::nullopt},
        SearchCase{"StartOnAWall", grid_of({"010"}), {0, 1}, {0, 0}, std::nullopt},
        // Walls are queued but lead nowhere; only a wall goal can end a path.
        SearchCase{"WallGoalNextToAnOpenCell", grid_of({"010"}), {0, 0}, {0, 1}, Path{{0, 0}, {0, 1}}},
        SearchCase{"EmptyLevel", FieldGrid{}, {7, 10}, {1, 16}, std::nullopt},
        SearchCase{"EmptyLevelStartIsGoal", FieldGrid{}, {7, 10}, {7, 10}, Path{{7, 10}}}),
    [](const auto& info) { return info.param.name; });

TEST(GraphlogicRandomGoal, IgnoresTheGoalAndEndsOnAnOpenCell) {
    const auto graph = built(grid_of({"0001", "0101"}));
    for (int i = 0; i < 50; ++i) {
        // The goal passed in is a wall, so a path ending on an open cell shows that it was
        // ignored.
        const auto path = graph.bfs({0, 0}, {1, 3}, true, random);
        ASSERT_TRUE(path);
        EXPECT_EQ(path->front(), (GridPos{0, 0}));
        EXPECT_NE(std::find(graph.may_be_target.begin(), graph.may_be_target.end(), path->back()),
                  graph.may_be_target.end());
    }
    // The only open cell is the start, so the random goal must be the start itself.
    EXPECT_EQ(built(grid_of({"0"})).bfs({0, 0}, {5, 5}, true, random), (Path{{0, 0}}));
}

// The shipped level must let the player and every ghost start on open cells and every
// ghost reach its home.
TEST(ShippedLevel, EveryGhostCanReachItsHome) {
    const FieldGrid level = Field().load_field(std::string(CHECKOUT_PROGRAM_ROOT) + "/logic/field");
    // Stops here if the level was not read in full, before the searches could fail for that
    // reason.
    ASSERT_EQ(level.size(), 12u);
    const auto graph = built(level);
    EXPECT_TRUE(graph.field_graph.contains({10, 0}));
    for (GridPos home : {GridPos{1, 16}, GridPos{1, 1}, GridPos{10, 16}, GridPos{9, 1}}) {
        EXPECT_TRUE(graph.bfs({7, 10}, home, false, random)) << home.row << ", " << home.col;
    }
}

}  // namespace
