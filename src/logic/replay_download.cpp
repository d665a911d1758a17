/*
 * Fetches one replay at a time over HTTP and hands it on parsed. fetch() starts the request, and
 * finish() turns the outcome into a replay or an empty optional; each failure prints its reason
 * and still reaches the callback, so the caller is told either way.
 */
#include "logic/replay_download.h"

#include <iostream>
#include <utility>

namespace {

void report(const std::string& reason) { std::cout << "⚠️ Не удалось загрузить запись игры: " << reason << "\n"; }

}  // namespace

ReplayDownload::ReplayDownload(std::string api_url) : api_url(std::move(api_url)) {}

bool ReplayDownload::fetch(const std::string& score_id, Done done) {
    if (fetching_) return false;
    fetching_ = true;
    requests_.start(HttpRequest::get(api_url + "/scores/" + score_id + "/replay", REQUEST_TIMEOUT),
                    [this, done = std::move(done)](const HttpOutcome& outcome) { finish(outcome, done); });
    return true;
}

void ReplayDownload::finish(const HttpOutcome& outcome, const Done& done) {
    // Cleared before done runs, so the callback can start the next fetch itself.
    fetching_ = false;
    std::optional<Replay> replay;
    if (outcome.failed()) {
        report(outcome.error);
    } else if (outcome.response.status != 200) {
        report("сервер ответил " + std::to_string(outcome.response.status));
    } else {
        try {
            replay = parse_replay(outcome.response.body);
        } catch (const std::exception& error) {
            report(error.what());
        }
    }
    if (done) done(std::move(replay));
}
