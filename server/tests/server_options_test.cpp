/*
 * Checks how command-line arguments become a ServerOptions value, using one table of accepted
 * lines and one of refused lines. Accepted lines are compared as whole structs, so a flag that
 * disturbs an unrelated option fails too. Refused lines must give no options and leave an error
 * text.
 */
#include "server_options.h"

#include <gtest/gtest.h>

#include <ostream>

// GoogleTest uses this to print both sides of a failed comparison; without it they would appear as
// raw bytes. It must stay in the same namespace as ServerOptions to be found.
static std::ostream& operator<<(std::ostream& out, const ServerOptions& o) {
    out << o.host << ':' << o.port << " db=" << o.db << " limit=" << o.limit << " threads=" << o.threads
        << " post-rate=" << o.post_rate << " trusted=";
    for (const auto& block : o.trusted_proxies) out << block << ',';
    return out << " quiet=" << o.quiet << " help=" << o.help << " version=" << o.version;
}

TEST(ServerOptions, DefaultsAndBothFlagForms) {
    struct Case {
        std::vector<std::string> arguments;
        ServerOptions expected;
    };
    // The expected values are filled in by position, so they depend on the order of the members in
    // ServerOptions. The first row passes no arguments and so fixes the defaults, which later rows
    // repeat wherever they set no flag.
    const std::vector<Case> cases{
        {{}, {"127.0.0.1", 8080, "nomnik-scores.db", 10, 8, 30, {}, false, false, false, false, {}, 86400, 72000}},
        {{"--host", "0.0.0.0", "--port=0", "--db", "/var/lib/nomnik/scores.db", "--limit=25", "--threads", "2", "--help",
          "--version"},
         {"0.0.0.0", 0, "/var/lib/nomnik/scores.db", 25, 2, 30, {}, false, true, true, false, {}, 86400, 72000}},
        // The proxy flag adds up; a rate of 0 lifts the limit.
        {{"--post-rate", "0", "--trusted-proxy", "127.0.0.1", "--trusted-proxy=10.0.0.0/8", "--quiet",
          "--trusted-proxy", "2001:db8::/32"},
         {"127.0.0.1", 8080, "nomnik-scores.db", 10, 8, 0, {"127.0.0.1", "10.0.0.0/8", "2001:db8::/32"}, true, false,
          false, false, {}, 86400, 72000}},
        {{"--post-rate=1000000"},
         {"127.0.0.1", 8080, "nomnik-scores.db", 10, 8, 1000000, {}, false, false, false, false, {}, 86400, 72000}},
        // Checking is the default: the old flag changes nothing, and only one flag turns it off.
        {{"--level", "a.txt", "--verify-replays", "--level=b.txt", "--game-deadline", "600", "--tick-rate=0"},
         {"127.0.0.1", 8080, "nomnik-scores.db", 10, 8, 30, {}, false, false, false, false, {"a.txt", "b.txt"}, 600, 0}},
        {{"--accept-unverified"},
         {"127.0.0.1", 8080, "nomnik-scores.db", 10, 8, 30, {}, false, false, false, true, {}, 86400, 72000}},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto options = ServerOptions::parse(c.arguments, error);
        // Stops the test here on a refusal, because the next line dereferences the result.
        ASSERT_TRUE(options) << error;
        EXPECT_EQ(*options, c.expected);
    }
}

TEST(ServerOptions, RefusesBadFlagsAndValues) {
    // Several values sit just past a limit: post-rate 1000001 is refused while the table above
    // accepts 1000000, and /33 and /129 are one bit longer than an IPv4 and an IPv6 address.
    const std::vector<std::vector<std::string>> cases{
        {"--verbose"}, {"--port"},          {"--port", "65536"}, {"--port", "-1"}, {"--port", "80x"},
        {"--limit=0"}, {"--threads", "0"},  {"--threads=257"},   {"--db="},        {"--host", ""},
        {"--post-rate", "-1"}, {"--post-rate=1000001"}, {"--post-rate", "ten"}, {"--trusted-proxy"},
        {"--trusted-proxy", "example.org"}, {"--trusted-proxy=10.0.0.0/33"}, {"--trusted-proxy", "::1/129"},
        {"--trusted-proxy", "10.0.0.1:80"}, {"--quiet=yes"}, {"--level"}, {"--level="},
        {"--game-deadline", "0"}, {"--game-deadline=2592001"}, {"--accept-unverified=yes"}, {"--tick-rate", "-1"},
    };
    for (const auto& arguments : cases) {
        // Fresh for each row, so a message left by an earlier refusal can't satisfy the check.
        std::string error;
        EXPECT_FALSE(ServerOptions::parse(arguments, error)) << arguments.front();
        EXPECT_FALSE(error.empty()) << arguments.front();
    }
}
