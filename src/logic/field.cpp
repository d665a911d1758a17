#include "logic/field.h"

#include <filesystem>
#include <iostream>
#include <stdexcept>

#include "config/file_limits.h"
#include "logic/text_encoding.h"
#include "logic/text_lines.h"
#include "platform/files.h"

namespace {

// Only the characters 0 and 1 make cells; everything else on a line is dropped.
std::vector<int> parse_row(std::string_view line, const std::string& filename) {
    std::vector<int> row;
    for (char character : line) {
        if (character != '0' && character != '1') continue;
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
        if (row.empty()) continue;
        if (grid.size() == LEVEL_MAX_ROWS) {
            throw std::runtime_error(filename + " has more than " + std::to_string(LEVEL_MAX_ROWS) + " rows");
        }
        grid.push_back(std::move(row));
    }
}

FieldGrid Field::load_field(const std::string& filename) const {
    std::error_code ignored;
    if (!std::filesystem::exists(filename, ignored)) {
        std::cout << "Файл " << filename << " не найден!\n";
        return {};
    }
    FieldGrid grid;
    try {
        parse_field_text(read_file(filename, LEVEL_MAX_BYTES), filename, grid);
    } catch (const std::exception& error) {
        std::cout << "Ошибка при загрузке поля: " << error.what() << "\n";
    }
    return grid;
}
