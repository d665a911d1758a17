/*
 * Runs steps in turn: the callback handed to each step calls run_next(), and running_ stays set
 * until the queue is empty.
 */
#include "logic/operation_queue.h"

void OperationQueue::add(Step step, Done done) {
    queue_.emplace_back(std::move(step), std::move(done));
    if (!running_) run_next();
}

void OperationQueue::run_next() {
    if (queue_.empty()) {
        running_ = false;
        return;
    }
    running_ = true;
    auto [step, done] = std::move(queue_.front());
    // Popped before the step runs, since a step may call back at once and re-enter run_next().
    queue_.pop_front();
    step([this, done = std::move(done)] {
        if (done) done();
        run_next();
    });
}
