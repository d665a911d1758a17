// nomnik-replay-tool: records golden replays by playing scripted games, and prints what a
// replay plays to.
//   nomnik-replay-tool record LEVEL GAME_SEED PLAYER_SEED OUT_PREFIX  writes OUT_PREFIX.replay and .events
//   nomnik-replay-tool events REPLAY                                  prints the outcome, the score and the events
#include <cstdint>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "logic/field.h"
#include "rules/replay.h"
#include "scripted_player.h"

namespace {

constexpr int MAX_TICKS = 30 * 60 * 60;

std::string read_all(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void write_all(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary);
    file << text;
    if (!file) throw std::runtime_error("cannot write " + path);
}

const char* outcome_name(Outcome outcome) {
    switch (outcome) {
        case Outcome::Playing: return "unfinished";
        case Outcome::GameOver: return "game-over";
        case Outcome::Won: return "won";
        case Outcome::Restart: return "restart";
    }
    return "?";
}

int record(const std::string& level_path, std::uint64_t game_seed, std::uint64_t player_seed, const std::string& out) {
    FieldGrid level;
    parse_field_text(read_all(level_path), level_path, level);
    const ScriptedGame game = play_scripted(level, game_seed, player_seed, MAX_TICKS);
    write_all(out + ".replay", replay_text(game.replay));
    write_all(out + ".events", events_text(game.events));
    std::cout << outcome_name(game.outcome) << " after " << game.replay.ticks << " ticks, score " << game.replay.score
              << "\n";
    return 0;
}

int events(const std::string& path) {
    const ReplayRun run = run_replay(parse_replay(read_all(path)));
    std::cout << outcome_name(run.outcome) << ' ' << run.ticks << ' ' << run.score << '\n' << events_text(run.events);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const std::string command = argc > 1 ? argv[1] : "";
        if (command == "record" && argc == 6) {
            return record(argv[2], std::stoull(argv[3]), std::stoull(argv[4]), argv[5]);
        }
        if (command == "events" && argc == 3) return events(argv[2]);
        std::cerr << "usage: nomnik-replay-tool record LEVEL GAME_SEED PLAYER_SEED OUT_PREFIX\n"
                     "       nomnik-replay-tool events REPLAY\n";
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "nomnik-replay-tool: " << error.what() << "\n";
        return 1;
    }
}
