// The host's commands: their arguments, and what they do to a real SQLite file.
#include "admin_command.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sstream>

#include "replay_judge.h"
#include "rules/replay.h"
#include "scripted_player.h"
#include "sqlite_score_store.h"
#include "temp_dir.h"

namespace {

// One command line and what parse must make of it; nullopt means it must be refused.
struct ParseCase {
    std::vector<std::string> words;  // the command word first
    std::optional<AdminCommand> expected;
};

// The defaults are what parse must fill in for words left out, such as a limit of 50. An id of 0
// goes with commands that name no row by number.
AdminCommand command(std::string name, std::string db, std::size_t limit = 50, std::int64_t id = 0,
                     std::string reason = "", std::string file = "") {
    return {std::move(name), std::move(db), limit, id, std::move(reason), std::move(file), "", false};
}

// Ids of the form before games had modes, and of today's.
constexpr const char* GAME = "1800000000000-0123456789abcdef-0123456789abcdef-0123456789abcdef0123456789abcdef";
// Differs from GAME by the mode's name after the second part. Tests swap the first digit to get
// distinct ids: replacing it with 3 gives "3800000000000-...".
constexpr const char* HUNT_GAME =
    "1800000000000-0123456789abcdef-hunt-0123456789abcdef-0123456789abcdef0123456789abcdef";

// A row named by its game leaves the numeric id at 0.
AdminCommand game_command(std::string name, std::string db, std::string game) {
    AdminCommand made = command(std::move(name), std::move(db));
    made.game = std::move(game);
    return made;
}

AdminCommand rechecking_and_hiding(std::string db) {
    AdminCommand made = command("recheck", std::move(db));
    made.hide = true;
    return made;
}

struct Ran {
    int status;
    std::string out;
    std::string err;
};

// Goes the way of a real command line: parse, then run. Refused words give status 2 with the
// parser's message and run nothing, which keeps them apart from a command that ran and failed with
// 1. words must hold at least the command.
Ran run(const std::vector<std::string>& words) {
    std::string error;
    const auto parsed = AdminCommand::parse(words[0], {words.begin() + 1, words.end()}, error);
    if (!parsed) return {2, "", error};
    std::ostringstream out;
    std::ostringstream err;
    const int status = run_admin_command(*parsed, out, err);
    return {status, out.str(), err.str()};
}

// A file with three rows added without replays: row 1 is Ann with 70, row 2 Bob with 80, row 3 the
// name with markup and 60. The store of SetUp is closed before a test begins, so the commands open
// the file themselves.
class AdminCommandOnFile : public testing::Test {
protected:
    void SetUp() override {
        SqliteScoreStore store(db_);
        for (const ScoreRow& row : std::vector<ScoreRow>{{"Ann", 70}, {"Bob", 80}, {"<b>Cid</b>", 60}}) {
            store.add(row.player, row.score);
        }
    }
    // Names in the order of the top ten, Bob, Ann, Cid at the start. A new store for every call
    // makes sure the answer comes from the file as the last command left it.
    std::vector<std::string> served() const {
        std::vector<std::string> names;
        for (const ScoreRow& row : SqliteScoreStore(db_).best(10)) names.push_back(row.player);
        return names;
    }
    // Reads the moderation table directly, oldest change first, as "row hidden reason length"
    // joined by semicolons. The time is represented by its length, since its value differs from
    // run to run.
    std::string history() const {
        sqlite3* db = nullptr;
        sqlite3_open_v2(db_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT group_concat(submission_id || ' ' || hidden || ' ' || reason || ' ' || "
                           "length(changed_at), ';') FROM (SELECT * FROM moderation ORDER BY id)",
                           -1, &statement, nullptr);
        std::string text;
        // group_concat over no rows yields one row holding NULL, which stays an empty text here.
        if (sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0) != nullptr) {
            // Copied into the string now: the pointer is no longer valid once the statement is
            // finalized.
            text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        }
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return text;
    }

