#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "http_server.h"
#include "replay_judge.h"
#include "score_store.h"

constexpr const char* SCORES_PATH = "/nomnik/api/scores";
constexpr const char* HEALTH_PATH = "/nomnik/api/health";

// The service's HTTP side: GET and POST of SCORES_PATH and GET of HEALTH_PATH, every reply a
// JSON object. It owns no data; the store does. New paths go in routes().
class ScoreHttpServer {
public:
    // `limit` rows answer a GET; `threads` workers call the store, more requests wait their turn.
    // With a judge, submissions are stored as verified only when their replay earns their score,
    // and a GET lists verified rows alone; the judge must outlive the server.
    ScoreHttpServer(ScoreStore& store, std::size_t limit, std::size_t threads, HttpDeadlines deadlines = {},
                    const ReplayJudge* judge = nullptr);
    ScoreHttpServer(const ScoreHttpServer&) = delete;
    ScoreHttpServer& operator=(const ScoreHttpServer&) = delete;

    // Binds the listening socket; port 0 takes a free one. Returns the bound port.
    std::optional<int> bind(const std::string& host, int port) { return server_.bind(host, port); }
    // Answers requests until stop(). False when the listener failed.
    bool serve() { return server_.serve(); }
    // From any thread, before or during serve(): stops accepting, answers the requests under
    // way (store calls still running near the end of the grace period fail) and makes serve() return.
    void stop();

private:
    HttpRoutes routes();
    HttpReply answer_scores();
    HttpReply answer_submission(const std::string& body);
    HttpReply answer_health();

    // The body for these rows, made once: building JSON costs more than the rest of a GET.
    std::string scores_body(const std::vector<ScoreRow>& rows);

    ScoreStore& store_;
    std::size_t limit_;
    std::chrono::milliseconds stop_grace_;
    const ReplayJudge* judge_;
    std::mutex last_scores_mutex_;
    std::vector<ScoreRow> last_scores_;
    std::string last_scores_body_;
    HttpServer server_;
};
