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

    // Asks for a game on the level with this id, in this mode, unless one is held that is still
    // good for them or a request is already on its way (poll() asks again once it is back, if
    // it was for another level or mode).
    void ask_ahead(const std::string& level_id, GameMode mode);
    // The held game for this level and mode, when it still has time enough, and asks for the
    // next one. A game issued for another level or mode is never handed out.
    std::optional<IssuedGame> take(const std::string& level_id, GameMode mode);

    // Moves the request on without blocking; asks again when the held game grows old or is not
    // for the level and mode last asked for.
    void poll();
    // Sleeps until the request has something to do, at most for the given time (tests).
    void wait(std::chrono::milliseconds at_most) { requests_.wait(at_most); }
    bool busy() const { return asking_; }
    const std::optional<IssuedGame>& held() const { return held_; }

    std::string api_url;

private:
    // A level and a mode: what a game is issued for.
    struct Choice {
        std::string level;
        GameMode mode = GameMode::Classic;
        bool operator==(const Choice&) const = default;
    };

    bool good_for(const Choice& choice) const;
    long long now() const;

    UnixClock clock_;
    HttpRequests requests_;
    std::optional<IssuedGame> held_;
    std::optional<Choice> wanted_;  // what the next Start plays, as last asked
    Choice asked_;                  // what the request on its way, or the last one, asked for
    bool asking_ = false;
};
