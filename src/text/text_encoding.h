#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// The code point that starts at text[at] and its length in bytes; nothing when the bytes there
// start no well-formed UTF-8 sequence (cut short, overlong, a surrogate, past U+10FFFF).
std::optional<std::pair<char32_t, std::size_t>> decode_utf8_at(std::string_view text, std::size_t at);

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool is_valid_utf8(std::string_view text);

// The number of code points in well-formed UTF-8 text.
std::size_t utf8_length(std::string_view text);

// Drops the last code point of well-formed UTF-8 text.
void utf8_pop_back(std::string& text);
