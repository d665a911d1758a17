/*
 * Classifies code points and cleans names with them. Both range tables go through one binary
 * search, which relies on their being in ascending order without overlaps. The two string
 * functions walk UTF-8 by decoded length and step one byte past malformed input, but typeable_text
 * drops such a byte while trimmed_name keeps it as a non-blank.
 */
#include "text/text_names.h"

#include <algorithm>
#include <iterator>

#include "text/format_characters.h"
#include "text/text_encoding.h"

namespace {

// White_Space=yes as of Unicode 15.0, ascending.
constexpr CodePointRange BLANKS[] = {
    {0x9, 0xD},     {0x20, 0x20},     {0x85, 0x85},     {0xA0, 0xA0},     {0x1680, 0x1680}, {0x2000, 0x200A},
    {0x2028, 0x2029}, {0x202F, 0x202F}, {0x205F, 0x205F}, {0x3000, 0x3000},
};

template <class Table>
bool in_table(const Table& table, char32_t code_point) {
    // Finds the first range starting past the code point; only the one before it can hold it. For
    // U+2005 that is the range at 0x2028, and the one before, 0x2000 to 0x200A, matches.
    const auto after = std::upper_bound(std::begin(table), std::end(table), code_point,
                                        [](char32_t value, const CodePointRange& range) { return value < range.first; });
    return after != std::begin(table) && code_point <= std::prev(after)->last;
}

}  // namespace

bool is_invisible_format(char32_t code_point) { return in_table(FORMAT_CHARACTERS, code_point); }

bool is_control(char32_t code_point) { return code_point < 0x20 || (code_point >= 0x7F && code_point <= 0x9F); }

bool is_name_blank(char32_t code_point) { return in_table(BLANKS, code_point); }

std::string typeable_text(std::string_view typed) {
    std::string kept;
    for (std::size_t at = 0; at < typed.size();) {
        const auto decoded = decode_utf8_at(typed, at);
        if (!decoded) {
            ++at;
            continue;
        }
        const auto [code_point, length] = *decoded;
        if (!is_control(code_point) && !is_invisible_format(code_point)) kept.append(typed.substr(at, length));
        at += length;
    }
    return kept;
}

std::string trimmed_name(std::string_view name) {
    std::size_t begin = 0;
    std::size_t end = 0;  // after the last character that is not a blank
    for (std::size_t at = 0; at < name.size();) {
        const auto decoded = decode_utf8_at(name, at);
        const std::size_t length = decoded ? decoded->second : 1;
        const bool blank = decoded && is_name_blank(decoded->first);
        if (!blank) {
            // end stays 0 until the first non-blank, so an all-blank name leaves both at 0 and
            // yields an empty string.
            if (end == 0) begin = at;
            end = at + length;
        }
        at += length;
    }
    return std::string(name.substr(begin, end - begin));
}
