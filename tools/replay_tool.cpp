// nomnik-replay-tool: records golden replays by playing scripted games, prints what a replay
// plays to, and lets the same bot play each mode.
//   nomnik-replay-tool record LEVEL GAME_SEED PLAYER_SEED OUT_PREFIX [TICKS]
//                                                 writes OUT_PREFIX.replay and .events, at most TICKS long
//   nomnik-replay-tool record-bot LEVEL GAME_SEED MODE OUT_PREFIX    the same, played by the greedy bot
//   nomnik-replay-tool events REPLAY                                  prints the outcome, the score and the events
//   nomnik-replay-tool modes LEVEL GAMES                              how long the greedy bot lasts in each mode
#include <cstdint>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "greedy_player.h"
#include "logic/field.h"
#include "rules/replay.h"
#include "scripted_player.h"

namespace {

// 108000 ticks, which is half an hour at the 60 ticks a second used in modes().
constexpr int MAX_TICKS = 30 * 60 * 60;

std::string read_all(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    // An empty file gives an empty string: inserting nothing sets the fail bit of `text`, but
    // str() still works.
    text << file.rdbuf();
    return text.str();
}

void write_all(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary);
    file << text;
    // A stream that failed to open stays failed through the insertion, so this one test covers
    // both a bad path and a failed write.
    if (!file) throw std::runtime_error("cannot write " + path);
}

const char* outcome_name(Outcome outcome) {
    // There is no default case, so that compilers can warn when Outcome gains a value that isn't
    // named here.
    switch (outcome) {
        case Outcome::Playing: return "unfinished";
        case Outcome::GameOver: return "game-over";
        case Outcome::Won: return "won";
        case Outcome::Restart: return "restart";
    }
    return "?";
}

int record(const std::string& level_path, std::uint64_t game_seed, std::uint64_t player_seed, const std::string& out,
           int max_ticks) {
    FieldGrid level;
    // The path goes in twice, once to read the text and once as the name that belongs to it; the
    // parsed grid comes back through `level`.
    parse_field_text(read_all(level_path), level_path, level);
    const ScriptedGame game = play_scripted(level, game_seed, player_seed, max_ticks);
    // The replay is written first, so if writing the events throws, the .replay file is already
    // there.
    write_all(out + ".replay", replay_text(game.replay));
    write_all(out + ".events", events_text(game.events));
    std::cout << outcome_name(game.outcome) << " after " << game.replay.ticks << " ticks, score " << game.replay.score
              << "\n";
    return 0;
}

FieldGrid read_level(const std::string& path) {
    FieldGrid level;
    parse_field_text(read_all(path), path, level);
    return level;
}

GameMode mode_named(const std::string& name) {
    const auto mode = mode_of_name(name);
    // An unknown mode stops the command instead of falling back to some default, so a typing error
    // can't record a replay in the wrong mode.
    if (!mode) throw std::runtime_error("no mode named " + name);
    return *mode;
}

int record_bot(const std::string& level_path, std::uint64_t game_seed, GameMode mode, const std::string& out) {
    const greedy::Game game = greedy::play(read_level(level_path), game_seed, mode, MAX_TICKS);
    write_all(out + ".replay", replay_text(game.replay));
    write_all(out + ".events", events_text(game.events));
    std::cout << outcome_name(game.outcome) << " after " << game.replay.ticks << " ticks, " << game.mazes_cleared
              << " mazes cleared, score " << game.replay.score << "\n";
    return 0;
}

