#include "log_line.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// What log_line writes to stderr, caught in a pipe.
std::string logged(const std::string& message) {
    int ends[2];
    EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(ends[1], STDERR_FILENO);
    log_line(message);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    ::close(ends[1]);
    std::string text;
    char buffer[256];
    for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(got));
    ::close(ends[0]);
    return text;
}

TEST(LogLine, EveryMessageIsOneLine) {
    const std::pair<std::string, std::string> cases[] = {
        {"stopped", "stopped\n"},
        {"", "\n"},
        // libpq's messages end in a line break; some hold more than one line.
        {"lost the database: timeout expired\n", "lost the database: timeout expired\n"},
        {"cannot connect: FATAL:  no such database\nDETAIL:  x\n", "cannot connect: FATAL:  no such database DETAIL:  x\n"},
        {"a\r\n\r\nb", "a b\n"},
        {"\nleading", "leading\n"},
    };
    for (const auto& [message, line] : cases) EXPECT_EQ(logged(message), line) << message;
}

}  // namespace
