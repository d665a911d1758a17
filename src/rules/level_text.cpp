/*
 * Turns level text into grid rows: each line is checked as UTF-8, reduced to its cells and
 * appended if any remain.
 */
#include "rules/level_text.h"

#include <stdexcept>

#include "config/file_limits.h"
#include "text/text_encoding.h"
#include "text/text_lines.h"

namespace {

// Only the characters 0 and 1 make cells; everything else on a line is dropped.
std::vector<int> parse_row(std::string_view line, const std::string& filename) {
    std::vector<int> row;
    for (char character : line) {
        if (character != '0' && character != '1') continue;
        // Checked before the push, so a row of exactly LEVEL_MAX_COLUMNS cells passes.
        if (row.size() == LEVEL_MAX_COLUMNS) {
            throw std::runtime_error(filename + " has a row of more than " + std::to_string(LEVEL_MAX_COLUMNS) +
                                     " cells");
        }
        row.push_back(character - '0');
    }
    return row;
}

}  // namespace

void parse_field_text(std::string_view text, const std::string& filename, FieldGrid& grid) {
    for (std::string_view line : split_lines(text)) {
        if (!is_valid_utf8(line)) throw std::runtime_error("'utf-8' codec can't decode a line of " + filename);
        auto row = parse_row(line, filename);
        // A line without cells adds no row and does not count towards the limit.
        if (row.empty()) continue;
        // Rows already in grid when the call began count too.
        if (grid.size() == LEVEL_MAX_ROWS) {
            throw std::runtime_error(filename + " has more than " + std::to_string(LEVEL_MAX_ROWS) + " rows");
        }
        grid.push_back(std::move(row));
    }
}

