// One connection, many requests: every kind of reply followed by more requests, sent one by
// one or pipelined, over HTTP/1.1, HTTP/1.0 and with Connection: close; and the request forms
// HTTP/1.1 allows or forbids. The HTTP layer in-process over a real SQLite store.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <thread>

#include "raw_connection.h"
#include "server_in_thread.h"
#include "sqlite_backed_store.h"
#include "submission.h"
#include "temp_dir.h"

using namespace std::chrono_literals;

namespace {

// SQLite, except that a submission named "down" finds the database gone.
class StoreDownForSome : public SqliteBackedStore {
public:
    using SqliteBackedStore::SqliteBackedStore;
    using ScoreStore::add;
    // Simulates an outage for one player name. The throw comes before the SQLite call, so a
    // refused submission leaves no row and tests can still compare the whole table afterwards.
    void add(const std::string& player, std::int64_t score, bool verified) override {
        if (player == "down") throw StoreUnavailable("connection refused");
        SqliteBackedStore::add(player, score, verified);
    }
};

// One byte more than a body may hold, as a chunk's size in hex.
std::string over_the_cap_chunk_size() {
    // Sixteen hex digits are the most a 64-bit size needs, so 32 bytes hold them and the
    // terminating NUL. The format gives bare hex with no 0x, as a chunk-size line wants it.
    char size[32];
    std::snprintf(size, sizeof size, "%zx", MAX_BODY_BYTES + 1);
    return size;
}

// Sends no Connection field, so over HTTP/1.1 the connection stays open unless the service decides
// to close it. The length is taken from the body and always matches it.
std::string post(const std::string& body, const std::string& version = "HTTP/1.1") {
    return "POST /nomnik/api/scores " + version + "\r\nHost: a\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
}

// The names differ (X-0, X-1 and so on), so no field repeats another. Each one ends with its own
// CRLF; the caller adds just the blank line that closes the head.
std::string many_fields(int count) {
    std::string fields;
    for (int i = 0; i < count; ++i) fields += "X-" + std::to_string(i) + ": v\r\n";
    return fields;
}

// The status of every reply in `bytes`, in order (bodies are JSON and never hold a status line).
std::vector<int> statuses(const std::string& bytes) {
    // Compiled once, as every test here calls this repeatedly. It accepts no version but HTTP/1.1,
    // so replies to HTTP/1.0 requests must carry an HTTP/1.1 status line too, or they are not
    // counted.
    static const std::regex status_line("HTTP/1\\.1 ([0-9]{3}) ");
    std::vector<int> found;
    for (std::sregex_iterator it(bytes.begin(), bytes.end(), status_line), end; it != end; ++it) {
        // Group 1 is the three digits: "HTTP/1.1 404 Not Found" adds 404.
        found.push_back(std::stoi((*it)[1]));
    }
    return found;
}

// The metrics, not the health check: a failed submission rightly turns health to 503 for a while.
const std::string LAST = "GET /nomnik/api/metrics HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n";

// A request paired with what must follow it: its status, and whether the same connection then
// serves another request. The label just names the case in failure messages.
struct FirstRequest {
    std::string label;
    std::string request;
    int status;
    bool keeps_connection;
};

// One of every kind of reply. Refusals made before the body was read end the connection.
const std::vector<FirstRequest>& first_requests() {
    // Built on first use and shared by the tests. The order matters: the 503 case stays last
    // because the failed submission makes later GETs of the scores answer 503 as well, which would
    // break the GET 200 case if it came after. A new case that keeps the connection also joins the
    // pipelined mix and the many-clients test, so it must not add a row.
    static const std::vector<FirstRequest> cases{
        {"GET 200", "GET /nomnik/api/scores HTTP/1.1\r\nHost: a\r\n\r\n", 200, true},
        {"POST 200", post(R"({"name":"Ann","score":1})"), 200, true},
        {"HEAD 200", "HEAD /nomnik/api/scores HTTP/1.1\r\nHost: a\r\n\r\n", 200, true},
        {"bad body 400", post("nope"), 400, true},
        {"malformed head 400", "GET /nomnik/api/scores HTTP/1.1\r\nHost: a\r\nNo colon\r\n\r\n", 400, false},
        {"unknown path 404", "GET /favicon.ico HTTP/1.1\r\nHost: a\r\n\r\n", 404, true},
        {"HEAD unknown path 404", "HEAD /x HTTP/1.1\r\nHost: a\r\n\r\n", 404, true},
        {"404 with an unread body", "POST /x HTTP/1.1\r\nHost: a\r\nContent-Length: 2\r\n\r\n{}", 404, false},
        {"405", "DELETE /nomnik/api/scores HTTP/1.1\r\nHost: a\r\n\r\n", 405, true},
        {"411", "POST /nomnik/api/scores HTTP/1.1\r\nHost: a\r\n\r\n", 411, true},
        {"413", "POST /nomnik/api/scores HTTP/1.1\r\nHost: a\r\nContent-Length: " + std::to_string(MAX_BODY_BYTES + 1) +
                    "\r\n\r\n{",
         413, false},
        {"417", "POST /nomnik/api/scores HTTP/1.1\r\nHost: a\r\nExpect: 200-ok\r\nContent-Length: 2\r\n\r\n{}", 417,
         false},
        {"431", "GET /nomnik/api/scores HTTP/1.1\r\nHost: a\r\n" + many_fields(65) + "\r\n", 431, false},
        {"501", "BREW /nomnik/api/scores HTTP/1.1\r\nHost: a\r\n\r\n", 501, false},
        {"503", post(R"({"name":"down","score":1})"), 503, true},
    };
    return cases;
}

// The searched text is 11 characters long (a space, eight for the version, CRLF) and so is its
// replacement. A request without it would make replace throw std::out_of_range. The Host field
// stays, which HTTP/1.0 allows.
std::string as_http_1_0(std::string request) {
    return request.replace(request.find(" HTTP/1.1\r\n"), 11, " HTTP/1.0\r\n");
}

// Goes in right after the request line, skipping its two CRLF bytes, so it becomes the first
// field. In the cases with a malformed or oversized head it therefore stands before the part that
// gets refused.
std::string with_close(std::string request) {
    return request.insert(request.find("\r\n") + 2, "Connection: close\r\n");
}

// Each test gets a new folder, database and server, so rows or a failed submission in one test
// cannot affect another.
class HttpConnectionTest : public testing::Test {
protected:
    // What the server sends back for `first` then LAST, sent one after the other or together.
    std::pair<std::string, bool> exchange(const std::string& first, bool pipelined) {
        RawConnection connection(server_.port());
        // Sent together, the second request may already be waiting when the first is answered,
        // which shows whether leftover bytes are handled properly. Otherwise it is sent after the
        // first reply has been read.
        if (pipelined) {
            connection.send(first + LAST);
        } else {
            connection.send(first);
            // The flag is true for HEAD, whose reply announces a Content-Length but has no body to
            // wait for. Searching backwards from position 0 can match nowhere but at the start, so
            // this is a prefix test.
            std::string reply = connection.read_reply(5s, first.rfind("HEAD", 0) == 0);
            // Sent even if the first reply ended the connection; in that case nothing more should
            // come back, and the caller expects a single status.
            connection.send(LAST);
            auto [rest, closed] = connection.read_for(5s);
            return {reply + rest, closed};
        }
        return connection.read_for(5s);
    }

