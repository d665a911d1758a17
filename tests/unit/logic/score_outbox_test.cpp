/*
 * Tests the outbox, the list of scores that wait to reach the service, along with its text form of
 * one JSON object per line. Rows get an id when added, are pending until removed or marked as
 * kept, and oldest_pending gives the next one to send. Kept rows stay in the outbox but are not
 * offered for sending. The last tests cover the size bound and how the outbox is matched with the
 * service's list and a score table.
 */
#include "logic/score_outbox.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using Rows = std::vector<ScoreEntry>;

std::vector<std::uint64_t> ids(const ScoreOutbox& outbox) {
    std::vector<std::uint64_t> result;
    for (const auto& entry : outbox.entries()) result.push_back(entry.id);
    return result;
}

// What a crash or a stranger may leave in the file: only whole entries are taken.
TEST(ScoreOutboxFile, OnlyWholeEntriesAreRead) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<OutboxEntry> entries;
    };
    const OutboxEntry ann{1, {"Ann", 50}, false, "", ""};
    const OutboxEntry bob{2, {"Bob", 7}, true, "", ""};
    const std::string ann_line = R"({"id":1,"name":"Ann","score":50})";
    const std::string bob_line = R"({"id":2,"kept":true,"name":"Bob","score":7})";
    // A bad line costs only itself, and the lines around it are still read. A wrong id, name or
    // score drops the entry, while a wrong kept, replay, level or mode only falls back to its
    // default, so the score survives.
    const Case cases[] = {
        {"empty", "", {}},
        {"two entries", ann_line + "\n" + bob_line + "\n", {ann, bob}},
        {"torn last line", ann_line + "\n" + R"({"id":2,"name":"Bo)", {ann}},
        {"last line without its line feed", ann_line + "\n" + bob_line, {ann, bob}},
        {"carriage returns", ann_line + "\r\n" + bob_line + "\r\n", {ann, bob}},
        {"garbage between", ann_line + "\nnot json\n[1]\n\n" + bob_line + "\n", {ann, bob}},
        {"no id", R"({"name":"Ann","score":50})", {}},
        {"negative id", R"({"id":-1,"name":"Ann","score":50})", {}},
        {"score not an integer", R"({"id":1,"name":"Ann","score":5.5})", {}},
        {"name not text", R"({"id":1,"name":7,"score":5})", {}},
        {"kept not a boolean counts as pending", R"({"id":1,"kept":1,"name":"Ann","score":50})", {ann}},
        {"with its replay's file", R"({"id":1,"name":"Ann","replay":"0123456789abcdef.replay","score":50})",
         {{1, {"Ann", 50}, false, "0123456789abcdef.replay", ""}}},
        // Only names the game makes: a line cannot point the upload at another file.
        {"replay outside the folder", R"({"id":1,"name":"Ann","replay":"../../.ssh/id_rsa","score":50})", {ann}},
        {"replay name in capitals", R"({"id":1,"name":"Ann","replay":"0123456789ABCDEF.replay","score":50})", {ann}},
        {"replay not text", R"({"id":1,"name":"Ann","replay":7,"score":50})", {ann}},
        {"with its level", R"({"id":1,"level":"0123456789abcdef","name":"Ann","score":50})",
         {{1, {"Ann", 50}, false, "", "0123456789abcdef"}}},
        // A level names a backup file: only an id is taken.
        {"level outside the folder", R"({"id":1,"level":"/../../x","name":"Ann","score":50})", {ann}},
        {"level not text", R"({"id":1,"level":5,"name":"Ann","score":50})", {ann}},
        {"with its mode", R"({"id":1,"mode":"hunt","name":"Ann","score":50})",
         {{1, {"Ann", 50}, false, "", "", GameMode::Hunt}}},
        // A mode this build does not know is Classic's board, as rows from before modes.
        {"unknown mode", R"({"id":1,"mode":"race","name":"Ann","score":50})", {ann}},
        {"mode not text", R"({"id":1,"mode":1,"name":"Ann","score":50})", {ann}},
    };
    for (const auto& c : cases) EXPECT_EQ(ScoreOutbox::parse(c.text).entries(), c.entries) << c.what;
}

TEST(ScoreOutboxFile, WhatIsWrittenReadsBackTheSame) {
    ScoreOutbox outbox;
    // Line feeds and quotes in a name must be escaped, since a raw line feed would split the entry
    // over two lines.
    for (const ScoreEntry& row : Rows{{"Ann", 50}, {"a\nb \"q\"", -3}, {"", 0}, {"日本", 9}}) outbox.add(row);
    outbox.add({"Bob", 4}, replay_file_name("a game"));
    outbox.add({"Cid", 3}, "", "0123456789abcdef");
    outbox.add({"Dee", 2}, "", "0123456789abcdef", GameMode::Hunt);
    // Marks the row with the line feed, so the kept flag makes the round trip too.
    outbox.keep(2);
    EXPECT_EQ(outbox.text().find(R"("mode":"classic")"), std::string::npos);  // Classic rows read as before
    EXPECT_EQ(ScoreOutbox::parse(outbox.text()).entries(), outbox.entries());
}

// One name per replay text, always the same, and always one the outbox reads back.
TEST(ScoreOutboxFile, ReplayFileNamesAreAHashOfTheText) {
    const std::string a = replay_file_name("nomnik-replay 1\nseed 1\n");
    EXPECT_EQ(a, replay_file_name("nomnik-replay 1\nseed 1\n"));
    EXPECT_NE(a, replay_file_name("nomnik-replay 1\nseed 2\n"));
    // A fixed value pins the hash itself: another hash would still give well-formed names but fail
    // here.
    EXPECT_EQ(replay_file_name(""), "cbf29ce484222325.replay");
    for (const std::string& name : {a, replay_file_name("")}) EXPECT_TRUE(is_replay_file_name(name)) << name;
    // The last name has the right length, with a slash in place of the first digit; the one before
    // it is a digit short.
    for (const char* name : {"", ".replay", "0123456789abcdef.replay2", "0123456789abcde.replay", "/123456789abcdef.replay"}) {
        EXPECT_FALSE(is_replay_file_name(name)) << name;
    }
}

