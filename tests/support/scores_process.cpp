/*
 * Spawns the scores binary with its standard output on a pipe and follows it through that pipe and
 * its process number. Everything read passes through read_output_line(), which appends to output_;
 * the constructor, wait_for_line() and wait_exit_code() build on it. pid_ is positive only while
 * there is a child to signal or reap, so the methods that use it test it first. A failed pipe or
 * spawn leaves the port at -1.
 */
#include "scores_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "build_paths.h"

namespace {

constexpr int START_TIMEOUT_MS = 10000;
constexpr auto EXIT_TIMEOUT = std::chrono::seconds(15);
constexpr const char* LISTENING = "listening on 127.0.0.1:";

}  // namespace

std::vector<std::string> local_service_arguments(const std::string& db) {
    // Tests submit in bursts from one address; those of the limit itself set their own. These
    // tests are about other things than the checks, so their scores need no games.
    return {"--host", "127.0.0.1", "--port", "0", "--db", db, "--post-rate", "0", "--accept-unverified"};
}

std::vector<std::string> checked_service_arguments(const std::string& db) {
    return {"--host", "127.0.0.1", "--port", "0", "--db", db, "--post-rate", "0"};
}

ScoresProcess::ScoresProcess(const std::vector<std::string>& arguments) {
    int pipe_ends[2];
    // Both ends close on exec; the duplicate made on the child's standard output doesn't inherit
    // that flag and stays open.
    if (::pipe2(pipe_ends, O_CLOEXEC) != 0) return;
    stdout_ = pipe_ends[0];

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
    // The child starts with no blocked signals and default actions, whatever this process uses.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    sigaddset(&stop_signals, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &stop_signals);
    // Without these flags the mask and the default set above would be ignored.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<std::string> words{SCORES_BINARY};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, SCORES_BINARY, &actions, &attributes, argv.data(), environ) != 0) pid_ = -1;
    // The parent's write end is closed below as well, or a read would never see end of file after
    // the child exits.
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(pipe_ends[1]);
    if (pid_ < 0) return;

    while (port_ < 0 && read_output_line(START_TIMEOUT_MS)) {
        const auto at = output_.find(LISTENING);
        if (at != std::string::npos) port_ = std::stoi(output_.substr(at + std::string(LISTENING).size()));
    }
}

ScoresProcess::~ScoresProcess() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (stdout_ >= 0) ::close(stdout_);
}

void ScoresProcess::send_signal(int signal) const {
    if (pid_ > 0) ::kill(pid_, signal);
}

int ScoresProcess::wait_exit_code() {
    if (pid_ <= 0) return -1;
    const auto deadline = std::chrono::steady_clock::now() + EXIT_TIMEOUT;
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
        // pid_ is kept on a time-out, so the destructor still kills and reaps the child.
        if (std::chrono::steady_clock::now() > deadline) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The child is reaped and its number may be reused, so nothing may signal it any more. The
    // zero time-out below then drains what is left in the pipe.
    pid_ = -1;
    while (read_output_line(0)) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool ScoresProcess::wait_for_line(const std::string& line, std::chrono::milliseconds within) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    const std::string ending = line + '\n';
    while (!output_.ends_with(ending)) {
        // Rounded up, so that 0.4 ms left still polls for 1 ms instead of counting as expired.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !read_output_line(static_cast<int>(left.count()))) return false;
    }
    return true;
}

bool ScoresProcess::read_output_line(int timeout_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    char byte = 0;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd waiting{stdout_, POLLIN, 0};
        // A negative time-out would make poll() wait for ever. At 0 it still reports bytes already
        // waiting, which the drain in wait_exit_code() relies on.
        if (::poll(&waiting, 1, static_cast<int>(std::max<long>(left.count(), 0))) <= 0) return false;
        if (::read(stdout_, &byte, 1) != 1) return false;
        output_ += byte;
        if (byte == '\n') return true;
    }
}
