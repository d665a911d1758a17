#include <iostream>

#include "application.h"
#include "platform/exit_hooks.h"

int main() {
    // Console lines are diagnostics: each should be out at once, also when the game is killed.
    std::cout << std::unitbuf;
    {
        Application application;
        application.run();
    }
    ExitHooks::process().run_all(std::cerr);
    return 0;
}
