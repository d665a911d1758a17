// Submissions as the shipped service checks them: a game it issued, played on that game's seed
// and level, no faster than it could be played, before its deadline, once, with a replay that
// earns its score. Each cheat of the table is refused and stores nothing.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <openssl/hmac.h>

#include <atomic>
#include <cctype>
#include <string>
#include <vector>

#include "game_keys.h"
#include "replay_judge.h"
#include "rules/level_id.h"
#include "rules/level_text.h"
#include "rules/replay.h"
#include "scripted_player.h"
#include "server_in_thread.h"
#include "sqlite_score_store.h"
#include "submission.h"
#include "temp_dir.h"

namespace {

using nlohmann::json;

// The shipped level with one more open cell in its top row.
FieldGrid variant(int open_col) {
    // The assignment makes a grid of the test's own, so the shipped level stays as it is. The
    // chosen column must not be open already, or the variant would equal the shipped level and
    // share its id.
    FieldGrid level = shipped_level();
    level.back()[open_col] = 0;
    return level;
}

// A level the service accepts through --level, and one it does not (or no longer does).
const FieldGrid EXTRA_LEVEL = variant(5);
// Differs from EXTRA_LEVEL by one column and is never handed to the fixture's judge, so a refusal
// of it shows that levels are matched exactly and not by likeness.
const FieldGrid FOREIGN_LEVEL = variant(6);

// A whole number of seconds, so dividing by 1000 loses nothing: a game issued now expires at
// 1,800,000,000 + 600 = 1,800,000,600 seconds.
constexpr std::int64_t START_MS = 1'800'000'000'000;
// Games that are meant to be accepted must fit in it: at 60 ticks a second, 600 seconds hold
// 36,000 ticks, counted over all waits since the game was issued.
constexpr std::chrono::seconds DEADLINE{600};

// The seed travels as hexadecimal text in a JSON string; 16 digits fill the 64 bits. An answer
// without a seed, or with one that is no hexadecimal number, throws and fails the test.
std::uint64_t seed_of(const json& game) { return std::stoull(game.at("seed").get<std::string>(), nullptr, 16); }

// A game played to its end by the scripted player, naming `game`.
Replay played(const FieldGrid& level, std::uint64_t seed, const std::string& game = "",
              GameMode mode = GameMode::Classic) {
    // The player's third argument is derived from the seed, so one seed gives one and the same
    // game here. The tests that need a second game on a seed pass play_scripted another number.
    const ScriptedGame scripted = play_scripted(level, seed, seed + 1, ReplayJudge::MAX_TICKS, 30, mode);
    // A play that merely ran into the tick limit has no end of its own, and a refusal of it would
    // prove nothing about the cheat under test.
    EXPECT_TRUE(scripted.outcome == Outcome::GameOver || scripted.outcome == Outcome::Won);
    Replay replay = scripted.replay;
    replay.game = game;
    return replay;
}

// Changes the first occurrence only. A missing `from` fails the test, since a cheat built on it
// would otherwise be sent unaltered and be refused, or accepted, for some other reason.
std::string replace(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The same game in other text: an upper-case seed and a padded steer count.
std::string respelled(const Replay& replay) {
    std::string text = replay_text(replay);
    // The searched text is six characters long, so the index lands on the first of the seed's 16
    // digits. The leading line break keeps the search to a line that starts with the word.
    const std::size_t seed = text.find("\nseed ") + 6;
    // Decimal digits pass through toupper unchanged: 00ab becomes 00AB, which has the same value
    // in different bytes.
    for (std::size_t i = seed; i < seed + 16; ++i) text[i] = static_cast<char>(std::toupper(text[i]));
    const std::string inputs = "inputs " + std::to_string(replay.inputs.size()) + "\n";
    // The zeros land right after the line break, in front of the first number of the next line, so
    // 12 there reads 0012. The replay needs at least one input for that line to be a steer.
    return replace(text, inputs, inputs + "00");
}

// Runs the real service on a fresh database for each test, with the clock in the test's hands:
// time stands still until a test moves now_ms_. Tests talk to it over HTTP and look into store_
// directly where the answers do not show what was kept.
class CheckedService : public testing::Test {
protected:
    json request(const char* path, const json& body, int expected_status) {
        auto client = server_.client();
        const auto result = client.Post(path, body.dump(), "application/json");
        EXPECT_TRUE(result);
        // Without an answer there is no status or body to read; the failed expectation above has
        // already marked the test.
        if (!result) return {};
        EXPECT_EQ(result->status, expected_status) << body.dump().substr(0, 300) << "\n" << result->body;
        // With exceptions turned off, a body that is not JSON comes back as a discarded value, and
        // the caller's own checks on it fail.
        return json::parse(result->body, nullptr, false);
    }
    json new_game(const std::string& level = "", const std::string& mode = "") {
        // Starts as an object, not null, so that a request without level or mode still posts {}
        // and gets the service's defaults: the shipped level in classic mode.
        json body = json::object();
        if (!level.empty()) body["level"] = level;
        if (!mode.empty()) body["mode"] = mode;
        return request(GAMES_PATH, body, 200);
    }
    json post(const std::string& name, long long score, const std::string& replay, int expected_status) {
        return request(SCORES_PATH, {{"name", name}, {"score", score}, {"replay", replay}}, expected_status);
    }
    // The clock moved on by the game's length: as soon as it may be submitted.
    void wait_out(const Replay& replay) { now_ms_ += replay.ticks * 1000 / 60 + 1; }
    // A game issued by the service and played honestly on it.
    Replay honest_game(std::uint64_t player, const FieldGrid& level = shipped_level(), GameMode mode = GameMode::Classic) {
        // The game must be issued before it is played, because its seed comes with the answer. The
        // clock is not moved here: the caller calls wait_out before posting, or leaves it out to
        // be too early.
        const json game = new_game(level_id(level), std::string(mode_name(mode)));
        const ScriptedGame scripted = play_scripted(level, seed_of(game), player, ReplayJudge::MAX_TICKS, 30, mode);
        Replay replay = scripted.replay;
        replay.game = game.at("game");
        return replay;
    }
    // The query is appended as it stands, so it brings its own question mark and any escapes.
    // Unlike request, this reads boards and is also used for refused queries by passing their
    // status.
    json scores(const std::string& query = "", int expected_status = 200) {
        auto client = server_.client();
        const auto result = client.Get(std::string(SCORES_PATH) + query);
        EXPECT_TRUE(result && result->status == expected_status) << query;
        return result ? json::parse(result->body, nullptr, false) : json();
    }

    // The order of these members matters. The store opens its file inside the directory, and the
    // server uses the store, the judge and the clock, so it is declared last: built after them and
    // destroyed before them.
    TempDir dir_;
    SqliteScoreStore store_{dir_ / "scores.db"};
    // Lists the extra level alone; the shipped one is accepted without being named, as the
    // ReplayJudge test below shows.
    ReplayJudge judge_{{EXTRA_LEVEL}};
    // Atomic because the server's threads read it while the test moves it. The moves add up.
    // wait_out rounds down and adds one: 100 ticks last 1666.67 ms, the division gives 1666, and
    // the clock moves 1667, just past the game's length.
    std::atomic<std::int64_t> now_ms_{START_MS};
    // Runs while server_ is still being initialised, so it may touch only members declared above
    // it. The settings hold a pointer to judge_ and a callback into this fixture, and both have to
    // outlive the server.
    ServiceSettings checked() {
        ServiceSettings settings;
        settings.judge = &judge_;
        settings.game_deadline = DEADLINE;
        settings.now_ms = [this] { return now_ms_.load(); };
        return settings;
    }
    ServerInThread server_{store_, 100, 2, {}, checked()};
};

TEST_F(CheckedService, IssuesGamesOnAcceptedLevelsOnly) {
    const json game = new_game();
    EXPECT_EQ(game.at("level"), shipped_level_id());
    // The answer gives seconds while the clock counts milliseconds.
    EXPECT_EQ(game.at("expires"), START_MS / 1000 + DEADLINE.count());
    EXPECT_TRUE(is_game_id(game.at("game").get<std::string>()));
    EXPECT_EQ(game.at("seed").get<std::string>().size(), 16u);
    // The clock has not moved between the two requests, so time alone cannot be what tells their
    // seeds apart.
    EXPECT_NE(new_game().at("seed"), game.at("seed"));
    EXPECT_EQ(new_game(level_id(EXTRA_LEVEL)).at("level"), level_id(EXTRA_LEVEL));
    EXPECT_EQ(game.at("mode"), "classic");
    const json hunt = new_game(level_id(EXTRA_LEVEL), "hunt");
    EXPECT_EQ(hunt.at("mode"), "hunt");
    EXPECT_EQ(hunt.at("level"), level_id(EXTRA_LEVEL));
    EXPECT_TRUE(is_game_id(hunt.at("game").get<std::string>()));
    // A value of the right type that the service does not accept is answered 422, be it a level or
    // a mode in the wrong case. A value of the wrong type, or a body that is no object, is
    // answered 400.
    request(GAMES_PATH, {{"level", level_id(FOREIGN_LEVEL)}}, 422);
    request(GAMES_PATH, {{"level", level_id(FOREIGN_LEVEL)}, {"mode", "hunt"}}, 422);
    request(GAMES_PATH, {{"mode", "Hunt"}}, 422);
    request(GAMES_PATH, {{"mode", 1}}, 400);
    request(GAMES_PATH, {{"level", 5}}, 400);
    request(GAMES_PATH, json::array(), 400);
}

TEST_F(CheckedService, AnHonestGameIsListedWithItsReplay) {
    const Replay replay = honest_game(3);
    wait_out(replay);
    // The blanks around the name are sent on purpose: the row read back below must say "Ann".
    EXPECT_EQ(post("  Ann ", replay.score, replay_text(replay), 200)["success"], true);
    const json listed = scores();
    ASSERT_EQ(listed["scores"].size(), 1u);
    const json row = listed["scores"][0];
    EXPECT_EQ(row["player"], "Ann");
    EXPECT_EQ(row["score"], replay.score);
    EXPECT_EQ(row["ticks"], replay.ticks);
    EXPECT_EQ(row["verified"], true);
    EXPECT_EQ(row["when"].get<std::string>().back(), 'Z');
    auto client = server_.client();
    // The replay is fetched by the id from the board, as a reader of the page would, and must come
    // back byte for byte, so that it can be played again.
    const auto kept = client.Get("/nomnik/api/scores/" + std::to_string(row["id"].get<long long>()) + "/replay");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->status, 200);
    EXPECT_EQ(kept->get_header_value("Content-Type"), "text/plain; charset=utf-8");
    EXPECT_EQ(kept->body, replay_text(replay));
    // A number without a row and a text that is no number get the same answer.
    for (const char* missing : {"/nomnik/api/scores/999/replay", "/nomnik/api/scores/x/replay"}) {
        const auto none = client.Get(missing);
        ASSERT_TRUE(none);
        EXPECT_EQ(none->status, 404) << missing;
    }
    // Read from the store itself, since the board does not show these columns being checked: the
    // hash is that of the replay's text, and the client is kept as 16 characters that do not
    // contain the peer's address.
    const StoredRow stored = store_.newest(1).front();
    EXPECT_EQ(stored.replay_hash, sha256_hex(replay_text(replay)));
    EXPECT_EQ(stored.client.size(), 16u);
    EXPECT_EQ(stored.client.find("127.0.0.1"), std::string::npos);
}

TEST_F(CheckedService, EachLevelHasItsOwnBoard) {
    const Replay shipped = honest_game(3);
    const Replay extra = honest_game(4, EXTRA_LEVEL);
    // The two waits add up, so the clock is past the length of either game whichever is longer.
    // Their sum must still stay within the deadline.
    wait_out(shipped);
    wait_out(extra);
    post("Ann", shipped.score, replay_text(shipped), 200);
    post("Bob", extra.score, replay_text(extra), 200);
    // Without a query the shipped level's board is shown, so Bob's row on the extra level must not
    // be counted here.
    EXPECT_EQ(scores()["scores"].size(), 1u);
    EXPECT_EQ(scores()["scores"][0]["player"], "Ann");
    EXPECT_EQ(scores("?level=" + level_id(EXTRA_LEVEL))["scores"][0]["player"], "Bob");
    auto client = server_.client();
    // A level that is not accepted has no board at all: 404, not an empty list.
    const auto foreign = client.Get(std::string(SCORES_PATH) + "?level=" + level_id(FOREIGN_LEVEL));
    ASSERT_TRUE(foreign);
    EXPECT_EQ(foreign->status, 404);
}

// The watch page's row: who played a shown score, on which level; a hidden or unknown one is
// not found, like its replay.
TEST_F(CheckedService, AShownScoreNamesItsPlayerAndLevelUntilItIsHidden) {
    const Replay extra = honest_game(4, EXTRA_LEVEL);
    wait_out(extra);
    post("Ann", extra.score, replay_text(extra), 200);
    // The id has to be looked up on the extra level's board, because the default board does not
    // list this row.
    const long long id = scores("?level=" + level_id(EXTRA_LEVEL))["scores"][0]["id"];
    const std::string path = "/nomnik/api/scores/" + std::to_string(id);
    auto client = server_.client();
    const auto shown = client.Get(path);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->status, 200);
    const json row = json::parse(shown->body);
    EXPECT_EQ(row["id"], id);
    EXPECT_EQ(row["player"], "Ann");
    EXPECT_EQ(row["score"], extra.score);
    EXPECT_EQ(row["ticks"], extra.ticks);
    EXPECT_EQ(row["level"], level_id(EXTRA_LEVEL));
    EXPECT_EQ(row["verified"], true);

