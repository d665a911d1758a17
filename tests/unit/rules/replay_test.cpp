/*
 * Pins the text format of recorded games: replay_text writes one canonical form, and parse_replay
 * reads it back or throws ReplayError. Most tests start from the text of one sample replay, change
 * one part of it and check whether it is still accepted. Some spellings are tolerated on reading,
 * but writing the result again gives the canonical text. The recorder is checked apart from the
 * text, through the replay it returns.
 */
#include "rules/replay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grids.h"

namespace {

// Covers the awkward parts of the format: rows of unequal length, two steers on one tick, a seed
// with a leading zero, and a last steer on tick 400, the latest that a game of 401 ticks allows.
// Rules and mode keep their defaults.
Replay sample() {
    Replay replay;
    replay.level = grid_of({"0010", "11", "0000"});
    replay.seed = 0x0123456789abcdefULL;
    replay.inputs = {{0, Steer::Right}, {0, Steer::Up}, {17, Steer::Stop}, {400, Steer::Left}};
    replay.ticks = 401;
    replay.score = 42;
    replay.game = "t1-Ab_9";
    return replay;
}

TEST(ReplayText, ReadsBackWhatItWrites) {
    const Replay replay = sample();
    const std::string text = replay_text(replay);
    // Steers are written as the distance from the steer before: ticks 0, 0, 17 and 400 become 0,
    // 0, 17 and 383.
    EXPECT_EQ(text,
              "nomnik-replay 2\nrules 1\nmode classic\ngame t1-Ab_9\nseed 0123456789abcdef\nticks 401\nscore 42\n"
              "level 3\n0010\n11\n0000\ninputs 4\n0R 0U 17S 383L\n");
    EXPECT_EQ(parse_replay(text), replay);
}

TEST(ReplayText, AGameSeededAtHomeHasNoId) {
    Replay replay = sample();
    replay.game.clear();
    const std::string text = replay_text(replay);
    // An empty id is written as a dash; a game line with nothing after it is refused.
    EXPECT_NE(text.find("\ngame -\n"), std::string::npos);
    EXPECT_EQ(parse_replay(text), replay);
}

TEST(ReplayText, ReadsVersionOneAsAClassicGameOfTheFirstRulesWithNoId) {
    Replay replay = sample();
    replay.game.clear();
    // Version 1 has no rules, mode or game lines, so the reader has to fill in those values
    // itself.
    const Replay read = parse_replay(
        "nomnik-replay 1\nseed 0123456789abcdef\nticks 401\nscore 42\nlevel 3\n0010\n11\n0000\n"
        "inputs 4\n0R 0U 17S 383L\n");
    EXPECT_EQ(read, replay);
    EXPECT_EQ(read.rules, 1);
    EXPECT_EQ(read.mode, GameMode::Classic);
}

TEST(ReplayText, OneGameSpelledTwoWaysHasOneCanonicalText) {
    const std::string canonical = replay_text(sample());
    std::string respelled = canonical;
    respelled.replace(respelled.find("0123456789abcdef"), 16, "0123456789ABCDEF");
    // Line breaks may stand for spaces between steers, and leading zeros are dropped, so 0017S
    // reads as 17S.
    respelled.replace(respelled.find("0R 0U 17S 383L"), 14, "0R\n0U\n0017S\n383L");
    EXPECT_EQ(replay_text(parse_replay(respelled)), canonical);
}

TEST(GameIds, AreShortAndUrlSafe) {
    EXPECT_TRUE(is_game_id("a"));
    EXPECT_TRUE(is_game_id("AZaz09_-"));
    EXPECT_TRUE(is_game_id(std::string(Replay::MAX_GAME_ID_CHARS, 'x')));
    // Refused are the empty id, ids with a space, slash, dot or non-ASCII bytes, and an id one
    // character over the limit.
    for (const std::string& bad : std::vector<std::string>{"", "-x y", "a/b", "a.b", "\xc3\xa9", std::string(Replay::MAX_GAME_ID_CHARS + 1, 'x')}) {
        EXPECT_FALSE(is_game_id(bad)) << bad;
    }
}

TEST(ReplayText, WrapsLongInputListsAndReadsThemBack) {
    Replay replay = sample();
    replay.inputs.clear();
    for (int i = 0; i < 40; ++i) replay.inputs.push_back({i * 3, i % 2 ? Steer::Up : Steer::Down});
    // The last steer falls on tick 39 × 3 = 117, so 200 ticks keep every steer inside the game.
    replay.ticks = 200;
    EXPECT_EQ(parse_replay(replay_text(replay)), replay);
}

struct BadCase {
    std::string name;
    std::string from;  // replaced in the sample's text
    std::string to;
};

class ReplayRefuses : public testing::TestWithParam<BadCase> {};

TEST_P(ReplayRefuses, TextThatIsNotAReplay) {
    std::string text = replay_text(sample());
    const auto at = text.find(GetParam().from);
    // Without this check a pattern that no longer occurs in the sample would make replace throw
    // std::out_of_range instead of testing the parser.
    ASSERT_NE(at, std::string::npos);
    text.replace(at, GetParam().from.size(), GetParam().to);
    EXPECT_THROW(parse_replay(text), ReplayError);
}

// Each case breaks one rule and leaves the rest of the text intact. Counts must match what
// follows: with "level 4" the inputs line is taken for a fourth row. A steer must come before the
// last tick: 384L lands on 17 + 384 = 401, which equals the tick count. Numbers take no sign,
// lines end in a plain newline, and nothing may follow the final one.
INSTANTIATE_TEST_SUITE_P(
    Texts, ReplayRefuses,
    testing::Values(BadCase{"OtherVersion", "nomnik-replay 2", "nomnik-replay 3"},
                    BadCase{"NoRulesLine", "rules 1\n", ""},
                    BadCase{"NewerRules", "rules 1", "rules 2"},
                    BadCase{"NoRules", "rules 1", "rules 0"},
                    BadCase{"UnknownMode", "mode classic", "mode turbo"},
                    BadCase{"GameIdWithASlash", "game t1-Ab_9", "game t1/Ab_9"},
                    BadCase{"EmptyGameId", "game t1-Ab_9", "game "},
                    BadCase{"NoGameLine", "game t1-Ab_9\n", ""},
                    BadCase{"OtherMagic", "nomnik-replay", "nomnik-rerun"},
                    BadCase{"ShortSeed", "seed 0123456789abcdef", "seed 0123"},
                    BadCase{"SeedNotHex", "seed 0123456789abcdef", "seed 0123456789abcdeg"},
                    BadCase{"NoTicks", "ticks 401", "ticks 0"},
                    BadCase{"NegativeTicks", "ticks 401", "ticks -4"},
                    BadCase{"TicksPastInt", "ticks 401", "ticks 99999999999"},
                    BadCase{"ScoreNotANumber", "score 42", "score 4x2"},
                    BadCase{"PlusSign", "score 42", "score +42"},
                    BadCase{"MoreRowsAnnounced", "level 3", "level 4"},
                    BadCase{"FewerRowsAnnounced", "level 3", "level 2"},
                    BadCase{"LevelRowWithOtherCells", "0010\n", "0020\n"},
                    BadCase{"EmptyLevelRow", "\n11\n", "\n\n"},
                    BadCase{"StepBackInTime", "17S", "-17S"},
                    BadCase{"UnknownSteer", "17S", "17X"},
                    BadCase{"SteerWithoutTick", "17S", "S"},
                    BadCase{"SteerAtTheEnd", "383L", "384L"},
                    BadCase{"MoreInputsAnnounced", "inputs 4", "inputs 5"},
                    BadCase{"FewerInputsAnnounced", "inputs 4", "inputs 3"},
                    BadCase{"Truncated", "383L\n", "383L"},
                    BadCase{"TextAfterTheEnd", "383L\n", "383L\nmore\n"},
                    BadCase{"CarriageReturns", "ticks 401\n", "ticks 401\r\n"}),
    [](const auto& info) { return info.param.name; });

TEST(ReplayText, EveryCutOfAReplayIsRefused) {
    const std::string text = replay_text(sample());
    // The longest cut lacks only the final newline, so that newline is what tells a complete
    // replay from a shortened one.
    for (std::size_t length = 0; length < text.size(); ++length) {
        EXPECT_THROW(parse_replay(text.substr(0, length)), ReplayError) << length;
    }
}

TEST(ReplayRecorder, KeepsTheSteersInOrderWithTheLevelAndSeed) {
    ReplayRecorder recorder(grid_of({"00"}), 99);
    // Two steers on the same tick are both kept, in the order they were recorded.
    recorder.record(3, Steer::Up);
    recorder.record(3, Steer::Left);
    recorder.record(9, Steer::Stop);
    const Replay replay = recorder.finish(12, 5);
    EXPECT_EQ(replay.level, grid_of({"00"}));
    EXPECT_EQ(replay.seed, 99u);
    EXPECT_EQ(replay.inputs, (std::vector<ReplayInput>{{3, Steer::Up}, {3, Steer::Left}, {9, Steer::Stop}}));
    EXPECT_EQ(replay.ticks, 12);
    EXPECT_EQ(replay.score, 5);
}

}  // namespace
