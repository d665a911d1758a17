/*
 * Checks that a level's id is the 16-digit hex FNV-1a hash of its row text, equal for equal grids.
 */
#include "rules/level_id.h"

#include <gtest/gtest.h>

#include "grids.h"
#include "rules/replay.h"

TEST(LevelId, IsFnv1aOfTheRowsAsAReplayWritesThem) {
    // Fixed digests pin the hash itself; the comparison of level_id with fnv1a_64 below could
    // still pass if the hash changed.
    EXPECT_EQ(hex_digits_16(fnv1a_64("")), "cbf29ce484222325");
    EXPECT_EQ(hex_digits_16(fnv1a_64("a")), "af63dc4c8601ec8c");
    const FieldGrid level = grid_of({"0010", "0000"});
    EXPECT_EQ(level_id(level), hex_digits_16(fnv1a_64(level_rows_text(level))));
}

TEST(LevelId, TellsLevelsApartAndKeepsOneLevelsIdFixed) {
    const FieldGrid level = grid_of({"0010", "0000"});
    EXPECT_EQ(level_id(level), level_id(grid_of({"0010", "0000"})));
    EXPECT_NE(level_id(level), level_id(grid_of({"0000", "0010"})));
    EXPECT_NE(level_id(level), level_id(grid_of({"0010", "0000", "0000"})));
    EXPECT_EQ(level_id(level).size(), 16u);
}