    // Hidden through the store, behind the running server's back, so the requests that follow also
    // show that the service does not go on answering from an earlier read.
    ASSERT_EQ(store_.set_hidden(id, true, "a test"), Moderation::changed);
    // The hidden row and its replay answer like ids that never existed, zero and negative numbers
    // and text included, with a JSON body in each case.
    for (const std::string& missing : {path, path + "/replay", std::string("/nomnik/api/scores/999"),
                                       std::string("/nomnik/api/scores/0"), std::string("/nomnik/api/scores/-1"),
                                       std::string("/nomnik/api/scores/x")}) {
        const auto none = client.Get(missing);
        ASSERT_TRUE(none);
        EXPECT_EQ(none->status, 404) << missing;
        EXPECT_EQ(none->get_header_value("Content-Type"), "application/json") << missing;
    }
}

// The play page starts a game on any accepted level from its rows, which never change under
// their id; other levels are not served.
TEST_F(CheckedService, EachAcceptedLevelIsServedToPlayUnderItsId) {
    auto client = server_.client();
    for (const FieldGrid& level : {shipped_level(), EXTRA_LEVEL}) {
        const std::string path = "/nomnik/levels/" + level_id(level);
        const auto served = client.Get(path);
        ASSERT_TRUE(served);
        EXPECT_EQ(served->status, 200) << path;
        EXPECT_EQ(served->get_header_value("Content-Type"), "text/plain; charset=utf-8");
        // 31,536,000 seconds are 365 days. Such a long life is sound because the id is computed
        // from the level: a changed level gets another id and so another path.
        EXPECT_EQ(served->get_header_value("Cache-Control"), "public, max-age=31536000, immutable");
        EXPECT_EQ(served->body, level_rows_text(level));
        // The round trip matters more than the text: rows read back by the parser must give the id
        // they were asked for, or a game played on them would name another level.
        FieldGrid read;
        parse_field_text(served->body, "the served level", read);
        EXPECT_EQ(level_id(read), level_id(level));
        // A client that sends back the tag it was given is told that nothing has changed, without
        // the rows.
        const auto again = client.Get(path, {{"If-None-Match", served->get_header_value("ETag")}});
        ASSERT_TRUE(again);
        EXPECT_EQ(again->status, 304);
    }
    // Neither a nickname for the shipped level nor an empty id falls back to a default here,
    // unlike a request for a new game that names no level.
    for (const std::string& id : {level_id(FOREIGN_LEVEL), std::string("shipped"), std::string("")}) {
        const auto refused = client.Get("/nomnik/levels/" + id);
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 404) << id;
    }
}

