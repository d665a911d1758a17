/*
 * Drives a score service on the local machine for tests: it posts scores, reads back the listed
 * names, and runs several posting threads at once. Each thread owns its connection, so only the
 * results are shared: the name set is guarded by a mutex, while the failure count and stop flag
 * are atomic.
 */
#include "score_clients.h"

#include <chrono>
#include <nlohmann/json.hpp>

#include "score_http_server.h"

using nlohmann::json;

httplib::Client client_for(int port) {
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(2);
    client.set_read_timeout(20);
    client.set_write_timeout(10);
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    return client;
}

bool submit(httplib::Client& client, const std::string& name, std::int64_t score) {
    const json body{{"name", name}, {"score", score}};
    const auto result = client.Post(SCORES_PATH, body.dump(), "application/json");
    return result && result->status == 200 && result->body == R"({"success":true})";
}

std::set<std::string> listed_names(int port) {
    auto client = client_for(port);
    const auto result = client.Get(SCORES_PATH);
    std::set<std::string> names;
    // A failed GET and an empty list both come back as an empty set.
    if (!result || result->status != 200) return names;
    const json listed = json::parse(result->body);
    for (const json& row : listed["scores"]) names.insert(row["player"].get<std::string>());
    return names;
}

Submitters::Submitters(int port, int clients, int per_client, OnFailure on_failure) {
    for (int c = 0; c < clients; ++c) {
        // The numbers are copied because the threads outlive the constructor; `this` must stay
        // valid until join().
        threads_.emplace_back([this, port, c, per_client, on_failure] {
            auto client = client_for(port);
            for (int i = 0; i < per_client && !finishing_; ++i) {
                const std::string name = "c" + std::to_string(c) + "-" + std::to_string(i);
                // Client 2's fourth submission is "c2-3" with score 200003, so scores stay
                // distinct up to 100000 per client.
                if (!submit(client, name, c * 100000 + i)) {
                    ++failures_;
                    if (on_failure == OnFailure::stop) return;  // the service is gone
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    continue;
                }
                const std::lock_guard lock(mutex_);
                acknowledged_.insert(name);
            }
        });
    }
}

void Submitters::join() {
    for (auto& thread : threads_) {
        // The destructor joins again after an explicit join(), and joining a finished std::thread
        // object twice would throw.
        if (thread.joinable()) thread.join();
    }
}

std::size_t Submitters::count() {
    const std::lock_guard lock(mutex_);
    return acknowledged_.size();
}

std::set<std::string> Submitters::acknowledged() {
    const std::lock_guard lock(mutex_);
    return acknowledged_;
}
