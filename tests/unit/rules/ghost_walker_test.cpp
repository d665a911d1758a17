/*
 * Moves a GhostWalker call by call and checks its pixels, its cell and what is left of its path.
 * Paths are used up from the front: a call that finds the ghost on the front node removes it and
 * sets the cell, and other calls move two pixels towards a neighbouring node.
 */
#include "rules/ghost_walker.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class GhostTest : public testing::Test {
protected:
    // The argument is the home cell, which none of the fixture's short paths reaches.
    GhostWalker ghost{{1, 16}};

    void move(int times) {
        for (int i = 0; i < times; ++i) ghost.move();
    }
};

TEST_F(GhostTest, StartsOnItsStartCellWithoutAPath) {
    // Cells are 64 pixels wide: column 10 gives x 640 and row 7 gives y 448.
    EXPECT_EQ(ghost.x, 640);
    EXPECT_EQ(ghost.y, 448);
    EXPECT_EQ(ghost.pos, (GridPos{7, 10}));
    EXPECT_FALSE(ghost.way);
    EXPECT_TRUE(ghost.can_hit);
    EXPECT_FALSE(ghost.was_home);
}

TEST_F(GhostTest, WithoutAPathNothingChanges) {
    move(5);
    ghost.way = Path{};
    move(5);
    EXPECT_EQ(ghost.x, 640);
    EXPECT_EQ(ghost.pos, (GridPos{7, 10}));
}

TEST_F(GhostTest, OneCellTakesThirtyThreeCallsAfterTheStartNode) {
    ghost.way = Path{{7, 10}, {7, 11}};
    move(1);  // arrival on its own cell
    EXPECT_EQ(ghost.x, 640);
    EXPECT_EQ(ghost.way->size(), 1u);
    // 64 pixels at two a call take 32 calls; the cell changes only on the next one, the arrival.
    move(32);
    EXPECT_EQ(ghost.x, 704);
    EXPECT_EQ(ghost.pos, (GridPos{7, 10}));
    move(1);
    EXPECT_EQ(ghost.pos, (GridPos{7, 11}));
    EXPECT_TRUE(ghost.way->empty());
}

struct StepCase {
    GridPos next;
    int dx;
    int dy;
};

class GhostSteps : public GhostTest, public testing::WithParamInterface<StepCase> {};

TEST_P(GhostSteps, TwoPixelsTowardsANeighbourAndNoneTowardsAnythingElse) {
    // Leaves out the start node, so the first call already moves.
    ghost.way = Path{GetParam().next};
    move(1);
    EXPECT_EQ(ghost.x, 640 + GetParam().dx);
    EXPECT_EQ(ghost.y, 448 + GetParam().dy);
}

INSTANTIATE_TEST_SUITE_P(Neighbours, GhostSteps,
                         testing::Values(StepCase{{7, 11}, 2, 0}, StepCase{{8, 10}, 0, 2}, StepCase{{7, 9}, -2, 0},
                                         StepCase{{6, 10}, 0, -2}, StepCase{{8, 11}, 0, 0},
                                         StepCase{{7, 12}, 0, 0}),
                         [](const testing::TestParamInfo<StepCase>& info) {
                             const GridPos next = info.param.next;
                             return "Row" + std::to_string(next.row) + "Col" + std::to_string(next.col);
                         });

TEST_F(GhostTest, ReachingHomeSetsWasHomeForGood) {
    GhostWalker near{{7, 11}};
    near.way = Path{{7, 10}, {7, 11}};
    // One arrival on the start cell, 32 moves and one arrival at home make 34.
    for (int i = 0; i < 34; ++i) near.move();
    EXPECT_TRUE(near.was_home);
    near.way = Path{{7, 11}, {7, 10}};
    for (int i = 0; i < 34; ++i) near.move();
    EXPECT_EQ(near.pos, (GridPos{7, 10}));
    EXPECT_TRUE(near.was_home);
}

TEST_F(GhostTest, AOneNodePathIsUsedUpByTheNextCall) {
    ghost.way = Path{{7, 10}};
    move(1);
    EXPECT_TRUE(ghost.way->empty());
    EXPECT_EQ(ghost.x, 640);
}

}  // namespace
