/*
 * Drives NextGame, which fetches a game from the score service before the player needs it.
 * ask_ahead sends a request in the background, poll takes in the reply, and take hands over the
 * held game and asks for the next one. A game is handed over only if its level and mode match and
 * at least an hour is left. The service is a local one with replies set by the test, and the clock
 * is a plain variable, so deadlines pass without waiting.
 */
#include "logic/next_game.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "score_service.h"

using testing::ElementsAre;

namespace {

constexpr long long NOW = 1'800'000'000;
const std::string LEVEL = "0123456789abcdef";
constexpr GameMode CLASSIC = GameMode::Classic;

// The extra "more" member checks that unknown members are ignored. No mode is written, and such a
// reply counts as a Classic game.
std::string game_reply(const std::string& id, const std::string& seed, const std::string& level, long long expires) {
    return R"({"game": ")" + id + R"(", "seed": ")" + seed + R"(", "level": ")" + level +
           R"(", "expires": )" + std::to_string(expires) + R"(, "more": [1, 2]})";
}

// A NextGame against a local service, on a clock the test sets.
class NextGameTest : public testing::Test {
protected:
    // Runs until no request is on its way, including one that poll itself sends after taking in a
    // reply. It would not return while the service hangs, so the hung test polls by hand.
    void settle() {
        while (next.busy()) {
            next.wait(std::chrono::milliseconds(50));
            next.poll();
        }
    }
    void answer_with(const std::string& id, long long expires = NOW + 24 * 3600) {
        service.set_games_reply(200, game_reply(id, "00000000000000ab", LEVEL, expires));
    }

    // The order of these members matters: next is built from the service's address and reads now
    // through its clock, so it comes last and is destroyed first.
    ScoreService service;
    long long now = NOW;
    NextGame next{service.api_url(), [this] { return now; }};
};

TEST_F(NextGameTest, AGameAskedAheadIsTakenAtStartAndTheNextIsAskedAtOnce) {
    answer_with("g-1");
    next.ask_ahead(LEVEL, CLASSIC);
    next.ask_ahead(LEVEL, CLASSIC);  // one request on its way is enough
    settle();
    next.ask_ahead(LEVEL, CLASSIC);  // one game held is enough
    EXPECT_THAT(service.game_requests(), ElementsAre(R"({"level":"0123456789abcdef","mode":"classic"})"));

    // The new reply is set before take, because take sends the next request at once.
    answer_with("g-2");
    const auto game = next.take(LEVEL, CLASSIC);
    ASSERT_TRUE(game);
    // The seed text is read as hexadecimal: "00000000000000ab" becomes 0xab.
    EXPECT_EQ(*game, (IssuedGame{"g-1", 0xab, LEVEL, NOW + 24 * 3600}));
    settle();
    EXPECT_EQ(service.game_requests().size(), 2u);
    ASSERT_TRUE(next.take(LEVEL, CLASSIC));
    EXPECT_FALSE(next.take(LEVEL, CLASSIC));  // the third is still on its way: Start does not wait
}

TEST_F(NextGameTest, AHungServiceNeverHoldsStartBack) {
    service.hang();
    next.ask_ahead(LEVEL, CLASSIC);
    // poll must return without waiting for the answer; afterwards the request is still under way
    // and take comes back empty-handed.
    for (int i = 0; i < 5; ++i) next.poll();
    EXPECT_FALSE(next.take(LEVEL, CLASSIC));
    EXPECT_TRUE(next.busy());
}

TEST_F(NextGameTest, NoServiceGivesNoGame) {
    // settle() works on the fixture's own next, so this second object needs its own loop.
    NextGame dead(dead_api_url(), [this] { return now; });
    dead.ask_ahead(LEVEL, CLASSIC);
    while (dead.busy()) {
        dead.wait(std::chrono::milliseconds(50));
        dead.poll();
    }
    EXPECT_FALSE(dead.take(LEVEL, CLASSIC));
}

struct ReplyCase {
    const char* name;
    int status;
    std::string body;
};