TEST(ScoreOutbox, NewRowsGetFreshIdsAfterTheHighestHeld) {
    ScoreOutbox outbox = ScoreOutbox::parse(R"({"id":7,"name":"Old","score":1})");
    outbox.add({"Ann", 50});
    // The new row got 8, one above the highest held. Once it is gone the highest is 7 again, so
    // Bob gets 8 as well: an id names a row only while that row is held.
    outbox.remove(8);
    outbox.add({"Bob", 5});
    EXPECT_THAT(ids(outbox), testing::ElementsAre(7, 8));
}

// A second acknowledgement of one row, or one for a row the list already showed, changes nothing.
TEST(ScoreOutbox, ASecondAcknowledgementFindsNothing) {
    ScoreOutbox outbox;
    outbox.add({"Ann", 50});
    outbox.add({"Ann", 50});
    EXPECT_TRUE(outbox.remove(1));
    EXPECT_FALSE(outbox.remove(1));
    EXPECT_FALSE(outbox.keep(1));
    // Asserted because oldest_pending() is dereferenced next and would be empty if both rows had
    // gone.
    ASSERT_EQ(outbox.entries().size(), 1u);
    EXPECT_EQ(outbox.oldest_pending()->id, 2u);
}

TEST(ScoreOutbox, TheOldestPendingRowComesFirstAndKeptRowsAreSkipped) {
    ScoreOutbox outbox;
    for (const char* name : {"A", "B", "C"}) outbox.add({name, 1});
    outbox.keep(1);
    EXPECT_EQ(outbox.oldest_pending()->row.name, "B");
    // The argument is an id to look beyond, not to start at: after 2 comes C with id 3, and after
    // 3 there is nothing.
    EXPECT_EQ(outbox.oldest_pending(2)->row.name, "C");
    EXPECT_FALSE(outbox.oldest_pending(3));
}

TEST(ScoreOutbox, OverTheBoundKeptRowsGoFirstThenTheOldestPending) {
    ScoreOutbox outbox;
    // Fills the outbox to its bound with ids from 1 up. add returns the pending rows it had to
    // drop, so an empty result means that none was lost.
    for (std::size_t i = 0; i < ScoreOutbox::MAX_ENTRIES; ++i) EXPECT_TRUE(outbox.add({"P", 1}).empty());
    outbox.keep(50);
    // The kept row 50 is dropped although 1 is older, and it is not reported in the result.
    EXPECT_TRUE(outbox.add({"New", 2}).empty());
    EXPECT_EQ(outbox.entries().size(), ScoreOutbox::MAX_ENTRIES);
    EXPECT_FALSE(outbox.keep(50));  // the kept row made room

    // With no kept row left, the oldest pending one, id 1, is dropped and returned to the caller.
    const auto dropped = outbox.add({"Newer", 3});
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped.front().id, 1u);
    EXPECT_EQ(outbox.entries().size(), ScoreOutbox::MAX_ENTRIES);
    EXPECT_EQ(outbox.entries().back().row, (ScoreEntry{"Newer", 3}));
}

// The service's list shows a row: it has arrived, acknowledged or not. Each listed row
// answers for one entry, so a second equal result still waits.
TEST(ScoreOutbox, RowsTheListShowsLeaveTheOutbox) {
    ScoreOutbox outbox;
    outbox.add({"Ann", 50});
    outbox.add({"Ann", 50});
    outbox.add({"a\tb", 5});
    outbox.add({"Bob", 9});
    outbox.keep(4);
    // Ann is listed once, so id 1 goes and id 2 waits. "a b" answers for "a\tb", because names are
    // compared with control characters shown as spaces. Bob is listed too, but his row is kept and
    // stays, and Eve matches nothing.
    outbox.drop_listed({{"Ann", 50}, {"a b", 5}, {"Bob", 9}, {"Eve", 1}});
    EXPECT_THAT(ids(outbox), testing::ElementsAre(2, 4));
}

TEST(ScoreOutbox, RowsAreAddedToATableThatDoesNotHoldThem) {
    ScoreOutbox outbox;
    outbox.add({"Ann", 50});
    outbox.add({"Jo\nDo", 5});
    outbox.add({"Kim", 3});
    outbox.keep(3);
    const Rows table{{"Zed", 90}, {"Jo Do", 5}};
    // "Jo Do" already stands for the row with the line feed, so only Ann is added. Added rows go
    // at the end without sorting: Ann's 50 follows a 5.
    EXPECT_EQ(with_outbox_rows(table, outbox, false), (Rows{{"Zed", 90}, {"Jo Do", 5}, {"Ann", 50}}));
    // The last argument decides whether kept rows are added too, here Kim.
    EXPECT_EQ(with_outbox_rows(table, outbox, true), (Rows{{"Zed", 90}, {"Jo Do", 5}, {"Ann", 50}, {"Kim", 3}}));
    // A row that is added keeps its name as entered, with the line feed; the spaced form serves
    // only for matching.
    EXPECT_EQ(with_outbox_rows({{"Ann", 50}}, outbox, false), (Rows{{"Ann", 50}, {"Jo\nDo", 5}}));
}

}  // namespace
