/*
 * Checks the mazes in the checkout and the rules by which level files are found, named and chosen.
 * The shipped levels are listed, loaded and flooded from the player's start to prove that no open
 * cell is cut off. The other tests build small folders in temporary directories, so their results
 * do not depend on the levels shipped.
 */
#include "logic/levels.h"

#include <gtest/gtest.h>

#include <set>

#include "build_paths.h"
#include "logic/field.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Open cells reached from the cell through open neighbours.
std::set<GridPos> reached_from(const FieldGrid& grid, GridPos start) {
    std::set<GridPos> seen{start};
    std::vector<GridPos> todo{start};
    while (!todo.empty()) {
        const GridPos cell = todo.back();
        todo.pop_back();
        for (GridPos next : {GridPos{cell.row + 1, cell.col}, GridPos{cell.row - 1, cell.col},
                             GridPos{cell.row, cell.col + 1}, GridPos{cell.row, cell.col - 1}}) {
            // Neighbours may lie outside the grid, such as {10, -1} from {10, 0}, so is_open_cell
            // has to turn those down. A cell is marked as seen when it is queued, so none is
            // queued twice and the walk ends.
            if (is_open_cell(grid, next.row, next.col) && seen.insert(next).second) todo.push_back(next);
        }
    }
    return seen;
}

// Every level the game ships: the player's start, the ghosts' start and homes open, the top
// row a wall under the score and lives, nothing cut off, and no two alike.
TEST(ShippedLevels, EachIsPlayableAndNoTwoAreAlike) {
    const auto levels = list_levels(CHECKOUT_PROGRAM_ROOT);
    ASSERT_GE(levels.size(), 9u);
    EXPECT_EQ(levels.front().name, DEFAULT_LEVEL);
    EXPECT_EQ(levels.front().file, fs::path(CHECKOUT_PROGRAM_ROOT) / "logic/field");
    std::set<FieldGrid> layouts;
    for (const LevelEntry& level : levels) {
        SCOPED_TRACE(level.name);
        const FieldGrid grid = Field().load_field(level.file.string());
        // The sizes are asserted, not just expected, because the fixed indexes below, such as
        // grid[11], would run past a smaller grid.
        ASSERT_EQ(grid.size(), 12u);
        for (const auto& row : grid) ASSERT_EQ(row.size(), 18u);
        EXPECT_EQ(grid[11], std::vector<int>(18, 1)) << "the top row holds the score and lives";
        for (GridPos cell : {GridPos{10, 0}, GridPos{7, 10}, GridPos{1, 16}, GridPos{1, 1}, GridPos{10, 16},
                             GridPos{9, 1}}) {
            EXPECT_TRUE(is_open_cell(grid, cell.row, cell.col)) << cell.row << ", " << cell.col;
        }
        const auto reached = reached_from(grid, {10, 0});
        for (int row = 0; row < 12; ++row) {
            for (int col = 0; col < 18; ++col) {
                if (is_open_cell(grid, row, col)) {
                    EXPECT_TRUE(reached.contains({row, col})) << row << ", " << col;
                }
            }
        }
        EXPECT_TRUE(layouts.insert(grid).second) << "the same maze as another level";
    }
}

TEST(LevelNames, OnlyPlainNamesAreLevels) {
    struct Case {
        const char* name;
        bool level;
    };
    // Path parts, capitals and a leading dot are refused. The last name has only allowed
    // characters but is 41 long, so its length alone rules it out.
    for (const Case& c : {Case{"02-spiral", true}, Case{"01-classic", true}, Case{"", false}, Case{"../field", false},
                          Case{"a/b", false}, Case{"Spiral", false}, Case{".hidden", false},
                          Case{"x2345678901234567890123456789012345678901", false}}) {
        EXPECT_EQ(is_level_name(c.name), c.level) << c.name;
    }
    EXPECT_EQ(level_caption("02-spiral"), "spiral");
    EXPECT_EQ(level_caption("plain"), "plain");
}

TEST(LevelList, TheDefaultFirstThenTheFolderByNameSkippingWhatIsNoLevel) {
    TempDir base;
    base.write("levels/03-b", "0");
    // Written after 03-b, yet expected before it: the order comes from the names, not from when
    // the files were made.
    base.write("levels/02-a", "0");
    base.write("levels/Notes.txt", "0");
    base.write("levels/01-classic", "0");  // the default is logic/field, never a copy
    // The name is a valid one; it is left out because it is a folder.
    fs::create_directories(base / "levels/04-folder");
    std::vector<std::string> names;
    for (const LevelEntry& level : list_levels(base.path())) names.push_back(level.name);
    EXPECT_EQ(names, (std::vector<std::string>{"01-classic", "02-a", "03-b"}));

    TempDir crowded;
    // Thirty files and the default make 31 candidates, so the list is cut only while MAX_LEVELS is
    // below 31. The default counts towards the bound.
    for (int i = 10; i < 40; ++i) crowded.write("levels/" + std::to_string(i), "0");
    EXPECT_EQ(list_levels(crowded.path()).size(), MAX_LEVELS);
    TempDir empty;
    EXPECT_EQ(list_levels(empty.path()).size(), 1u) << "no levels folder: the default alone";
}

TEST(LevelFile, AKnownLevelIsItsFileAnythingElseTheShippedOne) {
    TempDir base;
    base.write("levels/02-a", "0");
    EXPECT_EQ(level_file("02-a", base.path()), (base / "levels/02-a").string());
    // The fallback is a path relative to the working directory, not one under the given base.
    for (const char* other : {"01-classic", "09-gone", "../logic/field", ""}) {
        EXPECT_EQ(level_file(other, base.path()), "logic/field") << other;
    }
}

}  // namespace
