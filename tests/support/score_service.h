#pragma once

#include <httplib.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A high-score service on 127.0.0.1 with an ephemeral port, running in this process: it
// answers GET and POST /nomnik/api/scores, GET /nomnik/api/scores/ID/replay and POST
// /nomnik/api/games as told and records every submission and every request for a game or a
// replay. Games are not issued and replays not found (404) until told.
class ScoreService {
public:
    struct Reply {
        int status = 200;
        std::string body;
    };

    ScoreService() {
        server_.Get("/nomnik/api/scores", [this](const httplib::Request& request, httplib::Response& response) {
            {
                std::lock_guard lock(mutex_);
                boards_read_.push_back(request.get_param_value("level"));
                modes_read_.push_back(request.get_param_value("mode"));
            }
            answer(scores_reply_, response);
        });
        server_.Post("/nomnik/api/scores", [this](const httplib::Request& request, httplib::Response& response) {
            {
                std::lock_guard lock(mutex_);
                submissions_.push_back(request.body);
                content_types_.push_back(request.get_header_value("Content-Type"));
            }
            answer(submit_reply_, response);
        });
        server_.Get(R"(/nomnik/api/scores/([^/]+)/replay)", [this](const httplib::Request& request, httplib::Response& response) {
            {
                std::lock_guard lock(mutex_);
                replays_asked_.push_back(request.matches[1]);
            }
            answer(replay_reply_, response);
        });
        server_.Post("/nomnik/api/games", [this](const httplib::Request& request, httplib::Response& response) {
            {
                std::lock_guard lock(mutex_);
                game_requests_.push_back(request.body);
            }
            answer(games_reply_, response);
        });
        // One request per connection: an idle kept-alive connection would hold the stop below
        // for the library's whole keep-alive time-out (5 s).
        server_.set_keep_alive_max_count(1);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // stop() does nothing to a server that is not running yet.
        while (!server_.is_running()) std::this_thread::yield();
    }

    ~ScoreService() {
        {
            std::lock_guard lock(mutex_);
            hanging_ = false;
        }
        released_.notify_all();
        server_.stop();
        thread_.join();
    }

    ScoreService(const ScoreService&) = delete;
    ScoreService& operator=(const ScoreService&) = delete;

    int port() const { return port_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::string api_url() const { return url() + "/nomnik/api"; }

    void set_scores_reply(int status, std::string body) { set(scores_reply_, status, std::move(body)); }
    void set_submit_reply(int status, std::string body) { set(submit_reply_, status, std::move(body)); }
    void set_games_reply(int status, std::string body) { set(games_reply_, status, std::move(body)); }
    void set_replay_reply(int status, std::string body) { set(replay_reply_, status, std::move(body)); }
    // From now on requests are taken but never answered, until the service goes.
    void hang() {
        std::lock_guard lock(mutex_);
        hanging_ = true;
    }

    std::vector<std::string> submissions() const {
        std::lock_guard lock(mutex_);
        return submissions_;
    }
    // The level of each GET's board, empty when none was named.
    std::vector<std::string> boards_read() const {
        std::lock_guard lock(mutex_);
        return boards_read_;
    }
    // The mode of each GET's board, empty when none was named.
    std::vector<std::string> modes_read() const {
        std::lock_guard lock(mutex_);
        return modes_read_;
    }
    // The row id of each replay asked for.
    std::vector<std::string> replays_asked() const {
        std::lock_guard lock(mutex_);
        return replays_asked_;
    }
    std::vector<std::string> game_requests() const {
        std::lock_guard lock(mutex_);
        return game_requests_;
    }
    std::vector<std::string> content_types() const {
        std::lock_guard lock(mutex_);
        return content_types_;
    }

    httplib::Server& server() { return server_; }

private:
    void set(Reply& reply, int status, std::string body) {
        std::lock_guard lock(mutex_);
        reply = {status, std::move(body)};
    }

    void answer(const Reply& reply, httplib::Response& response) {
        std::unique_lock lock(mutex_);
        released_.wait(lock, [this] { return !hanging_; });
        response.status = reply.status;
        response.set_content(reply.body, "application/json");
    }

    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool hanging_ = false;
    Reply scores_reply_{200, R"({"scores": []})"};
    Reply submit_reply_{200, R"({"success": true})"};
    Reply games_reply_{404, R"({"error": "not found"})"};
    Reply replay_reply_{404, R"({"error": "not found"})"};
    std::vector<std::string> submissions_;
    std::vector<std::string> content_types_;
    std::vector<std::string> game_requests_;
    std::vector<std::string> boards_read_;
    std::vector<std::string> modes_read_;
    std::vector<std::string> replays_asked_;
};

// A base URL on 127.0.0.1 where nothing listens (a port that was free a moment ago).
inline std::string dead_api_url() {
    httplib::Server probe;
    const int port = probe.bind_to_any_port("127.0.0.1");
    std::thread listener([&probe] { probe.listen_after_bind(); });
    while (!probe.is_running()) std::this_thread::yield();
    probe.stop();  // closes the listening socket
    listener.join();
    return "http://127.0.0.1:" + std::to_string(port) + "/nomnik/api";
}
