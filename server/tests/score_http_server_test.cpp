/*
 * Tests the HTTP service from the outside, over real connections to a server running in its own
 * thread. The fixture puts a server on an empty SQLite store, so a test can send requests and then
 * ask the store directly what was written, or fill the store and look at the replies. Requests
 * that an HTTP client library would not produce are written byte by byte through a raw connection.
 * Time-outs, stopping and failing stores need another setup, so those tests build their own store
 * and server.
 */
#include "score_http_server.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "raw_connection.h"
#include "server_in_thread.h"
#include "sqlite_score_store.h"
#include "submission.h"
#include "submission_cases.h"
#include "temp_dir.h"

using nlohmann::json;

namespace {

class ScoreHttpServerTest : public testing::Test {
protected:
    httplib::Result post(const std::string& body) {
        return server_.client().Post(SCORES_PATH, body, "application/json");
    }

    // Checks a reply's status and that its body is a JSON object of {"success": false, "error": ...}.
    static void expect_refusal(const httplib::Result& result, int status, const std::string& label) {
        // An ASSERT in here ends only this helper, not the calling test.
        ASSERT_TRUE(result) << label << ": " << httplib::to_string(result.error());
        EXPECT_EQ(result->status, status) << label;
        EXPECT_EQ(result->get_header_value("Content-Type"), "application/json") << label;
        // With exceptions turned off, a body that is not JSON parses to a discarded value, which
        // fails the is_object() check below with the label instead of throwing out of the test.
        const json reply = json::parse(result->body, nullptr, false);
        ASSERT_TRUE(reply.is_object()) << label << ": " << result->body;
        // The default is true, so a reply without a "success" member fails as well.
        EXPECT_EQ(reply.value("success", true), false) << label;
        EXPECT_TRUE(reply.contains("error") && reply["error"].is_string()) << label;
    }

    // Order matters: members are destroyed in reverse, so the server goes before the store it
    // uses, and the store before the directory holding its database file.
    TempDir dir_;
    SqliteScoreStore store_{dir_ / "scores.db"};
    ServerInThread server_{store_, 10, 4};
};

// The members the game reads of each row; the rest it ignores.
json player_scores(const json& body) {
    // Copying only two members lets the tests compare whole lists without knowing ids, times or
    // whatever else a row carries.
    json rows = json::array();
    for (const json& row : body["scores"]) rows.push_back({{"player", row["player"]}, {"score", row["score"]}});
    return {{"scores", rows}};
}

}  // namespace

TEST_F(ScoreHttpServerTest, GetOnEmptyStoreGivesEmptyList) {
    const auto result = server_.client().Get(SCORES_PATH);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->get_header_value("Content-Type"), "application/json");
    EXPECT_EQ(json::parse(result->body), json::parse(R"({"scores": []})"));
}

TEST_F(ScoreHttpServerTest, AcceptedSubmissionsComeBackBestFirstTiesInArrivalOrder) {
    // Bob and Ёжик tie at 50 and Bob is posted first, so he must be listed first; Zoë shows that a
    // score of 0 is accepted and listed.
    for (const char* body : {R"({"name":"Bob","score":50})", R"({"name":"Ann","score":70})",
                             R"({"name":"Ёжик 🍒","score":50})", R"({"name":"Zoë","score":0})"}) {
        const auto result = post(body);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 200) << body;
        EXPECT_EQ(json::parse(result->body), json::parse(R"({"success": true})")) << body;
    }
    const auto result = server_.client().Get(SCORES_PATH);
    ASSERT_TRUE(result);
    EXPECT_EQ(player_scores(json::parse(result->body)), json::parse(R"({"scores": [
        {"player": "Ann", "score": 70}, {"player": "Bob", "score": 50},
        {"player": "Ёжик 🍒", "score": 50}, {"player": "Zoë", "score": 0}]})"));

    // A reply made before a submission is not served again after it.
    ASSERT_TRUE(post(R"({"name":"Max","score":90})"));
    // The list was already fetched above with four rows, so a reply kept from then would lack Max
    // and fail both checks.
    const json after = json::parse(server_.client().Get(SCORES_PATH)->body);
    EXPECT_EQ(player_scores(after)["scores"][0], json::parse(R"({"player": "Max", "score": 90})"));
    EXPECT_EQ(after["scores"].size(), 5u);
}

TEST_F(ScoreHttpServerTest, GetReturnsOnlyTheLimit) {
    // Rows go straight into the store, not through POST. Of the scores 1 to 12 the limit of 10
    // leaves 12 down to 3, so the last row, index 9, has score 3.
    for (int score = 1; score <= 12; ++score) store_.add("p" + std::to_string(score), score);
    const json ten = json::parse(server_.client().Get(SCORES_PATH)->body);
    ASSERT_EQ(ten["scores"].size(), 10u);
    EXPECT_EQ(ten["scores"][0]["score"], 12);
    EXPECT_EQ(ten["scores"][9]["score"], 3);

    // A second server on the same store shows that the limit belongs to the server and not to the
    // stored data.
    ServerInThread three(store_, 3, 1);
    const json best_three = json::parse(three.client().Get(SCORES_PATH)->body);
    EXPECT_EQ(best_three["scores"].size(), 3u);
}

