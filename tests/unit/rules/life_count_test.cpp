/*
 * Checks that a life counter starts at three, moves by one each way and throws once it drops below
 * zero.
 */
#include "rules/life_count.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(LifeCount, StartsWithThreeAndCountsBothWays) {
    LifeCount lives;
    EXPECT_EQ(lives.counter, 3);
    lives.add();
    EXPECT_EQ(lives.counter, 4);
    lives.remove();
    EXPECT_EQ(lives.counter, 3);
}

TEST(LifeCount, RemovingBelowZeroFailsAndKeepsTheLoweredValue) {
    LifeCount lives(0);
    try {
        lives.remove();
        // Reached only if remove() returns normally, so a missing exception fails the test.
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "You run out of lives!");
    }
    EXPECT_EQ(lives.counter, -1);
}

}  // namespace
