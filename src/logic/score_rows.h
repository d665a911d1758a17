#pragma once

#include <cstddef>
#include <vector>

#include "logic/score_entry.h"

// The rows of a board, with no files and no network: highest score first, equal scores in
// the order they came (a new row goes after the rows it ties with), at most max_rows.
void sort_and_cut(std::vector<ScoreEntry>& rows, std::size_t max_rows);

// A copy of the first max_rows rows.
std::vector<ScoreEntry> first_rows(const std::vector<ScoreEntry>& rows, std::size_t max_rows);
