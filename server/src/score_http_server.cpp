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
// never a success. Until the store answers again, GET says it is unavailable too.
template <class Call>
HttpReply with_store(const char* what, TopTenCache& top_ten, Call call) {
    try {
        return call();
    } catch (const StoreUnavailable& e) {
        log_line(std::string(what) + ": " + e.what());
        top_ten.store_failed();
        return refusal(503, "the score store is unavailable");
    } catch (const std::exception& e) {
        log_line(std::string(what) + ": " + e.what());
        return refusal(500, "the score store failed");
    }
}

}  // namespace

ScoreHttpServer::ScoreHttpServer(ScoreStore& store, std::size_t limit, std::size_t threads, HttpDeadlines deadlines)
    : store_(store),
      stop_grace_(deadlines.stop_grace),
      top_ten_(store, limit),
      server_(routes(), threads, MAX_BODY_BYTES, deadlines) {}

bool ScoreHttpServer::serve() {
    top_ten_.start();
    const bool served = server_.serve();
    top_ten_.stop();
    top_ten_.join();
    return served;
}

void ScoreHttpServer::stop() {
    // No store call starts after this one: the copy in memory serves the grace period.
    top_ten_.stop();
    // Store calls end a little before the grace does, so their replies still go out.
    store_.stop_calls_by(std::chrono::steady_clock::now() + stop_grace_ - STORE_STOP_MARGIN);
    server_.stop();
}

// Every path and method the service answers; anything else on a known path is 405.
HttpRoutes ScoreHttpServer::routes() {
    HttpRoutes routes(refusal);
    routes.add("GET", SCORES_PATH, [this](const HttpRequest&) { return answer_scores(); }, HandlerRuns::at_once)
        .add("POST", SCORES_PATH, [this](const HttpRequest& request) { return answer_submission(request.body); })
        .add("GET", HEALTH_PATH, [this](const HttpRequest&) { return answer_health(); });
    return routes;
}

HttpReply ScoreHttpServer::answer_scores() {
    const auto top_ten = top_ten_.current();
    if (top_ten->status != 200) return refusal(top_ten->status, top_ten->error);
    return reply_with_body(200, top_ten->body);
}

HttpReply ScoreHttpServer::answer_health() {
    const auto unhealthy = [](const std::exception& e) {
        log_line(std::string("health check: ") + e.what());
        return reply(503, {{"ok", false}, {"error", "the score store is unavailable"}});
    };
    try {
        store_.check();
        return reply(200, {{"ok", true}});
    } catch (const StoreUnavailable& e) {
        top_ten_.store_failed();
        return unhealthy(e);
    } catch (const std::exception& e) {
        return unhealthy(e);
    }
}

HttpReply ScoreHttpServer::answer_submission(const std::string& body) {
    const SubmissionParse parse = parse_submission(body);
    if (!parse.submission) return refusal(400, parse.error);
    return with_store("cannot store a submission", top_ten_, [this, &parse] {
        store_.add(parse.submission->name, parse.submission->score);
        // So this client's next GET lists it; stores that report commits have done it already.
        if (!top_ten_.sees_commits()) top_ten_.refresh();
        return reply(200, {{"success", true}});
    });
}
