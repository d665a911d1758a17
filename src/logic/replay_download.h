#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "platform/net/http_client.h"
#include "rules/replay.h"

// The replay of a score the service lists, fetched beside the event loop so that the records
// screen can show it: poll() moves the request on, and the callback gets the parsed replay, or
// nothing after one console line (an error status, no answer in time, no connection, a text
// that is not a replay). One fetch at a time.
class ReplayDownload {
public:
    using Done = std::function<void(std::optional<Replay>)>;

    // As the table's own loads.
    static constexpr std::chrono::milliseconds REQUEST_TIMEOUT{2000};

    explicit ReplayDownload(std::string api_url);
    ReplayDownload(const ReplayDownload&) = delete;
    ReplayDownload& operator=(const ReplayDownload&) = delete;

    // Asks for the replay of the row with this id (digits, as the service lists it); false,
    // and nothing asked, while another fetch is on its way.
    bool fetch(const std::string& score_id, Done done);

    void poll() { requests_.poll(); }
    // Sleeps until the request has something to do, at most for the given time (tests).
    void wait(std::chrono::milliseconds at_most) { requests_.wait(at_most); }
    bool busy() const { return fetching_; }

    std::string api_url;

private:
    void finish(const HttpOutcome& outcome, const Done& done);

    HttpRequests requests_;
    bool fetching_ = false;
};