    // Declared before db_, whose initialiser uses it.
    TempDir dir_;
    std::string db_ = (dir_ / "scores.db").string();
};

}  // namespace

TEST(AdminCommand, ParsesEachCommandAndRefusesBadArguments) {
    // A row may be named by number or by game id: "12" fills the id and GAME the game, while
    // "a-b", "12x" and "-3" are neither. An empty "--reason=" equals no reason at all. The
    // 20-digit number is above the largest signed 64-bit value, 9223372036854775807, and must be
    // refused rather than wrapped or cut to it.
    const std::vector<ParseCase> cases{
        {{"list", "--db", "s.db"}, command("list", "s.db")},
        {{"list", "--db=s.db", "--limit", "3"}, command("list", "s.db", 3)},
        {{"hide", "--db", "s.db", "12"}, command("hide", "s.db", 50, 12)},
        {{"hide", "12", "--db", "s.db", "--reason", "forged score"}, command("hide", "s.db", 50, 12, "forged score")},
        {{"unhide", "--db", "postgresql://u@h/d", "7", "--reason="}, command("unhide", "postgresql://u@h/d", 50, 7)},
        {{"backup", "--db", "s.db", "copy.db"}, command("backup", "s.db", 50, 0, "", "copy.db")},
        {{"hide", "--db", "s.db", GAME}, game_command("hide", "s.db", GAME)},
        {{"unhide", "--db", "s.db", HUNT_GAME}, game_command("unhide", "s.db", HUNT_GAME)},
        {{"recheck", "--db", "s.db"}, command("recheck", "s.db")},
        {{"recheck", "--hide", "--db", "s.db"}, rechecking_and_hiding("s.db")},
        {{"recheck", "--db", "s.db", "3"}, std::nullopt},
        {{"hide", "--db", "s.db", "a-b"}, std::nullopt},
        {{"list"}, std::nullopt},                                          // no --db
        {{"list", "--db"}, std::nullopt},                                  // a flag without its value
        {{"list", "--db", "s.db", "--limit", "0"}, std::nullopt},          // nothing to list
        {{"list", "--db", "s.db", "--limit", "ten"}, std::nullopt},
        {{"list", "--db", "s.db", "extra"}, std::nullopt},
        {{"list", "--db", "s.db", "--reason", "x"}, std::nullopt},         // another command's flag
        {{"hide", "--db", "s.db"}, std::nullopt},                          // no id
        {{"hide", "--db", "s.db", "12", "13"}, std::nullopt},
        {{"hide", "--db", "s.db", "-3"}, std::nullopt},
        {{"hide", "--db", "s.db", "12x"}, std::nullopt},
        {{"hide", "--db", "s.db", "99999999999999999999"}, std::nullopt},  // beyond 64 bits
        {{"backup", "--db", "s.db"}, std::nullopt},                        // no target file
        {{"serve", "--db", "s.db"}, std::nullopt},
    };
    for (const ParseCase& c : cases) {
        std::string joined;
        for (const std::string& word : c.words) joined += word + ' ';
        SCOPED_TRACE(joined);
        std::string error;
        const auto parsed = AdminCommand::parse(c.words[0], {c.words.begin() + 1, c.words.end()}, error);
        EXPECT_EQ(parsed, c.expected);
        // A message and a refusal go together: an accepted line must leave error empty, a refused
        // one must fill it.
        EXPECT_EQ(error.empty(), c.expected.has_value()) << error;
    }
    for (const char* word : {"list", "hide", "unhide", "backup"}) EXPECT_TRUE(AdminCommand::names_command(word));
    for (const char* word : {"--db", "--port", "serve", ""}) EXPECT_FALSE(AdminCommand::names_command(word));
}

