/*
 * Checks parse_submission from both sides: bodies it must refuse, each with its exact error, and
 * bodies it must accept, with the name and score that come out. Whether the result holds a
 * submission tells the two apart.
 */
#include "submission.h"

#include <gtest/gtest.h>

#include <limits>

#include "submission_cases.h"

TEST(Submission, RefusesEveryBadBodyWithItsReason) {
    for (const BadBody& bad : bad_bodies()) {
        const SubmissionParse parse = parse_submission(bad.body);
        EXPECT_FALSE(parse.submission.has_value()) << bad.label;
        EXPECT_EQ(parse.error, bad.error) << bad.label;
    }
}

TEST(Submission, AcceptsNamesAndScoresAtTheirLimits) {
    struct Good {
        std::string body;
        std::string name;
        std::int64_t score;
    };
    const std::vector<Good> cases{
        {R"({"name":"Ann","score":70})", "Ann", 70},
        // Spaces around a name are dropped, those inside kept.
        {R"({"name":" Jo Do ","score":-3})", "Jo Do", -3},
        {R"({"name":"\u3000Ann\u2003","score":0})", "Ann", 0},
        {R"({"name":")" + repeated("я", 64) + R"(","score":1})", repeated("я", 64), 1},
        {R"({"name":")" + repeated("🍒", 64) + R"(","score":1})", repeated("🍒", 64), 1},
        {R"({"name":"\u00e9\u00a0","score":1})", "é", 1},
        {R"({"name":"Ann","score":9223372036854775807})", "Ann", std::numeric_limits<std::int64_t>::max()},
        {R"({"name":"Ann","score":-9223372036854775808})", "Ann", std::numeric_limits<std::int64_t>::min()},
        {R"({"score":5,"extra":[1,2],"name":"Ann"})", "Ann", 5},
        {R"({"name":"Ann","score":-0})", "Ann", 0},
    };
    for (const Good& good : cases) {
        const SubmissionParse parse = parse_submission(good.body);
        // Must stop on failure, since the lines below dereference the submission.
        ASSERT_TRUE(parse.submission.has_value()) << good.body << ": " << parse.error;
        EXPECT_EQ(parse.submission->name, good.name) << good.body;
        EXPECT_EQ(parse.submission->score, good.score) << good.body;
    }
}