// The same bot on the same seeds in each mode: how long it lasts, how many mazes it clears, and
// the rules' CPU time per tick.
int modes(const std::string& level_path, int games) {
    constexpr int CAP_TICKS = 10 * 60 * 60;  // ten minutes of play
    const FieldGrid level = read_level(level_path);
    std::printf("%-8s %6s %9s %9s %12s %12s %10s %10s\n", "mode", "games", "lost", "cleared", "median s", "mean s",
                "mean score", "ns/tick");
    for (GameMode mode : {GameMode::Classic, GameMode::Hunt}) {
        std::vector<double> seconds;
        int lost = 0, cleared = 0;
        long long ticks = 0, points = 0;
        // The clock runs around the whole loop, so the time per tick includes the bot's path
        // search and the recording as well as the rules.
        const auto started = std::chrono::steady_clock::now();
        for (int i = 0; i < games; ++i) {
            // Both modes get the same row of seeds. The product wraps modulo 2^64, which is well
            // defined for unsigned numbers, and as the factor is odd, different values of i give
            // different seeds. Counting from 1 keeps the first seed from being 0.
            const greedy::Game game = greedy::play(level, 0x9e3779b97f4a7c15ULL * (i + 1), mode, CAP_TICKS);
            seconds.push_back(game.replay.ticks / 60.0);
            // Adds 1 for a game that ended in GameOver. A game stopped by the tick limit is still
            // Playing and isn't counted as lost.
            lost += game.outcome == Outcome::GameOver;
            cleared += game.mazes_cleared;
            ticks += game.replay.ticks;
            points += game.points;
        }
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        // Sorted for the median, which is the element at size / 2: with 5 games the third, with 4
        // games the upper one of the middle two.
        std::sort(seconds.begin(), seconds.end());
        double total = 0;
        for (double s : seconds) total += s;
        // The std::string made from the mode's name lives until printf returns, so its c_str()
        // stays valid. The max() keeps the division defined if no game ran a single tick.
        std::printf("%-8s %6d %9d %9d %12.1f %12.1f %10.0f %10.0f\n", std::string(mode_name(mode)).c_str(), games, lost,
                    cleared, seconds[seconds.size() / 2], total / games, static_cast<double>(points) / games,
                    elapsed * 1e9 / static_cast<double>(std::max(1LL, ticks)));
    }
    std::printf("(lost: games that ran out of lives; cleared: mazes cleared in all; a game stops after 10 minutes)\n");
    return 0;
}

int events(const std::string& path) {
    // Plays the replay again through the rules, so the outcome, ticks and score printed are those
    // of this run, not numbers copied from the file.
    const ReplayRun run = run_replay(parse_replay(read_all(path)));
    std::cout << outcome_name(run.outcome) << ' ' << run.ticks << ' ' << run.score << '\n' << events_text(run.events);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        // Without arguments the command is empty, matches nothing below and ends at the usage
        // text.
        const std::string command = argc > 1 ? argv[1] : "";
        // argc counts the program's name too: 6 means the four required operands, 7 means TICKS
        // was given as well.
        if (command == "record" && (argc == 6 || argc == 7)) {
            return record(argv[2], std::stoull(argv[3]), std::stoull(argv[4]), argv[5],
                          argc == 7 ? std::stoi(argv[6]) : MAX_TICKS);
        }
        if (command == "record-bot" && argc == 6) {
            // std::stoull throws on text that isn't a number or doesn't fit, and mode_named() on
            // an unknown mode; both end in the handler below.
            return record_bot(argv[2], std::stoull(argv[3]), mode_named(argv[4]), argv[5]);
        }
        if (command == "events" && argc == 3) return events(argv[2]);
        if (command == "modes" && argc == 4) return modes(argv[2], std::stoi(argv[3]));
        std::cerr << "usage: nomnik-replay-tool record LEVEL GAME_SEED PLAYER_SEED OUT_PREFIX [TICKS]\n"
                     "       nomnik-replay-tool record-bot LEVEL GAME_SEED MODE OUT_PREFIX\n"
                     "       nomnik-replay-tool events REPLAY\n"
                     "       nomnik-replay-tool modes LEVEL GAMES\n";
        // Exit status 2 stands for a wrong command line and 1 for a command that failed, so a
        // calling script can tell them apart.
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "nomnik-replay-tool: " << error.what() << "\n";
        return 1;
    }
}
