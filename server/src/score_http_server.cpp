/*
 * Answers the score service's HTTP requests and ties the store, the replay judge, the rate limits
 * and the in-memory boards together. Score lists and the web page come from one cached board per
 * level and mode; other requests that need the store go through with_store(), which turns its
 * exceptions into 503 or 500. In checked mode a game is issued first, and its submission must
 * match that game in level, mode, seed and time before the replay is played and the row written.
 * The constructor fills the maps of boards and levels, serve() runs the background work around the
 * listener, and stop() winds it down in a fixed order.
 */
#include "score_http_server.h"

#include <algorithm>
#include <ctime>
#include <nlohmann/json.hpp>

#include <charconv>
#include <cstdio>
#include <thread>

#include "access_log.h"
#include "entity_tags.h"
#include "config/game_rules.h"
#include "rules/level_id.h"
#include "log_line.h"
#include "submission.h"
#include "web_pages.h"

namespace {

using nlohmann::json;

// Taken off the stop grace to get the last moment for store calls: with a grace of 2000 ms they
// end at 1700 ms, which leaves 300 ms to send the replies that waited on them.
constexpr std::chrono::milliseconds STORE_STOP_MARGIN{300};
// The page shows the top ten whatever --limit a GET of the scores has.
constexpr std::size_t PAGE_ROWS = 10;

// Names are checked UTF-8 on the way in; replace anything else rather than fail the reply.
std::string to_text(const json& body) { return body.dump(-1, ' ', false, json::error_handler_t::replace); }

HttpReply reply(int status, const json& body) { return {status, to_text(body), {}, "application/json"}; }

// For a body that is JSON text already, such as a board's cached copy, so that it is not parsed or
// dumped again for each GET.
HttpReply reply_with_body(int status, std::string body) { return {status, std::move(body), {}, "application/json"}; }

// The one shape of an error reply. routes() also hands this function to HttpRoutes, so its
// signature has to stay fit for that use.
HttpReply refusal(int status, const std::string& error) {
    return reply(status, {{"success", false}, {"error", error}});
}

// A store failure as the client sees it: 503 when the store may come back, 500 otherwise;
// never a success. Until the store answers again, a GET of the scores says it is unavailable too.
template <class Unavailable, class Call>
HttpReply with_store(Metrics& metrics, Unavailable unavailable, const char* what, Call call) {
    // `call` does its store work and builds the reply in here, so an exception from either becomes
    // a refusal. The client gets a fixed sentence; the exception's own text goes to the log alone.
    try {
        return call();
    } catch (const StoreUnavailable& e) {
        metrics.store_failed();
        unavailable();
        log_line(std::string(what) + ": " + e.what());
        return refusal(503, "the score store is unavailable");
    } catch (const std::exception& e) {
        // Anything else that is thrown lands here, not just store errors. `unavailable` is not
        // called, so the boards are not marked as cut off from the store.
        metrics.store_failed();
        log_line(std::string(what) + ": " + e.what());
        return refusal(500, "the score store failed");
    }
}

// A copy kept while the store is out of reach says so: Warning 110 and its Age in seconds.
void mark_stale(HttpReply& answer, const TopTenCache::Reply& top_ten) {
    if (!top_ten.stale) return;
    // Uses the wall clock, which can be set back after the rows were read; the age would then be
    // negative, and the max() below sends 0 instead.
    const auto age = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now() - top_ten.read_at);
    answer.headers.emplace_back("Warning", "110 - \"Response is Stale\"");
    answer.headers.emplace_back("Age", std::to_string(std::max<std::int64_t>(age.count(), 0)));
}

// "2026-12-17 11:44:00", UTC.
std::string utc_text(std::chrono::system_clock::time_point time) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm utc{};
    // gmtime_r writes into the local `utc`; plain gmtime would share one static buffer between the
    // threads that answer requests.
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
    return text;
}