TEST_F(NextGameTest, RefusalsAndRepliesOutOfFormGiveNoGame) {
    // Most bodies are a good reply with one thing wrong. The signed seed still has 16 characters,
    // so a length check alone would let it through, and the expiry 1900000000 lies after NOW, so
    // in the last cases only the mode can be at fault.
    const ReplyCase cases[] = {
        {"today's service has no games", 404, R"({"error": "not found"})"},
        {"too many requests", 429, R"({"success": false})"},
        {"unavailable", 503, R"({"success": false})"},
        {"unknown level", 422, R"({"success": false})"},
        {"not JSON", 200, "game"},
        {"not an object", 200, "[]"},
        {"another level", 200, game_reply("g", "00000000000000ab", "fedcba9876543210", NOW + 86400)},
        {"short seed", 200, game_reply("g", "abc", LEVEL, NOW + 86400)},
        {"seed not hex", 200, game_reply("g", "00000000000000ax", LEVEL, NOW + 86400)},
        {"signed seed", 200, game_reply("g", "-0000000000000ab", LEVEL, NOW + 86400)},
        {"empty id", 200, game_reply("", "00000000000000ab", LEVEL, NOW + 86400)},
        {"id with a slash", 200, game_reply("a/b", "00000000000000ab", LEVEL, NOW + 86400)},
        {"id too long", 200, game_reply(std::string(129, 'a'), "00000000000000ab", LEVEL, NOW + 86400)},
        {"expiry not a number", 200, R"({"game": "g", "seed": "00000000000000ab", "level": ")" + LEVEL + R"(", "expires": "x"})"},
        {"no expiry", 200, R"({"game": "g", "seed": "00000000000000ab", "level": ")" + LEVEL + R"("})"},
        {"another mode", 200, R"({"game": "g", "seed": "00000000000000ab", "level": ")" + LEVEL + R"(", "expires": 1900000000, "mode": "hunt"})"},
        {"an unknown mode", 200, R"({"game": "g", "seed": "00000000000000ab", "level": ")" + LEVEL + R"(", "expires": 1900000000, "mode": "chase"})"},
        {"a mode not text", 200, R"({"game": "g", "seed": "00000000000000ab", "level": ")" + LEVEL + R"(", "expires": 1900000000, "mode": 1})"},
    };
    for (const auto& test : cases) {
        service.set_games_reply(test.status, test.body);
        next.ask_ahead(LEVEL, CLASSIC);
        settle();
        EXPECT_FALSE(next.take(LEVEL, CLASSIC)) << test.name;
        // take can send a request of its own; it is finished here so that its reply does not run
        // into the next case.
        settle();
    }
    // The longest id is taken.
    answer_with(std::string(128, 'a'));
    // The same object is used after all the refusals, so this also shows that they do not stop
    // later requests.
    next.ask_ahead(LEVEL, CLASSIC);
    settle();
    EXPECT_TRUE(next.take(LEVEL, CLASSIC));
}

TEST_F(NextGameTest, AGameCloseToItsDeadlineIsNotStartedAndAnotherIsAsked) {
    // One second short of an hour, so the game is fetched and held but not handed over.
    answer_with("old", NOW + 3599);
    next.ask_ahead(LEVEL, CLASSIC);
    settle();
    answer_with("new");
    EXPECT_FALSE(next.take(LEVEL, CLASSIC));
    settle();
    const auto game = next.take(LEVEL, CLASSIC);
    ASSERT_TRUE(game);
    EXPECT_EQ(game->id, "new");
}

TEST_F(NextGameTest, AGameThatGrowsOldWhileHeldIsReplaced) {
    answer_with("first", NOW + 2 * 3600);
    next.ask_ahead(LEVEL, CLASSIC);
    settle();
    answer_with("second", NOW + 26 * 3600);
    // Two hours are left, so this poll keeps the game and sends nothing.
    next.poll();
    EXPECT_EQ(service.game_requests().size(), 1u);
    // 7200 - 3601 leaves 3599 seconds, and the next poll asks for a replacement without any call
    // to take.
    now += 3601;  // under an hour left
    next.poll();
    settle();
    EXPECT_EQ(service.game_requests().size(), 2u);
    const auto game = next.take(LEVEL, CLASSIC);
    ASSERT_TRUE(game);
    EXPECT_EQ(game->id, "second");
}

TEST_F(NextGameTest, AGameForOneLevelIsNotPlayedOnAnother) {
    answer_with("g-1");
    next.ask_ahead(LEVEL, CLASSIC);
    settle();
    EXPECT_FALSE(next.take("fedcba9876543210", CLASSIC));
}

TEST_F(NextGameTest, AGameForOneModeIsNotPlayedInAnother) {
    // Built by hand because game_reply writes no mode.
    const std::string hunt_game = R"({"game": "h-1", "seed": "00000000000000cd", "level": ")" + LEVEL +
                                  R"(", "expires": )" + std::to_string(NOW + 86400) + R"(, "mode": "hunt"})";
    answer_with("g-1");
    next.ask_ahead(LEVEL, CLASSIC);
    settle();
    // The player chooses Hunt while a classic game is held: it is dropped and a hunt one asked for.
    service.set_games_reply(200, hunt_game);
    next.ask_ahead(LEVEL, GameMode::Hunt);
    settle();
    EXPECT_EQ(service.game_requests().back(), R"({"level":"0123456789abcdef","mode":"hunt"})");
    const auto game = next.take(LEVEL, GameMode::Hunt);
    ASSERT_TRUE(game);
    EXPECT_EQ(game->id, "h-1");
    EXPECT_EQ(game->mode, GameMode::Hunt);
}

// A choice made while the request for the former one is on its way is asked for once it is back.
TEST_F(NextGameTest, AChoiceChangedDuringARequestIsAskedForAfterIt) {
    answer_with("g-1");
    next.ask_ahead(LEVEL, CLASSIC);
    next.ask_ahead(LEVEL, GameMode::Hunt);
    // The first request may be answered before or after this change. A classic game is no longer
    // wanted, and a hunt reply to a classic request gives no game, so either way a second request
    // follows.
    service.set_games_reply(200, R"({"game": "h-1", "seed": "00000000000000cd", "level": ")" + LEVEL +
                                     R"(", "expires": )" + std::to_string(NOW + 86400) + R"(, "mode": "hunt"})");
    settle();
    EXPECT_EQ(service.game_requests().size(), 2u);
    const auto game = next.take(LEVEL, GameMode::Hunt);
    ASSERT_TRUE(game);
    EXPECT_EQ(game->id, "h-1");
}

}  // namespace