TEST_F(ScoreHttpServerTest, EveryBadBodyIsRefusedAndStoresNothing) {
    for (const BadBody& bad : bad_bodies()) {
        const auto result = post(bad.body);
        // A body over the cap is refused by the HTTP layer before it is read.
        expect_refusal(result, bad.body.size() > MAX_BODY_BYTES ? 413 : 400, bad.label);
        // A body of exactly MAX_BODY_BYTES still reaches the service's own checks and gets 400
        // with a specific message; one byte more gives 413, whose message is not compared.
        if (result && bad.body.size() <= MAX_BODY_BYTES) {
            EXPECT_EQ(json::parse(result->body)["error"], bad.error) << bad.label;
        }
    }
    EXPECT_TRUE(store_.best(1000).empty());
}

TEST_F(ScoreHttpServerTest, BodyOverTheLimitIsRefusedAlsoWhenChunked) {
    // Name and score are valid, so size is the only ground for refusal. The padding alone exceeds
    // the cap by 1000 bytes.
    const std::string big = R"({"name":"Ann","score":1,"pad":")" + std::string(MAX_BODY_BYTES + 1000, 'x') + R"("})";
    RawConnection connection(server_.port());
    ASSERT_TRUE(connection.connected());
    // A chunked request carries no Content-Length, so the server cannot tell from the headers that
    // the body is too big and has to notice while reading.
    connection.send("POST /nomnik/api/scores HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                    "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n");
    std::ostringstream chunk;
    // Chunk sizes are written in hexadecimal, so 1000 bytes would be announced as 3e8; the chunk
    // of size 0 ends the body.
    chunk << std::hex << big.size() << "\r\n" << big << "\r\n0\r\n\r\n";
    connection.send(chunk.str());
    const std::string reply = connection.read_reply(std::chrono::seconds(10));
    // rfind with position 0 can match only at the start, which makes this a "starts with" check.
    EXPECT_EQ(reply.rfind("HTTP/1.1 413", 0), 0u) << reply;
    EXPECT_NE(reply.find(R"("success":false)"), std::string::npos) << reply;
    EXPECT_TRUE(store_.best(10).empty());
}

TEST_F(ScoreHttpServerTest, UnknownPathsAre404AndOtherMethods405AllInJson) {
    auto client = server_.client();
    expect_refusal(client.Get("/favicon.ico"), 404, "GET /favicon.ico");
    expect_refusal(client.Get("/nomnik/api/scores/"), 404, "trailing slash");
    expect_refusal(client.Get("/nomnik/api"), 404, "GET api root");
    // Even a valid submission is refused when posted to a path that differs by one letter.
    expect_refusal(client.Post("/nomnik/api/score", R"({"name":"Ann","score":1})", "application/json"), 404,
                   "POST elsewhere");
    expect_refusal(client.Put(SCORES_PATH, R"({"name":"Ann","score":1})", "application/json"), 405, "PUT");
    expect_refusal(client.Delete(SCORES_PATH), 405, "DELETE");
    expect_refusal(client.Options(SCORES_PATH), 405, "OPTIONS");
    const auto patch = client.Patch(SCORES_PATH, "{}", "application/json");
    expect_refusal(patch, 405, "PATCH");
    EXPECT_EQ(patch->get_header_value("Allow"), "GET, HEAD, POST");
    EXPECT_TRUE(store_.best(10).empty());
}

TEST_F(ScoreHttpServerTest, MalformedRequestLineGetsJson400) {
    RawConnection connection(server_.port());
    ASSERT_TRUE(connection.connected());
    // The request line lacks the HTTP version, so it cannot be parsed and no handler is reached;
    // the error reply must be JSON all the same.
    connection.send("GET /nomnik/api/scores\r\nHost: 127.0.0.1\r\n\r\n");
    const std::string reply = connection.read_reply(std::chrono::seconds(10));
    EXPECT_EQ(reply.rfind("HTTP/1.1 400", 0), 0u) << reply;
    EXPECT_NE(reply.find("Content-Type: application/json"), std::string::npos) << reply;
    EXPECT_NE(reply.find(R"("success":false)"), std::string::npos) << reply;
}

// With a single worker, a client that sends half a request and goes silent must not keep
// everyone else waiting for longer than the read time-out.
TEST(ScoreHttpServerTimeouts, SilentClientGivesItsWorkerBack) {
    TempDir dir;
    SqliteScoreStore store(dir / "scores.db");
    ServerInThread server(store, 10, 1);
    RawConnection silent(server.port());
    ASSERT_TRUE(silent.connected());
    // The header promises 100 bytes but only 4 follow, so the sole worker is left waiting for the
    // other 96.
    silent.send("POST /nomnik/api/scores HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100\r\n\r\n{\"na");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // let the worker pick it up

    auto client = server.client();
    // This must be longer than the server's read time-out, because the GET is answered only once
    // the worker has given up on the silent client.
    client.set_read_timeout(20);
    const auto result = client.Get(SCORES_PATH);
    ASSERT_TRUE(result) << httplib::to_string(result.error());
    EXPECT_EQ(result->status, 200);
    EXPECT_TRUE(store.best(10).empty());
}

TEST(ScoreHttpServerStop, StopBeforeServeMakesServeReturn) {
    TempDir dir;
    SqliteScoreStore store(dir / "scores.db");
    ScoreHttpServer server(store, 10, 1);
    // Port 0 lets the system pick a free port.
    ASSERT_TRUE(server.bind("127.0.0.1", 0));
    server.stop();
    // serve() runs on the test's own thread, so if the earlier stop() were forgotten the test
    // would hang here.
    EXPECT_TRUE(server.serve());
}

// A store that cannot store or read: the service must say so, never acknowledge.
TEST(ScoreHttpServerStorageFailure, IsReported500NeverSuccess) {
    // Throws plain runtime errors, not StoreUnavailable; that difference in type is what separates
    // the expected 500 from the 503 in the next test.
    class BrokenStore : public ScoreStore {
    public:
        void add(const std::string&, std::int64_t, bool) override { throw std::runtime_error("disk full"); }
        std::vector<ScoreRow> best(std::size_t, bool) override { throw std::runtime_error("disk gone"); }
        void check() override { throw std::runtime_error("disk gone"); }
        std::vector<StoredRow> ranked(std::size_t) override { throw std::runtime_error("disk gone"); }
        std::vector<StoredRow> newest(std::size_t) override { throw std::runtime_error("disk gone"); }
        Moderation set_hidden(std::int64_t, bool, const std::string&) override { throw std::runtime_error("disk gone"); }
    };
    BrokenStore store;
    ServerInThread server(store, 10, 1);
    auto client = server.client();
    // The list is built first, so all three requests are finished before the first reply is
    // checked.
    for (const auto& result : {client.Post(SCORES_PATH, R"({"name":"Ann","score":1})", "application/json"),
                               client.Get(SCORES_PATH), client.Get(PAGE_PATH)}) {
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 500);
        EXPECT_EQ(result->get_header_value("Content-Type"), "application/json");
        EXPECT_EQ(json::parse(result->body).value("success", true), false) << result->body;
    }
}

