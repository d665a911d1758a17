/*
 * Keeps a list of callables and runs them in turn.
 */
#include "platform/process/exit_hooks.h"

#include <exception>
#include <ostream>

ExitHooks& ExitHooks::process() {
    static ExitHooks hooks;
    return hooks;
}

void ExitHooks::add(Hook hook) { hooks_.push_back(std::move(hook)); }

void ExitHooks::run_all(std::ostream& errors) {
    // The list is taken over first, so a hook may add another without disturbing this loop, and a
    // second call repeats none.
    auto hooks = std::move(hooks_);
    hooks_.clear();
    for (auto& hook : hooks) {
        try {
            hook();
        } catch (const std::exception& error) {
            errors << "Exit hook failed: " << error.what() << "\n";
        } catch (...) {
            errors << "Exit hook failed\n";
        }
    }
}