TEST_F(AdminCommandOnFile, ListShowsIdsNewestFirstUpToTheLimit) {
    const Ran all = run({"list", "--db", db_});
    ASSERT_EQ(all.status, 0) << all.err;
    std::istringstream lines(all.out);
    std::string header;
    std::getline(lines, header);
    EXPECT_EQ(header.rfind("ID", 0), 0u) << header;
    std::vector<std::string> rows;
    for (std::string line; std::getline(lines, line);) rows.push_back(line);
    ASSERT_EQ(rows.size(), 3u) << all.out;
    const std::vector<std::pair<std::string, std::string>> expected{{"3", "<b>Cid</b>"}, {"2", "Bob"}, {"1", "Ann"}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The id is the first column, so it ends at the first space.
        EXPECT_EQ(rows[i].substr(0, rows[i].find(' ')), expected[i].first) << rows[i];
        // The name is the last column and is compared from the end of the line, which also shows
        // that it is printed as stored, markup included.
        EXPECT_EQ(rows[i].substr(rows[i].size() - expected[i].second.size()), expected[i].second) << rows[i];
        // Kept without a replay: on no board of a checking service.
        EXPECT_NE(rows[i].find("unlisted"), std::string::npos) << rows[i];
    }
    const Ran one = run({"list", "--db", db_, "--limit", "1"});
    // Two line ends: the header and one row. The limit does not count the header.
    EXPECT_EQ(std::count(one.out.begin(), one.out.end(), '\n'), 2) << one.out;
}

TEST_F(AdminCommandOnFile, HideAndUnhideChangeTheTopTenAndKeepTheirHistory) {
    struct Step {
        std::vector<std::string> words;
        int status;
        std::string out;
        std::vector<std::string> served;
    };
    // The steps build on one another, so their order matters. Hiding a hidden row or unhiding a
    // visible one succeeds with status 0 and says so; row 4 does not exist, which gives status 1
    // and no output. After the last step Bob is back in first place with his 80.
    const std::vector<Step> steps{
        {{"hide", "--db", db_, "2", "--reason", "forged"}, 0, "row 2 hidden\n", {"Ann", "<b>Cid</b>"}},
        {{"hide", "--db", db_, "2"}, 0, "row 2 was already hidden\n", {"Ann", "<b>Cid</b>"}},
        {{"unhide", "--db", db_, "1"}, 0, "row 1 was not hidden\n", {"Ann", "<b>Cid</b>"}},
        {{"hide", "--db", db_, "4"}, 1, "", {"Ann", "<b>Cid</b>"}},
        {{"unhide", "--db", db_, "2", "--reason", "checked: real"}, 0, "row 2 shown again\n", {"Bob", "Ann", "<b>Cid</b>"}},
    };
    for (const Step& step : steps) {
        // words[3] is the row's id in every step.
        SCOPED_TRACE(step.words[0] + " " + step.words[3]);
        const Ran outcome = run(step.words);
        EXPECT_EQ(outcome.status, step.status) << outcome.err;
        EXPECT_EQ(outcome.out, step.out);
        EXPECT_EQ(served(), step.served);
    }
    // Row 2 was shown again by the last step, so no line of the list may still say hidden.
    EXPECT_EQ(run({"list", "--db", db_}).out.find("hidden"), std::string::npos);
    // Only changes are recorded, each with its reason and time; the rows are all still there.
    EXPECT_EQ(history(), "2 1 forged 24;2 0 checked: real 24");
    EXPECT_EQ(SqliteScoreStore(db_).newest(10).size(), 3u);
}

TEST_F(AdminCommandOnFile, MissingFilesFailWithoutCreatingOne) {
    const std::string missing = (dir_ / "typo.db").string();
    // SQLite can create a file that is not there when it opens it, so a mistyped path could pass
    // as an empty database. Each command has to stop with an error before that; the checks after
    // the loop look for a file left behind under either name.
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"list", "--db", missing}, {"hide", "--db", missing, "1"},
          {"backup", "--db", missing, (dir_ / "copy.db").string()}}) {
        const Ran outcome = run(words);
        EXPECT_EQ(outcome.status, 1) << words[0];
        EXPECT_NE(outcome.err.find("no database at"), std::string::npos) << outcome.err;
    }
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "copy.db"));
}

