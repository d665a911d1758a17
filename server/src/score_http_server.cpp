#include "score_http_server.h"

#include <nlohmann/json.hpp>

#include "log_line.h"
#include "submission.h"

namespace {

using nlohmann::json;

constexpr std::chrono::milliseconds STORE_STOP_MARGIN{300};

// Names are checked UTF-8 on the way in; replace anything else rather than fail the reply.
std::string to_text(const json& body) { return body.dump(-1, ' ', false, json::error_handler_t::replace); }

HttpReply reply(int status, const json& body) { return {status, to_text(body), {}, "application/json"}; }

HttpReply reply_with_body(int status, std::string body) { return {status, std::move(body), {}, "application/json"}; }

HttpReply refusal(int status, const std::string& error) {
    return reply(status, {{"success", false}, {"error", error}});
}

// A store failure as the client sees it: 503 when the store may come back, 500 otherwise;
// never a success.
template <class Call>
HttpReply with_store(const char* what, Call call) {
    try {
        return call();
    } catch (const StoreUnavailable& e) {
        log_line(std::string(what) + ": " + e.what());
        return refusal(503, "the score store is unavailable");
    } catch (const std::exception& e) {
        log_line(std::string(what) + ": " + e.what());
        return refusal(500, "the score store failed");
    }
}

}  // namespace

ScoreHttpServer::ScoreHttpServer(ScoreStore& store, std::size_t limit, std::size_t threads, HttpDeadlines deadlines,
                                 const ReplayJudge* judge)
    : store_(store),
      limit_(limit),
      stop_grace_(deadlines.stop_grace),
      judge_(judge),
      server_(routes(), threads, MAX_BODY_BYTES, deadlines) {}

void ScoreHttpServer::stop() {
    // Store calls end a little before the grace does, so their replies still go out.
    store_.stop_calls_by(std::chrono::steady_clock::now() + stop_grace_ - STORE_STOP_MARGIN);
    server_.stop();
}

// Every path and method the service answers; anything else on a known path is 405.
HttpRoutes ScoreHttpServer::routes() {
    HttpRoutes routes(refusal);
    routes.add("GET", SCORES_PATH, [this](const HttpRequest&) { return answer_scores(); })
        // A submission may carry a replay to play: CPU work for a worker, never the event thread.
        .add(
            "POST", SCORES_PATH, [this](const HttpRequest& request) { return answer_submission(request.body); },
            HandlerRuns::on_worker)
        .add("GET", HEALTH_PATH, [this](const HttpRequest&) { return answer_health(); });
    return routes;
}

HttpReply ScoreHttpServer::answer_scores() {
    return with_store("cannot read the scores",
                      [this] { return reply_with_body(200, scores_body(store_.best(limit_, judge_ != nullptr))); });
}

HttpReply ScoreHttpServer::answer_health() {
    try {
        store_.check();
        return reply(200, {{"ok", true}});
    } catch (const std::exception& e) {
        log_line(std::string("health check: ") + e.what());
        return reply(503, {{"ok", false}, {"error", "the score store is unavailable"}});
    }
}

std::string ScoreHttpServer::scores_body(const std::vector<ScoreRow>& rows) {
    const std::lock_guard lock(last_scores_mutex_);
    if (last_scores_body_.empty() || rows != last_scores_) {
        json scores = json::array();
        for (const ScoreRow& row : rows) {
            json entry = json::object();
            entry["player"] = row.player;
            entry["score"] = row.score;
            scores.push_back(std::move(entry));
        }
        json body = json::object();
        body["scores"] = std::move(scores);
        last_scores_body_ = to_text(body);
        last_scores_ = rows;
    }
    return last_scores_body_;
}

HttpReply ScoreHttpServer::answer_submission(const std::string& body) {
    const SubmissionParse parse = parse_submission(body);
    if (!parse.submission) return refusal(400, parse.error);
    const Submission& submission = *parse.submission;
    // Without a replay to play, a score is kept but never listed while replays are verified.
    bool verified = false;
    if (judge_ != nullptr && submission.replay) {
        if (const auto refused = judge_->judge(*submission.replay, submission.score)) {
            return refusal(refused->status, refused->error);
        }
        verified = true;
    }
    return with_store("cannot store a submission", [this, &submission, verified] {
        store_.add(submission.name, submission.score, verified);
        return reply(200, {{"success", true}});
    });
}
