#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "client_address.h"
#include "http_server.h"
#include "metrics.h"
#include "rate_limiter.h"
#include "replay_judge.h"
#include "score_store.h"
#include "store_health.h"
#include "top_ten_cache.h"
#include "top_ten_page.h"

constexpr const char* SCORES_PATH = "/nomnik/api/scores";
constexpr const char* HEALTH_PATH = "/nomnik/api/health";
constexpr const char* METRICS_PATH = "/nomnik/api/metrics";
constexpr const char* PAGE_PATH = "/nomnik/";

// What the service does around the store: whose requests proxies may name, how often one
// client may submit, where each request is logged, and the version its metrics show.
struct ServiceSettings {
    std::vector<Cidr> trusted_proxies;
    unsigned post_rate = 0;  // submissions a minute per client; 0 for no limit
    std::function<void(std::string)> access_log;  // one line per request; nothing when empty
    std::string version = "unknown";
    // With a judge, a submission is stored as verified only when its replay earns its score,
    // and GET and the page list verified rows alone; the judge must outlive the server.
    const ReplayJudge* judge = nullptr;
    std::size_t io_threads = 0;  // threads running the connections; 0 for one per core
    HttpLimits limits;
};

// The service's HTTP side: GET and POST of SCORES_PATH and GET of HEALTH_PATH (JSON objects),
// the top ten as a web page at PAGE_PATH (and "/" sent there), and Prometheus metrics at
// METRICS_PATH. It owns no data; the store does, and a GET of SCORES_PATH answers from a copy
// of the best rows kept in memory (top_ten_cache.h). New paths go in routes().
class ScoreHttpServer : private HttpObserver {
public:
    // `limit` rows answer a GET; `threads` workers call the store, more requests wait their turn.
    ScoreHttpServer(ScoreStore& store, std::size_t limit, std::size_t threads, HttpDeadlines deadlines = {},
                    ServiceSettings settings = {});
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
    std::optional<HttpReply> admit_submission(const HttpRequest& request);
    HttpReply answer_submission(const HttpRequest& request);
    HttpReply answer_health();
    HttpReply answer_page(const HttpRequest& request);

    void connection_opened() override { metrics_.connection_opened(); }
    void connection_closed() override { metrics_.connection_closed(); }
    void request_answered(const AnsweredRequest& answered) override;

    // The page for these rows, rendered only when they changed.
    // `read_at` non-empty: the rows are an old copy, read then.
    std::shared_ptr<const TopTenPage> page_of(const std::vector<StoredRow>& rows, const std::string& read_at);

    ScoreStore& store_;
    const ReplayJudge* judge_;
    std::chrono::milliseconds stop_grace_;
    std::function<void(std::string)> access_log_;
    Metrics metrics_;
    RateLimiter submissions_;
    std::mutex last_page_mutex_;
    std::vector<StoredRow> last_page_rows_;
    std::string last_page_read_at_;
    std::shared_ptr<const TopTenPage> last_page_;
    TopTenCache top_ten_;
    StoreHealth health_;
    HttpServer server_;
};
