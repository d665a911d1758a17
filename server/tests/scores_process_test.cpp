// The real nomnik-scores process: start, stop, crash and concurrent clients, all on 127.0.0.1.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <csignal>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "raw_connection.h"
#include "score_clients.h"
#include "score_http_server.h"
#include "scores_process.h"
#include "sqlite_score_store.h"
#include "temp_dir.h"

using nlohmann::json;

namespace {

// Opens a store of its own in the test process and reads the file directly, so the result doesn't
// depend on what the service reports. The limit is far above the 6000 rows that the largest test
// here can submit. A set drops order and repeats, which is why the tests give each submission a
// different name.
std::set<std::string> stored_names(const std::filesystem::path& db) {
    std::set<std::string> names;
    for (const ScoreRow& row : SqliteScoreStore(db).best(1'000'000)) names.insert(row.player);
    return names;
}

}  // namespace

TEST(ScoresProcess, HelpListsEveryFlag) {
    ScoresProcess process({"--help"});
    EXPECT_EQ(process.wait_exit_code(), 0);
    for (const char* flag : {"--host", "--port", "--db", "--limit", "--threads", "--post-rate", "--trusted-proxy", "--quiet", "--help"}) {
        EXPECT_NE(process.output().find(flag), std::string::npos) << flag;
    }
}

// As shipped, with no flag: a bare score is refused, and games are handed out.
TEST(ScoresProcess, AsShippedEveryScoreIsChecked) {
    TempDir dir;
    ScoresProcess process(checked_service_arguments((dir / "scores.db").string()));
    ASSERT_GT(process.port(), 0) << process.output();
    httplib::Client client("127.0.0.1", process.port());
    // The score is the largest 64-bit integer, so the body is well formed and the 422 is about the
    // score being unchecked, not about its syntax.
    const auto bare = client.Post(SCORES_PATH, R"({"name":"M","score":9223372036854775807})", "application/json");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->status, 422) << bare->body;
    EXPECT_EQ(json::parse(bare->body)["success"], false);
    const auto game = client.Post(GAMES_PATH, "{}", "application/json");
    ASSERT_TRUE(game);
    EXPECT_EQ(game->status, 200) << game->body;
    for (const char* member : {"game", "seed", "level", "expires"}) EXPECT_TRUE(json::parse(game->body).contains(member));
    // The refused score must be neither listed nor stored, so the service's answer and the file
    // are both checked.
    EXPECT_EQ(json::parse(client.Get(SCORES_PATH)->body)["scores"], json::array());
    EXPECT_TRUE(SqliteScoreStore(dir / "scores.db").newest(10).empty());
    namespace fs = std::filesystem;
    // Masks out the owner's bits: mode 0600 leaves nothing and passes, while 0644 would leave 044
    // and fail.
    const auto others = fs::perms::group_all | fs::perms::others_all;
    EXPECT_EQ(fs::status(dir / "scores.db").permissions() & others, fs::perms::none) << "it holds the games' key";
}

TEST(ScoresProcess, BadStartsFailWithoutListening) {
    TempDir dir;
    // The exit code tells the cases apart: 2 for a command line that can't be parsed, 1 for a
    // service that can't start with valid flags.
    ScoresProcess bad_flag({"--port", "nope"});
    EXPECT_EQ(bad_flag.wait_exit_code(), 2);
    // The folder "missing" is never created, so the database file can't be created either.
    ScoresProcess bad_db(local_service_arguments((dir / "missing" / "scores.db").string()));
    EXPECT_EQ(bad_db.port(), -1);
    EXPECT_EQ(bad_db.wait_exit_code(), 1);
    // A port another server holds: make run counts on a quick failure here.
    TempDir other_dir;
    ScoresProcess holder(local_service_arguments((other_dir / "scores.db").string()));
    ASSERT_GT(holder.port(), 0) << holder.output();
    // Uses a different database from the holder's, so the port is the only thing the two can clash
    // over. The holder stays in scope, and so keeps the port, until the second process has failed.
    ScoresProcess second({"--host", "127.0.0.1", "--port", std::to_string(holder.port()), "--db",
                          (dir / "scores.db").string()});
    EXPECT_EQ(second.port(), -1);
    EXPECT_EQ(second.wait_exit_code(), 1);
}

