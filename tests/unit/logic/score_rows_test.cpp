/*
 * Checks how a score table is ordered and shortened: rows run from the highest score down, equal
 * scores keep the order they arrived in, and what lies past the limit falls off the end.
 * sort_and_cut changes the list it is given, while first_rows leaves its argument alone and
 * returns a new list.
 */
#include "logic/score_rows.h"

#include <gtest/gtest.h>

namespace {

using Rows = std::vector<ScoreEntry>;

Rows ten_rows_lowest_50() {
    Rows rows;
    // Gives 140, 130 and so on down to 50: ten rows already in table order.
    for (int score = 140; score >= 50; score -= 10) rows.push_back({"P" + std::to_string(score), score});
    return rows;
}

// A new row is appended, then the rows are sorted and cut, as a recorded score is taken in.
TEST(ScoreRows, ANewRowGoesAfterItsTiesAndTheTenthTieIsCut) {
    struct Case {
        const char* what;
        Rows rows;
        ScoreEntry added;
        std::size_t max_rows;
        Rows expected;
    };
    const Case cases[] = {
        {"after equal scores", {{"Ann", 70}, {"Bob", 50}, {"Eve", 50}, {"Kim", 20}}, {"New", 50}, 10,
         {{"Ann", 70}, {"Bob", 50}, {"Eve", 50}, {"New", 50}, {"Kim", 20}}},
        {"equal to the tenth: dropped", ten_rows_lowest_50(), {"Zed", 50}, 10, ten_rows_lowest_50()},
        {"into an empty table", {}, {"", -3}, 10, {{"", -3}}},
        {"cut to the size asked", {{"A", 3}, {"B", 2}}, {"C", 9}, 2, {{"C", 9}, {"A", 3}}},
    };
    for (const auto& c : cases) {
        Rows rows = c.rows;
        rows.push_back(c.added);
        sort_and_cut(rows, c.max_rows);
        EXPECT_EQ(rows, c.expected) << c.what;
    }
    Rows above_tenth = ten_rows_lowest_50();
    // One point over the tenth row is enough: 51 sorts ahead of P50, which becomes the eleventh
    // row and is cut.
    above_tenth.push_back({"Zed", 51});
    sort_and_cut(above_tenth, 10);
    EXPECT_EQ(above_tenth.back(), (ScoreEntry{"Zed", 51}));
}

TEST(ScoreRows, FirstRowsIsACopyOfAtMostThatMany) {
    const Rows rows{{"A", 3}, {"B", 2}, {"C", 1}};
    EXPECT_EQ(first_rows(rows, 2), (Rows{{"A", 3}, {"B", 2}}));
    EXPECT_EQ(first_rows(rows, 10), rows);
    EXPECT_EQ(first_rows({}, 10), Rows{});
}

}  // namespace
