#include "line_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <thread>

namespace {

// A pipe whose ends close with the test.
struct Pipe {
    Pipe() { EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0); }
    ~Pipe() {
        for (const int end : ends) {
            if (end >= 0) ::close(end);
        }
    }
    std::string read_all() {
        ::close(ends[1]);
        ends[1] = -1;
        std::string text;
        char buffer[4096];
        for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(got));
        return text;
    }
    int ends[2]{-1, -1};
};

}  // namespace

TEST(LineWriter, LinesArriveWholeAndInOrder) {
    Pipe pipe;
    {
        LineWriter writer(pipe.ends[1]);
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&writer, t] {
                for (int i = 0; i < 100; ++i) writer.write(std::to_string(t) + ":" + std::to_string(i));
            });
        }
        for (auto& thread : threads) thread.join();
    }
    std::vector<int> next(4, 0);
    std::istringstream lines(pipe.read_all());
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        const auto colon = line.find(':');
        ASSERT_NE(colon, std::string::npos) << line;
        const int thread = std::stoi(line.substr(0, colon));
        EXPECT_EQ(std::stoi(line.substr(colon + 1)), next[thread]++) << line;
    }
    EXPECT_EQ(count, 400);
}

// Nobody reads the pipe for a while: writing never blocks and lines past the cap are dropped;
// once the reader is back, the loss is told and lines flow again.
TEST(LineWriter, StalledReaderCostsLinesNotTheCaller) {
    Pipe pipe;
    const std::string filler(200, 'x');
    constexpr int SENT = 5000;  // far more than a pipe holds
    std::string received;
    std::thread reader;
    {
        LineWriter writer(pipe.ends[1], 100);
        for (int i = 0; i < SENT; ++i) writer.write(filler);
        reader = std::thread([&pipe, &received] {
            char buffer[4096];
            for (ssize_t got; (got = ::read(pipe.ends[0], buffer, sizeof buffer)) > 0;) {
                received.append(buffer, static_cast<std::size_t>(got));
            }
        });
        // Time for the writer to catch up, so this line finds room.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        writer.write("after");
    }
    ::close(pipe.ends[1]);
    pipe.ends[1] = -1;
    reader.join();
    EXPECT_NE(received.find(" lines dropped"), std::string::npos);
    EXPECT_TRUE(received.ends_with("after\n"));
    EXPECT_LT(std::count(received.begin(), received.end(), '\n'), SENT);
}

// A reader that never comes back cannot hold the writer's end past its flush limit.
TEST(LineWriter, EndsWhileTheReaderIsStalled) {
    Pipe pipe;
    {
        LineWriter writer(pipe.ends[1], 100);
        for (int i = 0; i < 5000; ++i) writer.write(std::string(200, 'x'));
    }
    SUCCEED();
}
