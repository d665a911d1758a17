#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "http_server.h"
#include "score_store.h"
#include "top_ten_cache.h"

constexpr const char* SCORES_PATH = "/nomnik/api/scores";
constexpr const char* HEALTH_PATH = "/nomnik/api/health";

// The service's HTTP side: GET and POST of SCORES_PATH and GET of HEALTH_PATH, every reply a
// JSON object. It owns no data; the store does, and GET answers from a copy of the best rows
// kept in memory (top_ten_cache.h). New paths go in routes().
class ScoreHttpServer {
public:
    // `limit` rows answer a GET; `threads` workers call the store, more requests wait their turn.
    ScoreHttpServer(ScoreStore& store, std::size_t limit, std::size_t threads, HttpDeadlines deadlines = {});
    ScoreHttpServer(const ScoreHttpServer&) = delete;
    ScoreHttpServer& operator=(const ScoreHttpServer&) = delete;

    // Binds the listening socket; port 0 takes a free one. Returns the bound port.
    std::optional<int> bind(const std::string& host, int port) { return server_.bind(host, port); }
    // Answers requests until stop(). False when the listener failed.
    bool serve();
    // From any thread, before or during serve(): stops accepting, answers the requests under
    // way (store calls still running near the end of the grace period fail) and makes serve() return.
    void stop();

private:
    HttpRoutes routes();
    HttpReply answer_scores();
    HttpReply answer_submission(const std::string& body);
    HttpReply answer_health();

    ScoreStore& store_;
    std::chrono::milliseconds stop_grace_;
    TopTenCache top_ten_;
    HttpServer server_;
};
