/*
 * Checks that a ghost is a fully transparent square with a 63 by 63 sprite added after it in the
 * batch, and that place() moves both together.
 */
#include "objects/ghost.h"

#include <gtest/gtest.h>

namespace {

TEST(Ghost, AnInvisibleSquareWithItsSpriteOnTopThatFollowsItsPlace) {
    DrawBatch batch;
    Ghost ghost{batch, Image::solid(8, 8, {255, 0, 0, 255})};
    EXPECT_EQ(ghost.x, 640);
    EXPECT_EQ(ghost.y, 448);
    EXPECT_EQ(ghost.color.a, 0);
    EXPECT_EQ(batch.items().size(), 2u);
    EXPECT_EQ(batch.items().back(), &ghost.sprite);
    EXPECT_EQ(ghost.sprite.width, 63);
    EXPECT_EQ(ghost.sprite.height, 63);
    ghost.place(704, 446);
    EXPECT_EQ(ghost.x, 704);
    EXPECT_EQ(ghost.sprite.x, 704);
    EXPECT_EQ(ghost.sprite.y, 446);
}

}  // namespace
