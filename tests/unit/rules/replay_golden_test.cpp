// Recorded games kept in the repository (made with nomnik-replay-tool record) play again to
// the events and the score they were recorded with, in every build; random steer logs play
// the same twice, and the same in a second process.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "build_paths.h"
#include "grids.h"
#include "logic/field.h"
#include "rules/replay.h"
#include "scripted_player.h"
#include "temp_dir.h"

namespace {

std::string read_text(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

FieldGrid shipped_level() { return Field().load_field(std::string(CHECKOUT_PROGRAM_ROOT) + "/logic/field"); }

class GoldenReplay : public testing::TestWithParam<std::string> {};

TEST_P(GoldenReplay, PlaysToItsRecordedEventsAndScore) {
    const std::filesystem::path base = std::filesystem::path(TEST_DATA_DIR) / "replays" / GetParam();
    const Replay replay = parse_replay(read_text(base.string() + ".replay"));
    const ReplayRun run = run_replay(replay);
    EXPECT_TRUE(run.outcome == Outcome::GameOver || run.outcome == Outcome::Won);
    EXPECT_EQ(run.ticks, replay.ticks);
    EXPECT_EQ(run.score, replay.score);
    EXPECT_EQ(events_text(run.events), read_text(base.string() + ".events"));
}

// Named after their files, "shipped-1" as Shipped1.
INSTANTIATE_TEST_SUITE_P(Recorded, GoldenReplay, testing::Values("shipped-1", "shipped-2", "shipped-3"),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name;
                             for (const char c : info.param) {
                                 if (c != '-') name += name.empty() ? static_cast<char>(std::toupper(c)) : c;
                             }
                             return name;
                         });

// Eleven rows put the player's start on the grid; the ghosts' start cell is off it.
const FieldGrid SMALL_ROOM = grid_of({"00000", "01010", "00000", "01110", "00000", "00100", "00000", "01010",
                                      "00000", "00110", "00000"});
const FieldGrid SMALL_CORRIDORS = grid_of({"0000", "0110", "0000", "1001", "0000", "0110", "0000", "1001", "0000",
                                           "0110", "0000", "1111"});

struct PropertyCase {
    std::string name;
    FieldGrid level;
};

class RandomSteers : public testing::TestWithParam<PropertyCase> {};

// Random games: every replay reads back, plays to the same events twice, and plays the same
// in another process.
TEST_P(RandomSteers, PlayTheSameEveryTimeAndInAnotherProcess) {
    TempDir dir;
    for (std::uint64_t seed = 1; seed <= 6; ++seed) {
        const ScriptedGame game = play_scripted(GetParam().level, seed * 7919, seed, 20000, 1 + static_cast<int>(seed) * 7);
        const std::string text = replay_text(game.replay);
        ASSERT_EQ(parse_replay(text), game.replay);
        const ReplayRun first = run_replay(game.replay);
        const ReplayRun second = run_replay(parse_replay(text));
        EXPECT_EQ(first.events, game.events);
        EXPECT_EQ(second.events, first.events);
        EXPECT_EQ(second.score, first.score);
        if (game.outcome == Outcome::Playing) continue;  // a replay is of an ended game

        const auto file = dir / ("game-" + std::to_string(seed) + ".replay");
        std::ofstream(file, std::ios::binary) << text;
        const std::string command = std::string(REPLAY_TOOL) + " events " + file.string();
        std::unique_ptr<FILE, int (*)(FILE*)> tool(popen(command.c_str(), "r"), pclose);
        ASSERT_TRUE(tool);
        std::string output;
        char buffer[4096];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, tool.get())) > 0;) output.append(buffer, got);
        const auto first_line = output.find('\n');
        ASSERT_NE(first_line, std::string::npos) << output;
        EXPECT_EQ(output.substr(first_line + 1), events_text(first.events)) << "seed " << seed;
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, RandomSteers,
                         testing::Values(PropertyCase{"Shipped", shipped_level()},
                                         PropertyCase{"SmallRoom", SMALL_ROOM},
                                         PropertyCase{"SmallCorridors", SMALL_CORRIDORS}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
