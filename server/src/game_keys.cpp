/*
 * Builds and verifies game ids that carry their own proof, and derives seeds and client hashes
 * from the same secret. issue() joins the time, level, mode and a random nonce with dashes and
 * appends a truncated MAC; check() takes the id apart, tests each part's shape and recomputes that
 * MAC. mac() is the shared step under ids, seeds and client hashes, told apart by a purpose word.
 * Changing the secret, the separators or the purpose words makes existing ids fail the check or
 * changes their seeds.
 */
#include "game_keys.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <charconv>
#include <stdexcept>
#include <vector>

namespace {

constexpr std::size_t SECRET_BYTES = 32;
constexpr std::size_t NONCE_BYTES = 8;
constexpr std::size_t MAC_BYTES = 16;  // the id carries half of the HMAC: 128 bits
constexpr std::size_t LEVEL_ID_DIGITS = 16;
constexpr std::size_t MAX_TIME_DIGITS = 15;

std::string hex(std::string_view bytes) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const unsigned char byte : bytes) {
        text += DIGITS[byte >> 4];
        text += DIGITS[byte & 15];
    }
    return text;
}

bool is_lower_hex(std::string_view text, std::size_t digits) {
    if (text.size() != digits) return false;
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

// Empty parts are kept, so "a--b" gives "a", "" and "b", and an empty text gives one empty part.
// The views point into `text`, which must outlive them.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const auto end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

}  // namespace

std::string random_secret() {
    std::string secret(SECRET_BYTES, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(secret.data()), static_cast<int>(secret.size())) != 1) {
        throw std::runtime_error("no random bytes for the service's secret");
    }
    return secret;
}

std::string random_secret_hex() { return hex(random_secret()); }

std::string secret_from_hex(const std::string& text) {
    // This check also guarantees an even length and only 0-9 and a-f, which the digit arithmetic
    // below relies on.
    if (!is_lower_hex(text, SECRET_BYTES * 2)) throw std::runtime_error("the stored secret is not 64 hex digits");
    std::string secret;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const auto digit = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
        secret += static_cast<char>(digit(text[i]) * 16 + digit(text[i + 1]));
    }
    return secret;
}

std::string sha256_hex(std::string_view text) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    return hex({reinterpret_cast<const char*>(digest), sizeof digest});
}

// Each use has its own purpose in front of the text, so no hash made for one can serve another.
std::string GameKeys::mac(std::string_view purpose, std::string_view text) const {
    std::string message(purpose);
    // The newline marks where the purpose ends; the purposes used here contain none, so two
    // different pairs cannot form the same message.
    message += '\n';
    message += text;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (HMAC(EVP_sha256(), secret_.data(), static_cast<int>(secret_.size()),
             reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest, &length) == nullptr) {
        throw std::runtime_error("HMAC-SHA256 failed");
    }
    return {reinterpret_cast<const char*>(digest), length};
}

std::string GameKeys::issue(const std::string& level, GameMode mode, std::int64_t now_ms) const {
    std::string nonce(NONCE_BYTES, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), static_cast<int>(nonce.size())) != 1) {
        throw std::runtime_error("no random bytes for a game");
    }
    // Neither the level nor the mode's name may contain a dash, and the level must be 16
    // lower-case hex digits, or check() will refuse the id issued here.
    const std::string body = std::to_string(now_ms) + "-" + level + "-" + std::string(mode_name(mode)) + "-" + hex(nonce);
    return body + "-" + hex(mac("game", body).substr(0, MAC_BYTES));
}

std::optional<IssuedGame> GameKeys::check(std::string_view id) const {
    auto parts = split(id, '-');
    // An id issued before games had modes names none: a classic game, still good until its deadline.
    std::optional<GameMode> mode = GameMode::Classic;
    if (parts.size() == 5) {
        mode = mode_of_name(parts[2]);
        // Dropping the mode leaves time, level, nonce and MAC, so both id forms pass through the
        // same tests below.
        parts.erase(parts.begin() + 2);
    }
    // Shapes are tested before any hashing. At most 15 digits keeps the time well inside 64 bits.
    if (parts.size() != 4 || !mode || parts[0].empty() || parts[0].size() > MAX_TIME_DIGITS ||
        !is_lower_hex(parts[1], LEVEL_ID_DIGITS) || !is_lower_hex(parts[2], NONCE_BYTES * 2) ||
        !is_lower_hex(parts[3], MAC_BYTES * 2)) {
        return std::nullopt;
    }
    std::int64_t issued = 0;
    const auto [end, failure] = std::from_chars(parts[0].data(), parts[0].data() + parts[0].size(), issued);
    if (failure != std::errc() || end != parts[0].data() + parts[0].size() || issued < 0) return std::nullopt;
    // Cut from the original id rather than rebuilt from the parts, so a mode, when present, is
    // covered by the MAC too. The cut removes 32 hex digits and their dash, 33 characters.
    const std::string_view body = id.substr(0, id.size() - MAC_BYTES * 2 - 1);
    const std::string expected = hex(mac("game", body).substr(0, MAC_BYTES));
    // The comparison takes the same time wherever the first difference lies, so timing does not
    // reveal how much of a guess was right. Both sides are 32 characters, as the shape test
    // ensured.
    if (CRYPTO_memcmp(expected.data(), parts[3].data(), expected.size()) != 0) return std::nullopt;
    return IssuedGame{issued, std::string(parts[1]), *mode};
}

std::uint64_t GameKeys::seed_of(std::string_view id) const {
    const std::string digest = mac("seed", id);
    std::uint64_t seed = 0;
    // The first digest byte ends up most significant, so the seed for an id is the same on any
    // machine whatever its byte order. The id is not verified here.
    for (std::size_t i = 0; i < 8; ++i) seed = (seed << 8) | static_cast<unsigned char>(digest[i]);
    return seed;
}

std::string GameKeys::client_hash(std::string_view client) const { return hex(mac("client", client).substr(0, 8)); }
