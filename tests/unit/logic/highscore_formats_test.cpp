/*
 * Checks the conversions between score rows and text: the local backup, the service's score list,
 * and a submission with its reply. The backup tests read one line per row and mostly write rows
 * first to read them back. Bad input is met in two ways: a backup line or a list element with a
 * wrong value is skipped and the rest is kept, while a reply of the wrong shape throws. The number
 * passed with the rows or the reply is the most rows to take.
 */
#include "logic/highscore_formats.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using Rows = std::vector<ScoreEntry>;

TEST(BackupText, ReadsNameAndScorePerLine) {
    EXPECT_EQ(parse_backup_text("Ann 70\nBob 50\n"), (Rows{{"Ann", 70}, {"Bob", 50}}));
    EXPECT_EQ(parse_backup_text(""), Rows{});
}

TEST(BackupText, LinesEndAtLineFeedCarriageReturnOrBoth) {
    // A carriage return with a line feed after it is one line end, and the last line needs none.
    EXPECT_EQ(parse_backup_text("A 1\r\nB 2\rC 3\nD 4"), (Rows{{"A", 1}, {"B", 2}, {"C", 3}, {"D", 4}}));
}

TEST(BackupText, ScoreIsAnOptionalSignThenDigits) {
    struct Case {
        const char* line;
        std::optional<long long> score;
    };
    // An empty score means that the line gives no row. The twenty nines do not fit a long long,
    // and such a score drops the line instead of being clamped. A lone "9" has no blank before it
    // and so is not a score with an empty name.
    const Case cases[] = {
        {"X 20", 20},   {"X +20", 20},   {"X -5", -5},         {"X 007", 7},
        {"X x7", {}},   {"X 7x", {}},    {"X 1.5", {}},        {"X +", {}},
        {"X -", {}},    {"X +-1", {}},   {"X 1_000", {}},      {"X 99999999999999999999", {}},
        {"X", {}},      {"9", {}},       {"\t X \t 9 \v", 9},
    };
    for (const auto& c : cases) {
        const Rows rows = parse_backup_text(c.line);
        if (c.score) {
            EXPECT_EQ(rows, (Rows{{"X", *c.score}})) << c.line;
        } else {
            EXPECT_EQ(rows, Rows{}) << c.line;
        }
    }
}

// Whatever a name holds, its line reads back as the same row. Only blanks around a name
// are lost, as they always were: a line such as "Ann  70" has always read as "Ann".
TEST(BackupText, EveryRowWrittenReadsBack) {
    const Rows rows = {{"Jo Do", 718}, {"", 718},   {"a  b c", -1},  {"x 5", 7},
                       {"7", 7},       {"-", 0},    {"Жанна Ли", 3}, {"   ", 2}};
    for (const ScoreEntry& row : rows) {
        // A name of blanks only is the one row expected to change: it comes back empty.
        const ScoreEntry expected{row.name == "   " ? "" : row.name, row.score};
        EXPECT_EQ(parse_backup_text(backup_text({row}, 10)), Rows{expected}) << '"' << row.name << '"';
    }
    // Written together, the eight rows stay under the limit of 10, and none may be lost or split.
    EXPECT_EQ(parse_backup_text(backup_text(rows, 10)).size(), rows.size());
}

