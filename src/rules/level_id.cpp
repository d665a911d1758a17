/*
 * Names a level by hashing its rows as text.
 */
#include "rules/level_id.h"

#include "rules/replay.h"

std::uint64_t fnv1a_64(std::string_view bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    // The unsigned byte keeps values above 127 from sign-extending into the hash.
    for (const unsigned char byte : bytes) hash = (hash ^ byte) * 0x100000001b3ULL;
    return hash;
}

std::string hex_digits_16(std::uint64_t value) {
    std::string digits(16, '0');
    // Fills from the last digit: 0x2f gives fourteen zeros, then "2f".
    for (std::size_t digit = digits.size(); digit-- > 0; value >>= 4) digits[digit] = "0123456789abcdef"[value & 0xf];
    return digits;
}

std::string level_id(const FieldGrid& level) { return hex_digits_16(fnv1a_64(level_rows_text(level))); }
