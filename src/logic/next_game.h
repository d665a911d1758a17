#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "logic/highscore_formats.h"
#include "platform/net/http_client.h"

// The game the service issues for the next Start, asked for ahead of time (when the menu
// opens, and again once the held one is used or close to its deadline) so that Start never
// waits: the request runs beside the event loop and poll() moves it on. When no game is held
// at Start (no service, a refusal, a reply still on its way, a game about to expire), the
// game plays on a seed of its own, and its score is kept only in the player's files.
class NextGame {
public:
    // The current Unix time in seconds; tests pass their own.
    using UnixClock = std::function<long long()>;

    static constexpr std::chrono::milliseconds REQUEST_TIMEOUT{3000};
    // A game with less left than this is not started: the score could not reach the service
    // in time after a long game and a slow outbox.
    static constexpr std::chrono::seconds MIN_TIME_LEFT{3600};

    explicit NextGame(std::string api_url, UnixClock now = {});
    NextGame(const NextGame&) = delete;
    NextGame& operator=(const NextGame&) = delete;

    // Asks for a game on the level with this id, unless one is held that is still good for
    // it or a request is already on its way.
    void ask_ahead(const std::string& level_id);
    // The held game for this level, when it still has time enough, and asks for the next one.
    std::optional<IssuedGame> take(const std::string& level_id);

    // Moves the request on without blocking; asks again when the held game grows old.
    void poll();
    // Sleeps until the request has something to do, at most for the given time (tests).
    void wait(std::chrono::milliseconds at_most) { requests_.wait(at_most); }
    bool busy() const { return asking_; }
    const std::optional<IssuedGame>& held() const { return held_; }

    std::string api_url;

private:
    bool good_for(const std::string& level_id) const;
    long long now() const;

    UnixClock clock_;
    HttpRequests requests_;
    std::optional<IssuedGame> held_;
    std::string level_asked_;
    bool asking_ = false;
};
