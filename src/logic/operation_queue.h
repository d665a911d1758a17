#pragma once

#include <deque>
#include <functional>
#include <utility>

// Operations that wait on the network, run one after the other in the order asked: each
// step is given the callback that ends it, after which its own callback runs and the next
// step starts.
class OperationQueue {
public:
    using Done = std::function<void()>;
    using Step = std::function<void(Done next)>;

    void add(Step step, Done done);
    bool busy() const { return running_ || !queue_.empty(); }

private:
    void run_next();

    std::deque<std::pair<Step, Done>> queue_;
    bool running_ = false;
};
