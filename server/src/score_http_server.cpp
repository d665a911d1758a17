#include "score_http_server.h"

#include <iostream>
#include <nlohmann/json.hpp>

#include "submission.h"

namespace {

using nlohmann::json;

// Names are checked UTF-8 on the way in; replace anything else rather than fail the reply.
std::string to_text(const json& body) { return body.dump(-1, ' ', false, json::error_handler_t::replace); }

HttpReply reply(int status, const json& body) { return {status, to_text(body), {}}; }

HttpReply refusal(int status, const std::string& error) {
    return reply(status, {{"success", false}, {"error", error}});
}

// What each path allows; anything else on it is 405.
const char* allowed_methods(const std::string& path) {
    if (path == SCORES_PATH) return "GET, HEAD, POST";
    if (path == HEALTH_PATH) return "GET, HEAD";
    return nullptr;
}

// Unknown paths and methods are refused before any body is read.
std::optional<HttpReply> screen(const RequestHead& head) {
    const char* allowed = allowed_methods(head.path);
    if (allowed == nullptr) return refusal(404, "not found");
    if (std::string_view(allowed).find(head.method) == std::string_view::npos) {
        HttpReply refused = refusal(405, "method not allowed");
        refused.headers.emplace_back("Allow", allowed);
        return refused;
    }
    return std::nullopt;
}

// A store failure as the client sees it: 503 when the store may come back, 500 otherwise;
// never a success.
template <class Call>
HttpReply with_store(const char* what, Call call) {
    try {
        return call();
    } catch (const StoreUnavailable& e) {
        std::cerr << what << ": " << e.what() << '\n';
        return refusal(503, "the score store is unavailable");
    } catch (const std::exception& e) {
        std::cerr << what << ": " << e.what() << '\n';
        return refusal(500, "the score store failed");
    }
}

}  // namespace

ScoreHttpServer::ScoreHttpServer(ScoreStore& store, std::size_t limit, std::size_t threads, HttpDeadlines deadlines,
                                 const ReplayJudge* judge)
    : store_(store),
      limit_(limit),
      judge_(judge),
      server_({screen, [this](const HttpRequest& request) { return answer(request); }, refusal}, threads,
              MAX_BODY_BYTES, deadlines) {}

HttpReply ScoreHttpServer::answer(const HttpRequest& request) {
    if (request.path == HEALTH_PATH) return answer_health();
    if (request.method == "POST") return answer_submission(request.body);
    return answer_scores();
}

HttpReply ScoreHttpServer::answer_scores() {
    return with_store("cannot read the scores",
                      [this] { return HttpReply{200, scores_body(store_.best(limit_, judge_ != nullptr)), {}}; });
}

HttpReply ScoreHttpServer::answer_health() {
    try {
        store_.check();
        return reply(200, {{"ok", true}});
    } catch (const std::exception& e) {
        std::cerr << "health check: " << e.what() << '\n';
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