TEST_F(CheckedService, EachModeHasItsOwnBoard) {
    const Replay classic = honest_game(3);
    const Replay hunt = honest_game(4, shipped_level(), GameMode::Hunt);
    // Guards the rest of the test: if the player's replay did not carry the mode, both scores
    // would belong to one board.
    ASSERT_EQ(hunt.mode, GameMode::Hunt);
    // Both games were issued at the same reading of the clock, so one wait for the longer of them
    // covers both.
    wait_out(hunt.ticks > classic.ticks ? hunt : classic);
    post("Ann", classic.score, replay_text(classic), 200);
    post("Hal", hunt.score, replay_text(hunt), 200);
    // Without a mode, the classic board, as every client of today asks.
    for (const std::string& query : std::vector<std::string>{"", "?mode=classic", "?level=" + shipped_level_id() + "&mode=classic"}) {
        const json board = scores(query)["scores"];
        ASSERT_EQ(board.size(), 1u) << query;
        EXPECT_EQ(board[0]["player"], "Ann") << query;
    }
    const json hunt_board = scores("?mode=hunt&level=" + shipped_level_id())["scores"];
    ASSERT_EQ(hunt_board.size(), 1u);
    EXPECT_EQ(hunt_board[0]["player"], "Hal");
    EXPECT_EQ(hunt_board[0]["ticks"], hunt.ticks);
    // An accepted level without scores gives an empty board, while the foreign level further down
    // gives 404.
    EXPECT_TRUE(scores("?level=" + level_id(EXTRA_LEVEL) + "&mode=hunt")["scores"].empty());
    EXPECT_EQ(store_.newest(1).front().mode, "hunt");
    // Mode names match exactly: another case, an unknown word, and a name followed by an encoded
    // zero byte, which a comparison that stops at the zero would take for "hunt".
    for (const char* bad : {"?mode=Hunt", "?mode=chase", "?mode=hunt%00"}) {
        EXPECT_EQ(scores(bad, 400)["success"], false) << bad;
    }
    scores("?level=" + level_id(FOREIGN_LEVEL) + "&mode=hunt", 404);
    // The page shows every board under its level and mode.
    auto client = server_.client();
    const auto page = client.Get(PAGE_PATH);
    ASSERT_TRUE(page);
    for (const std::string& level : {shipped_level_id(), level_id(EXTRA_LEVEL)}) {
        for (const char* mode : {"classic", "hunt"}) {
            EXPECT_NE(page->body.find("<h2>Level " + level + ", " + mode + "</h2>"), std::string::npos) << level << mode;
        }
    }
    // The classic board comes before the hunt board of the same level, so Ann must first appear
    // before this heading and Hal must not appear before it.
    const std::size_t hunt_heading = page->body.find("<h2>Level " + shipped_level_id() + ", hunt</h2>");
    EXPECT_GT(page->body.find("Hal"), hunt_heading);
    EXPECT_LT(page->body.find("Ann"), hunt_heading);
}

