/*
 * Checks that the field becomes one 64 pixel square per cell, listed row by row and added to the
 * batch. Column sets x and row sets y, so row 0 lies at y 0 and later rows stack upwards.
 */
#include "objects/field_drawer.h"

#include <gtest/gtest.h>

namespace {

TEST(FieldDrawer, OneSquarePerCellRowZeroAtTheBottom) {
    DrawBatch batch;
    // The last cell holds 2 and is expected in the wall colour, just like a 1; the zeros are
    // floor.
    const FieldGrid grid{{0, 1, 0}, {1, 0, 2}};
    FieldDrawer drawer(grid, batch);

    ASSERT_EQ(drawer.cells.size(), 6u);
    EXPECT_EQ(batch.size(), 6u);
    struct Expected {
        float x, y;
        Color color;
    };
    const Color wall{20, 0, 255, 150};
    const Color floor{0, 0, 0};
    const Expected expected[] = {{0, 0, floor}, {64, 0, wall}, {128, 0, floor},
                                 {0, 64, wall}, {64, 64, floor}, {128, 64, wall}};
    for (std::size_t i = 0; i < drawer.cells.size(); ++i) {
        const auto& cell = *drawer.cells[i];
        EXPECT_EQ(cell.x, expected[i].x) << i;
        EXPECT_EQ(cell.y, expected[i].y) << i;
        EXPECT_EQ(cell.width, 64) << i;
        EXPECT_EQ(cell.height, 64) << i;
        EXPECT_EQ(cell.color, expected[i].color) << i;
    }
}

TEST(FieldDrawer, TopRightCellOfAFullMazeEndsAtTheWindowCorner) {
    DrawBatch batch;
    FieldDrawer drawer(FieldGrid(12, std::vector<int>(18, 0)), batch);
    ASSERT_EQ(drawer.cells.size(), 216u);
    const auto& last = *drawer.cells.back();
    EXPECT_EQ(last.x, 1088);
    EXPECT_EQ(last.y, 704);
    // A square starting at 1088 covers pixels 1088 to 1151, hence the minus one; 18 columns of 64
    // make 1152.
    EXPECT_EQ(last.x + last.width - 1, 1151);
    EXPECT_EQ(last.y + last.height - 1, 767);
}

TEST(FieldDrawer, EmptyGridDrawsNothing) {
    DrawBatch batch;
    FieldDrawer drawer(FieldGrid{}, batch);
    EXPECT_TRUE(drawer.cells.empty());
    EXPECT_EQ(batch.size(), 0u);
}

}  // namespace