// The value of `name` in a query such as "level=0123&x=1", "" when absent.
std::string query_value(std::string_view query, std::string_view name) {
    // Takes one pair off the front each round and returns the first match, without
    // percent-decoding. For "x=1&level=0123" and "level", the first round drops "x=1" and the
    // second returns "0123". "level=" gives "" just as a missing name does.
    while (!query.empty()) {
        const auto amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        // The size test comes first because pair[name.size()] needs a character there. The '='
        // test keeps "levels=1" from matching "level": its character at index 5 is 's'.
        if (pair.size() > name.size() && pair.substr(0, name.size()) == name && pair[name.size()] == '=') {
            return std::string(pair.substr(name.size() + 1));
        }
    }
    return {};
}

// Wall time, not a steady clock: the value is put into an issued game and compared with the clock
// again when that game is submitted.
std::int64_t system_now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A game played at full speed on a machine whose clock runs a little fast still counts.
constexpr double PLAY_TIME_SLACK = 0.98;

// hardware_concurrency() may return 0 when the number of cores is unknown, so the result is held
// to at least one thread.
std::size_t check_threads(std::size_t asked) {
    if (asked != 0) return asked;
    return std::max(1u, std::thread::hardware_concurrency());
}

// The row id in "/nomnik/api/scores/ID" + suffix; none for anything but a positive number.
std::optional<std::int64_t> row_id(std::string_view path, std::string_view suffix) {
    // Needs a path that contains both prefix and suffix, as the route patterns do; with a shorter
    // one the unsigned length would wrap. "/nomnik/api/scores/42/replay" has 28 characters, and 28
    // - 19 - 7 leaves the two of "42".
    const std::string_view prefix = "/nomnik/api/scores/";
    const std::string_view text = path.substr(prefix.size(), path.size() - prefix.size() - suffix.size());
    std::int64_t id = 0;
    // from_chars takes no leading space or plus sign and reports a number too large for 64 bits as
    // a failure. It stops quietly at the first character that is no digit, so `end` is compared
    // too: "42x" is refused.
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), id);
    if (failure != std::errc() || end != text.data() + text.size() || id <= 0) return std::nullopt;
    return id;
}

// The game id a stored replay names ("" when it names none).
std::string game_named_in(std::string_view replay) {
    try {
        return parse_replay(replay).game;
    } catch (const std::exception&) {
        return {};
    }
}

HttpReply with_retry_after(HttpReply reply, std::int64_t seconds) {
    reply.headers.emplace_back("Retry-After", std::to_string(seconds));
    return reply;
}

}  // namespace

// Members are initialised in the order the header declares them, and some depend on earlier ones:
// levels_ and modes_ read judge_, and the callback given to health_ uses metrics_. server_ is
// declared last, so it is also destroyed first, while everything its handlers reach through `this`
// still exists.
ScoreHttpServer::ScoreHttpServer(ScoreStore& store, std::size_t limit, std::size_t threads, HttpDeadlines deadlines,
                                 ServiceSettings settings)
    : store_(store),
      judge_(settings.judge),
      game_deadline_(settings.game_deadline),
      now_ms_(settings.now_ms ? std::move(settings.now_ms) : system_now_ms),
      checks_(check_threads(settings.check_threads), settings.check_queue),
      ticks_(settings.ticks_per_minute,
             std::max<std::int64_t>(3 * settings.ticks_per_minute, ReplayJudge::MAX_TICKS)),
      stop_grace_(deadlines.stop_grace),
      access_log_(std::move(settings.access_log)),
      metrics_(std::move(settings.version)),
      submissions_(settings.post_rate),
      games_(settings.post_rate),
      levels_(judge_ != nullptr ? judge_->level_ids() : std::vector<std::string>{shipped_level_id()}),
      // Unchecked rows have no replay and so no mode: they are classic.
      modes_(judge_ != nullptr ? std::vector<GameMode>{GameMode::Classic, GameMode::Hunt}
                               : std::vector<GameMode>{GameMode::Classic}),
      health_(store, [this] { metrics_.store_failed(); }),
      server_(routes(), threads, MAX_BODY_BYTES, deadlines, ClientAddress(std::move(settings.trusted_proxies)), this,
              settings.io_threads, settings.limits) {
    // Makes a board for each pair of level and mode. The map gets no entries after the
    // constructor, so handlers on several threads look boards up without a lock.
    for (const std::string& level : levels_) {
        for (const GameMode mode : modes_) {
            boards_.emplace(BoardKey{level, mode}, std::make_unique<TopTenCache>(store, limit, PAGE_ROWS, judge_ != nullptr,
                                                                                  level, std::string(mode_name(mode))));
        }
    }
    // The text of each level is built once here, so answer_level() only has to look it up.
    const std::vector<FieldGrid> levels = judge_ != nullptr ? judge_->levels() : std::vector<FieldGrid>{shipped_level()};
    for (const FieldGrid& level : levels) level_rows_.emplace(level_id(level), level_rows_text(level));
}