// An id issued before games had modes, under this service's secret: "<ms>-<level>-<nonce>-<mac>".
std::string old_form_id(const std::string& secret, std::int64_t issued_ms) {
    // The nonce is fixed, so the id depends only on the secret and the time; there is no mode
    // field between level and nonce.
    const std::string body = std::to_string(issued_ms) + "-" + shipped_level_id() + "-0011223344556677";
    // The word and line break in front go into the MAC but not into the id, so a MAC over the bare
    // body would not check.
    const std::string message = "game\n" + body;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()), reinterpret_cast<const unsigned char*>(message.data()),
         message.size(), digest, &length);
    std::string mac;
    // Half of the 32-byte digest is kept: 16 bytes, written as 32 digits. A byte 0xa5 gives first
    // its high half, 'a', then its low half, '5'.
    for (unsigned int i = 0; i < 16; ++i) {
        mac += "0123456789abcdef"[digest[i] >> 4];
        mac += "0123456789abcdef"[digest[i] & 15];
    }
    return body + "-" + mac;
}

// Games issued before the upgrade are still in flight for a day: they count as classic ones.
TEST_F(CheckedService, AGameIssuedBeforeModesIsAClassicGame) {
    // A second GameKeys on the stored secret agrees with the service's own, which lets the test
    // check ids and derive their seeds without asking the server.
    const GameKeys keys(store_.game_secret());
    const std::string id = old_form_id(store_.game_secret(), now_ms_);
    ASSERT_TRUE(keys.check(id));
    EXPECT_EQ(keys.check(id)->mode, GameMode::Classic);
    // Sent before the clock has moved, so the answer must name the mode as its reason, not merely
    // be a 422. The refusal does not use up the game: the classic replay under the same id is
    // accepted afterwards.
    const Replay hunt = played(shipped_level(), keys.seed_of(id), id, GameMode::Hunt);
    EXPECT_NE(post("Hal", hunt.score, replay_text(hunt), 422)["error"].get<std::string>().find("mode"), std::string::npos);
    const Replay classic = played(shipped_level(), keys.seed_of(id), id);
    wait_out(classic);
    post("Ann", classic.score, replay_text(classic), 200);
    EXPECT_EQ(scores()["scores"][0]["player"], "Ann");
    EXPECT_TRUE(scores("?mode=hunt")["scores"].empty());
}