    // Order matters: the store opens its file in the folder and the server uses the store.
    // Destruction runs in reverse, so the server goes first and the folder last.
    TempDir dir_;
    StoreDownForSome store_{dir_ / "scores.db"};
    ServerInThread server_{store_, 10, 2};
};

}  // namespace

TEST_F(HttpConnectionTest, EveryReplyLeavesTheConnectionReadyOrClosed) {
    for (const FirstRequest& first : first_requests()) {
        for (const bool pipelined : {false, true}) {
            const std::string label = first.label + (pipelined ? " pipelined" : " then another");
            const auto [bytes, closed] = exchange(first.request, pipelined);
            // LAST adds a second status just where the connection survives: "405" expects 405 then
            // 200, while "413" expects 413 alone.
            const std::vector<int> expected =
                first.keeps_connection ? std::vector<int>{first.status, 200} : std::vector<int>{first.status};
            EXPECT_EQ(statuses(bytes), expected) << label << ":\n" << bytes;
            // Holds in both cases: either the first reply closes the connection or LAST asks for
            // it.
            EXPECT_TRUE(closed) << label;
            // True when the field lies within the first reply's head. The later reply to LAST may
            // carry it as well, but that is past the first blank line. If it is absent, find gives
            // npos, the largest value, and the comparison is false.
            const bool says_close = bytes.find("Connection: close\r\n") < bytes.find("\r\n\r\n");
            EXPECT_EQ(says_close, !first.keeps_connection) << label;
        }
    }
}

