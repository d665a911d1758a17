#pragma once

#include <string>
#include <vector>

// What the game's command line asks for. Help and version are answered without a window.
struct CommandLine {
    enum class Action { Play, Help, Version, Refuse };
    Action action = Action::Play;
    std::string error;  // for Refuse: what was wrong, in one line

    static CommandLine parse(const std::vector<std::string>& arguments);
    static std::string usage();
};
