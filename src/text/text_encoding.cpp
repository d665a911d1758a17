/*
 * Decodes UTF-8 strictly, one character at a time, and counts or removes characters by their
 * bytes. Validation walks the text with decode_utf8_at, while the length and the pop only look for
 * continuation bytes and do not check the text.
 */
#include "text/text_encoding.h"

#include <string>

namespace {

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

// The index must be below text.size(), since the lead byte is read before the bounds check.
std::optional<std::pair<char32_t, std::size_t>> decode_utf8_at(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) return std::pair<char32_t, std::size_t>{lead, 1};
    std::size_t length;
    char32_t code_point;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code_point = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code_point = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code_point = lead & 0x07;
    } else {
        return std::nullopt;
    }
    if (at + length > text.size()) return std::nullopt;
    for (std::size_t k = 1; k < length; ++k) {
        const auto byte = static_cast<unsigned char>(text[at + k]);
        if (!is_continuation(byte)) return std::nullopt;
        // Each continuation byte adds six bits: C3 A9 starts as 3, then 3 * 64 + 0x29 = 0xE9.
        code_point = (code_point << 6) | (byte & 0x3F);
    }
    static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // Rejects forms longer than needed: C0 80 decodes to 0, below the 0x80 that two bytes must
    // reach.
    if (code_point < smallest[length] || code_point > 0x10FFFF) return std::nullopt;
    if (code_point >= 0xD800 && code_point <= 0xDFFF) return std::nullopt;
    return std::pair{code_point, length};
}

bool is_valid_utf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto decoded = decode_utf8_at(text, i);
        if (!decoded) return false;
        i += decoded->second;
    }
    return true;
}

std::size_t utf8_length(std::string_view text) {
    std::size_t count = 0;
    for (char byte : text) {
        if (!is_continuation(static_cast<unsigned char>(byte))) ++count;
    }
    return count;
}

void utf8_pop_back(std::string& text) {
    while (!text.empty() && is_continuation(static_cast<unsigned char>(text.back()))) text.pop_back();
    // The loop stopped at the character's first byte; removing it completes the character.
    if (!text.empty()) text.pop_back();
}
