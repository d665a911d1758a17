#pragma once

#include <cstddef>
#include <string_view>

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool is_valid_utf8(std::string_view text);

// The number of code points in well-formed UTF-8 text.
std::size_t utf8_length(std::string_view text);

// Drops the last code point of well-formed UTF-8 text.
void utf8_pop_back(std::string& text);
