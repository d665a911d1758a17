#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "score_store.h"

// Group commit: submissions that arrive while a commit is under way wait and are committed
// together in the next transaction, so one disk sync serves them all.
class GroupCommit {
public:
    using Row = const NewRow*;
    // Commits every row in one transaction, or throws and leaves none of them behind; says of
    // each row whether it was stored or its game was already there.
    using Write = std::function<std::vector<Added>(const std::vector<Row>&)>;

    explicit GroupCommit(Write write) : write_(std::move(write)) {}

    using Clock = std::chrono::steady_clock;

    // Returns once the row is committed; throws what the batch's commit threw. A row whose
    // deadline has passed before its batch starts is not written: it throws StoreUnavailable.
    Added add(const NewRow& row, Clock::time_point deadline = Clock::time_point::max());

    // The earliest deadline of the batch being written; for the writer's own time limit.
    Clock::time_point batch_deadline() const { return batch_deadline_; }

private:
    // A submission waiting for its commit; lives on the submitting thread's stack.
    struct Pending {
        Row row;
        Clock::time_point deadline;
        Added added = Added::stored;
        bool done = false;
        std::exception_ptr failure;
    };

    Write write_;
    std::mutex mutex_;
    std::condition_variable written_;
    std::vector<Pending*> queued_;
    bool writing_ = false;
    Clock::time_point batch_deadline_ = Clock::time_point::max();
};
