#pragma once

#include <atomic>
#include <filesystem>
#include <thread>

// A named pipe that nobody writes to, in place of a file the game reads. The game must
// refuse it at once. Should a reader block on it instead, a watchdog opens the pipe for
// writing after a few seconds and closes it again, which ends the wait with an empty read:
// the test then fails on what it expects rather than hanging.
class UnwrittenFifo {
public:
    explicit UnwrittenFifo(std::filesystem::path path);
    ~UnwrittenFifo();
    UnwrittenFifo(const UnwrittenFifo&) = delete;
    UnwrittenFifo& operator=(const UnwrittenFifo&) = delete;

private:
    std::filesystem::path path_;
    std::atomic<bool> done_{false};
    std::thread watchdog_;
};
