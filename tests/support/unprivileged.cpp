/*
 * Forks when run as root, and passes the check's result back as the child's exit code.
 */
#include "unprivileged.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace {

constexpr uid_t NOBODY = 65534;

}  // namespace

bool as_unprivileged_user(const std::function<bool()>& check) {
    if (geteuid() != 0) return check();
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        // The user goes last: without root the groups could no longer be changed.
        const bool dropped = setgroups(0, nullptr) == 0 && setgid(NOBODY) == 0 && setuid(NOBODY) == 0;
        const bool passed = dropped && check();
        // Flushed by hand because _exit() skips that, along with the exit handlers inherited from
        // the parent.
        std::cout.flush();
        std::cerr.flush();
        std::fflush(nullptr);
        _exit(passed ? 0 : 1);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
