#pragma once

#include <functional>
#include <iosfwd>
#include <vector>

// Actions that run once when the program ends normally, in the order they were added.
// A failing hook is reported on the error stream and does not stop the others.
class ExitHooks {
public:
    using Hook = std::function<void()>;

    static ExitHooks& process();  // the program's own list, run by main()

    void add(Hook hook);
    void run_all(std::ostream& errors);
    std::size_t size() const { return hooks_.size(); }

private:
    std::vector<Hook> hooks_;
};
