/*
 * Turns the argument list into one CommandLine value: an action, plus an error line for a refusal
 * or a file name for a replay. Parsing prints nothing and opens nothing, so acting on the result
 * is the caller's part.
 */
#include "command_line.h"

#include <map>

namespace {

// Built on the first call and shared by later ones.
const std::map<std::string, CommandLine::Action>& flags() {
    static const std::map<std::string, CommandLine::Action> table{
        {"--help", CommandLine::Action::Help},
        {"-h", CommandLine::Action::Help},
        {"--version", CommandLine::Action::Version},
    };
    return table;
}

}  // namespace

// The first flag decides, as with most programs: "nomnik --version --help" prints the version.
CommandLine CommandLine::parse(const std::vector<std::string>& arguments) {
    // Each branch of the body returns, so only the first argument is ever examined as an option;
    // no arguments at all fall through to the default, Play.
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (const auto flag = flags().find(argument); flag != flags().end()) return {flag->second, {}, {}};
        if (argument == "--replay") {
            // The size test comes first so that the next element is read only when it exists. An
            // empty file name counts as missing.
            if (i + 1 == arguments.size() || arguments[i + 1].empty()) {
                return {Action::Refuse, "option '--replay' needs a file (nomnik --replay FILE)", {}};
            }
            // With "--replay a b" the size is 3, not 2, so "b" is named as unexpected; a flag
            // after the file is refused likewise.
            if (i + 2 != arguments.size()) {
                return {Action::Refuse, "unexpected argument '" + arguments[i + 2] + "' after the replay file", {}};
            }
            return {Action::Replay, {}, arguments[i + 1]};
        }
        return {Action::Refuse, "unknown option '" + argument + "' (nomnik --help lists the options)", {}};
    }
    return {};
}

std::string CommandLine::usage() {
    return "usage: nomnik [--help | --version | --replay FILE]\n"
           "Nomnik, a maze-chase arcade game: eat every pellet and keep away from the ghosts.\n"
           "\n"
           "  --help     show this text and exit\n"
           "  --version  show the version and exit\n"
           "  --replay FILE\n"
           "             show the recorded game in FILE (one of the replays the game keeps beside its\n"
           "             high-score backup) through to its result screen\n"
           "\n"
           "Controls: W A S D or the arrow keys steer, Space stops, F11 toggles fullscreen.\n"
           "NOMNIK_API_URL names the high-score service. The manual page nomnik(6) tells the rest.\n";
}
