/*
 * Checks three string helpers for PostgreSQL connection settings: one tells a URI from a database
 * file path, one masks passwords, and one appends default connection parameters. Each test
 * compares whole results, so the order of parameters and the untouched parts of the URI count too.
 */
#include "postgres_uri.h"

#include <gtest/gtest.h>

TEST(PostgresUri, TellsUrisFromFiles) {
    EXPECT_TRUE(is_postgres_uri("postgresql://nomnik@db/scores"));
    EXPECT_TRUE(is_postgres_uri("postgres://db/scores"));
    for (const char* file : {"nomnik-scores.db", "/var/lib/postgresql://x", "./postgresql://x", ""}) {
        EXPECT_FALSE(is_postgres_uri(file)) << file;
    }
}

TEST(PostgresUri, RedactsEveryPassword) {
    // The user's password runs to the last @ before the path, so "p@ss:w" is masked whole. With no
    // @, the colon precedes a port and 5432 stays.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"postgresql://nomnik:pw@db:5432/scores", "postgresql://nomnik:***@db:5432/scores"},
        {"postgresql://nomnik:p@ss:w@db/scores", "postgresql://nomnik:***@db/scores"},
        {"postgresql://nomnik@db/scores", "postgresql://nomnik@db/scores"},
        {"postgresql://db:5432/scores", "postgresql://db:5432/scores"},
        {"postgresql:///scores?host=/run/pg", "postgresql:///scores?host=/run/pg"},
        {"postgresql://nomnik@db/scores?password=pw&sslmode=require",
         "postgresql://nomnik@db/scores?password=***&sslmode=require"},
        {"postgresql://db/scores?sslmode=require&password=pw", "postgresql://db/scores?sslmode=require&password=***"},
        {"postgresql://u:a@db/s?password=b", "postgresql://u:***@db/s?password=***"},
    };
    for (const auto& [uri, redacted] : cases) EXPECT_EQ(redact_uri(uri), redacted) << uri;
}

TEST(PostgresUri, AddsAConnectTimeoutUnlessGiven) {
    const std::string defaults = "connect_timeout=2&keepalives=1&keepalives_idle=5&keepalives_interval=2&"
                                 "keepalives_count=2&tcp_user_timeout=5000";
    EXPECT_EQ(with_service_defaults("postgresql://db/s"), "postgresql://db/s?" + defaults);
    // An existing query is extended with "&", where the bare URI above needed "?".
    EXPECT_EQ(with_service_defaults("postgresql://db/s?sslmode=require"), "postgresql://db/s?sslmode=require&" + defaults);
    // A setting the URI makes itself is kept, and only that one.
    EXPECT_EQ(with_service_defaults("postgresql://db/s?connect_timeout=9&keepalives_count=7"),
              "postgresql://db/s?connect_timeout=9&keepalives_count=7&keepalives=1&keepalives_idle=5&"
              "keepalives_interval=2&tcp_user_timeout=5000");
}
