// Long games for the flood of checks (replay_flood.py): the quick corridor level, a player who
// stands still for IDLE_TICKS and then sweeps it. Each game is issued under the service's own
// key (read from its SQLite file, made there when new), dated as long ago as it takes to play,
// so the service checks it at once instead of the benchmark waiting out twenty minutes.
// usage: nomnik_bench_long_games DB_FILE LEVEL_OUT COUNT IDLE_TICKS
// Writes the level to LEVEL_OUT (for --level) and prints one submission body a line.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "game_keys.h"
#include "quick_game.h"
#include "rules/level_id.h"
#include "sqlite_score_store.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s DB_FILE LEVEL_OUT COUNT IDLE_TICKS\n", argv[0]);
        return 2;
    }
    const int count = std::stoi(argv[3]);
    const int idle = std::stoi(argv[4]);
    std::ofstream(argv[2]) << QUICK_LEVEL_TEXT;
    std::string secret;
    {
        SqliteScoreStore store(argv[1]);
        secret = store.game_secret();
    }
    const GameKeys keys(secret);
    const std::string level = level_id(quick_level());
    // Issued as long ago as the longest such game lasts (the sweep takes under a minute).
    const std::int64_t now_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::system_clock::now().time_since_epoch())
                                    .count();
    const std::int64_t issued_ms = now_ms - (static_cast<std::int64_t>(idle) + 60 * 60) * 1000 / 60;
    for (int i = 0; i < count; ++i) {
        const std::string game = keys.issue(level, GameMode::Classic, issued_ms);
        const Replay replay = quick_game(keys.seed_of(game), game, idle);
        std::cout << nlohmann::json{{"name", "flood-" + std::to_string(i)}, {"score", replay.score},
                                    {"ticks", replay.ticks}, {"replay", replay_text(replay)}}
                         .dump()
                  << '\n';
    }
    return 0;
}