// Without keep-alive, one reply and the close, whatever the reply was.
TEST_F(HttpConnectionTest, Http10AndConnectionCloseGetOneReply) {
    // Cases that normally keep the connection matter most here: "GET 200" would give two statuses
    // in the test above and must now give one.
    for (const FirstRequest& first : first_requests()) {
        for (const bool http_1_0 : {false, true}) {
            const std::string request = http_1_0 ? as_http_1_0(first.request) : with_close(first.request);
            const std::string label = first.label + (http_1_0 ? " over HTTP/1.0" : " with Connection: close");
            // Pipelined, so LAST has been sent along with the request and a server that wrongly
            // went on would answer it.
            const auto [bytes, closed] = exchange(request, true);
            EXPECT_EQ(statuses(bytes), std::vector<int>{first.status}) << label << ":\n" << bytes;
            EXPECT_TRUE(closed) << label;
        }
    }
}

TEST_F(HttpConnectionTest, Http10KeepAliveServesTheNextRequest) {
    RawConnection connection(server_.port());
    // HTTP/1.0 closes by default, so the client has to ask for keep-alive. LAST then ends the
    // connection.
    connection.send("GET /nomnik/api/scores HTTP/1.0\r\nConnection: keep-alive\r\n\r\n" + LAST);
    const auto [bytes, closed] = connection.read_for(5s);
    EXPECT_EQ(statuses(bytes), (std::vector<int>{200, 200})) << bytes;
    // The reply must say so too, since an HTTP/1.0 client otherwise expects the close.
    EXPECT_NE(bytes.find("Connection: keep-alive\r\n"), std::string::npos) << bytes;
    EXPECT_TRUE(closed);
}

TEST_F(HttpConnectionTest, PipelinedMixIsAnsweredInOrderUpToAClosingReply) {
    std::string mix;
    std::vector<int> expected;
    for (const FirstRequest& first : first_requests()) {
        // Closing replies are left out because nothing after them would be answered. The nine
        // kinds that remain give 200, 200, 200, 400, 404, 404, 405, 411 and 503.
        if (!first.keeps_connection) continue;
        mix += first.request;
        expected.push_back(first.status);
    }
    // The unknown method gives the closing 501. LAST follows it and must get no reply, so it adds
    // nothing to the expected list.
    mix += "BREW / HTTP/1.1\r\nHost: a\r\n\r\n" + LAST;
    expected.push_back(501);
    RawConnection connection(server_.port());
    connection.send(mix);
    const auto [bytes, closed] = connection.read_for(5s);
    EXPECT_EQ(statuses(bytes), expected) << bytes;
    EXPECT_TRUE(closed);
    // One row from the whole mix: "nope" is not a valid submission, and "down" throws before
    // anything is written.
    EXPECT_EQ(store_.best(10), (std::vector<ScoreRow>{{"Ann", 1}}));
}

// A refusal that needs no body is sent at once, then the connection ends: the rest of the body
// and anything after it are never taken for requests.
TEST_F(HttpConnectionTest, EarlyReplyWhileTheBodyIsStillArriving) {
    // The announced length covers both strings, so the second, though a complete POST, is body
    // data. Taking it for a request would add a reply or a row.
    const std::string body = R"({"name":"Early","score":1})";
    const std::string smuggled = post(R"({"name":"Smuggled","score":2})");
    // Two refusals that can be decided from the head: an unknown path, and a method the scores
    // path does not accept.
    for (const std::string head : {"POST /elsewhere HTTP/1.1\r\nHost: a\r\n", "PUT /nomnik/api/scores HTTP/1.1\r\nHost: a\r\n"}) {
        RawConnection connection(server_.port());
        // Just five bytes of the body go out, so a server that waited for all of it would not
        // reply in time.
        connection.send(head + "Content-Length: " + std::to_string(body.size() + smuggled.size()) + "\r\n\r\n" +
                        body.substr(0, 5));
        const std::string reply = connection.read_reply(5s);
        EXPECT_EQ(statuses(reply).size(), 1u) << reply;
        EXPECT_NE(reply.find("Connection: close\r\n"), std::string::npos) << reply;
        // Now the rest of the body, the embedded POST and a real request arrive, after the refusal
        // has been read. None of them may produce a byte of reply.
        connection.send(body.substr(5) + smuggled + LAST);
        const auto [rest, closed] = connection.read_for(5s);
        EXPECT_EQ(rest, "") << head;
        EXPECT_TRUE(closed) << head;
    }
    EXPECT_TRUE(store_.best(10).empty());
}

