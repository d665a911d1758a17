#include "top_ten_cache.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "log_line.h"

namespace {

using nlohmann::json;

constexpr const char* UNAVAILABLE = "the score store is unavailable";

std::shared_ptr<const TopTenCache::Reply> failure(int status, std::string error) {
    return std::make_shared<const TopTenCache::Reply>(TopTenCache::Reply{status, {}, std::move(error), {}, {}, false, {}});
}

// Names are checked UTF-8 on the way in; replace anything else rather than fail the reply.
// The game reads "player" and "score" and ignores the rest.
std::string scores_body(const std::vector<StoredRow>& rows) {
    json scores = json::array();
    for (const StoredRow& row : rows) {
        json entry = json::object();
        entry["player"] = row.player;
        entry["score"] = row.score;
        entry["id"] = row.id;
        entry["ticks"] = row.ticks ? json(*row.ticks) : json(nullptr);
        entry["when"] = row.arrived_at;
        entry["verified"] = row.verified;
        scores.push_back(std::move(entry));
    }
    json body = json::object();
    body["scores"] = std::move(scores);
    return body.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::int64_t ticks(TopTenCache::Clock::time_point time) { return time.time_since_epoch().count(); }

constexpr std::int64_t STALLED_TICKS = std::chrono::duration_cast<TopTenCache::Clock::duration>(TopTenCache::STALLED).count();

}  // namespace

TopTenCache::TopTenCache(ScoreStore& store, std::size_t limit, std::size_t ranked_rows, bool verified_only,
                         std::string level, std::string mode)
    : store_(store),
      limit_(limit),
      ranked_rows_(std::max(limit, ranked_rows)),
      verified_only_(verified_only),
      level_(std::move(level)),
      mode_(std::move(mode)),
      sees_commits_(store.reports_commits()),
      unavailable_(failure(503, UNAVAILABLE)) {
    // Hooked first: a commit during the first read is read again.
    store_.add_commit_hook(this, [this](const ScoreStore::Commit& commit) {
        if (may_change_rows(commit)) refresh();
    });
    read();
}

TopTenCache::~TopTenCache() {
    store_.remove_commit_hook(this);
    stop();
    join();
}

std::shared_ptr<const TopTenCache::Reply> TopTenCache::current() const {
    const std::int64_t started = read_started_.load(std::memory_order_relaxed);
    const std::lock_guard lock(reply_mutex_);
    if (started != 0 && ticks(Clock::now()) - started > STALLED_TICKS) return stale_or_unavailable();
    return reply_;
}

// With reply_mutex_ held.
std::shared_ptr<const TopTenCache::Reply> TopTenCache::stale_or_unavailable() const {
    return stale_ ? stale_ : unavailable_;
}

void TopTenCache::refresh() noexcept {
    const std::uint64_t asked = ++asked_;
    const std::lock_guard lock(read_mutex_);
    if (covered_ >= asked) return;
    // Every refresh asked for so far was asked after its change committed: this read sees them all.
    const std::uint64_t covers = asked_.load();
    read();
    covered_ = covers;
}

// A row added below the last of a full list of best rows leaves them as they are (a tie goes
// after the rows already there), and so does an unverified row where only verified ones count:
// no read, which under a burst of ordinary scores would double the store's work.
bool TopTenCache::may_change_rows(const ScoreStore::Commit& commit) const {
    if (!commit.added) return true;
    if (verified_only_ && !commit.verified) return false;
    if (!level_.empty() && !commit.level.empty() && commit.level != level_) return false;
    if (!level_.empty() && !commit.mode.empty() && commit.mode != mode_) return false;
    const std::lock_guard lock(reply_mutex_);
    if (reply_->status != 200 || reply_->ranked.size() < ranked_rows_) return true;
    return commit.added->score > reply_->ranked.back().score;
}

void TopTenCache::store_failed() {
    const std::lock_guard lock(reply_mutex_);
    if (failed_) return;
    failed_ = true;
    reply_ = stale_or_unavailable();
}

void TopTenCache::read() {
    read_started_.store(ticks(Clock::now()), std::memory_order_relaxed);
    std::shared_ptr<const Reply> reply;
    std::string failure_text;
    try {
        std::vector<StoredRow> ranked = !level_.empty() ? store_.board(level_, mode_, ranked_rows_, verified_only_)
                                        : verified_only_ ? store_.verified_ranked(ranked_rows_)
                                                         : store_.ranked(ranked_rows_);
        std::vector<ScoreRow> rows;
        for (const StoredRow& row : ranked) {
            if (rows.size() == limit_) break;
            rows.push_back({row.player, row.score});
        }
        std::string body = scores_body({ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(rows.size())});
        reply = std::make_shared<const Reply>(
            Reply{200, std::move(body), {}, std::move(rows), std::move(ranked), false, std::chrono::system_clock::now()});
    } catch (const StoreUnavailable& e) {
        reply = unavailable_;
        failure_text = e.what();
    } catch (const std::exception& e) {
        reply = failure(500, "the score store failed");
        failure_text = e.what();
    }
    read_started_.store(0, std::memory_order_relaxed);
    publish(std::move(reply), failure_text);
}

// Only changes of state are logged: an outage makes one line, not one a second.
void TopTenCache::publish(std::shared_ptr<const Reply> reply, const std::string& failure_text) {
    const bool failed = reply->status != 200;
    const std::lock_guard lock(reply_mutex_);
    if (failed && !failed_) log_line("cannot read the scores: " + failure_text);
    if (!failed && failed_) log_line("reading the scores again");
    failed_ = failed;
    if (!failed) {
        auto stale = std::make_shared<Reply>(*reply);
        stale->stale = true;
        stale_ = std::move(stale);
    }
    // The database out of reach: the rows last read serve on, marked stale. Another failure
    // (a broken file, a bad query) is not hidden behind old rows.
    if (reply == unavailable_) reply = stale_or_unavailable();
    reply_ = std::move(reply);
}

void TopTenCache::start() {
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
}

void TopTenCache::stop() {
    {
        const std::lock_guard lock(run_mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
}

void TopTenCache::join() {
    if (thread_.joinable()) thread_.join();
}

bool TopTenCache::pause_until(Clock::time_point until) {
    std::unique_lock lock(run_mutex_);
    return !wake_.wait_until(lock, until, [this] { return stopping_; });
}

void TopTenCache::run() {
    Clock::time_point next = Clock::now() + REREAD;
    while (pause_until(Clock::now())) {
        // Stores that hear of no outside changes return at once: then the pause is the wait.
        const bool heard = store_.await_outside_change(next);
        if (!(heard ? pause_until(Clock::now()) : pause_until(next))) return;
        refresh();
        next = Clock::now() + REREAD;
        if (!pause_until(Clock::now() + MIN_GAP)) return;
    }
}