TEST(BackupText, TheNameIsAllBeforeTheLastBlank) {
    struct Case {
        const char* line;
        Rows rows;
    };
    // Blanks at the ends are dropped but those inside a name stay, so " Jo  Do  7 " keeps both
    // blanks between Jo and Do. When the last word is no number, as in "Jo 5 x", an earlier number
    // is not used instead.
    const Case cases[] = {
        {"Jo Do 30", {{"Jo Do", 30}}},  {" 718", {{"", 718}}},      {"\t5", {{"", 5}}},
        {"  Ann   70  ", {{"Ann", 70}}}, {" Jo  Do  7 ", {{"Jo  Do", 7}}}, {"Jo Do x7", {}},
        {"Jo 5 x", {}},                 {"   ", {}},                 {"70", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_backup_text(c.line), c.rows) << c.line;
}

TEST(BackupText, WritesTheFirstRowsOneLineEach) {
    // The limit of 3 leaves out the fourth row. An empty name still writes its blank, and that
    // blank is what lets " 5" read back as a row.
    EXPECT_EQ(backup_text({{"Ann", 70}, {"", 5}, {"Jo Do", -3}, {"Cut", 1}}, 3), "Ann 70\n 5\nJo Do -3\n");
    EXPECT_EQ(backup_text({}, 10), "");
}

// A name must never add a line of its own, nor hide a tab in the file.
TEST(BackupText, ControlCharactersOfANameBecomeSpaces) {
    // \xc2\x85 is a single control character in UTF-8, so its two bytes become one space; with the
    // space for \x7f that makes two before the e. The literal is split there so that the e is not
    // taken into the hex escape.
    EXPECT_EQ(backup_text({{"a\nb\tc\rd\x7f\xc2\x85" "e\x01", 1}}, 10), "a b c d  e  1\n");
    EXPECT_EQ(backup_text({{"Жанна", 2}}, 10), "Жанна 2\n");
    // Left as it is, this name would spread over three lines and read back as the rows "y" with 5
    // and "z" with 9.
    EXPECT_EQ(parse_backup_text(backup_text({{"x\ny 5\nz", 9}}, 10)), (Rows{{"x y 5 z", 9}}));
}

TEST(ScoresReply, TakesTheFirstRowsInTheServicesOrder) {
    std::string body = R"({"scores": [)";
    // The scores rise from 1 to 12, so sorting by the highest score would put P12 first and fail;
    // the first ten are expected just as sent.
    for (int i = 1; i <= 12; ++i) {
        if (i > 1) body += ",";
        body += R"({"player": "P)" + std::to_string(i) + R"(", "score": )" + std::to_string(i) + "}";
    }
    body += "]}";
    Rows expected;
    for (int i = 1; i <= 10; ++i) expected.push_back({"P" + std::to_string(i), i});
    EXPECT_EQ(parse_scores_reply(body, 10), expected);
}

TEST(ScoresReply, MissingMembersTakeTheirDefaults) {
    // A missing player becomes "---" and a missing score 0, so even an empty object gives a row.
    EXPECT_EQ(parse_scores_reply(R"({"scores": [{"score": 5}, {"player": "Ann"}, {}]})", 10),
              (Rows{{"---", 5}, {"Ann", 0}, {"---", 0}}));
    EXPECT_EQ(parse_scores_reply(R"({})", 10), Rows{});
    EXPECT_EQ(parse_scores_reply(R"({"scores": []})", 10), Rows{});
}

TEST(ScoresReply, ElementsWithAWrongPlayerOrScoreAreSkipped) {
    // Here the members are present but of the wrong type, so no default is used.
    // 18446744073709551615 is 2^64 - 1, too large for a signed 64-bit score.
    const char* body = R"({"scores": [
        {"player": 1, "score": 1}, {"player": null, "score": 1}, {"player": ["A"], "score": 1},
        {"player": "A", "score": 1.5}, {"player": "A", "score": "5"}, {"player": "A", "score": true},
        {"player": "A", "score": null}, {"player": "A", "score": 18446744073709551615},
        {"player": "Ok", "score": -2}]})";
    EXPECT_EQ(parse_scores_reply(body, 10), (Rows{{"Ok", -2}}));
}

// The id goes into the replay's URL: only a whole number is taken, and the row stays without one.
TEST(ScoresReply, ARowKeepsItsIdWhenItIsAWholeNumber) {
    // Ids are kept as text, and 0 counts as one. A negative, fractional, null or string id is
    // dropped without costing the row.
    const char* body = R"({"scores": [
        {"player": "A", "score": 1, "id": 12}, {"player": "B", "score": 1, "id": 0},
        {"player": "C", "score": 1, "id": -3}, {"player": "D", "score": 1, "id": "../7"}, {"player": "E", "score": 1, "id": 1.5},
        {"player": "F", "score": 1, "id": null}, {"player": "G", "score": 1}]})";
    EXPECT_EQ(parse_scores_reply(body, 10),
              (Rows{{"A", 1, "12"}, {"B", 1, "0"}, {"C", 1}, {"D", 1}, {"E", 1}, {"F", 1}, {"G", 1}}));
}

TEST(ScoresReply, ReplyOfTheWrongShapeFails) {
    // An element that is not an object fails the whole reply, even after a good row as in the last
    // body; a wrong member inside an object only skips that element.
    for (const char* body : {"not json", "", "[1, 2]", "\"scores\"", "null", R"({"scores": {}})",
                             R"({"scores": null})", R"({"scores": "x"})", R"({"scores": [1]})",
                             R"({"scores": [{"player": "A", "score": 1}, []]})"}) {
        EXPECT_ANY_THROW(parse_scores_reply(body, 10)) << body;
    }
}

TEST(Submission, BodyNamesThePlayerName) {
    // Compared as exact text: name before score and no spaces. An empty name and a negative score
    // are sent as they are.
    EXPECT_EQ(submission_body("Zed", 50), R"({"name":"Zed","score":50})");
    EXPECT_EQ(submission_body("", -1), R"({"name":"","score":-1})");
}

TEST(Submission, AcceptedOnlyWhenSuccessIsPresentAndTrue) {
    // Any value that is not empty, zero, false or null counts as true, so [0] is accepted for
    // having an element, whatever that element is.
    for (const char* body : {R"({"success": true})", R"({"success": 1})", R"({"success": "yes"})",
                             R"({"success": [0]})", R"({"success": {"a": 1}})"}) {
        EXPECT_TRUE(submission_accepted(body)) << body;
    }
    for (const char* body : {R"({"success": false})", R"({"success": 0})", R"({"success": 0.0})",
                             R"({"success": ""})", R"({"success": []})", R"({"success": {}})",
                             R"({"success": null})", R"({})"}) {
        EXPECT_FALSE(submission_accepted(body)) << body;
    }
    // A reply that is not a JSON object throws instead of counting as a refusal; a bare true is
    // valid JSON but has no success member to look at.
    for (const char* body : {"ok", "[true]", "true"}) EXPECT_ANY_THROW(submission_accepted(body)) << body;
}

}  // namespace
