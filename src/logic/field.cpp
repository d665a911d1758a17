#include "logic/field.h"

#include <filesystem>
#include <iostream>
#include <stdexcept>

#include "logic/text_encoding.h"
#include "logic/text_lines.h"
#include "platform/files.h"

namespace {

// Only the characters 0 and 1 make cells; everything else on a line is dropped.
std::vector<int> parse_row(std::string_view line) {
    std::vector<int> row;
    for (char character : line) {
        if (character == '0' || character == '1') row.push_back(character - '0');
    }
    return row;
}

}  // namespace

FieldGrid Field::load_field(const std::string& filename) const {
    std::error_code ignored;
    if (!std::filesystem::exists(filename, ignored)) {
        std::cout << "Файл " << filename << " не найден!\n";
        return {};
    }
    FieldGrid grid;
    try {
        const std::string text = read_file(filename);
        for (std::string_view line : split_lines(text)) {
            if (!is_valid_utf8(line)) throw std::runtime_error("'utf-8' codec can't decode a line of " + filename);
            auto row = parse_row(line);
            if (!row.empty()) grid.push_back(std::move(row));
        }
    } catch (const std::exception& error) {
        std::cout << "Ошибка при загрузке поля: " << error.what() << "\n";
    }
    return grid;
}