// at() throws for a pair without a board. The callers keep to pairs that have one: the shipped
// level in classic mode, or a level the judge accepted in a mode answer_game() issued a game for.
void ScoreHttpServer::row_stored(const std::string& level, GameMode mode) {
    TopTenCache& board = *boards_.at({level, mode});
    // So this client's next GET lists it; stores that report commits have done it already.
    if (!board.sees_commits()) board.refresh();
}

void ScoreHttpServer::each_board(const std::function<void(TopTenCache&)>& use) {
    for (const auto& [level, board] : boards_) use(*board);
}

void ScoreHttpServer::store_unavailable() {
    each_board([](TopTenCache& board) { board.store_failed(); });
}

bool ScoreHttpServer::serve() {
    // The boards and the health probe start before the listener runs, and server_.serve() blocks
    // until the server ends. Afterwards all of them are told to stop before the first is joined,
    // so their endings overlap instead of adding up. After stop() they are told a second time,
    // which they must tolerate.
    each_board([](TopTenCache& board) { board.start(); });
    health_.start();
    const bool served = server_.serve();
    each_board([](TopTenCache& board) { board.stop(); });
    health_.stop();
    each_board([](TopTenCache& board) { board.join(); });
    health_.join();
    return served;
}

void ScoreHttpServer::stop() {
    // No store call starts after this one: the copy in memory serves the grace period.
    each_board([](TopTenCache& board) { board.stop(); });
    health_.stop();
    // Store calls end a little before the grace does, so their replies still go out.
    store_.stop_calls_by(std::chrono::steady_clock::now() + stop_grace_ - STORE_STOP_MARGIN);
    // Comes last, once the background work is told to stop and the store has its time limit; it is
    // what makes serve() return.
    server_.stop();
}

// Every path and method the service answers; anything else on a known path is 405.
HttpRoutes ScoreHttpServer::routes() {
    HttpRoutes routes(refusal);
    // Handlers marked at_once answer from memory. One that starts to call the store or to play a
    // replay must lose that mark, or it would hold up the connections sharing its thread.
    routes.add("GET", SCORES_PATH, [this](const HttpRequest& request) { return answer_scores(request); }, HandlerRuns::at_once)
        // A submission may carry a replay to play: CPU work for a worker, never the event thread.
        .add(
            "POST", SCORES_PATH, [this](const HttpRequest& request) { return answer_submission(request); },
            HandlerRuns::on_worker, [this](const HttpRequest& request) { return admit_submission(request); })
        // The first game may read the service's secret from the store.
        .add("POST", GAMES_PATH, [this](const HttpRequest& request) { return answer_game(request); })
        .add("GET", REPLAY_PATH, [this](const HttpRequest& request) { return answer_replay(request); })
        .add("GET", ROW_PATH, [this](const HttpRequest& request) { return answer_row(request); })
        .add("GET", LEVEL_PATH, [this](const HttpRequest& request) { return answer_level(request); }, HandlerRuns::at_once)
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
    // The metrics get the route and its method, while the log line gets the method and target of
    // the request itself.
    metrics_.request_answered(answered.route, answered.route_method, answered.status, answered.took);
    // Checked before the line is formatted, so without a log no text is built.
    if (!access_log_) return;
    access_log_(format_access_line({std::chrono::system_clock::now(), answered.client, answered.method, answered.target,
                                    answered.status, answered.body_bytes, answered.took}));
}

