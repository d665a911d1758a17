#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

// The built nomnik-scores binary as a child process on 127.0.0.1, its standard output piped
// back so the bound port can be read from its "listening on" line.
class ScoresProcess {
public:
    // Starts the binary with `arguments` and waits (bounded) for it to listen or to end.
    explicit ScoresProcess(const std::vector<std::string>& arguments);
    // A process still running is killed.
    ~ScoresProcess();
    ScoresProcess(const ScoresProcess&) = delete;
    ScoresProcess& operator=(const ScoresProcess&) = delete;

    // The bound port, or -1 when the process never said it listens.
    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    void send_signal(int signal) const;
    // Waits (bounded) for the process to end; returns its exit code, or -1 when it was killed
    // by a signal or did not end in time.
    int wait_exit_code();
    // Waits up to `within` for standard output to end with the line `line`; true once it does.
    bool wait_for_line(const std::string& line, std::chrono::milliseconds within);
    // Standard output so far (all of it once wait_exit_code() has returned).
    const std::string& output() const { return output_; }

private:
    bool read_output_line(int timeout_ms);

    pid_t pid_ = -1;
    int stdout_ = -1;
    int port_ = -1;
    std::string output_;
};

// Command-line arguments for a service on an ephemeral port of 127.0.0.1 over `db` that keeps
// every score unchecked (--accept-unverified), for tests about other things than the checks.
std::vector<std::string> local_service_arguments(const std::string& db);
// The same service as shipped: every submission checked.
std::vector<std::string> checked_service_arguments(const std::string& db);
