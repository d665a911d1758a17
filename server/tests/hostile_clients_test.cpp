// Clients that trickle, stall, flood headers, half-close or pipeline: the HTTP layer in-process
// over a real SQLite store, on 127.0.0.1.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>

#include "raw_connection.h"
#include "score_http_server.h"
#include "server_in_thread.h"
#include "sqlite_backed_store.h"
#include "sqlite_score_store.h"
#include "temp_dir.h"

using nlohmann::json;
using namespace std::chrono_literals;

namespace {

const std::string POST_HEAD = "POST /nomnik/api/scores HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n";

std::string post_request(const std::string& body, const std::string& extra_fields = "") {
    return POST_HEAD + extra_fields + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Keeps sending one byte of a never-ending request head to each connection, every `pause`.
class Tricklers {
public:
    Tricklers(int port, std::size_t count, std::chrono::milliseconds pause) {
        for (std::size_t i = 0; i < count; ++i) connections_.push_back(std::make_unique<RawConnection>(port));
        thread_ = std::thread([this, pause] {
            const std::string head = "GET /nomnik/api/scores HTTP/1.1\r\nX-Slow: " + std::string(4000, 'z');
            for (std::size_t at = 0; !done_ && at < head.size(); ++at) {
                for (auto& connection : connections_) connection->send(head.substr(at, 1));
                for (auto waited = 0ms; !done_ && waited < pause; waited += 10ms) std::this_thread::sleep_for(10ms);
            }
        });
    }
    ~Tricklers() {
        done_ = true;
        thread_.join();
    }
    std::size_t connected() const {
        std::size_t count = 0;
        for (const auto& connection : connections_) count += connection->connected() ? 1 : 0;
        return count;
    }

private:
    std::vector<std::unique_ptr<RawConnection>> connections_;
    std::atomic<bool> done_ = false;
    std::thread thread_;
};

class HostileClientsTest : public testing::Test {
protected:
    static HttpDeadlines short_deadlines() {
        HttpDeadlines deadlines;
        deadlines.request = 1500ms;
        deadlines.keep_alive_idle = 1000ms;
        deadlines.write = 1500ms;
        deadlines.stop_grace = 1500ms;
        return deadlines;
    }

    std::string exchange(const std::string& request) {
        RawConnection connection(server_.port());
        connection.send(request);
        return connection.read_reply(10s);
    }

    // Client connections the service has open, the one asking included.
    int open_connections() {
        const auto result = server_.client().Get(METRICS_PATH);
        if (!result) return -1;
        const std::string name = "\nnomnik_scores_open_connections ";
        const auto at = result->body.find(name);
        return at == std::string::npos ? -1 : std::stoi(result->body.substr(at + name.size()));
    }

    // Until the asking connection is the only one open (bounded); whether it came to that.
    bool others_closed_within(std::chrono::seconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            if (open_connections() == 1) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    TempDir dir_;
    SqliteScoreStore store_{dir_ / "scores.db"};
    // Every hostile client here comes from 127.0.0.1: one address may hold more than the
    // service's usual per-client share.
    ServiceSettings from_one_address() {
        ServiceSettings settings;
        settings.limits.max_connections_per_client = 1024;
        return settings;
    }
    ServerInThread server_{store_, 10, 2, short_deadlines(), from_one_address()};
};

bool starts_with(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

// The many-part Range request that once made a reply of hundreds of MB gets the plain JSON.
TEST_F(HostileClientsTest, RangeIsIgnored) {
    store_.add("Ann", 70);
    std::string ranges = "bytes=0-0";
    for (int i = 1; i < 500; ++i) ranges += ",0-" + std::to_string(i);
    const std::string reply =
        exchange("GET /nomnik/api/scores HTTP/1.1\r\nHost: a\r\nRange: " + ranges + "\r\nConnection: close\r\n\r\n");
    EXPECT_TRUE(starts_with(reply, "HTTP/1.1 200 OK\r\n")) << reply.substr(0, 200);
    EXPECT_NE(reply.find("Content-Type: application/json\r\n"), std::string::npos);
    const auto rows = nlohmann::json::parse(reply.substr(reply.find("\r\n\r\n") + 4))["scores"];
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["player"], "Ann");
    EXPECT_EQ(rows[0]["score"], 70);
}

TEST_F(HostileClientsTest, OversizedHeadsAre431AndTheConnectionCloses) {
    std::string many_fields;
    for (int i = 0; i < 200; ++i) many_fields += "X-" + std::to_string(i) + ": v\r\n";
    const std::vector<std::pair<std::string, std::string>> cases{
        {"huge field", "GET /nomnik/api/scores HTTP/1.1\r\nX: " + std::string(200000, 'a') + "\r\n\r\n"},
        {"many fields", "GET /nomnik/api/scores HTTP/1.1\r\n" + many_fields + "\r\n"},
        {"huge target", "GET /nomnik/api/scores?" + std::string(100000, 'a') + " HTTP/1.1\r\n\r\n"},
    };
    for (const auto& [label, request] : cases) {
        RawConnection connection(server_.port());
        connection.send(request);
        const auto reply = connection.read_until_closed(10s);
        ASSERT_TRUE(reply) << label << ": still open";
        EXPECT_TRUE(starts_with(*reply, "HTTP/1.1 431 ")) << label << ": " << reply->substr(0, 200);
        EXPECT_NE(reply->find("Connection: close\r\n"), std::string::npos) << label;
        EXPECT_NE(reply->find(R"("success":false)"), std::string::npos) << label;
    }
}

// A request that has not arrived whole by its deadline is closed, however steadily it trickles.
TEST_F(HostileClientsTest, TricklingRequestIsClosedAtItsDeadline) {
    RawConnection connection(server_.port());
    const std::string request = post_request(R"({"name":"Slow","score":1})");
    const auto start = std::chrono::steady_clock::now();
    bool closed = false;
    for (const char byte : request) {
        connection.send(std::string(1, byte));
        if (connection.read_until_closed(100ms)) {
            closed = true;
            break;
        }
    }
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(closed);
    EXPECT_LT(took, 4s);
    EXPECT_TRUE(store_.best(10).empty());
}

// A connection left idle after its reply is closed by the keep-alive wait, without a word.
TEST_F(HostileClientsTest, IdleKeepAliveConnectionIsClosed) {
    RawConnection connection(server_.port());
    connection.send("GET /nomnik/api/scores HTTP/1.1\r\nHost: a\r\n\r\n");
    ASSERT_TRUE(starts_with(connection.read_reply(10s), "HTTP/1.1 200 OK\r\n"));
    const auto after = connection.read_until_closed(10s);
    ASSERT_TRUE(after) << "still open";
    EXPECT_EQ(*after, "");
}

// A client that sends requests and never reads the replies: once they fill the buffers on
// both sides, a reply waits past its deadline and the connection is closed, unanswered
// requests and all.
TEST_F(HostileClientsTest, ClientThatNeverReadsIsClosedAtTheWriteDeadline) {
    // Far more page bytes than the kernel buffers of both sides together can hold.
    constexpr std::size_t REQUESTS = 10000;
    std::string requests;
    for (std::size_t i = 0; i < REQUESTS; ++i) requests += "GET /nomnik/ HTTP/1.1\r\nHost: a\r\n\r\n";
    RawConnection connection(server_.port());
    // The send may block until the service gives up on the connection.
    std::thread sender([&connection, &requests] { connection.send(requests); });
    const bool closed = others_closed_within(20s);
    // Ends a send still blocked, should the connection have stayed open.
    connection.finish_sending();
    sender.join();
    EXPECT_TRUE(closed);
    const auto received = connection.read_until_closed(30s);
    ASSERT_TRUE(received) << "still open";
    std::size_t replies = 0;
    for (auto at = received->find("HTTP/1.1 200 OK"); at != std::string::npos; at = received->find("HTTP/1.1 200 OK", at + 1)) {
        ++replies;
    }
    EXPECT_LT(replies, REQUESTS);
}

TEST_F(HostileClientsTest, SlowClientsDoNotKeepANormalGetWaiting) {
    Tricklers tricklers(server_.port(), 300, 900ms);
    ASSERT_EQ(tricklers.connected(), 300u);
    std::this_thread::sleep_for(300ms);
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const auto result = server_.client().Get(SCORES_PATH);
        const auto took = std::chrono::steady_clock::now() - start;
        ASSERT_TRUE(result) << httplib::to_string(result.error());
        EXPECT_EQ(result->status, 200);
        EXPECT_LT(took, 1s);
    }
}

TEST_F(HostileClientsTest, HalfClosedClientStillGetsItsReply) {
    RawConnection connection(server_.port());
    connection.send(post_request(R"({"name":"Half","score":3})"));
    connection.finish_sending();
    const auto reply = connection.read_until_closed(10s);
    ASSERT_TRUE(reply);
    EXPECT_TRUE(starts_with(*reply, "HTTP/1.1 200 OK\r\n")) << *reply;
    EXPECT_NE(reply->find(R"({"success":true})"), std::string::npos) << *reply;
    EXPECT_EQ(store_.best(10), (std::vector<ScoreRow>{{"Half", 3}}));
}

TEST_F(HostileClientsTest, PipelinedRequestsAreAnsweredInOrder) {
    RawConnection connection(server_.port());
    connection.send(post_request(R"({"name":"P1","score":1})") + "GET /nomnik/api/scores HTTP/1.1\r\nHost: a\r\n\r\n" +
                    "HEAD /nomnik/api/scores HTTP/1.1\r\nHost: a\r\n\r\n" +
                    "GET /elsewhere HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n");
    const auto replies = connection.read_until_closed(10s);
    ASSERT_TRUE(replies);
    const auto first = replies->find("HTTP/1.1 200 OK");
    const auto second = replies->find(R"("player":"P1","score":1,)");
    const auto third = replies->find("HTTP/1.1 200 OK", second);
    const auto fourth = replies->find("HTTP/1.1 404 Not Found");
    EXPECT_EQ(first, 0u) << *replies;
    EXPECT_NE(second, std::string::npos) << *replies;
    EXPECT_NE(third, std::string::npos) << *replies;
    ASSERT_NE(fourth, std::string::npos) << *replies;
    // The HEAD reply has the GET's length and no body.
    EXPECT_EQ(replies->substr(third, fourth - third).find("{"), std::string::npos) << *replies;
}

TEST_F(HostileClientsTest, ExpectContinueGetsTheGoAhead) {
    RawConnection connection(server_.port());
    const std::string body = R"({"name":"Cont","score":4})";
    connection.send(POST_HEAD + "Expect: 100-continue\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n");
    EXPECT_EQ(connection.read_reply(10s), "HTTP/1.1 100 Continue\r\n\r\n");
    connection.send(body);
    EXPECT_TRUE(starts_with(connection.read_reply(10s), "HTTP/1.1 200 OK\r\n"));
}

// A submission the store commits just as the grace period ends still gets its reply: the
// connection is not closed under it, whatever else the stop closes.
TEST(StopAtTheGraceDeadline, ACommitThatEndsAfterItStillReachesItsClient) {
    class CommitsThenStalls : public SqliteBackedStore {
    public:
        using SqliteBackedStore::SqliteBackedStore;
        using ScoreStore::add;
        void add(const std::string& player, std::int64_t score, bool verified) override {
            SqliteBackedStore::add(player, score, verified);
            committed = true;
            std::this_thread::sleep_for(800ms);  // well past the grace period
        }

        std::atomic<bool> committed = false;
    };
    TempDir dir;
    CommitsThenStalls store(dir / "scores.db");
    HttpDeadlines deadlines;
    deadlines.stop_grace = 300ms;
    ServerInThread server(store, 10, 2, deadlines);
    RawConnection client(server.port());
    client.send(post_request(R"({"name":"Late","score":7})", "Connection: close\r\n"));
    for (int i = 0; i < 500 && !store.committed; ++i) std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(store.committed);
    server.stop();
    const auto reply = client.read_until_closed(5s);
    ASSERT_TRUE(reply.has_value());
    EXPECT_NE(reply->find(R"({"success":true})"), std::string::npos) << *reply;
    EXPECT_EQ(store.best(10), (std::vector<ScoreRow>{{"Late", 7}}));
}

// Stopping answers every request that has arrived, even with stalled clients connected, and
// ends once the grace period is over whatever those clients do.
TEST_F(HostileClientsTest, StopAnswersEveryReceivedRequestAndEndsWithinTheGrace) {
    constexpr int BURST = 200;
    Tricklers tricklers(server_.port(), 8, 300ms);
    std::vector<std::unique_ptr<RawConnection>> burst;
    for (int i = 0; i < BURST; ++i) {
        burst.push_back(std::make_unique<RawConnection>(server_.port()));
        burst.back()->send(post_request(R"({"name":"b)" + std::to_string(i) + R"(","score":1})",
                                        "Connection: close\r\n"));
    }
    const auto took = server_.stop();
    EXPECT_LT(took, 4s);
    int answered = 0;
    for (auto& connection : burst) {
        const auto reply = connection->read_until_closed(5s);
        if (reply && reply->find(R"({"success":true})") != std::string::npos) ++answered;
    }
    EXPECT_EQ(answered, BURST);
    EXPECT_EQ(store_.best(1000).size(), static_cast<std::size_t>(BURST));
}
