#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "rules/game_mode.h"

// What a game id says once its MAC checks out: when it was issued, on which level, in which mode.
struct IssuedGame {
    std::int64_t issued_ms = 0;  // Unix time in milliseconds
    std::string level;           // the level's id
    GameMode mode = GameMode::Classic;
};

// Games the service hands out. An id is "<issued ms>-<level id>-<mode>-<nonce>-<mac>", the MAC an
// HMAC-SHA256 of the rest under the service's secret (ids issued before modes lack "<mode>-" and
// are classic games), so no table of games is needed and any
// instance sharing the secret can check any game. The game's seed is another keyed hash of the
// whole id: the player cannot choose it, nor learn it before asking for the game.
class GameKeys {
public:
    // `secret` is the service's 32 random bytes.
    explicit GameKeys(std::string secret) : secret_(std::move(secret)) {}

    std::string issue(const std::string& level, GameMode mode, std::int64_t now_ms) const;
    // The game an id names, or none when it was not issued under this secret.
    std::optional<IssuedGame> check(std::string_view id) const;
    std::uint64_t seed_of(std::string_view id) const;
    // A client's address as rows keep it: a keyed hash, 16 hex digits, never the address.
    std::string client_hash(std::string_view client) const;

private:
    std::string mac(std::string_view purpose, std::string_view text) const;

    std::string secret_;
};

// 32 fresh random bytes from OpenSSL's generator; throws when it has none to give.
std::string random_secret();
// The same as 64 hex digits, as stores keep it, and back.
std::string random_secret_hex();
std::string secret_from_hex(const std::string& text);

// SHA-256 of `text`, 64 lowercase hex digits.
std::string sha256_hex(std::string_view text);