TEST_F(CheckedService, ARetryOfTheSameReplayUnderTheSameNameGetsTheFirstAnswer) {
    const Replay replay = honest_game(5);
    wait_out(replay);
    post("Ann", replay.score, replay_text(replay), 200);
    // The same post under another name is refused with 409 in the table below; the name is what
    // makes this one a retry, such as a client sends when the first answer was lost.
    EXPECT_EQ(post("Ann", replay.score, replay_text(replay), 200)["success"], true);
    // In another spelling it is still the same game, and the same replay.
    EXPECT_EQ(post("Ann", replay.score, respelled(replay), 200)["success"], true);
    // Three accepted posts, one row: a retry is answered but not stored again.
    EXPECT_EQ(store_.newest(10).size(), 1u);
}

// One row of the table. The name becomes part of the test's name, so it must be unique and made of
// letters, digits or underscores. The function is a plain pointer, so the lambdas in the table
// cannot capture anything and get all they need through the fixture.
struct Cheat {
    std::string name;
    int status;
    // Makes the cheat's submission on the fixture's service; returns the replay text, filling
    // the name and the score claimed.
    std::string (*make)(CheckedService& service, std::string& name, long long& score);
};

// Opens the fixture's protected members to the table's functions, which are not members of it.
// Those functions take a CheckedService, as Cheat is declared before this class, and cast it back.
class Cheats : public CheckedService, public testing::WithParamInterface<Cheat> {
public:
    using CheckedService::honest_game;
    using CheckedService::new_game;
    using CheckedService::now_ms_;
    using CheckedService::post;
    using CheckedService::request;
    using CheckedService::store_;
    using CheckedService::wait_out;
};

