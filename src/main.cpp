#include <iostream>

#include "application.h"
#include "platform/exit_hooks.h"

int main() {
    {
        Application application;
        application.run();
    }
    ExitHooks::process().run_all(std::cerr);
    return 0;
}
