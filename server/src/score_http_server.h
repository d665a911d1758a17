#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "client_address.h"
#include "game_keys.h"
#include "http_server.h"
#include "metrics.h"
#include "rate_limiter.h"
#include "replay_checks.h"
#include "replay_judge.h"
#include "score_store.h"
#include "submission.h"
#include "store_health.h"
#include "top_ten_cache.h"
#include "top_ten_page.h"

constexpr const char* SCORES_PATH = "/nomnik/api/scores";
constexpr const char* GAMES_PATH = "/nomnik/api/games";
// "*" is the row's id.
constexpr const char* REPLAY_PATH = "/nomnik/api/scores/*/replay";
// "*" is the row's id: who played it, on which level, for the watch page.
constexpr const char* ROW_PATH = "/nomnik/api/scores/*";
// "*" is an accepted level's id: its rows as a replay writes them, for the play page.
constexpr const char* LEVEL_PATH = "/nomnik/levels/*";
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
    // With a judge, a submission is stored only for a game this service issued, once, with a
    // replay that earns its score; GET and the page list verified rows alone, a board for each
    // of the judge's levels and each mode. Without one, every submission is stored unverified and listed (for
    // private tests). The judge must outlive the server.
    const ReplayJudge* judge = nullptr;
    // How long after its issue a game may be submitted.
    std::chrono::seconds game_deadline{24 * 60 * 60};
    // Unix time in milliseconds; the system clock when empty. Tests move it.
    std::function<std::int64_t()> now_ms;
    std::size_t check_threads = 0;  // replays played at once; 0 for one per core
    std::size_t check_queue = 64;   // checks that may wait for them; more get 503
    // Simulated ticks a minute per client (0 for no limit), up to three minutes' worth at once
    // and never less than the longest game.
    std::int64_t ticks_per_minute = 20 * 60 * 60;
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
    HttpReply answer_scores(const HttpRequest& request);
    std::optional<HttpReply> admit_submission(const HttpRequest& request);
    HttpReply answer_game(const HttpRequest& request);
    HttpReply answer_replay(const HttpRequest& request);
    HttpReply answer_row(const HttpRequest& request);
    HttpReply answer_level(const HttpRequest& request) const;
    HttpReply answer_submission(const HttpRequest& request);
    // A submission checked against its game and played again; stored when it passes.
    HttpReply answer_checked(const Submission& submission, const std::string& client);
    // The answer for a game already stored: the first answer again for the same replay under
    // the same name (a retry after a lost reply), 409 for anything else.
    Added store_row(const NewRow& row);
    HttpReply answer_taken(const std::string& game, const std::string& player, const std::string& replay_hash);
    HttpReply answer_health();
    HttpReply answer_page(const HttpRequest& request);

    void connection_opened() override { metrics_.connection_opened(); }
    void connection_closed() override { metrics_.connection_closed(); }
    void request_answered(const AnsweredRequest& answered) override;

    // The page for these boards, rendered only when they changed. `read_at` non-empty: the
    // rows are an old copy, read then.
    std::shared_ptr<const TopTenPage> page_of(const std::vector<TopTenPage::Board>& boards, const std::string& read_at);

    std::int64_t now_ms() const;
    // The keys of the service's games, read from the store the first time.
    const GameKeys& keys();
    void each_board(const std::function<void(TopTenCache&)>& use);
    // The board a stored row goes on; refreshed by hand where the store reports no commits.
    void row_stored(const std::string& level, GameMode mode);
    // A store call found the store out of reach: every board and the health say so.
    void store_unavailable();

    ScoreStore& store_;
    const ReplayJudge* judge_;
    std::chrono::seconds game_deadline_;
    std::function<std::int64_t()> now_ms_;
    std::mutex keys_mutex_;
    std::optional<GameKeys> keys_;
    CheckQueue checks_;
    TickBudget ticks_;
    std::chrono::milliseconds stop_grace_;
    std::function<void(std::string)> access_log_;
    Metrics metrics_;
    RateLimiter submissions_;
    RateLimiter games_;
    std::mutex last_page_mutex_;
    std::vector<TopTenPage::Board> last_page_boards_;
    std::string last_page_read_at_;
    std::shared_ptr<const TopTenPage> last_page_;
    // One board per accepted level and ranked mode, the shipped level's first, classic before hunt.
    using BoardKey = std::pair<std::string, GameMode>;
    std::vector<std::string> levels_;
    std::vector<GameMode> modes_;
    std::map<BoardKey, std::unique_ptr<TopTenCache>> boards_;
    // Each accepted level's rows by its id, as the play page fetches them.
    std::map<std::string, std::string, std::less<>> level_rows_;
    StoreHealth health_;
    HttpServer server_;
};