TEST_F(HttpConnectionTest, RequestFormsAsHttp11Asks) {
    struct Case {
        std::string label;
        std::string request;
        int status;
    };
    const std::string scores = "/nomnik/api/scores";
    // Some literals need care. The NUL is added as a char because it would end a string literal,
    // and "\x7f" is split from "b", which would otherwise be read as another hex digit. In the
    // chunked case, 3 covers {"n and hex 17, or 23 bytes, covers the rest from ame" to the brace;
    // together they make the submission stored as Chunk with 7. The chunk over the cap sends no
    // data, so its size line alone must bring the 413.
    const std::vector<Case> cases{
        {"no Host", "GET " + scores + " HTTP/1.1\r\n\r\n", 400},
        {"two Hosts", "GET " + scores + " HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n", 400},
        {"the same Host twice", "GET " + scores + " HTTP/1.1\r\nHost: a\r\nHost: a\r\n\r\n", 400},
        {"HTTP/1.0 without Host", "GET " + scores + " HTTP/1.0\r\n\r\n", 200},
        {"absolute form", "GET http://a" + scores + " HTTP/1.1\r\nHost: a\r\n\r\n", 200},
        {"absolute form with query", "GET HTTP://a:8080" + scores + "?x=1 HTTP/1.1\r\nHost: a\r\n\r\n", 200},
        {"absolute form, unknown path", "GET http://a/x HTTP/1.1\r\nHost: a\r\n\r\n", 404},
        {"absolute form without authority", "GET http://" + scores + " HTTP/1.1\r\nHost: a\r\n\r\n", 400},
        {"authority form", "GET a:80 HTTP/1.1\r\nHost: a\r\n\r\n", 400},
        {"unknown method", "BREW " + scores + " HTTP/1.1\r\nHost: a\r\n\r\n", 501},
        {"methods have case", "get " + scores + " HTTP/1.1\r\nHost: a\r\n\r\n", 501},
        {"HTTP/2.0", "GET " + scores + " HTTP/2.0\r\nHost: a\r\n\r\n", 400},
        {"HTTP/1.2", "GET " + scores + " HTTP/1.2\r\nHost: a\r\n\r\n", 400},
        {"NUL in a value", "GET " + scores + " HTTP/1.1\r\nHost: a\r\nX: a" + '\0' + "b\r\n\r\n", 400},
        {"DEL in a value", "GET " + scores + " HTTP/1.1\r\nHost: a\r\nX: a\x7f" "b\r\n\r\n", 400},
        {"bare CR in a value", "GET " + scores + " HTTP/1.1\r\nHost: a\r\nX: a\rb\r\n\r\n", 400},
        {"folded field, unfolded", "GET " + scores + " HTTP/1.1\r\nHost: a\r\nX: a\r\n b\r\n\r\n", 200},
        {"space before colon", "GET " + scores + " HTTP/1.1\r\nHost : a\r\n\r\n", 400},
        {"chunked on HTTP/1.0", "POST " + scores + " HTTP/1.0\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 400},
        {"length and chunked", "POST " + scores + " HTTP/1.1\r\nHost: a\r\nContent-Length: 5\r\n"
         "Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 400},
        {"chunked and length", "POST " + scores + " HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n"
         "Content-Length: 5\r\n\r\n0\r\n\r\n", 400},
        {"two lengths", "POST " + scores + " HTTP/1.1\r\nHost: a\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n{}", 400},
        {"negative length", "POST " + scores + " HTTP/1.1\r\nHost: a\r\nContent-Length: -1\r\n\r\n", 400},
        {"length past 64 bits", "POST " + scores + " HTTP/1.1\r\nHost: a\r\nContent-Length: 99999999999999999999999\r\n\r\n", 400},
        {"gzip then chunked", "POST " + scores + " HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n", 400},
        {"gzip alone", "POST " + scores + " HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: gzip\r\n\r\n", 400},
        {"chunked twice", "POST " + scores + " HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n"
         "Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 400},
        {"malformed chunk", "POST " + scores + " HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", 400},
        {"chunks with extensions and trailer",
         "POST " + scores + " HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: Chunked\r\n\r\n"
         "3;x=1\r\n{\"n\r\n17\r\name\":\"Chunk\",\"score\":7}\r\n0\r\nTrailer: x\r\n\r\n", 200},
        {"chunked body over the cap", "POST " + scores + " HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\n"
         + over_the_cap_chunk_size() + "\r\n", 413},
    };
    // A new connection for each case, as many of these refusals end the one they came on.
    for (const Case& c : cases) {
        RawConnection connection(server_.port());
        connection.send(c.request);
        const std::string reply = connection.read_reply(5s);
        // Comparing the whole list also fails on a missing reply or a second one, not just on a
        // wrong status.
        EXPECT_EQ(statuses(reply), std::vector<int>{c.status}) << c.label << ":\n" << reply;
        EXPECT_NE(reply.find("Content-Type: application/json\r\n"), std::string::npos) << c.label;
    }
    // Shows that the two chunks were joined correctly, with extension and trailer ignored, and
    // that no refused form stored a row.
    EXPECT_EQ(store_.best(10), (std::vector<ScoreRow>{{"Chunk", 7}}));
}

// The reply to HEAD has the head a GET would get, with its Content-Length, and never a body.
TEST_F(HttpConnectionTest, RepliesToHeadHaveNoBody) {
    // A success and three kinds of refusal: unknown path, missing Host and an unsupported Expect.
    // The strings stop before the blank line, so a field can still be added.
    for (const std::string request :
         {"HEAD /nomnik/api/scores HTTP/1.1\r\nHost: a\r\n", "HEAD /x HTTP/1.1\r\nHost: a\r\n",
          "HEAD /nomnik/api/scores HTTP/1.1\r\n", "HEAD /nomnik/api/scores HTTP/1.1\r\nHost: a\r\nExpect: x\r\n"}) {
        RawConnection connection(server_.port());
        connection.send(request + "Connection: close\r\n\r\n");
        // Reading up to the close catches body bytes that arrive after the head, which a reader
        // stopping at the blank line would miss.
        const auto reply = connection.read_until_closed(5s);
        ASSERT_TRUE(reply) << request;
        const auto head_end = reply->find("\r\n\r\n");
        ASSERT_NE(head_end, std::string::npos) << *reply;
        EXPECT_EQ(reply->substr(head_end + 4), "") << request;
        // The length must describe the body a GET would have received, and none of those is empty.
        EXPECT_EQ(reply->find("Content-Length: 0\r\n"), std::string::npos) << request;
    }
}

// Many clients at once, on more I/O threads than there are cores: each connection gets exactly
// the replies to its own requests, in its own order.
TEST(HttpConnectionsAtOnce, EachGetsItsOwnRepliesInOrder) {
    constexpr std::size_t CLIENTS = 24;
    constexpr std::size_t REQUESTS = 20;
    TempDir dir;
    StoreDownForSome store(dir / "scores.db");
    ServiceSettings settings;
    settings.io_threads = 4;
    // Declared after the store and the folder, so it is destroyed before them.
    ServerInThread server(store, 10, 2, {}, std::move(settings));
    // Replies that keep the connection and do not depend on what other clients did (a 503 would
    // make the next GETs 503 too).
    std::vector<FirstRequest> kinds;
    for (const FirstRequest& first : first_requests()) {
        // Eight kinds are left. Their statuses stay the same however the clients' requests
        // interleave, so the expected lists can be written in advance.
        if (first.keeps_connection && first.status != 503) kinds.push_back(first);
    }
    std::vector<std::vector<int>> expected(CLIENTS);
    // Sized before the threads start and never resized: each thread writes its own element, so no
    // lock is needed.
    std::vector<std::string> received(CLIENTS);
    std::vector<std::thread> clients;
    for (std::size_t client = 0; client < CLIENTS; ++client) {
        std::string requests;
        // The start and the step both depend on the client. With eight kinds, client 0 walks them
        // in order, client 1 takes 7, 1, 3, 5 and repeats, and client 7 always lands on 1, twenty
        // submissions in a row.
        for (std::size_t i = 0; i < REQUESTS; ++i) {
            // Another sequence for each client.
            const FirstRequest& kind = kinds[(client * 7 + i * (client + 1)) % kinds.size()];
            requests += kind.request;
            expected[client].push_back(kind.status);
        }
        // Ends the connection, so the read can finish at the close instead of waiting out its ten
        // seconds. Each client expects 21 replies.
        requests += LAST;
        expected[client].push_back(200);
        // The index and the requests are copied because both change or go away with the loop
        // iteration; the server and the results outlive the threads.
        clients.emplace_back([&server, &received, client, requests] {
            RawConnection connection(server.port());
            connection.send(requests);
            received[client] = connection.read_for(10s).first;
        });
    }
    // All threads must have ended before their results are read below.
    for (auto& client : clients) client.join();
    for (std::size_t client = 0; client < CLIENTS; ++client) {
        // A reply sent to the wrong client or out of turn shows up as a different status sequence.
        EXPECT_EQ(statuses(received[client]), expected[client]) << "client " << client << ":\n" << received[client];
    }
}
