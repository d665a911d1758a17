#include "group_commit.h"

void GroupCommit::add(const std::string& player, std::int64_t score, bool verified) {
    Pending mine{{&player, score, verified}, false, nullptr};
    std::unique_lock lock(mutex_);
    queued_.push_back(&mine);
    // Whoever finds no commit under way commits everything queued so far; the rest wait.
    while (!mine.done) {
        if (writing_) {
            written_.wait(lock);
            continue;
        }
        writing_ = true;
        std::vector<Pending*> batch;
        batch.swap(queued_);
        lock.unlock();
        std::vector<Row> rows;
        rows.reserve(batch.size());
        for (const Pending* pending : batch) rows.push_back(pending->row);
        std::exception_ptr failure;
        try {
            write_(rows);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        for (Pending* pending : batch) {
            pending->failure = failure;
            pending->done = true;
        }
        writing_ = false;
        written_.notify_all();
    }
    if (mine.failure) std::rethrow_exception(mine.failure);
}
