/*
 * Hands tasks from post() to waiting threads through one queue. mutex_ guards both the queue and
 * closing_, which ends the threads once the queue is empty.
 */
#include "worker_pool.h"

WorkerPool::WorkerPool(std::size_t threads) {
    for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() {
    {
        const std::lock_guard lock(mutex_);
        closing_ = true;
    }
    queued_.notify_all();
    for (auto& thread : threads_) thread.join();
}

void WorkerPool::post(std::function<void()> task) {
    {
        const std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    queued_.notify_one();
}

void WorkerPool::work() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            queued_.wait(lock, [this] { return closing_ || !tasks_.empty(); });
            // Awake with nothing queued means closing_: tasks left at shutdown run first.
            if (tasks_.empty()) return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        // Run without the lock, so other workers can take tasks meanwhile. A task must not throw:
        // that would end the program.
        task();
    }
}