HttpReply ScoreHttpServer::answer_scores(const HttpRequest& request) {
    const std::string asked = query_value(request.query, "level");
    const std::string asked_mode = query_value(request.query, "mode");
    // Without a mode, the classic board: what every client asked for before boards had modes.
    const auto mode = asked_mode.empty() ? std::optional(GameMode::Classic) : mode_of_name(asked_mode);
    if (!mode) return refusal(400, "no such mode");
    // An absent or empty level means the first one, which is the shipped level. The lookup is also
    // the check of the client's text: an unknown level finds no board and gets 404.
    const auto board = boards_.find({asked.empty() ? levels_.front() : asked, *mode});
    if (board == boards_.end()) return refusal(404, "no board for this level and mode");
    // The status, the body and the age are all read from this one reply, so a refresh in between
    // cannot mix two readings of the store.
    const auto top_ten = board->second->current();
    if (top_ten->status != 200) {
        metrics_.store_failed();
        return refusal(top_ten->status, top_ten->error);
    }
    HttpReply answer = reply_with_body(200, top_ten->body);
    mark_stale(answer, *top_ten);
    return answer;
}

HttpReply ScoreHttpServer::answer_page(const HttpRequest& request) {
    std::vector<TopTenPage::Board> boards;
    // The oldest board kept while the store is out of reach dates the page.
    std::shared_ptr<const TopTenCache::Reply> stalest;
    for (const std::string& level : levels_) {
        for (const GameMode mode : modes_) {
            const auto top_ten = boards_.at({level, mode})->current();
            // One board without rows to show refuses the whole page, so no page goes out with a
            // board missing.
            if (top_ten->status != 200) {
                metrics_.store_failed();
                return refusal(top_ten->status, top_ten->error);
            }
            if (top_ten->stale && (!stalest || top_ten->read_at < stalest->read_at)) stalest = top_ten;
            const std::vector<StoredRow>& ranked = top_ten->ranked;
            // A board may hold more rows than the page shows, depending on `limit`: of 50 ranked
            // rows the first 10 are copied, while a list of 10 or fewer is taken whole.
            boards.push_back({level,
                              ranked.size() <= PAGE_ROWS ? ranked
                                                         : std::vector<StoredRow>(ranked.begin(), ranked.begin() + PAGE_ROWS),
                              std::string(mode_name(mode))});
        }
    }
    const auto page = page_of(boards, stalest ? utc_text(stalest->read_at) : std::string());
    HttpReply answer{200,
                     {},
                     {{"ETag", page->etag},
                      {"Cache-Control", TopTenPage::CACHE_CONTROL},
                      {"Content-Security-Policy", TopTenPage::content_security_policy()}},
                     TopTenPage::CONTENT_TYPE};
    if (stalest) mark_stale(answer, *stalest);
    // The headers are set before this choice, so a 304 carries the same ETag and caching headers
    // as the full page and leaves out only the body.
    if (none_match_hits(request.header("If-None-Match"), page->etag)) {
        answer.status = 304;
    } else {
        answer.body = page->body;
    }
    return answer;
}

