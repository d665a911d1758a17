#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Lines to a file descriptor from a thread of its own, so a slow reader (a full pipe, a stalled
// journald) never holds up the caller. Past `max_waiting` lines not yet written, new ones are
// dropped, and a line saying how many goes out once the reader keeps up again.
class LineWriter {
public:
    explicit LineWriter(int fd, std::size_t max_waiting = 10'000);
    // Writes what is waiting, giving a stalled reader at most `FLUSH_LIMIT` more.
    ~LineWriter();
    LineWriter(const LineWriter&) = delete;
    LineWriter& operator=(const LineWriter&) = delete;

    // From any thread; `line` gets its newline here.
    void write(std::string line);

    static constexpr std::chrono::milliseconds FLUSH_LIMIT{1000};

private:
    void run();
    std::size_t half_full() const { return max_waiting_ / 2; }
    // False once stopping and past the flush limit with bytes still unwritten.
    bool write_all(const std::string& text);

    int fd_;
    std::size_t max_waiting_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<std::string> waiting_;
    std::uint64_t dropped_ = 0;
    bool stopping_ = false;
    std::chrono::steady_clock::time_point give_up_at_;
    std::thread thread_;
};