// Posts an honest game first under Ann, then returns the cheat for it.
std::string taken_game(CheckedService& service, bool respell) {
    // The cast holds because the table's functions are called from TEST_P with a Cheats object.
    auto& cheats = static_cast<Cheats&>(service);
    const Replay replay = cheats.honest_game(9);
    cheats.wait_out(replay);
    cheats.post("Ann", replay.score, replay_text(replay), 200);
    // The clock stays where wait_out left it, so the repeated submission is neither early nor
    // late, and its earlier use is what remains to refuse.
    return respell ? respelled(replay) : replay_text(replay);
}

TEST_P(Cheats, AreRefusedAndStoreNothing) {
    std::string name = "Mallory";
    long long score = 0;
    // Runs before the rows are counted, because some cheats first post an honest game under Ann
    // and that row has to be in the count.
    const std::string text = GetParam().make(*this, name, score);
    const std::size_t before = store_.newest(100).size();
    json body{{"name", name}, {"score", score}};
    // An empty text stands for a body without the field, not for a replay that is empty.
    if (!text.empty()) body["replay"] = text;
    const json reply = request(SCORES_PATH, body, GetParam().status);
    // The default is true, so an answer that leaves out "success" fails as well.
    EXPECT_EQ(reply.value("success", true), false);
    EXPECT_FALSE(reply.value("error", "").empty());
    const auto rows = store_.newest(100);
    EXPECT_EQ(rows.size(), before);
    // The name check adds to the count, but it says nothing for the cheat posted as Ann; there the
    // unchanged count is the proof. The count holds as long as a test stores fewer than 100 rows.
    for (const StoredRow& row : rows) EXPECT_NE(row.player, "Mallory");
}

// Claims the replay's own score and lets enough time pass, so that neither is a reason for refusal
// and the cheat's one flaw is left.
Replay score_taken(Cheats& c, Replay replay, long long& score) {
    score = replay.score;
    c.wait_out(replay);
    return replay;
}

