#include "logic/next_game.h"

#include <ctime>
#include <utility>

NextGame::NextGame(std::string api_url, UnixClock now) : api_url(std::move(api_url)), clock_(std::move(now)) {}

long long NextGame::now() const { return clock_ ? clock_() : static_cast<long long>(std::time(nullptr)); }

bool NextGame::good_for(const std::string& level_id) const {
    return held_ && held_->level == level_id && held_->expires - now() >= MIN_TIME_LEFT.count();
}

void NextGame::ask_ahead(const std::string& level_id) {
    if (asking_ || good_for(level_id)) return;
    held_.reset();
    level_asked_ = level_id;
    asking_ = true;
    requests_.start(HttpRequest::post_json(api_url + "/games", game_request_body(level_id), REQUEST_TIMEOUT),
                    [this, level_id](const HttpOutcome& outcome) {
                        asking_ = false;
                        // No service, a refusal, a reply out of form: the next game plays on
                        // a seed of its own, and the next menu asks again.
                        if (outcome.failed() || outcome.response.status != 200) return;
                        // A game already close to its deadline is not kept, or poll() would
                        // ask again at once, and again.
                        held_ = parse_game_reply(outcome.response.body);
                        if (!good_for(level_id)) held_.reset();
                    });
}

std::optional<IssuedGame> NextGame::take(const std::string& level_id) {
    std::optional<IssuedGame> game;
    if (good_for(level_id)) game = std::exchange(held_, std::nullopt);
    ask_ahead(level_id);
    return game;
}

void NextGame::poll() {
    requests_.poll();
    if (held_ && !asking_ && !good_for(held_->level)) ask_ahead(std::string(held_->level));  // a copy: the ask drops held_
}
