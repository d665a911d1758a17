#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// The service's command line.
struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 8080;
    std::string db = "nomnik-scores.db";
    std::size_t limit = 10;
    std::size_t threads = 8;
    unsigned post_rate = 30;                   // submissions a minute per client; 0 for no limit
    std::vector<std::string> trusted_proxies;  // CIDR blocks, each checked by the parser
    bool quiet = false;                        // no access log
    bool help = false;
    bool version = false;
    // Every submission is checked (its game issued here, its replay played to its score) unless
    // this is set: then every score is kept and listed unchecked, for private tests only.
    bool accept_unverified = false;
    // Levels accepted besides the shipped one, each with a board of its own.
    std::vector<std::string> levels;
    long long game_deadline = 24 * 60 * 60;  // seconds a game may take from its issue to its submission
    long long tick_rate = 20 * 60 * 60;      // simulated ticks a minute per client; 0 for no limit

    bool operator==(const ServerOptions&) const = default;

    // Reads "--flag value" and "--flag=value"; on a bad flag or value sets `error` and
    // returns nullopt.
    static std::optional<ServerOptions> parse(const std::vector<std::string>& arguments, std::string& error);
    static std::string usage();
};