TEST_F(AdminCommandOnFile, BackupIsAWholeSingleFileCopy) {
    const std::string copy = (dir_ / "backups" / "copy.db").string();
    std::filesystem::create_directories(dir_ / "backups");
    // A file already at the target must give way to the new backup, even one that is no database.
    dir_.write("backups/copy.db", "an older backup, replaced");
    // A serving store keeps its latest rows in the WAL: the copy must hold them, in one file.
    SqliteScoreStore serving(db_);
    // serving stays open to the end of the test: closing the last connection would normally move
    // the WAL's rows into the main file and remove the WAL.
    serving.add("Dan", 90);
    // Makes sure the test means something: with an empty WAL, a plain copy of the main file would
    // hold Dan as well.
    ASSERT_GT(std::filesystem::file_size(db_ + "-wal"), 0u);
    const Ran outcome = run({"backup", "--db", db_, copy});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    // Looked for before the copy is opened below, because a store opened on it may create a WAL of
    // its own.
    EXPECT_FALSE(std::filesystem::exists(copy + "-wal"));
    EXPECT_FALSE(std::filesystem::exists(copy + ".partial"));
    EXPECT_EQ(SqliteScoreStore(copy).best(10), serving.best(10));
    // The three rows of SetUp and Dan.
    EXPECT_EQ(serving.best(10).size(), 4u);

    // The target's folder must exist already: backup does not create it.
    const Ran into_missing_folder = run({"backup", "--db", db_, (dir_ / "nowhere" / "copy.db").string()});
    EXPECT_EQ(into_missing_folder.status, 1);
    const Ran postgres = run({"backup", "--db", "postgresql://nomnik@127.0.0.1:1/nomnik", copy});
    EXPECT_EQ(postgres.status, 1);
    // The message points to PostgreSQL's own tool, so the refusal is about the kind of database
    // and not about a failed connection.
    EXPECT_NE(postgres.err.find("pg_dump"), std::string::npos) << postgres.err;
}

