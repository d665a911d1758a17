/*
 * Checks the row of circles that shows the lives left. LifeDrawer reads a LifeCount that other
 * code can change too: create() builds one circle per life, and check_life() takes a life and
 * brings the circles up to date. The circles and the batch have to agree in number, or lost lives
 * would stay on screen.
 */
#include "objects/life_drawer.h"

#include <gtest/gtest.h>

#include <string>

#include "config/colors.h"

namespace {

std::vector<float> centres_x(const LifeDrawer& drawer) {
    std::vector<float> xs;
    for (const auto& circle : drawer.circles) xs.push_back(circle->x);
    return xs;
}

TEST(LifeDrawer, ShowsOneRedCircleALifeFortyPixelsApart) {
    DrawBatch batch;
    LifeCount lives;
    const LifeDrawer drawer(batch, lives, 539, 730);
    EXPECT_EQ(centres_x(drawer), (std::vector<float>{539, 579, 619}));
    for (const auto& circle : drawer.circles) {
        EXPECT_EQ(circle->y, 730);
        EXPECT_EQ(circle->radius, 15);
        EXPECT_EQ(circle->color, RED);
    }
    EXPECT_EQ(batch.size(), 3u);
}

struct CheckCase {
    int lives_before;
    int lives_after;
};

class LifeDrawerCheck : public testing::TestWithParam<CheckCase> {};

// With no lives left the count stays at 0 and does not go negative.
TEST_P(LifeDrawerCheck, TakesALifeOnlyWhileOneIsLeft) {
    DrawBatch batch;
    LifeCount lives(GetParam().lives_before);
    LifeDrawer drawer(batch, lives);
    drawer.check_life();
    EXPECT_EQ(lives.counter, GetParam().lives_after);
    EXPECT_EQ(drawer.circles.size(), static_cast<std::size_t>(GetParam().lives_after));
    EXPECT_EQ(batch.size(), static_cast<std::size_t>(GetParam().lives_after));
}

INSTANTIATE_TEST_SUITE_P(Counts, LifeDrawerCheck,
                         testing::Values(CheckCase{3, 2}, CheckCase{1, 0}, CheckCase{0, 0}),
                         [](const testing::TestParamInfo<CheckCase>& info) {
                             return "From" + std::to_string(info.param.lives_before);
                         });

TEST(LifeDrawer, ACounterChangedElsewhereShowsAtTheNextCreate) {
    DrawBatch batch;
    LifeCount lives;
    LifeDrawer drawer(batch, lives, 20, 50, 5, 2);
    lives.add();
    // The counter is already at four, but the circles stay as they were until create() runs.
    EXPECT_EQ(drawer.circles.size(), 3u);
    drawer.create();
    // The 5 and 2 put the circles 2 * 5 + 2 = 12 apart, and the added life gives a fourth.
    EXPECT_EQ(centres_x(drawer), (std::vector<float>{20, 32, 44, 56}));
}

}  // namespace
