#pragma once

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

    // Returns once the row is committed; throws what the batch's commit threw.
    void add(const std::string& player, std::int64_t score, bool verified);

private:
    // A submission waiting for its commit; lives on the submitting thread's stack.
    struct Pending {
        Row row;
        bool done = false;
        std::exception_ptr failure;
    };

    Write write_;
    std::mutex mutex_;
    std::condition_variable written_;
    std::vector<Pending*> queued_;
    bool writing_ = false;
};
