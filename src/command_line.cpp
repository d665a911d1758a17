#include "command_line.h"

#include <map>

namespace {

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
    for (const std::string& argument : arguments) {
        if (const auto flag = flags().find(argument); flag != flags().end()) return {flag->second, {}};
        return {Action::Refuse, "unknown option '" + argument + "' (nomnik --help lists the options)"};
    }
    return {};
}

std::string CommandLine::usage() {
    return "usage: nomnik [--help | --version]\n"
           "Nomnik, a maze-chase arcade game: eat every pellet and keep away from the ghosts.\n"
           "\n"
           "  --help     show this text and exit\n"
           "  --version  show the version and exit\n"
           "\n"
           "Controls: W A S D or the arrow keys steer, Space stops, F11 toggles fullscreen.\n"
           "NOMNIK_API_URL names the high-score service. The manual page nomnik(6) tells the rest.\n";
}
