/*
 * Checks that a ScoreDrawer makes its text from the points when it is built and not again
 * afterwards: code that changes the points has to set the text too.
 */
#include "objects/score_drawer.h"

#include <gtest/gtest.h>

namespace {

TEST(ScoreDrawer, DefaultsShowZeroAtTheOriginInSizeThirty) {
    const ScoreDrawer score;
    EXPECT_EQ(score.points, 0);
    EXPECT_EQ(score.text, "0");
    EXPECT_EQ(score.x, 0);
    EXPECT_EQ(score.y, 0);
    EXPECT_EQ(score.style.font_size, 30);
    EXPECT_EQ(score.batch(), nullptr);
}

TEST(ScoreDrawer, TextFollowsPointsOnlyWhenSet) {
    DrawBatch batch;
    ScoreDrawer score(5, 22, 725, 30, &batch);
    EXPECT_EQ(score.text, "5");
    EXPECT_EQ(batch.size(), 1u);
    score.points = 137;
    EXPECT_EQ(score.text, "5");
    score.text = std::to_string(score.points);
    EXPECT_EQ(score.text, "137");
}

}  // namespace
