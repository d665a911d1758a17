#pragma once

#include <httplib.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

// A keep-alive client of a service (or a balancer) on 127.0.0.1.
httplib::Client client_for(int port);

// POSTs one score; true only for a 200 {"success":true} reply.
bool submit(httplib::Client& client, const std::string& name, std::int64_t score);

// The names of every row a GET returns (run the service with a --limit above the row count).
std::set<std::string> listed_names(int port);

// Several clients submitting unique names at once; remembers every name the service
// acknowledged and counts the other answers.
class Submitters {
public:
    // What a client does after a submission that was not acknowledged.
    enum class OnFailure { stop, go_on };

    Submitters(int port, int clients, int per_client, OnFailure on_failure = OnFailure::stop);
    ~Submitters() { join(); }
    Submitters(const Submitters&) = delete;
    Submitters& operator=(const Submitters&) = delete;

    // Lets each client finish the submission under way, then end.
    void finish() { finishing_ = true; }
    void join();
    std::size_t count();
    std::size_t failures() const { return failures_; }
    std::set<std::string> acknowledged();

private:
    std::mutex mutex_;
    std::set<std::string> acknowledged_;
    std::atomic<std::size_t> failures_ = 0;
    std::atomic<bool> finishing_ = false;
    std::vector<std::thread> threads_;
};
