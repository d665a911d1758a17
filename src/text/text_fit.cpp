/*
 * Cuts a line of text to a pixel width, one code point at a time. fit_text decodes each character,
 * adds its advance to a running width and re-encodes it into the result, remembering the last
 * length that still has room for the ellipsis. Once the width overflows it goes back to that
 * length, so nothing is measured twice.
 */
#include "text/text_fit.h"

#include <cstddef>

#include "text/text_encoding.h"

namespace {

constexpr char32_t REPLACEMENT = U'\uFFFD';

// The code point at text[at] and its length in bytes; a byte that starts no well-formed
// sequence is one REPLACEMENT.
std::pair<char32_t, std::size_t> next_code_point(std::string_view text, std::size_t at) {
    return decode_utf8_at(text, at).value_or(std::pair<char32_t, std::size_t>{REPLACEMENT, 1});
}

// Each continuation byte carries six bits: U+2026 becomes E2 80 A6.
void append_utf8(std::string& out, char32_t code_point) {
    if (code_point < 0x80) {
        out += static_cast<char>(code_point);
    } else if (code_point < 0x800) {
        out += static_cast<char>(0xC0 | (code_point >> 6));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
        out += static_cast<char>(0xE0 | (code_point >> 12));
        out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code_point >> 18));
        out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    }
}

}  // namespace

std::string fit_text(std::string_view text, int max_width, const CharacterAdvance& advance) {
    const int ellipsis = advance(0, ELLIPSIS);
    std::string shown;
    std::size_t cut_at = 0;  // bytes of `shown` that still leave room for the ellipsis
    int width = 0;
    char32_t previous = 0;
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size(); ++count) {
        const auto [character, length] = next_code_point(text, at);
        width += advance(previous, character);
        // count is the number of characters already taken, so the 257th forces a cut whatever its
        // width.
        if (width > max_width || count == FIT_MAX_CHARACTERS) {
            if (ellipsis > max_width) return {};
            shown.resize(cut_at);
            append_utf8(shown, ELLIPSIS);
            return shown;
        }
        append_utf8(shown, character);
        // With a limit of 30 and every advance 10, "abcd" keeps two characters here and comes back
        // as "ab…".
        if (width + ellipsis <= max_width) cut_at = shown.size();
        previous = character;
        at += length;
    }
    return shown;
}