// A store whose database is gone: 503 for every request and for the health check, never success.
TEST(ScoreHttpServerStorageFailure, UnavailableStoreIs503AndUnhealthy) {
    // The same failure in every method, but as StoreUnavailable, which must be reported as 503.
    class GoneStore : public ScoreStore {
    public:
        void add(const std::string&, std::int64_t, bool) override { throw StoreUnavailable("connection refused"); }
        std::vector<ScoreRow> best(std::size_t, bool) override { throw StoreUnavailable("connection refused"); }
        void check() override { throw StoreUnavailable("connection refused"); }
        std::vector<StoredRow> ranked(std::size_t) override { throw StoreUnavailable("connection refused"); }
        std::vector<StoredRow> newest(std::size_t) override { throw StoreUnavailable("connection refused"); }
        Moderation set_hidden(std::int64_t, bool, const std::string&) override { throw StoreUnavailable("connection refused"); }
    };
    GoneStore store;
    ServerInThread server(store, 10, 1);
    auto client = server.client();
    for (const auto& result : {client.Post(SCORES_PATH, R"({"name":"Ann","score":1})", "application/json"),
                               client.Get(SCORES_PATH), client.Get(PAGE_PATH), client.Get(HEALTH_PATH)}) {
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 503);
        EXPECT_EQ(result->get_header_value("Content-Type"), "application/json");
        const json body = json::parse(result->body);
        // Score replies carry "success" and the health reply carries "ok". The inner lookup is the
        // fallback for the outer one, and a body with neither member yields true and fails.
        EXPECT_EQ(body.value("success", body.value("ok", true)), false) << result->body;
    }
}

TEST_F(ScoreHttpServerTest, HealthIsOkWhileTheStoreAnswers) {
    auto client = server_.client();
    const auto health = client.Get(HEALTH_PATH);
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
    EXPECT_EQ(json::parse(health->body), json::parse(R"({"ok": true})"));
    const auto head = client.Head(HEALTH_PATH);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200);
    // HEAD gives the status of GET without a body.
    EXPECT_TRUE(head->body.empty());
    const auto post = client.Post(HEALTH_PATH, "{}", "application/json");
    expect_refusal(post, 405, "POST health");
    // Health offers no POST, so its Allow list is shorter than that of the scores path.
    EXPECT_EQ(post->get_header_value("Allow"), "GET, HEAD");
}
