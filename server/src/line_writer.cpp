#include "line_writer.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "signal_free_thread.h"

namespace {

// A pipe that polls writable has room for this much, so the write cannot block.
constexpr std::size_t CHUNK_BYTES = 4096;
constexpr int POLL_MS = 100;
// After the first line of a batch, lines gather this long: a busy service wakes the writer and
// writes once per batch, not once per line.
constexpr auto GATHER = std::chrono::milliseconds(10);

}  // namespace

LineWriter::LineWriter(int fd, std::size_t max_waiting) : fd_(fd), max_waiting_(max_waiting) {
    thread_ = start_signal_free_thread([this] { run(); });
}

LineWriter::~LineWriter() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        give_up_at_ = std::chrono::steady_clock::now() + FLUSH_LIMIT;
    }
    wake_.notify_one();
    thread_.join();
}

void LineWriter::write(std::string line) {
    line += '\n';
    bool wake = false;
    {
        const std::lock_guard lock(mutex_);
        if (waiting_.size() >= max_waiting_) {
            ++dropped_;
            return;
        }
        wake = waiting_.empty() || waiting_.size() == half_full();
        waiting_.push_back(std::move(line));
    }
    // The writer takes every waiting line at once: it needs waking only for the first, and
    // early when they pile up.
    if (wake) wake_.notify_one();
}

void LineWriter::run() {
    std::vector<std::string> batch;
    for (;;) {
        std::uint64_t dropped = 0;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
            if (waiting_.empty()) return;
            wake_.wait_for(lock, GATHER, [this] { return stopping_ || waiting_.size() > half_full(); });
            batch.swap(waiting_);
            std::swap(dropped, dropped_);
        }
        std::string text;
        if (dropped > 0) text = "log: " + std::to_string(dropped) + " lines dropped: the reader was too slow\n";
        for (const std::string& line : batch) text += line;
        batch.clear();
        if (!write_all(text)) return;
    }
}

bool LineWriter::write_all(const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        pollfd ready{fd_, POLLOUT, 0};
        const int polled = ::poll(&ready, 1, POLL_MS);
        if (polled < 0 && errno != EINTR) return false;
        if (polled > 0) {
            if ((ready.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return false;
            const std::size_t size = std::min(CHUNK_BYTES, text.size() - written);
            const auto result = ::write(fd_, text.data() + written, size);
            if (result < 0 && errno != EINTR && errno != EAGAIN) return false;
            if (result > 0) written += static_cast<std::size_t>(result);
            continue;
        }
        const std::lock_guard lock(mutex_);
        if (stopping_ && std::chrono::steady_clock::now() > give_up_at_) return false;
    }
    return true;
}
