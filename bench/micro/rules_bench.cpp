// The rules alone, headless: ticks per second of a game played by a scripted player (a
// ten-minute game verifies in under 40 ms at 1,000,000), the cost of re-playing a recorded
// game, and the size of a replay per minute of play.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "build_paths.h"
#include "logic/field.h"
#include "platform/files/paths.h"
#include "rules/replay.h"
#include "scripted_player.h"

namespace {

FieldGrid shipped_level() { return Field().load_field((program_root() / "logic/field").string()); }

// Argument 0: Classic, 1: Hunt.
void BM_RulesTick(benchmark::State& state) {
    const GameMode mode = state.range(0) == 1 ? GameMode::Hunt : GameMode::Classic;
    const FieldGrid level = shipped_level();
    const ScriptedGame script = play_scripted(level, 1, 2, 30 * 60 * 60);
    std::uint64_t seed = 1;
    auto game = std::make_unique<Simulation>(level, seed, mode);
    std::size_t next = 0;
    std::vector<Steer> steers;
    for (auto _ : state) {
        if (game->outcome() != Outcome::Playing) {
            game = std::make_unique<Simulation>(level, ++seed, mode);
            next = 0;
        }
        steers.clear();
        const auto& inputs = script.replay.inputs;
        for (; next < inputs.size() && inputs[next].tick == game->ticks; ++next) steers.push_back(inputs[next].steer);
        game->step(steers);
        if (game->events.size() > 4096) game->events.clear();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_RulesTick)->ArgName("hunt")->Arg(0)->Arg(1);

// The golden replays read and played through, the same work as the WebAssembly build's figure
// under node (bench/wasm_rules.js), which run.sh prints beside this one.
void BM_GoldenReplayTicks(benchmark::State& state) {
    std::vector<std::string> texts;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(TEST_DATA_DIR) / "replays")) {
        if (entry.path().extension() != ".replay") continue;
        std::ifstream file(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        texts.push_back(text.str());
    }
    std::int64_t ticks = 0;
    for (auto _ : state) {
        for (const std::string& text : texts) ticks += run_replay(parse_replay(text)).ticks;
    }
    state.SetItemsProcessed(ticks);
}
BENCHMARK(BM_GoldenReplayTicks)->Unit(benchmark::kMillisecond);

// A recorded game of the scripted player, parsed and played again.
void BM_ReplayVerify(benchmark::State& state) {
    const ScriptedGame script = play_scripted(shipped_level(), 3, 4, 30 * 60 * 60);
    const std::string text = replay_text(script.replay);
    for (auto _ : state) {
        const ReplayRun run = run_replay(parse_replay(text));
        if (run.score != script.replay.score) state.SkipWithError("the replay played to another score");
    }
    state.counters["game_ticks"] = script.replay.ticks;
    state.counters["replay_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ReplayVerify)->Unit(benchmark::kMillisecond);

// Five minutes of play, steering twice a second on average, never ending: bytes per minute.
void BM_ReplayBytesPerMinute(benchmark::State& state) {
    const FieldGrid level = shipped_level();
    std::size_t bytes = 0;
    for (auto _ : state) {
        Replay replay = play_scripted(level, 5, 6, 5 * 60 * 60).replay;
        // Scripted games may end early; count the steers of five minutes all the same.
        ReplayRecorder recorder(level, 5);
        GameRandom dice(6);
        for (int tick = 0; tick < 5 * 60 * 60; ++tick) {
            if (dice.below(30) == 0) recorder.record(tick, static_cast<Steer>("UDLRS"[dice.below(5)]));
        }
        replay = recorder.finish(5 * 60 * 60, 12345);
        bytes = replay_text(replay).size();
    }
    state.counters["bytes_5_min"] = static_cast<double>(bytes);
    state.counters["bytes_per_min"] = static_cast<double>(bytes) / 5;
}
BENCHMARK(BM_ReplayBytesPerMinute)->Iterations(1);

}  // namespace
