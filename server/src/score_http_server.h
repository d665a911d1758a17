#pragma once

#include <httplib.h>

#include <atomic>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "score_store.h"

constexpr const char* SCORES_PATH = "/nomnik/api/scores";

// The service's HTTP side: GET and POST of SCORES_PATH, every reply a JSON object.
// It owns no data; the store does.
class ScoreHttpServer {
public:
    // `limit` rows answer a GET; `threads` workers answer requests, more connections wait.
    ScoreHttpServer(ScoreStore& store, std::size_t limit, std::size_t threads);
    ScoreHttpServer(const ScoreHttpServer&) = delete;
    ScoreHttpServer& operator=(const ScoreHttpServer&) = delete;

    // Binds the listening socket; port 0 takes a free one. Returns the bound port.
    std::optional<int> bind(const std::string& host, int port);
    // Answers requests until stop(). False when the listener failed.
    bool serve();
    // From any thread, before or during serve(): stops accepting, lets requests under way
    // finish and makes serve() return.
    void stop();

private:
    void answer_scores(httplib::Response& response);
    void answer_submission(const httplib::Request& request, httplib::Response& response);

    // The body for these rows, made once: building JSON costs more than the rest of a GET.
    std::string scores_body(const std::vector<ScoreRow>& rows);

    ScoreStore& store_;
    std::size_t limit_;
    std::mutex last_scores_mutex_;
    std::vector<ScoreRow> last_scores_;
    std::string last_scores_body_;
    httplib::Server server_;
    std::atomic<bool> serving_ = false;
    std::atomic<bool> stop_requested_ = false;
    std::atomic<bool> stopped_ = false;
};
