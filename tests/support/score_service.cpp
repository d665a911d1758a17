/*
 * Runs an HTTP server on its own thread behind the ScoreService functions. Each handler first
 * records what the request carried, then goes through answer(), which waits while hanging is set
 * and sends the reply configured at that moment. One mutex guards the replies, the recorded lists
 * and the hanging flag, because server threads and the test's thread both use them. The
 * constructor returns only once the server runs, and the destructor must free waiting handlers
 * before it stops and joins.
 */
#include "score_service.h"

#include <httplib.h>

#include <condition_variable>
#include <mutex>
#include <thread>

class ScoreService::Server {
public:
    Server() {
        http.Get("/nomnik/api/scores", [this](const httplib::Request& request, httplib::Response& response) {
            {
                // The lock ends with this block: answer() takes the same non-recursive mutex, so
                // holding it across that call would deadlock. Recording first also makes a request
                // visible to the test while its reply is held back.
                std::lock_guard lock(mutex);
                boards_read.push_back(request.get_param_value("level"));
                modes_read.push_back(request.get_param_value("mode"));
            }
            answer(scores_reply, response);
        });
        http.Post("/nomnik/api/scores", [this](const httplib::Request& request, httplib::Response& response) {
            {
                std::lock_guard lock(mutex);
                submissions.push_back(request.body);
                content_types.push_back(request.get_header_value("Content-Type"));
            }
            answer(submit_reply, response);
        });
        http.Get(R"(/nomnik/api/scores/([^/]+)/replay)", [this](const httplib::Request& request, httplib::Response& response) {
            // matches[1] is the single path segment between scores/ and /replay, so
            // /nomnik/api/scores/7/replay records "7".
            record(replays_asked, request.matches[1]);
            answer(replay_reply, response);
        });
        http.Post("/nomnik/api/games", [this](const httplib::Request& request, httplib::Response& response) {
            record(game_requests, request.body);
            answer(games_reply, response);
        });
        // One request per connection: an idle kept-alive connection would hold the stop below
        // for the library's whole keep-alive time-out (5 s).
        http.set_keep_alive_max_count(1);
        // Binding before the thread starts makes the port known by the time the constructor
        // returns.
        port = http.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { http.listen_after_bind(); });
        // stop() does nothing to a server that is not running yet.
        while (!http.is_running()) std::this_thread::yield();
    }

    ~Server() {
        {
            // Handlers held in answer() must be let go first: the listening thread ends only after
            // its running handlers do, so join() would otherwise wait for ever.
            std::lock_guard lock(mutex);
            hanging = false;
        }
        released_.notify_all();
        http.stop();
        thread_.join();
    }

    void set(Reply& reply, int status, std::string body) {
        std::lock_guard lock(mutex);
        // A request still waiting in answer() gets the new reply, as the fields are read after the
        // wait.
        reply = {status, std::move(body)};
    }

    // The list comes in by reference so that it is read only under the lock; the caller gets a
    // snapshot that later requests don't change.
    std::vector<std::string> copy(const std::vector<std::string>& list) const {
        std::lock_guard lock(mutex);
        return list;
    }

    httplib::Server http;
    int port = 0;
    mutable std::mutex mutex;
    bool hanging = false;
    Reply scores_reply{200, R"({"scores": []})"};
    Reply submit_reply{200, R"({"success": true})"};
    Reply games_reply{404, R"({"error": "not found"})"};
    Reply replay_reply{404, R"({"error": "not found"})"};
    std::vector<std::string> submissions;
    std::vector<std::string> content_types;
    std::vector<std::string> game_requests;
    std::vector<std::string> boards_read;
    std::vector<std::string> modes_read;
    std::vector<std::string> replays_asked;

private:
    void record(std::vector<std::string>& list, std::string value) {
        std::lock_guard lock(mutex);
        list.push_back(std::move(value));
    }

    void answer(const Reply& reply, httplib::Response& response) {
        std::unique_lock lock(mutex);
        // wait() gives up the mutex while it sleeps, so other requests can still be recorded and
        // replies set.
        released_.wait(lock, [this] { return !hanging; });
        response.status = reply.status;
        response.set_content(reply.body, "application/json");
    }

    std::thread thread_;
    std::condition_variable released_;
};

ScoreService::ScoreService() : server_(std::make_unique<Server>()) {}
ScoreService::~ScoreService() = default;

int ScoreService::port() const { return server_->port; }

void ScoreService::set_scores_reply(int status, std::string body) { server_->set(server_->scores_reply, status, std::move(body)); }
void ScoreService::set_submit_reply(int status, std::string body) { server_->set(server_->submit_reply, status, std::move(body)); }
void ScoreService::set_games_reply(int status, std::string body) { server_->set(server_->games_reply, status, std::move(body)); }
void ScoreService::set_replay_reply(int status, std::string body) { server_->set(server_->replay_reply, status, std::move(body)); }

void ScoreService::hang() {
    std::lock_guard lock(server_->mutex);
    server_->hanging = true;
}

std::vector<std::string> ScoreService::submissions() const { return server_->copy(server_->submissions); }
std::vector<std::string> ScoreService::boards_read() const { return server_->copy(server_->boards_read); }
std::vector<std::string> ScoreService::modes_read() const { return server_->copy(server_->modes_read); }
std::vector<std::string> ScoreService::replays_asked() const { return server_->copy(server_->replays_asked); }
std::vector<std::string> ScoreService::game_requests() const { return server_->copy(server_->game_requests); }
std::vector<std::string> ScoreService::content_types() const { return server_->copy(server_->content_types); }

httplib::Server& ScoreService::server() { return server_->http; }

std::string dead_api_url() {
    httplib::Server probe;
    const int port = probe.bind_to_any_port("127.0.0.1");
    // The server has to run before stop() can act on it, hence the brief listen before the port is
    // given up.
    std::thread listener([&probe] { probe.listen_after_bind(); });
    while (!probe.is_running()) std::this_thread::yield();
    probe.stop();  // closes the listening socket
    listener.join();
    return "http://127.0.0.1:" + std::to_string(port) + "/nomnik/api";
}
