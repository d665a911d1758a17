/*
 * Creates a named pipe and a watchdog thread that, once PATIENCE has run out, tries about every 20
 * ms to free a blocked reader until the destructor runs.
 */
#include "unwritten_fifo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace {

constexpr auto PATIENCE = std::chrono::seconds(3);
constexpr auto STEP = std::chrono::milliseconds(20);

}  // namespace

UnwrittenFifo::UnwrittenFifo(std::filesystem::path path) : path_(std::move(path)) {
    std::filesystem::create_directories(path_.parent_path());
    if (::mkfifo(path_.c_str(), 0666) != 0) throw std::runtime_error("mkfifo " + path_.string());
    watchdog_ = std::thread([this] {
        const auto deadline = std::chrono::steady_clock::now() + PATIENCE;
        while (!done_) {
            std::this_thread::sleep_for(STEP);
            if (std::chrono::steady_clock::now() < deadline) continue;
            // Succeeds only while a reader has the pipe open or is waiting in open().
            const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            // Closing the only writer gives the reader end of file.
            if (fd >= 0) ::close(fd);
        }
    });
}

UnwrittenFifo::~UnwrittenFifo() {
    // Set before join(), as the loop ends only on this flag, which it tests once per step.
    done_ = true;
    watchdog_.join();
}