// Each signal gets a fresh folder and process, so the second round can't pass on rows or files
// left by the first.
TEST(ScoresProcess, StopSignalsEndCleanlyWithExitZero) {
    for (const int signal : {SIGTERM, SIGINT}) {
        TempDir dir;
        ScoresProcess process(local_service_arguments((dir / "scores.db").string()));
        ASSERT_GT(process.port(), 0) << process.output();
        auto client = client_for(process.port());
        ASSERT_TRUE(submit(client, "Ann", 70));
        process.send_signal(signal);
        EXPECT_EQ(process.wait_exit_code(), 0) << signal;
        EXPECT_NE(process.output().find("stopped"), std::string::npos) << process.output();
        // The last connection to close folds the WAL back into the file and removes it.
        EXPECT_FALSE(std::filesystem::exists(dir / "scores.db-wal")) << signal;
        // Must come after the WAL check: this opens and closes a connection of its own, which
        // could fold in and remove a leftover WAL and so hide a bad shutdown.
        EXPECT_EQ(stored_names(dir / "scores.db"), std::set<std::string>{"Ann"});
    }
}

// A hang-up (a closed terminal, a reload by a service manager) neither stops nor kills it.
TEST(ScoresProcess, SighupIsIgnored) {
    TempDir dir;
    ScoresProcess process(local_service_arguments((dir / "scores.db").string()));
    ASSERT_GT(process.port(), 0) << process.output();
    // The default action of SIGHUP ends a process, so the submission below gets through only if
    // the service has changed that.
    process.send_signal(SIGHUP);
    auto client = client_for(process.port());
    EXPECT_TRUE(submit(client, "AfterHup", 1));
    process.send_signal(SIGTERM);
    EXPECT_EQ(process.wait_exit_code(), 0);
    EXPECT_EQ(stored_names(dir / "scores.db"), std::set<std::string>{"AfterHup"});
}

// Holds a request half sent across the signal. Content-Length announces all 25 bytes of the body,
// but only the first 10 go out before SIGTERM and the other 15 follow after it.
TEST(ScoresProcess, RequestUnderWayFinishesAfterSigterm) {
    TempDir dir;
    ScoresProcess process(local_service_arguments((dir / "scores.db").string()));
    ASSERT_GT(process.port(), 0) << process.output();
    const std::string body = R"({"name":"Late","score":5})";
    RawConnection connection(process.port());
    ASSERT_TRUE(connection.connected());
    connection.send("POST /nomnik/api/scores HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                    "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
                    "\r\n\r\n" + body.substr(0, 10));
    // Gives the service time to read the partial request; otherwise the signal could arrive before
    // the request had begun.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    process.send_signal(SIGTERM);
    // Lets the shutdown begin before the rest of the body arrives. Without this pause the request
    // might complete first and test nothing new.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    connection.send(body.substr(10));

    const std::string reply = connection.read_reply(std::chrono::seconds(10));
    // Searching backwards from position 0 can only match at the very start, so this is a
    // starts-with test.
    EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << reply;
    EXPECT_NE(reply.find(R"({"success":true})"), std::string::npos) << reply;
    EXPECT_EQ(process.wait_exit_code(), 0);
    EXPECT_EQ(stored_names(dir / "scores.db"), std::set<std::string>{"Late"});
}

