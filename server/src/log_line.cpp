#include "log_line.h"

#include <unistd.h>

#include <cerrno>

void log_line(std::string line) {
    line += '\n';
    std::size_t written = 0;
    while (written < line.size()) {
        const auto result = ::write(STDERR_FILENO, line.data() + written, line.size() - written);
        if (result < 0 && errno == EINTR) continue;
        if (result <= 0) return;
        written += static_cast<std::size_t>(result);
    }
}
