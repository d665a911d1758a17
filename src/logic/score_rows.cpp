/*
 * Orders a board's rows in place and cuts them to length, or copies its first rows.
 */
#include "logic/score_rows.h"

#include <algorithm>

void sort_and_cut(std::vector<ScoreEntry>& rows, std::size_t max_rows) {
    // A stable sort, since std::sort could reorder equal scores.
    std::stable_sort(rows.begin(), rows.end(), [](const ScoreEntry& a, const ScoreEntry& b) { return a.score > b.score; });
    if (rows.size() > max_rows) rows.resize(max_rows);
}

std::vector<ScoreEntry> first_rows(const std::vector<ScoreEntry>& rows, std::size_t max_rows) {
    const auto count = std::min(rows.size(), max_rows);
    return {rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(count)};
}
