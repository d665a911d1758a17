#include "logic/next_game.h"

#include <ctime>
#include <utility>

NextGame::NextGame(std::string api_url, UnixClock now) : api_url(std::move(api_url)), clock_(std::move(now)) {}

long long NextGame::now() const { return clock_ ? clock_() : static_cast<long long>(std::time(nullptr)); }

bool NextGame::good_for(const Choice& choice) const {
    return held_ && held_->level == choice.level && held_->mode == choice.mode &&
           held_->expires - now() >= MIN_TIME_LEFT.count();
}

void NextGame::ask_ahead(const std::string& level_id, GameMode mode) {
    wanted_ = Choice{level_id, mode};
    if (asking_ || good_for(*wanted_)) return;
    held_.reset();
    asked_ = *wanted_;
    asking_ = true;
    requests_.start(HttpRequest::post_json(api_url + "/games", game_request_body(level_id, mode), REQUEST_TIMEOUT),
                    [this](const HttpOutcome& outcome) {
                        asking_ = false;
                        // No service, a refusal, a reply out of form: the next game plays on
                        // a seed of its own, and the next menu asks again.
                        if (outcome.failed() || outcome.response.status != 200) return;
                        // A game already close to its deadline is not kept, or poll() would
                        // ask again at once, and again; nor is one of another level or mode
                        // than asked for (a service older than modes issues classic games).
                        held_ = parse_game_reply(outcome.response.body);
                        if (!good_for(asked_)) held_.reset();
                    });
}

std::optional<IssuedGame> NextGame::take(const std::string& level_id, GameMode mode) {
    std::optional<IssuedGame> game;
    if (good_for({level_id, mode})) game = std::exchange(held_, std::nullopt);
    ask_ahead(level_id, mode);
    return game;
}

void NextGame::poll() {
    requests_.poll();
    if (asking_ || !wanted_ || good_for(*wanted_)) return;
    // A held game grown old, or a request made before the player chose another level or mode.
    if (held_ || asked_ != *wanted_) {
        const Choice wanted = *wanted_;  // a copy: the ask replaces wanted_
        ask_ahead(wanted.level, wanted.mode);
    }
}
