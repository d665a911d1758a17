#include "log_line.h"

#include <unistd.h>

#include <cerrno>

namespace {

// Line breaks inside a message (libpq's end in one, and some hold several) become one space
// each run, and none is left at the end: one event, one line.
std::string on_one_line(const std::string& message) {
    std::string line;
    line.reserve(message.size() + 1);
    bool breaking = false;
    for (const char c : message) {
        if (c == '\n' || c == '\r') {
            breaking = true;
            continue;
        }
        if (breaking && !line.empty()) line += ' ';
        breaking = false;
        line += c;
    }
    return line;
}

}  // namespace

void log_line(std::string line) {
    line = on_one_line(line) + '\n';
    std::size_t written = 0;
    while (written < line.size()) {
        const auto result = ::write(STDERR_FILENO, line.data() + written, line.size() - written);
        if (result < 0 && errno == EINTR) continue;
        if (result <= 0) return;
        written += static_cast<std::size_t>(result);
    }
}
