#pragma once

#include <memory>
#include <string>
#include <vector>

namespace httplib {
class Server;
}

// A high-score service on 127.0.0.1 with an ephemeral port, running in this process: it
// answers GET and POST /nomnik/api/scores, GET /nomnik/api/scores/ID/replay and POST
// /nomnik/api/games as told and records every submission and every request for a game or a
// replay. Games are not issued and replays not found (404) until told.
// The HTTP server lives in score_service.cpp, so the tests that use it compile no HTTP library.
class ScoreService {
public:
    struct Reply {
        int status = 200;
        std::string body;
    };

    ScoreService();
    ~ScoreService();
    ScoreService(const ScoreService&) = delete;
    ScoreService& operator=(const ScoreService&) = delete;

    int port() const;
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port()); }
    std::string api_url() const { return url() + "/nomnik/api"; }

    void set_scores_reply(int status, std::string body);
    void set_submit_reply(int status, std::string body);
    void set_games_reply(int status, std::string body);
    void set_replay_reply(int status, std::string body);
    // From now on requests are taken but never answered, until the service goes.
    void hang();

    std::vector<std::string> submissions() const;
    // The level of each GET's board, empty when none was named.
    std::vector<std::string> boards_read() const;
    // The mode of each GET's board, empty when none was named.
    std::vector<std::string> modes_read() const;
    // The row id of each replay asked for.
    std::vector<std::string> replays_asked() const;
    std::vector<std::string> game_requests() const;
    std::vector<std::string> content_types() const;

    // For routes of a test's own (it includes <httplib.h> itself).
    httplib::Server& server();

private:
    class Server;
    std::unique_ptr<Server> server_;
};

// A base URL on 127.0.0.1 where nothing listens (a port that was free a moment ago).
std::string dead_api_url();
