#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

inline constexpr char32_t ELLIPSIS = U'\u2026';
// No line shows more characters than this, even of zero width (combining marks, joiners).
inline constexpr std::size_t FIT_MAX_CHARACTERS = 256;

// The width a character adds after the one before it (0 before the first): its advance
// plus any kerning between the two.
using CharacterAdvance = std::function<int(char32_t previous, char32_t character)>;

// The text as drawn within max_width pixels: whole when it fits, else the longest run of
// its first characters that fits with ELLIPSIS after it (nothing when not even that fits).
// More than FIT_MAX_CHARACTERS characters never fit.
// It reads no further than the first character past the width, so a text of any length
// costs what the width holds. Bytes that are not UTF-8 count and come back as U+FFFD.
std::string fit_text(std::string_view text, int max_width, const CharacterAdvance& advance);
