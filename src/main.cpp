#include <exception>
#include <iostream>

#include "application.h"
#include "command_line.h"
#include "platform/exit_hooks.h"

namespace {

int play() {
    try {
        Application application;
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
        case CommandLine::Action::Play: break;
    }
    return play();
}
