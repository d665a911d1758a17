#pragma once

#include <string>
#include <vector>

// What the game's command line asks for. Help and version are answered without a window.
struct CommandLine {
    enum class Action { Play, Help, Version, Replay, Refuse };
    Action action = Action::Play;
    std::string error;        // for Refuse: what was wrong, in one line
    std::string replay_file;  // for Replay: the recorded game to show

    static CommandLine parse(const std::vector<std::string>& arguments);
    static std::string usage();
};
