#include <cstring>
#include <iostream>
#include <optional>

#include "application.h"
#include "platform/exit_hooks.h"
#include "platform/files.h"
#include "rules/replay.h"

namespace {

constexpr std::size_t REPLAY_MAX_BYTES = 1 << 20;

// nomnik --replay FILE: the recorded game instead of the menu.
std::optional<Replay> replay_argument(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--replay") == 0) return parse_replay(read_file(argv[2], REPLAY_MAX_BYTES));
    if (argc != 1) throw std::runtime_error("usage: nomnik [--replay FILE]");
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    // Console lines are diagnostics: each should be out at once, also when the game is killed.
    std::cout << std::unitbuf;
    std::optional<Replay> replay;
    try {
        replay = replay_argument(argc, argv);
    } catch (const std::exception& error) {
        std::cerr << "nomnik: " << error.what() << "\n";
        return 2;
    }
    {
        Application application;
        if (replay) {
            application.replay_to_show = std::move(replay);
            application.scene_activate("game");
        }
        application.run();
    }
    ExitHooks::process().run_all(std::cerr);
    return 0;
}
