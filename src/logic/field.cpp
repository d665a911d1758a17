/*
 * Loads a level file into a grid, either reporting problems on the console or silently; both ways
 * share the same parser and size limit.
 */
#include "logic/field.h"

#include <filesystem>
#include <iostream>
#include <stdexcept>

#include "config/file_limits.h"
#include "rules/level_text.h"
#include "platform/files/files.h"

FieldGrid Field::load_field(const std::string& filename) const {
    std::error_code ignored;
    // The error_code overload does not throw; a failed check counts as not found.
    if (!std::filesystem::exists(filename, ignored)) {
        std::cout << "Файл " << filename << " не найден!\n";
        return {};
    }
    FieldGrid grid;
    try {
        // The grid is filled in place, so whatever was parsed before a failure is still returned.
        parse_field_text(read_file(filename, LEVEL_MAX_BYTES), filename, grid);
    } catch (const std::exception& error) {
        std::cout << "Ошибка при загрузке поля: " << error.what() << "\n";
    }
    return grid;
}

FieldGrid Field::peek_field(const std::string& filename) const {
    FieldGrid grid;
    try {
        parse_field_text(read_file(filename, LEVEL_MAX_BYTES), filename, grid);
    } catch (const std::exception&) {
        // Unlike load_field, drops a partly filled grid.
        return {};
    }
    return grid;
}
