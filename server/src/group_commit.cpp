/*
 * Submitting threads queue their rows, and one of them takes the whole queue and writes it for
 * all. The rest sleep until their row is marked done, or take the next turn at writing themselves.
 */
#include "group_commit.h"

#include <algorithm>


Added GroupCommit::add(const NewRow& row, Clock::time_point deadline) {
    Pending mine{&row, deadline, Added::stored, false, nullptr};
    std::unique_lock lock(mutex_);
    // Points into this thread's stack, which stays valid because add() does not return before
    // `done` is set.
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
        // A row whose client has had its answer (a time-out) must not be stored after all.
        const auto now = Clock::now();
        const auto late = std::stable_partition(batch.begin(), batch.end(),
                                                [now](const Pending* pending) { return pending->deadline > now; });
        for (auto it = late; it != batch.end(); ++it) {
            (*it)->failure = std::make_exception_ptr(StoreUnavailable("the store did not answer in time"));
            (*it)->done = true;
        }
        batch.erase(late, batch.end());
        batch_deadline_ = Clock::time_point::max();
        for (const Pending* pending : batch) batch_deadline_ = std::min(batch_deadline_, pending->deadline);
        // Released so that other threads can queue rows during the write; writing_ keeps them from
        // starting another or touching batch_deadline_ meanwhile.
        lock.unlock();
        std::vector<Row> rows;
        rows.reserve(batch.size());
        for (const Pending* pending : batch) rows.push_back(pending->row);
        std::exception_ptr failure;
        std::vector<Added> added;
        try {
            if (!rows.empty()) added = write_(rows);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        for (std::size_t i = 0; i < batch.size(); ++i) {
            batch[i]->failure = failure;
            if (i < added.size()) batch[i]->added = added[i];
            batch[i]->done = true;
        }
        writing_ = false;
        written_.notify_all();
    }
    // One failed write reaches every submitter in the batch, each rethrowing the same exception on
    // its own thread.
    if (mine.failure) std::rethrow_exception(mine.failure);
    return mine.added;
}