// Each entry aims at one rule and keeps the rest of the submission plausible. Most are answered
// 422; a game that has already been used gives 409, and a text that is too long gives 413.
INSTANTIATE_TEST_SUITE_P(
    Table, Cheats,
    testing::Values(
        Cheat{"NoReplay", 422,
              [](CheckedService&, std::string&, long long& score) {
                  // The largest signed 64-bit number, so the claim is also read at the edge of its
                  // range.
                  score = 9'223'372'036'854'775'807LL;
                  return std::string();
              }},
        Cheat{"SeedTheClientChose", 422,
              [](CheckedService& s, std::string&, long long& score) {
                  auto& c = static_cast<Cheats&>(s);
                  // Played honestly, but on a seed the service never issued and without naming a
                  // game.
                  return replay_text(score_taken(c, played(shipped_level(), 77), score));
              }},
        Cheat{"IssuedGameOnAnotherSeed", 422,
              [](CheckedService& s, std::string&, long long& score) {
                  auto& c = static_cast<Cheats&>(s);
                  const json game = c.new_game();
                  // Flipping the lowest bit gives a different seed under a genuine id, so the id's
                  // MAC holds and the seed has to be compared.
                  return replay_text(score_taken(c, played(shipped_level(), seed_of(game) ^ 1, game.at("game")), score));
              }},
        Cheat{"SameGameUnderAnotherName", 409,
              [](CheckedService& s, std::string&, long long& score) {
                  const std::string text = taken_game(s, false);
                  score = parse_replay(text).score;
                  return text;
              }},
        Cheat{"SameGameRespelled", 409,
              [](CheckedService& s, std::string&, long long& score) {
                  // The text differs from the stored one while the game is the same, so comparing
                  // bytes would not be enough to notice it.
                  const std::string text = taken_game(s, true);
                  score = parse_replay(text).score;
                  return text;
              }},
        Cheat{"SameGameSameNameOtherReplay", 409,
              [](CheckedService& s, std::string& name, long long& score) {
                  auto& c = static_cast<Cheats&>(s);
                  const json game = c.new_game();
                  Replay first = played(shipped_level(), seed_of(game), game.at("game"));
                  c.wait_out(first);
                  c.post("Ann", first.score, replay_text(first), 200);
                  // Another game of the same seed, on the same id, under the same name.
                  const ScriptedGame other = play_scripted(shipped_level(), seed_of(game), 1234, ReplayJudge::MAX_TICKS);
                  // Another player's number gives other steers on the same seed, so this is a
                  // correct replay of the issued game, only not the one already stored.
                  Replay second = other.replay;
                  second.game = game.at("game");
                  score = second.score;
                  c.wait_out(second);
                  // Takes the first name on purpose: the leniency for retries needs the same
                  // replay as well as the same name.
                  name = "Ann";
                  return replay_text(second);
              }},
        Cheat{"FasterThanItCouldBePlayed", 422,
              [](CheckedService& s, std::string&, long long& score) {
                  auto& c = static_cast<Cheats&>(s);
                  const Replay replay = c.honest_game(11);
                  score = replay.score;
                  // Nine tenths of the game's length: 3600 ticks last 60,000 ms, and the clock
                  // moves 54,000.
                  c.now_ms_ += replay.ticks * 1000 / 60 * 9 / 10;
                  return replay_text(replay);
              }},
        Cheat{"AfterItsDeadline", 422,
              [](CheckedService& s, std::string&, long long& score) {
                  auto& c = static_cast<Cheats&>(s);
                  const Replay replay = c.honest_game(12);
                  score = replay.score;
                  // 600,001 ms after the issue, one past the deadline.
                  c.now_ms_ += DEADLINE.count() * 1000 + 1;
                  return replay_text(replay);
              }},
        Cheat{"AClassicGamePlayedInHunt", 422,
              [](CheckedService& s, std::string&, long long& score) {
                  auto& c = static_cast<Cheats&>(s);
                  const json game = c.new_game();
                  const ScriptedGame hunt = play_scripted(shipped_level(), seed_of(game), 5, ReplayJudge::MAX_TICKS, 30,
                                                          GameMode::Hunt);
                  Replay replay = hunt.replay;
                  // The id was issued for classic while the replay says hunt; level and seed both
                  // agree with the id.
                  replay.game = game.at("game");
                  return replay_text(score_taken(c, replay, score));
              }},
        Cheat{"AHuntGamePlayedInClassic", 422,
              [](CheckedService& s, std::string&, long long& score) {
                  auto& c = static_cast<Cheats&>(s);
                  const json game = c.new_game("", "hunt");
                  return replay_text(score_taken(c, played(shipped_level(), seed_of(game), game.at("game")), score));
              }},
        Cheat{"AHuntGameRenamedClassic", 422,
              [](CheckedService& s, std::string&, long long& score) {
                  auto& c = static_cast<Cheats&>(s);
                  const json game = c.new_game("", "hunt");
                  // The mode stands in the id as readable text, so it can be swapped, but the MAC
                  // at the end was made for the old one. The replay then agrees with the altered
                  // id, and only the MAC gives it away.
                  const std::string id = replace(game.at("game").get<std::string>(), "-hunt-", "-classic-");
                  return replay_text(score_taken(c, played(shipped_level(), seed_of(game), id), score));
              }},
        Cheat{"AnotherLevelsGame", 422,
              [](CheckedService& s, std::string&, long long& score) {
                  auto& c = static_cast<Cheats&>(s);
                  const json game = c.new_game();
                  // The extra level is accepted in itself, so the refusal has to come from the id,
                  // which was issued for the shipped one.
                  return replay_text(score_taken(c, played(EXTRA_LEVEL, seed_of(game), game.at("game")), score));
              }},
        Cheat{"GameOfAnotherSecret", 422,
              [](CheckedService& s, std::string&, long long& score) {
                  auto& c = static_cast<Cheats&>(s);
                  const GameKeys other(random_secret());
                  const std::string id = other.issue(shipped_level_id(), GameMode::Classic, c.now_ms_);
                  // Seed and id come from the same foreign secret and agree with each other; the
                  // service's own secret is what the id fails under.
                  return replay_text(score_taken(c, played(shipped_level(), other.seed_of(id), id), score));
              }},
        Cheat{"LevelNoLongerAccepted", 422,
              [](CheckedService& s, std::string&, long long& score) {
                  auto& c = static_cast<Cheats&>(s);
                  // Issued under this service's own key while the level was still accepted.
                  const GameKeys keys(c.store_.game_secret());
                  // Issuing through GameKeys does not ask which levels are accepted, so the id is
                  // genuine. Acceptance has to be checked again when the score arrives.
                  const std::string id = keys.issue(level_id(FOREIGN_LEVEL), GameMode::Hunt, c.now_ms_);
                  return replay_text(score_taken(c, played(FOREIGN_LEVEL, keys.seed_of(id), id, GameMode::Hunt), score));
              }},
        Cheat{"ScorePlusOne", 422,
              [](CheckedService& s, std::string&, long long& score) {
                  auto& c = static_cast<Cheats&>(s);
                  Replay replay = c.honest_game(13);
                  c.wait_out(replay);
                  // Raises the score in the replay along with the claim, so the two agree and only
                  // playing the inputs again shows the difference.
                  score = ++replay.score;
                  return replay_text(replay);
              }},
        Cheat{"ClaimAboveTheReplaysScore", 422,
              [](CheckedService& s, std::string&, long long& score) {
                  auto& c = static_cast<Cheats&>(s);
                  const Replay replay = c.honest_game(14);
                  c.wait_out(replay);
                  // Here the replay stays true and just the claim beside it is one too high.
                  score = replay.score + 1;
                  return replay_text(replay);
              }},
        Cheat{"EndsEarlierThanItsGame", 422,
              [](CheckedService& s, std::string&, long long& score) {
                  auto& c = static_cast<Cheats&>(s);
                  Replay replay = c.honest_game(15);
                  c.wait_out(replay);
                  // Inputs at or after the new last tick are dropped too, so that the shortened
                  // replay stays consistent and is refused for stopping short of the game's end.
                  replay.ticks -= 1;
                  while (!replay.inputs.empty() && replay.inputs.back().tick >= replay.ticks) replay.inputs.pop_back();
                  score = replay.score;
                  return replay_text(replay);
              }},
        Cheat{"LongerThanThirtyMinutes", 422,
              [](CheckedService& s, std::string&, long long& score) {
                  auto& c = static_cast<Cheats&>(s);
                  Replay replay = c.honest_game(16);
                  replay.ticks = ReplayJudge::MAX_TICKS + 1;
                  c.wait_out(replay);
                  score = replay.score;
                  return replay_text(replay);
              }},
        Cheat{"Truncated", 422,
              [](CheckedService& s, std::string&, long long& score) {
                  auto& c = static_cast<Cheats&>(s);
                  const Replay replay = c.honest_game(17);
                  c.wait_out(replay);
                  score = replay.score;
                  const std::string text = replay_text(replay);
                  return text.substr(0, text.size() / 2);
              }},
        Cheat{"JustOverSixtyFourKiB", 413,
              [](CheckedService& s, std::string&, long long& score) {
                  auto& c = static_cast<Cheats&>(s);
                  const Replay replay = c.honest_game(18);
                  score = replay.score;
                  // The inserted zeros alone are as long as the limit, so the replay's own text
                  // takes the total over it. The clock has not been moved, yet 413 is expected:
                  // the length is judged before the time.
                  return replace(replay_text(replay), "inputs", std::string(MAX_REPLAY_BYTES, '0') + "\ninputs");
              }}),
    [](const auto& info) { return info.param.name; });