// Every request the service has received when SIGTERM comes is answered before it exits, and
// clients that never finish their request cannot hold it past its grace period.
TEST(ScoresProcess, SigtermAnswersAReceivedBurstAndIgnoresStalledClients) {
    constexpr int BURST = 500;
    constexpr int STALLED = 8;
    TempDir dir;
    ScoresProcess process(local_service_arguments((dir / "scores.db").string()));
    ASSERT_GT(process.port(), 0) << process.output();
    std::vector<std::unique_ptr<RawConnection>> stalled;
    // Each stalled client stops in the middle of a header name, so its request never becomes
    // complete. The vector keeps these connections open until the test ends.
    for (int i = 0; i < STALLED; ++i) {
        stalled.push_back(std::make_unique<RawConnection>(process.port()));
        stalled.back()->send("POST /nomnik/api/scores HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Len");
    }
    std::vector<std::unique_ptr<RawConnection>> burst;
    for (int i = 0; i < BURST; ++i) {
        const std::string body = R"({"name":"b)" + std::to_string(i) + R"(","score":1})";
        // From several loopback addresses: one client may hold 256 connections at most.
        burst.push_back(std::make_unique<RawConnection>(process.port(), "127.0.0." + std::to_string(2 + i / 200)));
        burst.back()->send("POST /nomnik/api/scores HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    }
    // Taken before the signal, so the 12 second bound covers the burst's replies and the exit
    // together.
    const auto signalled = std::chrono::steady_clock::now();
    process.send_signal(SIGTERM);
    std::set<std::string> acknowledged;
    for (int i = 0; i < BURST; ++i) {
        const auto reply = burst[static_cast<std::size_t>(i)]->read_until_closed(std::chrono::seconds(10));
        if (reply && reply->find(R"({"success":true})") != std::string::npos) acknowledged.insert("b" + std::to_string(i));
    }
    EXPECT_EQ(process.wait_exit_code(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::seconds(12));
    EXPECT_EQ(acknowledged.size(), static_cast<std::size_t>(BURST));
    // The names b0 to b499 are distinct, so 500 acknowledgements mean that each client got one.
    // Equal sets then show that those rows, and no others, reached the file.
    EXPECT_EQ(stored_names(dir / "scores.db"), acknowledged);
}

TEST(ScoresProcess, ConcurrentSubmissionsLoseNoAcknowledgedRow) {
    constexpr int CLIENTS = 4;
    constexpr int PER_CLIENT = 500;
    TempDir dir;
    ScoresProcess process(local_service_arguments((dir / "scores.db").string()));
    ASSERT_GT(process.port(), 0) << process.output();
    Submitters submitters(process.port(), CLIENTS, PER_CLIENT);
    // All clients must be done before the count is compared, or it would still be growing.
    submitters.join();
    EXPECT_EQ(submitters.count(), static_cast<std::size_t>(CLIENTS * PER_CLIENT));

    auto client = client_for(process.port());
    const json best = json::parse(client.Get(SCORES_PATH)->body);
    ASSERT_EQ(best["scores"].size(), 10u);
    // Clients and their submissions count from 0, so this is the last submission of the last
    // client, and its score tops the list.
    EXPECT_EQ(best["scores"][0]["player"], "c3-499");
    EXPECT_EQ(best["scores"][0]["score"], 300499);

    process.send_signal(SIGTERM);
    ASSERT_EQ(process.wait_exit_code(), 0);
    // Read only after the exit. Equality checks both directions: no acknowledged row is missing
    // and no other row was added.
    EXPECT_EQ(stored_names(dir / "scores.db"), submitters.acknowledged());
}

TEST(ScoresProcess, KillDuringSubmissionsKeepsEveryAcknowledgedRow) {
    constexpr int CLIENTS = 3;
    constexpr int PER_CLIENT = 2000;
    // Only 150 of the 6000 possible submissions, so the kill lands while the clients are still
    // busy.
    constexpr std::size_t ACKNOWLEDGED_BEFORE_KILL = 150;
    TempDir dir;
    const std::string db = (dir / "scores.db").string();
    std::set<std::string> acknowledged;
    {
        ScoresProcess process(local_service_arguments(db));
        ASSERT_GT(process.port(), 0) << process.output();
        Submitters submitters(process.port(), CLIENTS, PER_CLIENT);
        // Bounds the wait, so a service that stops acknowledging fails the test instead of hanging
        // it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (submitters.count() < ACKNOWLEDGED_BEFORE_KILL && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // SIGKILL can't be caught, so the service gets no chance to finish requests or tidy up its
        // database.
        process.send_signal(SIGKILL);
        // The names are copied only after the clients have ended, since a reply already on its way
        // may still be counted after the kill.
        submitters.join();
        acknowledged = submitters.acknowledged();
        ASSERT_GE(acknowledged.size(), ACKNOWLEDGED_BEFORE_KILL);
        // If every submission had been acknowledged, the kill would have interrupted nothing and
        // the test would prove nothing.
        ASSERT_LT(acknowledged.size(), static_cast<std::size_t>(CLIENTS * PER_CLIENT)) << "killed too late";
    }

    // The restarted service recovers from the WAL and serves again; every acknowledged row is in it.
    ScoresProcess restarted(local_service_arguments(db));
    ASSERT_GT(restarted.port(), 0) << restarted.output();
    auto client = client_for(restarted.port());
    const auto result = client.Get(SCORES_PATH);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(json::parse(result->body)["scores"].size(), 10u);
    restarted.send_signal(SIGTERM);
    ASSERT_EQ(restarted.wait_exit_code(), 0);
    const std::set<std::string> stored = stored_names(db);
    // Checks one direction only: a row may have been committed just before the kill without its
    // reply reaching the client, so extra rows are allowed.
    for (const std::string& name : acknowledged) EXPECT_TRUE(stored.count(name)) << name << " was lost";
}