std::shared_ptr<const TopTenPage> ScoreHttpServer::page_of(const std::vector<TopTenPage::Board>& boards,
                                                           const std::string& read_at) {
    // The lock covers the comparison and the rendering, so requests that arrive together after a
    // change wait for one rendering. The shared pointer keeps a page alive for a request still
    // using it when a newer page takes its place.
    const std::lock_guard lock(last_page_mutex_);
    // `read_at` is compared as well as the rows, since it is rendered into the page: the same rows
    // need a new page when they turn into an old copy or become current again.
    if (!last_page_ || boards != last_page_boards_ || read_at != last_page_read_at_) {
        last_page_ = std::make_shared<const TopTenPage>(TopTenPage::render_boards(boards, read_at));
        last_page_boards_ = boards;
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

std::int64_t ScoreHttpServer::now_ms() const { return now_ms_(); }

// If reading the secret throws, keys_ stays empty and the next call tries again, so callers belong
// inside with_store(). Once set, keys_ is not replaced, which keeps the returned reference good
// after the lock is released.
const GameKeys& ScoreHttpServer::keys() {
    const std::lock_guard lock(keys_mutex_);
    if (!keys_) keys_.emplace(store_.game_secret());
    return *keys_;
}

HttpReply ScoreHttpServer::answer_game(const HttpRequest& request) {
    // Games have a limiter of their own: it uses the same rate as submissions but counts apart, so
    // asking for games does not use up a client's submissions.
    const auto admitted = games_.admit(request.client, RateLimiter::Clock::now());
    if (!admitted.allowed) return with_retry_after(refusal(429, "too many games"), admitted.retry_after.count());
    // An empty body means every default. With the last argument false, parse() returns a discarded
    // value for malformed text instead of throwing, and the next line refuses it.
    const json body = request.body.empty() ? json::object() : json::parse(request.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) return refusal(400, "body is not a JSON object");
    std::string level = levels_.front();
    if (const auto asked = body.find("level"); asked != body.end()) {
        if (!asked->is_string()) return refusal(400, "\"level\" is not text");
        level = asked->get<std::string>();
    }
    // Stays classic when the body names no mode. An unknown name leaves it empty, which is refused
    // below, after the level has been checked.
    std::optional<GameMode> mode = GameMode::Classic;
    if (const auto asked = body.find("mode"); asked != body.end()) {
        if (!asked->is_string()) return refusal(400, "\"mode\" is not text");
        mode = mode_of_name(asked->get<std::string>());
    }
    if (std::find(levels_.begin(), levels_.end(), level) == levels_.end()) {
        return refusal(422, "this service does not accept that level");
    }
    if (!mode || boards_.find({level, *mode}) == boards_.end()) return refusal(422, "this service does not rank that mode");
    const auto unavailable = [this] { store_unavailable(); };
    return with_store(metrics_, unavailable, "cannot issue a game", [&] {
        const std::int64_t issued = now_ms();
        const std::string game = keys().issue(level, *mode, issued);
        // Sixteen hex digits and the terminating zero. The seed goes out as text because a JSON
        // number above 2^53 loses digits in JavaScript; a seed of 255 becomes "00000000000000ff".
        char seed[17];
        std::snprintf(seed, sizeof seed, "%016llx", static_cast<unsigned long long>(keys().seed_of(game)));
        // `expires` is in whole seconds, rounded down, and so up to a second before the limit
        // answer_checked() applies. A game issued at 5999 ms with a deadline of 60 s says 65,
        // while submissions pass until 65999 ms.
        return reply(200, {{"game", game},
                           {"seed", seed},
                           {"level", level},
                           {"mode", std::string(mode_name(*mode))},
                           {"expires", issued / 1000 + game_deadline_.count()}});
    });
}

HttpReply ScoreHttpServer::answer_replay(const HttpRequest& request) {
    const auto id = row_id(request.path, "/replay");
    if (!id) return refusal(404, "no such replay");
    const auto unavailable = [this] { store_unavailable(); };
    return with_store(metrics_, unavailable, "cannot read a replay", [&] {
        const auto replay = store_.shown_replay(*id);
        if (!replay) return refusal(404, "no such replay");
        return HttpReply{200, *replay, {}, "text/plain; charset=utf-8"};
    });
}

HttpReply ScoreHttpServer::answer_row(const HttpRequest& request) {
    const auto id = row_id(request.path, "");
    if (!id) return refusal(404, "no such score");
    const auto unavailable = [this] { store_unavailable(); };
    return with_store(metrics_, unavailable, "cannot read a score", [&] {
        // Only a shown row with a replay is watched; its replay names the game that finds the row.
        const auto replay = store_.shown_replay(*id);
        if (!replay) return refusal(404, "no such score");
        const auto row = store_.game_row(game_named_in(*replay));
        // The row was found through the game its replay names, so the id is compared to be sure it
        // is the row asked for. `hidden` is tested here too, as the row may have changed since the
        // replay was read.
        if (!row || row->id != *id || row->hidden) return refusal(404, "no such score");
        return reply(200, {{"id", row->id},
                           {"player", row->player},
                           {"score", row->score},
                           {"ticks", row->ticks ? json(*row->ticks) : json(nullptr)},
                           {"level", row->level},
                           {"when", row->arrived_at},
                           {"verified", row->verified}});
    });
}

HttpReply ScoreHttpServer::answer_level(const HttpRequest& request) const {
    // The size less one drops the "*" of LEVEL_PATH, leaving the 15 characters of
    // "/nomnik/levels/" to skip; the rest of the path is the id.
    const std::string_view id = std::string_view(request.path).substr(std::string_view(LEVEL_PATH).size() - 1);
    const auto found = level_rows_.find(id);
    if (found == level_rows_.end()) return refusal(404, "this service does not accept that level");
    return level_rows_reply(found->first, found->second, request);
}

HttpReply ScoreHttpServer::answer_submission(const HttpRequest& request) {
    const SubmissionParse parse = parse_submission(request.body);
    if (!parse.submission) return refusal(400, parse.error);
    const Submission& submission = *parse.submission;
    if (judge_ != nullptr) return answer_checked(submission, request.client);
    // Unchecked, for private tests: every score is kept and listed on the shipped level's board.
    return with_store(metrics_, [this] { store_unavailable(); },
                      "cannot store a submission", [this, &submission] {
                          NewRow row;
                          row.player = submission.name;
                          row.score = submission.score;
                          row.level = levels_.front();
                          // Throws when the write fails, so the board, the metrics and the success
                          // reply follow only a stored row.
                          store_row(row);
                          row_stored(row.level, GameMode::Classic);
                          metrics_.submission_stored(false);
                          return reply(200, {{"success", true}});
                      });
}

// The checks run from cheap to costly: the form of the replay, its match with the issued game, the
// clock, a look in the store, the client's tick budget, and only then the playing. A new check
// belongs at the place its cost gives it.
HttpReply ScoreHttpServer::answer_checked(const Submission& submission, const std::string& client) {
    if (!submission.replay) return refusal(422, "a score needs the replay of its game");
    Replay replay;
    if (const auto refused = judge_->read(*submission.replay, submission.score, replay)) {
        return refusal(refused->status, refused->error);
    }
    if (replay.game.empty()) return refusal(422, "the replay names no game: ask the service for one first");
    const auto unavailable = [this] { store_unavailable(); };
    return with_store(metrics_, unavailable, "cannot store a submission", [&] {
        // Everything the game promised is taken from the issued id, not from what the client says
        // about it; level, mode and seed of the replay are each compared with it below.
        const auto issued = keys().check(replay.game);
        if (!issued) return refusal(422, "the replay's game was not issued by this service");
        const std::string level = level_id(replay.level);
        if (issued->level != level) return refusal(422, "the replay is played on another level than its game");
        // Each mode has a board of its own: a game counts only in the mode it was issued for.
        if (issued->mode != replay.mode) return refusal(422, "the replay is played in another mode than its game");
        if (replay.seed != keys().seed_of(replay.game)) return refusal(422, "the replay is not played on its game's seed");
        const std::int64_t now = now_ms();
        // A submission exactly at the deadline still passes. The deadline is in seconds and the
        // issue time in milliseconds, hence the factor.
        if (now > issued->issued_ms + game_deadline_.count() * 1000) return refusal(422, "the game's time to be submitted has run out");
        // The least time the ticks take to play, less the slack. At 60 ticks a second, 3600 ticks
        // are 60000 ms, times 0.98 is 58800 ms: a submission 58799 ms after the issue is too soon.
        const auto shortest_ms =
            static_cast<std::int64_t>(static_cast<double>(replay.ticks) * 1000.0 / TICKS_PER_SECOND * PLAY_TIME_SLACK);
        if (now < issued->issued_ms + shortest_ms) return refusal(422, "the game is submitted sooner than it could be played");
        // Written anew from the parsed replay, so uploads that differ in spelling but parse to the
        // same replay get the same hash, and answer_taken() knows a retry by it. The same text is
        // stored in the row.
        const std::string canonical = replay_text(replay);
        const std::string hash = sha256_hex(canonical);
        // A game already stored costs no ticks: answered from its row.
        if (store_.game_row(replay.game)) return answer_taken(replay.game, submission.name, hash);
        // Zero means the ticks were taken; anything else is the number of seconds to wait. They
        // are charged before the replay is played, so one that play() refuses has cost its client
        // as well.
        if (const auto wait = ticks_.take(client, replay.ticks, TickBudget::Clock::now())) {
            return with_retry_after(refusal(429, "too many ticks of play to check from this client"), wait);
        }
        {
            // The place lives only as long as this block, so a slow store write afterwards does
            // not keep other replays from being checked.
            const CheckQueue::Place place(checks_);
            if (!place) return with_retry_after(refusal(503, "too many replays waiting to be checked"), 1);
            if (const auto refused = ReplayJudge::play(replay)) return refusal(refused->status, refused->error);
        }
        NewRow row;
        row.player = submission.name;
        row.score = submission.score;
        row.verified = true;
        row.level = level;
        row.mode = mode_name(replay.mode);
        row.ticks = replay.ticks;
        row.game = replay.game;
        row.replay = canonical;
        row.replay_hash = hash;
        // The row carries a hash made with the service's keys in place of the client's address.
        row.client = keys().client_hash(client);
        // Two submissions of one game can both pass the lookup above while neither is stored. The
        // store's answer to the write decides between them, and the later one is treated like any
        // game already taken.
        if (store_row(row) == Added::game_taken) return answer_taken(replay.game, submission.name, hash);
        row_stored(level, replay.mode);
        metrics_.submission_stored(true);
        metrics_.board_row_stored(replay.mode);
        return reply(200, {{"success", true}});
    });
}

// Every submission's write tells the health what the store does with writes.
Added ScoreHttpServer::store_row(const NewRow& row) {
    try {
        // Added::game_taken counts as a working write too: the store answered, even though it
        // added no row.
        const Added added = store_.add(row);
        health_.write_succeeded();
        return added;
    } catch (const std::exception&) {
        health_.write_failed("a submission was not stored");
        // Rethrown so that with_store() still picks the status and writes the log line; this
        // handler only informs the health.
        throw;
    }
}

HttpReply ScoreHttpServer::answer_taken(const std::string& game, const std::string& player, const std::string& replay_hash) {
    // May throw as any store call can, so callers run this inside with_store(). If no row is
    // found, the answer is 409 as well.
    const auto row = store_.game_row(game);
    if (row && row->player == player && row->replay_hash == replay_hash) return reply(200, {{"success", true}});
    return refusal(409, "this game is already on the board");
}