TEST(ReplayJudge, RefusesALevelNotGivenAndAcceptsTheShippedOneWithoutAny) {
    const ReplayJudge judge;
    const Replay shipped = played(shipped_level(), 8);
    // The judge returns nothing when it accepts and a refusal with a status otherwise, so false is
    // the good answer. These replays name no game; the judge checks the play, and ids are the
    // business of GameKeys.
    EXPECT_FALSE(judge.judge(replay_text(shipped), shipped.score));
    const Replay small = played(EXTRA_LEVEL, 8);
    ASSERT_TRUE(judge.judge(replay_text(small), small.score));
    EXPECT_EQ(judge.judge(replay_text(small), small.score)->status, 422);
}

TEST(GameKeys, IdsCheckOnlyUnderTheirOwnSecretAndUnchanged) {
    const GameKeys keys(random_secret());
    // The level is any text of the right form here; the keys sign it without knowing whether such
    // a level exists.
    const std::string id = keys.issue("0123456789abcdef", GameMode::Hunt, 1234567);
    ASSERT_TRUE(keys.check(id));
    EXPECT_EQ(keys.check(id)->issued_ms, 1234567);
    EXPECT_EQ(keys.check(id)->level, "0123456789abcdef");
    EXPECT_EQ(keys.check(id)->mode, GameMode::Hunt);
    EXPECT_EQ(keys.check(keys.issue("0123456789abcdef", GameMode::Classic, 1))->mode, GameMode::Classic);
    EXPECT_TRUE(is_game_id(id));
    EXPECT_FALSE(GameKeys(random_secret()).check(id));
    // Another time or level under the same MAC.
    EXPECT_FALSE(keys.check("9" + id));
    std::string other_level = id;
    // The level begins right after the first dash, so its leading 0 becomes f and the id keeps its
    // form.
    other_level[other_level.find('-') + 1] = 'f';
    EXPECT_FALSE(keys.check(other_level));
    // Another mode, or none, under the same MAC.
    EXPECT_FALSE(keys.check(replace(id, "-hunt-", "-classic-")));
    // Without its mode the id takes the older form, which is still accepted when its MAC fits. A
    // hunt id must not pass for a classic one that way.
    EXPECT_FALSE(keys.check(replace(id, "-hunt-", "-")));
    for (const char* bad : {"", "-", "1-2-3-4", "1-2-hunt-3-4", "x"}) EXPECT_FALSE(keys.check(bad)) << bad;
    // Level, mode and time are equal, so the difference must come from the part drawn anew for
    // each id.
    EXPECT_NE(keys.seed_of(id), keys.seed_of(keys.issue("0123456789abcdef", GameMode::Hunt, 1234567)));
}

}  // namespace
