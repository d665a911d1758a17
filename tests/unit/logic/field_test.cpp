/*
 * Loads level files through Field and checks the grid together with the console text, because a
 * failed load reports itself in a printed line and returns the rows read so far. The first cases
 * cover line ends and stray characters, the next ones files that are refused or cut short, and the
 * last the shipped level. Tests that call load_field without a path first enter a temporary
 * directory, since the default logic/field is relative to the current one.
 */
#include "logic/field.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <set>

#include "build_paths.h"
#include "capture_stdout.h"
#include "temp_dir.h"
#include "unprivileged.h"
#include "unwritten_fifo.h"

namespace {

struct LevelCase {
    const char* name;
    std::string contents;
    FieldGrid expected;
};

class FieldLoading : public testing::TestWithParam<LevelCase> {};

TEST_P(FieldLoading, ReadsRowsInFileOrder) {
    TempDir dir;
    dir.write("level", GetParam().contents);
    CaptureStdout console;
    EXPECT_EQ(Field().load_field((dir / "level").string()), GetParam().expected);
    // Dropped characters, blank lines and an empty file are no errors, so nothing may be printed.
    EXPECT_EQ(console.text(), "");
}

// In these cases only 0 and 1 become cells: "10x1" reads as 1, 0, 1, and of "abc", "2" and "0"
// only the last line gives a row. Rows are not padded to a common length.
INSTANTIATE_TEST_SUITE_P(
    Levels, FieldLoading,
    testing::Values(LevelCase{"LfLineEnds", "011\n100", {{0, 1, 1}, {1, 0, 0}}},
                    LevelCase{"CrLfLineEnds", "011\r\n100\r\n", {{0, 1, 1}, {1, 0, 0}}},
                    LevelCase{"LoneCrLineEnds", "011\r100", {{0, 1, 1}, {1, 0, 0}}},
                    LevelCase{"BlankAndSpaceOnlyLinesAddNoRow", "\n01\n   \n\t\n10\n\n", {{0, 1}, {1, 0}}},
                    LevelCase{"SpacesBetweenCellsAreDropped", "0 1 1\n011", {{0, 1, 1}, {0, 1, 1}}},
                    LevelCase{"OtherCharactersLeaveNoGap", "10x1", {{1, 0, 1}}},
                    LevelCase{"LineWithoutCellsIsNotARow", "abc\n2\n0", {{0}}},
                    LevelCase{"RowsOfDifferentLengthsStayAsRead", "000\n0\n00000", {{0, 0, 0}, {0}, {0, 0, 0, 0, 0}}},
                    LevelCase{"EmptyFile", "", {}}),
    [](const testing::TestParamInfo<LevelCase>& info) { return info.param.name; });

TEST(FieldLoadingFailures, MissingFileNamesThePathThatWasPassed) {
    TempDir dir;
    dir.enter();
    CaptureStdout console;
    EXPECT_TRUE(Field().load_field().empty());
    EXPECT_EQ(console.text(), "Файл logic/field не найден!\n");
}

// Files an attacker with write access to the program root could put in the level's place:
// each is refused or cut at once with its line, and the game goes on with what was read.
struct HostileLevelCase {
    const char* name;
    std::function<void(const std::filesystem::path&)> arrange;
    std::size_t rows_kept;
    std::string line;  // "{path}" stands for the level's path; empty: no line
};

// Each row ends with a line feed, so rows_of(2, 3) is 8 bytes, and rows_of(300, 300) is 90300,
// well under the limit of 1048576.
std::string rows_of(std::size_t rows, std::size_t cells) {
    std::string text;
    for (std::size_t i = 0; i < rows; ++i) text += std::string(cells, '0') + "\n";
    return text;
}

// Binary mode writes the bytes as given. The temporary stream closes at the end of the statement,
// so the file is complete before it is loaded.
void write_text(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

class HostileLevel : public testing::TestWithParam<HostileLevelCase> {};

TEST_P(HostileLevel, IsRefusedWithItsLineAndTheRowsBefore) {
    TempDir dir;
    std::filesystem::create_directories(dir / "logic");
    dir.enter();
    // Declared out here so that the FIFO lasts until the load is over. A case without an arrange
    // function asks for it.
    std::optional<UnwrittenFifo> fifo;
    if (GetParam().arrange) {
        GetParam().arrange("logic/field");
    } else {
        // An ordinary blocking open of a FIFO without a writer would wait, so the loader has to
        // refuse it without hanging.
        fifo.emplace("logic/field");
    }
    CaptureStdout console;
    EXPECT_EQ(Field().load_field().size(), GetParam().rows_kept);
    std::string line = GetParam().line;
    // 6 is the length of "{path}".
    if (auto at = line.find("{path}"); at != std::string::npos) line.replace(at, 6, "logic/field");
    EXPECT_EQ(console.text(), line.empty() ? "" : "Ошибка при загрузке поля: " + line + "\n");
}

// Rows finished before the stop are kept: 300 of 301, the 2 short rows before the long one, and 1
// before the line that breaks off. In that last file \xd0 opens a two-byte UTF-8 character whose
// second byte never comes, and the whole line is lost.
INSTANTIATE_TEST_SUITE_P(
    Files, HostileLevel,
    testing::Values(
        HostileLevelCase{"Fifo", nullptr, 0, "Not a regular file: '{path}'"},
        HostileLevelCase{"Directory", [](const auto& path) { std::filesystem::create_directories(path); }, 0,
                         "[Errno 21] Is a directory: '{path}'"},
        HostileLevelCase{"OverOneMegabyte",
                         [](const auto& path) {
                             // Starts with a valid row and is then stretched to 1048577 bytes, one
                             // over the limit. Keeping 0 rows shows that the size is judged before
                             // any row is taken.
                             write_text(path, "01\n");
                             std::filesystem::resize_file(path, (1 << 20) + 1);
                         },
                         0, "[Errno 27] File too large (more than 1048576 bytes): '{path}'"},
        HostileLevelCase{"ThreeHundredRowsOfThreeHundredCellsIsTheLargestLevel",
                         [](const auto& path) { write_text(path, rows_of(300, 300)); }, 300, ""},
        HostileLevelCase{"MoreThanThreeHundredRows", [](const auto& path) { write_text(path, rows_of(301, 1)); },
                         300, "{path} has more than 300 rows"},
        HostileLevelCase{"ARowOfMoreThanThreeHundredCells",
                         [](const auto& path) { write_text(path, rows_of(2, 3) + rows_of(1, 301)); }, 2,
                         "{path} has a row of more than 300 cells"},
        HostileLevelCase{"TruncatedInsideACharacter", [](const auto& path) { write_text(path, "01\n10 \xd0"); }, 1,
                         "'utf-8' codec can't decode a line of {path}"},
        HostileLevelCase{"ZeroBytes", [](const auto& path) { write_text(path, ""); }, 0, ""}),
    [](const testing::TestParamInfo<HostileLevelCase>& info) { return info.param.name; });

TEST(FieldLoadingFailures, UnreadableFileIsAReadError) {
    TempDir dir;
    dir.write("level", "01");
    std::filesystem::permissions(dir / "level", std::filesystem::perms::none);
    // Lets the other user pass through the directory, so that the refusal comes from the file
    // itself.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::others_exec, std::filesystem::perm_options::add);
    // Root may read a file whatever its permission bits say, so the load runs as an ordinary user.
    // The result comes back as one bool, with the details on stderr.
    EXPECT_TRUE(as_unprivileged_user([&] {
        CaptureStdout console;
        const bool empty = Field().load_field((dir / "level").string()).empty();
        const std::string text = console.text();
        if (!empty || !text.starts_with("Ошибка при загрузке поля: [Errno 13]")) {
            std::cerr << "rows read: " << !empty << ", console: " << text << "\n";
            return false;
        }
        return true;
    }));
}

TEST(FieldLoadingFailures, UndecodableTextKeepsTheRowsBeforeIt) {
    TempDir dir;
    // The literal is split because \xff followed directly by 1 would be read as one longer hex
    // escape. The third line cannot be decoded, and the valid line after it is not read either.
    dir.write("level", "01\n10\n0\xff" "1\n11");
    CaptureStdout console;
    EXPECT_EQ(Field().load_field((dir / "level").string()), (FieldGrid{{0, 1}, {1, 0}}));
    EXPECT_TRUE(console.text().starts_with("Ошибка при загрузке поля: "));
}

TEST(ShippedLevel, IsTwelveRowsOfEighteenWithTheStartCellsOpen) {
    const FieldGrid grid = Field().load_field(std::string(CHECKOUT_PROGRAM_ROOT) + "/logic/field");
    ASSERT_EQ(grid.size(), 12u);
    for (const auto& row : grid) EXPECT_EQ(row.size(), 18u);
    // Positions are row first, then column, both counted from 0.
    for (GridPos cell : {GridPos{10, 0}, GridPos{7, 10}, GridPos{1, 16}, GridPos{1, 1}, GridPos{10, 16}, GridPos{9, 1}}) {
        EXPECT_TRUE(is_open_cell(grid, cell.row, cell.col)) << cell.row << "," << cell.col;
    }
}

TEST(ShippedLevel, EveryOpenCellCanBeReachedFromTheStart) {
    const FieldGrid grid = Field().load_field(std::string(CHECKOUT_PROGRAM_ROOT) + "/logic/field");
    // A flood fill from the cell at row 10, column 0, with pending as its stack.
    std::vector<GridPos> pending{{10, 0}};
    std::set<GridPos> reached{{10, 0}};
    while (!pending.empty()) {
        const GridPos cell = pending.back();
        pending.pop_back();
        for (GridPos next : {GridPos{cell.row + 1, cell.col}, GridPos{cell.row - 1, cell.col},
                             GridPos{cell.row, cell.col + 1}, GridPos{cell.row, cell.col - 1}}) {
            // insert().second is true only for a cell not seen before, so a cell is pushed at most
            // once and the loop ends. Neighbours may lie off the grid, such as column -1 beside
            // the start, and is_open_cell has to answer false for them.
            if (is_open_cell(grid, next.row, next.col) && reached.insert(next).second) pending.push_back(next);
        }
    }
    std::size_t open = 0;
    for (const auto& row : grid) open += std::count(row.begin(), row.end(), 0);
    // Only open cells are added to the set, so equal counts mean that no open cell is walled off.
    EXPECT_EQ(reached.size(), open);
}

}  // namespace
