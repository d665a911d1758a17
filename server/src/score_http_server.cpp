#include "score_http_server.h"

#include <algorithm>
#include <ctime>
#include <nlohmann/json.hpp>

#include "access_log.h"
#include "log_line.h"
#include "submission.h"

namespace {

using nlohmann::json;

constexpr std::chrono::milliseconds STORE_STOP_MARGIN{300};
// The page shows the top ten whatever --limit a GET of the scores has.
constexpr std::size_t PAGE_ROWS = 10;

// Names are checked UTF-8 on the way in; replace anything else rather than fail the reply.
std::string to_text(const json& body) { return body.dump(-1, ' ', false, json::error_handler_t::replace); }

HttpReply reply(int status, const json& body) { return {status, to_text(body), {}, "application/json"}; }

HttpReply reply_with_body(int status, std::string body) { return {status, std::move(body), {}, "application/json"}; }

HttpReply refusal(int status, const std::string& error) {
    return reply(status, {{"success", false}, {"error", error}});
}

// A store failure as the client sees it: 503 when the store may come back, 500 otherwise;
// never a success. Until the store answers again, a GET of the scores says it is unavailable too.
template <class Call>
HttpReply with_store(Metrics& metrics, TopTenCache& top_ten, const char* what, Call call) {
    try {
        return call();
    } catch (const StoreUnavailable& e) {
        metrics.store_failed();
        top_ten.store_failed();
        log_line(std::string(what) + ": " + e.what());
        return refusal(503, "the score store is unavailable");
    } catch (const std::exception& e) {
        metrics.store_failed();
        log_line(std::string(what) + ": " + e.what());
        return refusal(500, "the score store failed");
    }
}

// A copy kept while the store is out of reach says so: Warning 110 and its Age in seconds.
void mark_stale(HttpReply& answer, const TopTenCache::Reply& top_ten) {
    if (!top_ten.stale) return;
    const auto age = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now() - top_ten.read_at);
    answer.headers.emplace_back("Warning", "110 - \"Response is Stale\"");
    answer.headers.emplace_back("Age", std::to_string(std::max<std::int64_t>(age.count(), 0)));
}

// "2026-12-17 11:44:00", UTC.
std::string utc_text(std::chrono::system_clock::time_point time) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
    return text;
}

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// If-None-Match holds "*" or a list of entity tags, weak ones compared as strong.
bool none_match_hits(std::string_view if_none_match, std::string_view etag) {
    while (!if_none_match.empty()) {
        const auto comma = if_none_match.find(',');
        std::string_view tag = trimmed(if_none_match.substr(0, comma));
        if_none_match = comma == std::string_view::npos ? std::string_view() : if_none_match.substr(comma + 1);
        if (tag == "*") return true;
        if (tag.substr(0, 2) == "W/") tag.remove_prefix(2);
        if (tag == etag) return true;
    }
    return false;
}

}  // namespace

ScoreHttpServer::ScoreHttpServer(ScoreStore& store, std::size_t limit, std::size_t threads, HttpDeadlines deadlines,
                                 ServiceSettings settings)
    : store_(store),
      judge_(settings.judge),
      stop_grace_(deadlines.stop_grace),
      access_log_(std::move(settings.access_log)),
      metrics_(std::move(settings.version)),
      submissions_(settings.post_rate),
      top_ten_(store, limit, PAGE_ROWS, settings.judge != nullptr),
      health_(store, [this] { metrics_.store_failed(); }),
      server_(routes(), threads, MAX_BODY_BYTES, deadlines, ClientAddress(std::move(settings.trusted_proxies)), this,
              settings.io_threads, settings.limits) {}

bool ScoreHttpServer::serve() {
    top_ten_.start();
    health_.start();
    const bool served = server_.serve();
    top_ten_.stop();
    health_.stop();
    top_ten_.join();
    health_.join();
    return served;
}

void ScoreHttpServer::stop() {
    // No store call starts after this one: the copy in memory serves the grace period.
    top_ten_.stop();
    health_.stop();
    // Store calls end a little before the grace does, so their replies still go out.
    store_.stop_calls_by(std::chrono::steady_clock::now() + stop_grace_ - STORE_STOP_MARGIN);
    server_.stop();
}

