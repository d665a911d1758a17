#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// Group commit: submissions that arrive while a commit is under way wait and are committed
// together in the next transaction, so one disk sync serves them all.
class GroupCommit {
public:
    struct Row {
        const std::string* player;
        std::int64_t score;
        bool verified;
    };
    // Commits every row in one transaction, or throws and leaves none of them behind.
    using Write = std::function<void(const std::vector<Row>&)>;

    explicit GroupCommit(Write write) : write_(std::move(write)) {}

    using Clock = std::chrono::steady_clock;

    // Returns once the row is committed; throws what the batch's commit threw. A row whose
    // deadline has passed before its batch starts is not written: it throws StoreUnavailable.
    void add(const std::string& player, std::int64_t score, bool verified,
             Clock::time_point deadline = Clock::time_point::max());

    // The earliest deadline of the batch being written; for the writer's own time limit.
    Clock::time_point batch_deadline() const { return batch_deadline_; }

private:
    // A submission waiting for its commit; lives on the submitting thread's stack.
    struct Pending {
        Row row;
        Clock::time_point deadline;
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
