#include <exception>
#include <iostream>
#include <optional>

#include "application.h"
#include "command_line.h"
#include "config/file_limits.h"
#include "platform/process/exit_hooks.h"
#include "platform/files/files.h"
#include "rules/replay.h"

namespace {

// With a replay, the recorded game is shown instead of the menu.
int play(const std::optional<Replay>& replay = std::nullopt) {
    try {
        Application application;
        if (replay) application.scene_activate("game", SceneSwitch{.replay = replay});
        application.run();
    } catch (const std::exception& error) {
        // One line and a status, at once: whoever started us (a menu, a script) sees why.
        std::cerr << "nomnik: " << error.what() << '\n';
        ExitHooks::process().run_all(std::cerr);
        return 1;
    }
    ExitHooks::process().run_all(std::cerr);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Console lines are diagnostics: each should be out at once, also when the game is killed.
    std::cout << std::unitbuf;
    const CommandLine command_line = CommandLine::parse({argv + 1, argv + argc});
    switch (command_line.action) {
        case CommandLine::Action::Help: std::cout << CommandLine::usage(); return 0;
        case CommandLine::Action::Version: std::cout << "nomnik " << NOMNIK_VERSION << '\n'; return 0;
        case CommandLine::Action::Refuse: std::cerr << "nomnik: " << command_line.error << '\n'; return 1;
        case CommandLine::Action::Replay: break;
        case CommandLine::Action::Play: return play();
    }
    Replay replay;
    try {
        replay = parse_replay(read_file(command_line.replay_file, REPLAY_FILE_MAX_BYTES));
    } catch (const std::exception& error) {
        std::cerr << "nomnik: " << command_line.replay_file << ": " << error.what() << '\n';
        return 1;
    }
    return play(replay);
}