namespace {

// Rows with kept replays, as a checking service stores them: two honest classic games, one of
// them with its claimed score since edited in the database, and an honest hunt game.
class AdminCommandOnReplays : public testing::Test {
protected:
    void SetUp() override {
        SqliteScoreStore store(db_);
        // The seeds match the row ids, as the rows are added in this order to an empty file: 1 and
        // 2 are classic, 3 is hunt.
        for (std::uint64_t seed : {1, 2, 3}) {
            const GameMode mode = seed == 3 ? GameMode::Hunt : GameMode::Classic;
            const ScriptedGame game = play_scripted(shipped_level(), seed, seed + 7, ReplayJudge::MAX_TICKS, 30, mode);
            NewRow row;
            row.player = "P" + std::to_string(seed);
            // Score, ticks and replay text come from the same played game, so the row is honest
            // when stored.
            row.score = game.replay.score;
            row.verified = true;
            row.level = shipped_level_id();
            row.mode = mode_name(mode);
            row.ticks = game.replay.ticks;
            // Gives each row its own game id: the leading 1 becomes the seed, so row 2 gets
            // "2800000000000-...".
            row.game = std::string(mode == GameMode::Hunt ? HUNT_GAME : GAME).replace(0, 1, std::to_string(seed));
            row.replay = replay_text(game.replay);
            ASSERT_EQ(store.add(row), Added::stored);
        }
        sqlite3* db = nullptr;
        sqlite3_open(db_.c_str(), &db);
        // Goes round the store on a connection of its own, as a hand edit would: row 2 now claims
        // one point more than its replay earns, while the replay stays as it was.
        sqlite3_exec(db, "UPDATE submissions SET score = score + 1 WHERE id = 2", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }

    TempDir dir_;
    std::string db_ = (dir_ / "scores.db").string();
};

TEST_F(AdminCommandOnReplays, RecheckNamesTheRowsThatNoLongerEarnTheirScoreAndHidesThemWhenTold) {
    const Ran report = run({"recheck", "--db", db_});
    // Finding a bad row still counts as success: status 0 says that the check itself ran through.
    ASSERT_EQ(report.status, 0) << report.err;
    EXPECT_EQ(report.out.find("row 1"), std::string::npos) << report.out;
    // rfind from position 0 matches only at the very start, so the report has to open with row 2.
    EXPECT_EQ(report.out.rfind("row 2: ", 0), 0u) << report.out;
    EXPECT_EQ(report.out.find("row 3"), std::string::npos) << report.out;
    EXPECT_NE(report.out.find("checked 3 replays; 1 no longer earn their score"), std::string::npos) << report.out;
    EXPECT_FALSE(SqliteScoreStore(db_).newest(1).front().hidden);

    const Ran hiding = run({"recheck", "--db", db_, "--hide"});
    ASSERT_EQ(hiding.status, 0) << hiding.err;
    EXPECT_NE(hiding.out.find("; hidden"), std::string::npos) << hiding.out;
    // Newest first: rows[0] is row 3, rows[1] is row 2 and rows[2] is row 1. Only the edited one
    // may be hidden.
    const auto rows = SqliteScoreStore(db_).newest(3);
    EXPECT_FALSE(rows[0].hidden);
    EXPECT_TRUE(rows[1].hidden);
    EXPECT_FALSE(rows[2].hidden);
}

// A hunt replay on a row that says classic (edited in the database) would rank on the wrong board.
TEST_F(AdminCommandOnReplays, RecheckNamesAReplayOfAnotherModeThanItsRow) {
    sqlite3* db = nullptr;
    sqlite3_open(db_.c_str(), &db);
    // Only the mode changes. The score still equals what the replay earns, so comparing scores
    // alone would let the row pass.
    sqlite3_exec(db, "UPDATE submissions SET mode = 'classic' WHERE id = 3", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    const Ran report = run({"recheck", "--db", db_});
    ASSERT_EQ(report.status, 0) << report.err;
    EXPECT_NE(report.out.find("row 3: the replay is played in hunt, the row says classic"), std::string::npos)
        << report.out;
}

TEST_F(AdminCommandOnReplays, HideTakesAGameIdAndListShowsWhatAModeratorNeeds) {
    // The game id SetUp gave to row 1.
    const std::string game = std::string(GAME).replace(0, 1, "1");
    const Ran hidden = run({"hide", "--db", db_, game, "--reason", "cheat"});
    EXPECT_EQ(hidden.status, 0) << hidden.err;
    EXPECT_EQ(hidden.out, "row 1 hidden\n");
    // No row has a game id that begins with 9, so the command fails.
    EXPECT_EQ(run({"hide", "--db", db_, std::string(GAME).replace(0, 1, "9")}).status, 1);
    // Taken before row 3 is hidden on the next line, with row 1 hidden already, so the checks on
    // the state column look at one output that holds both kinds of row.
    const Ran list = run({"list", "--db", db_});
    EXPECT_EQ(run({"hide", "--db", db_, std::string(HUNT_GAME).replace(0, 1, "3")}).out, "row 3 hidden\n");
    for (const char* column : {"ID", "ARRIVED", "SCORE", "TICKS", "LEVEL", "MODE", "VERIFIED", "STATE", "CLIENT", "NAME"}) {
        EXPECT_NE(list.out.find(column), std::string::npos) << column;
    }
    EXPECT_NE(list.out.find(shipped_level_id()), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("hidden"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("listed"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find(" hunt "), std::string::npos) << list.out;
    EXPECT_NE(list.out.find(" classic "), std::string::npos) << list.out;
}

}  // namespace
