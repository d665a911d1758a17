#include "logic/field.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "logic/text_encoding.h"

namespace {

std::string os_error(int code, const std::string& filename) {
    return "[Errno " + std::to_string(code) + "] " + std::strerror(code) + ": '" + filename + "'";
}

// Only the characters 0 and 1 make cells; everything else on a line is dropped.
std::vector<int> parse_row(std::string_view line) {
    std::vector<int> row;
    for (char character : line) {
        if (character == '0' || character == '1') row.push_back(character - '0');
    }
    return row;
}

// Lines end at LF, CR LF or a lone CR.
std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r') continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

std::string read_whole_file(const std::string& filename) {
    std::error_code ignored;
    if (std::filesystem::is_directory(filename, ignored)) throw std::runtime_error(os_error(EISDIR, filename));
    std::ifstream file(filename, std::ios::binary);
    if (!file) throw std::runtime_error(os_error(errno ? errno : EIO, filename));
    std::ostringstream contents;
    contents << file.rdbuf();
    if (file.bad()) throw std::runtime_error(os_error(EIO, filename));
    return contents.str();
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
        const std::string text = read_whole_file(filename);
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
