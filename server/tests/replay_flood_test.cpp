// A flood of long games, each issued by the service, posted at once from many addresses while
// the health check is polled: the replays keep the checker busy with a queue behind it, and
// health is still answered, again and again, before the checks are done.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "quick_game.h"
#include "raw_connection.h"
#include "replay_judge.h"
#include "rules/level_id.h"
#include "server_in_thread.h"
#include "sqlite_score_store.h"
#include "temp_dir.h"

using nlohmann::json;
using namespace std::chrono_literals;

namespace {

constexpr int CLIENTS = 40;
constexpr int GAMES_PER_CLIENT = 2;
// Ten minutes standing still before the sweep: each check plays over 36,000 ticks.
constexpr int IDLE_TICKS = 10 * 60 * 60;
constexpr std::int64_t START_MS = 1'800'000'000'000;
// Every reply comes, however slowly a loaded machine checks.
constexpr auto REPLY_WITHIN = 120s;

std::string source_address(int client) {
    return "127.0." + std::to_string(1 + client / 250) + "." + std::to_string(1 + client % 250);
}

std::string post_request(const char* path, const std::string& body) {
    return std::string("POST ") + path + " HTTP/1.1\r\nHost: a\r\nContent-Type: application/json\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

int status_of(const std::string& reply) {
    return reply.rfind("HTTP/1.1 ", 0) == 0 ? std::stoi(reply.substr(9, 3)) : 0;
}

std::string body_of(const std::string& reply) {
    const auto at = reply.find("\r\n\r\n");
    return at == std::string::npos ? "" : reply.substr(at + 4);
}

struct Posted {
    std::string source;
    std::string body;
    int status = 0;
    bool retry_after = false;
};

}  // namespace

TEST(ReplayFlood, HealthIsAnsweredWhileLongReplaysWaitToBeChecked) {
    TempDir dir;
    SqliteScoreStore store(dir / "scores.db");
    const ReplayJudge judge({quick_level()});
    std::atomic<std::int64_t> now_ms{START_MS};
    ServiceSettings settings;
    settings.judge = &judge;
    settings.now_ms = [&now_ms] { return now_ms.load(); };
    settings.post_rate = 30;  // as shipped: a burst of 3 from each address
    // One replay played at a time: the flood outlasts many health checks on any machine.
    settings.check_threads = 1;
    ServerInThread server(store, 10, 8, {}, settings);
    ASSERT_GT(server.port(), 0);

    // Each client asks for its games from its own address, as the game does before playing.
    const std::string level = level_id(quick_level());
    std::vector<Posted> posts;
    int longest = 0;
    for (int client = 0; client < CLIENTS; ++client) {
        RawConnection connection(server.port(), source_address(client));
        ASSERT_TRUE(connection.connected()) << source_address(client);
        for (int game = 0; game < GAMES_PER_CLIENT; ++game) {
            connection.send(post_request(GAMES_PATH, json{{"level", level}}.dump()));
            const std::string reply = connection.read_reply(10s);
            ASSERT_EQ(status_of(reply), 200) << reply;
            const json issued = json::parse(body_of(reply));
            const Replay replay =
                quick_game(std::stoull(issued.at("seed").get<std::string>(), nullptr, 16), issued.at("game"), IDLE_TICKS);
            ASSERT_LT(replay.ticks, IDLE_TICKS + 60 * 60) << "the game did not end";
            longest = std::max(longest, replay.ticks);
            const std::string name = "P" + std::to_string(client) + "-" + std::to_string(game);
            posts.push_back({source_address(client),
                             json{{"name", name}, {"score", replay.score}, {"replay", replay_text(replay)}}.dump()});
        }
    }
    // As long after their issue as the longest took to play.
    now_ms += longest * 1000 / 60 + 1;

    std::atomic<int> unanswered = static_cast<int>(posts.size());
    std::vector<std::thread> posters;
    for (Posted& post : posts) {
        posters.emplace_back([&post, &unanswered, port = server.port()] {
            RawConnection connection(port, post.source);
            connection.send(post_request(SCORES_PATH, post.body));
            const std::string reply = connection.read_reply(REPLY_WITHIN);
            post.status = status_of(reply);
            post.retry_after = reply.find("\r\nRetry-After: ") != std::string::npos;
            --unanswered;
        });
    }

    // Health on a connection of its own while the checks run; each reply notes whether any
    // submission was still waiting for its answer when it came.
    std::vector<int> health_statuses;
    int answered_while_checking = 0;
    {
        RawConnection health(server.port());
        while (unanswered > 0) {
            health.send(std::string("GET ") + HEALTH_PATH + " HTTP/1.1\r\nHost: a\r\n\r\n");
            const int status = status_of(health.read_reply(REPLY_WITHIN));
            if (unanswered > 0) ++answered_while_checking;
            health_statuses.push_back(status);
            if (status != 200) break;
            std::this_thread::sleep_for(5ms);
        }
    }
    for (std::thread& poster : posters) poster.join();

    EXPECT_EQ(health_statuses, std::vector<int>(health_statuses.size(), 200)) << "health must not wait for a worker";
    // Health waiting behind the checks would be answered once, at the end of the flood.
    EXPECT_GE(answered_while_checking, 20);
    int stored = 0;
    for (const Posted& post : posts) {
        // A full check queue turns the rest away, to come back later; nothing else.
        EXPECT_TRUE(post.status == 200 || (post.status == 503 && post.retry_after)) << post.source << ": " << post.status;
        stored += post.status == 200;
    }
    EXPECT_GT(stored, 0);
    EXPECT_EQ(store.newest(1000).size(), static_cast<std::size_t>(stored));
}
