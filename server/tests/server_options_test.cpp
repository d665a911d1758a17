#include "server_options.h"

#include <gtest/gtest.h>

TEST(ServerOptions, DefaultsWithoutArguments) {
    std::string error;
    const auto options = ServerOptions::parse({}, error);
    ASSERT_TRUE(options);
    EXPECT_EQ(options->host, "127.0.0.1");
    EXPECT_EQ(options->port, 8080);
    EXPECT_EQ(options->db, "nomnik-scores.db");
    EXPECT_EQ(options->limit, 10u);
    EXPECT_EQ(options->threads, 8u);
    EXPECT_FALSE(options->help);
}

TEST(ServerOptions, ReadsBothFlagForms) {
    std::string error;
    const auto options = ServerOptions::parse(
        {"--host", "0.0.0.0", "--port=0", "--db", "/var/lib/nomnik/scores.db", "--limit=25", "--threads", "2", "--help"},
        error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->host, "0.0.0.0");
    EXPECT_EQ(options->port, 0);
    EXPECT_EQ(options->db, "/var/lib/nomnik/scores.db");
    EXPECT_EQ(options->limit, 25u);
    EXPECT_EQ(options->threads, 2u);
    EXPECT_TRUE(options->help);
}

TEST(ServerOptions, RefusesBadFlagsAndValues) {
    const std::vector<std::vector<std::string>> cases{
        {"--verbose"}, {"--port"},          {"--port", "65536"}, {"--port", "-1"}, {"--port", "80x"},
        {"--limit=0"}, {"--threads", "0"},  {"--threads=257"},   {"--db="},        {"--host", ""},
    };
    for (const auto& arguments : cases) {
        std::string error;
        EXPECT_FALSE(ServerOptions::parse(arguments, error)) << arguments.front();
        EXPECT_FALSE(error.empty()) << arguments.front();
    }
}