// Every path and method the service answers; anything else on a known path is 405.
HttpRoutes ScoreHttpServer::routes() {
    HttpRoutes routes(refusal);
    routes.add("GET", SCORES_PATH, [this](const HttpRequest&) { return answer_scores(); }, HandlerRuns::at_once)
        // A submission may carry a replay to play: CPU work for a worker, never the event thread.
        .add(
            "POST", SCORES_PATH, [this](const HttpRequest& request) { return answer_submission(request); },
            HandlerRuns::on_worker, [this](const HttpRequest& request) { return admit_submission(request); })
        // From the state the probe and the submissions keep: no store call, no worker.
        .add("GET", HEALTH_PATH, [this](const HttpRequest&) { return answer_health(); }, HandlerRuns::at_once)
        .add("GET", PAGE_PATH, [this](const HttpRequest& request) { return answer_page(request); }, HandlerRuns::at_once)
        .add(
            "GET", "/",
            [](const HttpRequest&) {
                return HttpReply{301, {}, {{"Location", PAGE_PATH}}, "text/plain; charset=utf-8"};
            },
            HandlerRuns::at_once)
        .add(
            "GET", METRICS_PATH,
            [this](const HttpRequest&) { return HttpReply{200, metrics_.render(), {}, Metrics::CONTENT_TYPE}; },
            HandlerRuns::at_once);
    return routes;
}

void ScoreHttpServer::request_answered(const AnsweredRequest& answered) {
    metrics_.request_answered(answered.route, answered.route_method, answered.status, answered.took);
    if (!access_log_) return;
    access_log_(format_access_line({std::chrono::system_clock::now(), answered.client, answered.method, answered.target,
                                    answered.status, answered.body_bytes, answered.took}));
}

HttpReply ScoreHttpServer::answer_scores() {
    const auto top_ten = top_ten_.current();
    if (top_ten->status != 200) {
        metrics_.store_failed();
        return refusal(top_ten->status, top_ten->error);
    }
    HttpReply answer = reply_with_body(200, top_ten->body);
    mark_stale(answer, *top_ten);
    return answer;
}

HttpReply ScoreHttpServer::answer_page(const HttpRequest& request) {
    const auto top_ten = top_ten_.current();
    if (top_ten->status != 200) {
        metrics_.store_failed();
        return refusal(top_ten->status, top_ten->error);
    }
    const std::vector<StoredRow>& ranked = top_ten->ranked;
    const std::string read_at = top_ten->stale ? utc_text(top_ten->read_at) : std::string();
    const auto page = ranked.size() <= PAGE_ROWS ? page_of(ranked, read_at)
                                                 : page_of({ranked.begin(), ranked.begin() + PAGE_ROWS}, read_at);
    HttpReply answer{200,
                     {},
                     {{"ETag", page->etag},
                      {"Cache-Control", TopTenPage::CACHE_CONTROL},
                      {"Content-Security-Policy", TopTenPage::content_security_policy()}},
                     TopTenPage::CONTENT_TYPE};
    mark_stale(answer, *top_ten);
    if (none_match_hits(request.header("If-None-Match"), page->etag)) {
        answer.status = 304;
    } else {
        answer.body = page->body;
    }
    return answer;
}

std::shared_ptr<const TopTenPage> ScoreHttpServer::page_of(const std::vector<StoredRow>& rows,
                                                           const std::string& read_at) {
    const std::lock_guard lock(last_page_mutex_);
    if (!last_page_ || rows != last_page_rows_ || read_at != last_page_read_at_) {
        last_page_ = std::make_shared<const TopTenPage>(TopTenPage::render(rows, read_at));
        last_page_rows_ = rows;
        last_page_read_at_ = read_at;
    }
    return last_page_;
}

HttpReply ScoreHttpServer::answer_health() {
    const StoreHealth::State state = health_.current();
    if (state.ok) return reply(200, {{"ok", true}});
    return reply(503, {{"ok", false}, {"error", state.error}});
}

// Before a worker: a client over its rate cannot hold up the others' submissions.
std::optional<HttpReply> ScoreHttpServer::admit_submission(const HttpRequest& request) {
    const auto admitted = submissions_.admit(request.client, RateLimiter::Clock::now());
    if (admitted.allowed) return std::nullopt;
    HttpReply refused = refusal(429, "too many submissions");
    refused.headers.emplace_back("Retry-After", std::to_string(admitted.retry_after.count()));
    return refused;
}

HttpReply ScoreHttpServer::answer_submission(const HttpRequest& request) {
    const SubmissionParse parse = parse_submission(request.body);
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
    HttpReply stored = with_store(metrics_, top_ten_, "cannot store a submission", [this, &submission, verified] {
        store_.add(submission.name, submission.score, verified);
        health_.write_succeeded();
        // So this client's next GET lists it; stores that report commits have done it already.
        if (!top_ten_.sees_commits()) top_ten_.refresh();
        metrics_.submission_stored(false);
        return reply(200, {{"success", true}});
    });
    if (stored.status >= 500) health_.write_failed("a submission was not stored");
    return stored;
}
