// Submissions with replays against a service that verifies them: what is refused, what is
// kept unlisted, and that only the scores a replay earns are listed.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "replay_judge.h"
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
    FieldGrid level = shipped_level();
    level.back()[open_col] = 0;
    return level;
}

// A level the service accepts through --level, and one it does not.
const FieldGrid EXTRA_LEVEL = variant(5);
const FieldGrid FOREIGN_LEVEL = variant(6);

// A game played to its end by the scripted player.
Replay played(const FieldGrid& level, std::uint64_t seed) {
    const ScriptedGame game = play_scripted(level, seed, seed + 1, ReplayJudge::MAX_TICKS);
    EXPECT_TRUE(game.outcome == Outcome::GameOver || game.outcome == Outcome::Won);
    return game.replay;
}

std::string replace(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The replay's last steer, moved to the tick the game ends on.
std::string steer_after_the_end(const Replay& replay) {
    Replay moved = replay;
    moved.inputs.push_back({replay.ticks, Steer::Up});
    return replay_text(moved);
}

class ReplayVerification : public testing::Test {
protected:
    json post(const json& body, int expected_status) {
        auto client = server_.client();
        const auto result = client.Post(SCORES_PATH, body.dump(), "application/json");
        EXPECT_TRUE(result);
        if (!result) return {};
        EXPECT_EQ(result->status, expected_status) << body.dump().substr(0, 300) << "\n" << result->body;
        return json::parse(result->body, nullptr, false);
    }

    std::vector<std::string> listed() {
        auto client = server_.client();
        const auto result = client.Get(SCORES_PATH);
        std::vector<std::string> names;
        if (!result) return names;
        const json body = json::parse(result->body);
        for (const auto& row : body["scores"]) names.push_back(row["player"]);
        return names;
    }

    TempDir dir_;
    SqliteScoreStore store_{dir_ / "scores.db"};
    ReplayJudge judge_{{EXTRA_LEVEL}};
    ServerInThread server_{store_, 100, 2, {}, ServiceSettings{.judge = &judge_}};
    Replay shipped_ = played(shipped_level(), 21);
};

TEST_F(ReplayVerification, AReplayThatEarnsItsScoreIsListedUnderAnyName) {
    const std::string text = replay_text(shipped_);
    EXPECT_EQ(post({{"name", "Ann"}, {"score", shipped_.score}, {"replay", text}}, 200)["success"], true);
    // Another player's name on the same game: the name is not part of the game.
    post({{"name", "Mallory"}, {"score", shipped_.score}, {"replay", text}}, 200);
    const Replay small = played(EXTRA_LEVEL, 5);
    post({{"name", "Bob"}, {"score", small.score}, {"replay", replay_text(small)}}, 200);
    std::vector<std::string> names = listed();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Ann", "Bob", "Mallory"}));
}

TEST_F(ReplayVerification, AScoreWithoutAReplayIsKeptButNotListed) {
    EXPECT_EQ(post({{"name", "Mallory"}, {"score", 2000000000}}, 200)["success"], true);
    EXPECT_TRUE(listed().empty());
    EXPECT_EQ(store_.best(10).size(), 1u);
}

struct ForgeryCase {
    std::string name;
    int status;
    std::string (*forge)(const Replay& replay, long long& score);
};

class ReplayForgeries : public ReplayVerification, public testing::WithParamInterface<ForgeryCase> {};

TEST_P(ReplayForgeries, AreRefusedAndNothingIsStored) {
    long long score = shipped_.score;
    const std::string text = GetParam().forge(shipped_, score);
    const json reply = post({{"name", "Mallory"}, {"score", score}, {"replay", text}}, GetParam().status);
    EXPECT_EQ(reply.value("success", true), false);
    EXPECT_TRUE(reply.value("error", "").size() > 0);
    EXPECT_TRUE(store_.best(10).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Forgeries, ReplayForgeries,
    testing::Values(
        ForgeryCase{"ScorePlusOne", 422,
                    [](const Replay& r, long long& score) {
                        Replay forged = r;
                        score = forged.score = r.score + 1;
                        return replay_text(forged);
                    }},
        ForgeryCase{"ClaimAboveTheReplaysScore", 422,
                    [](const Replay& r, long long& score) {
                        score = r.score + 1;
                        return replay_text(r);
                    }},
        ForgeryCase{"SteerOutOfOrder", 422,
                    [](const Replay& r, long long&) {
                        Replay forged = r;
                        forged.inputs.insert(forged.inputs.begin() + 1, {forged.inputs[0].tick - 1, Steer::Up});
                        return replay_text(forged);
                    }},
        ForgeryCase{"SteerAfterTheEnd", 422, [](const Replay& r, long long&) { return steer_after_the_end(r); }},
        ForgeryCase{"EndsEarlierThanItsGame", 422,
                    [](const Replay& r, long long&) {
                        Replay forged = r;
                        forged.ticks = r.ticks - 1;
                        while (!forged.inputs.empty() && forged.inputs.back().tick >= forged.ticks) forged.inputs.pop_back();
                        return replay_text(forged);
                    }},
        ForgeryCase{"ForeignLevel", 422,
                    [](const Replay& r, long long& score) {
                        const Replay foreign = played(FOREIGN_LEVEL, r.seed);
                        score = foreign.score;
                        return replay_text(foreign);
                    }},
        ForgeryCase{"Truncated", 422,
                    [](const Replay& r, long long&) {
                        const std::string text = replay_text(r);
                        return text.substr(0, text.size() / 2);
                    }},
        ForgeryCase{"LongerThanThirtyMinutes", 422,
                    [](const Replay& r, long long&) {
                        Replay forged = r;
                        forged.ticks = ReplayJudge::MAX_TICKS + 1;
                        return replay_text(forged);
                    }},
        ForgeryCase{"JustOverSixtyFourKiB", 413,
                    [](const Replay& r, long long&) {
                        return replace(replay_text(r), "inputs", std::string(MAX_REPLAY_BYTES, '0') + "\ninputs");
                    }},
        // Past the body limit the HTTP layer refuses the request before the replay is looked at.
        ForgeryCase{"OneMegabyte", 413,
                    [](const Replay& r, long long&) { return replay_text(r) + std::string(1 << 20, ' '); }}),
    [](const auto& info) { return info.param.name; });

TEST(ReplayJudge, RefusesALevelNotGivenAndAcceptsTheShippedOneWithoutAny) {
    const ReplayJudge judge;
    const Replay shipped = played(shipped_level(), 8);
    EXPECT_FALSE(judge.judge(replay_text(shipped), shipped.score));
    const Replay small = played(EXTRA_LEVEL, 8);
    ASSERT_TRUE(judge.judge(replay_text(small), small.score));
    EXPECT_EQ(judge.judge(replay_text(small), small.score)->status, 422);
}

}  // namespace
