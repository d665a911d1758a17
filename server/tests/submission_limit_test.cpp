// Submissions per client as the service limits them: a burst, then 429 with Retry-After; each
// client counted apart (behind a trusted proxy, by X-Forwarded-For); reading never limited.
#include <gtest/gtest.h>

#include <thread>

#include "raw_connection.h"
#include "scores_process.h"
#include "server_in_thread.h"
#include "sqlite_score_store.h"
#include "temp_dir.h"

using namespace std::chrono_literals;

namespace {

// One submission to send and the status its reply must have.
struct Sent {
    std::string forwarded_for;  // "" for none
    int status;
};

// "HTTP/1.1 " is 9 characters long, so the status is the three digits at offset 9: "HTTP/1.1 429
// ..." gives 429. A reply that starts otherwise, an empty one included, gives 0, which no case
// expects, so the comparison fails and prints it.
int status_of(const std::string& reply) {
    return reply.rfind("HTTP/1.1 ", 0) == 0 ? std::stoi(reply.substr(9, 3)) : 0;
}

// The leading line break in the search makes the name match only at the start of a line. The 4
// skips that break (2) and the ": " after the name (2). A missing header gives "".
std::string header_of(const std::string& reply, const std::string& name) {
    const auto at = reply.find("\r\n" + name + ": ");
    if (at == std::string::npos) return "";
    const auto start = at + name.size() + 4;
    return reply.substr(start, reply.find("\r\n", start) - start);
}

// Leaves the X-Forwarded-For line out altogether when there is no value. Content-Length is taken
// from the body itself, so the server knows where this request ends and the next one on the same
// connection begins.
std::string submission(const std::string& forwarded_for) {
    const std::string body = R"({"name":"Ann","score":1})";
    return "POST /nomnik/api/scores HTTP/1.1\r\nHost: a\r\nContent-Type: application/json\r\n" +
           (forwarded_for.empty() ? "" : "X-Forwarded-For: " + forwarded_for + "\r\n") +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Each block must be one that Cidr::parse accepts, since its result is dereferenced at once. A
// rate of 0 stands for no limit.
ServiceSettings limited(unsigned per_minute, std::vector<std::string> trusted) {
    ServiceSettings settings;
    settings.post_rate = per_minute;
    for (const std::string& block : trusted) settings.trusted_proxies.push_back(*Cidr::parse(block));
    return settings;
}

}  // namespace

TEST(SubmissionLimit, BurstThen429PerClient) {
    struct Case {
        std::string label;
        unsigned per_minute;
        std::vector<std::string> trusted;
        std::vector<Sent> sent;
    };
    // 30 a minute: a burst of 3, then one every 2 s.
    const std::vector<Case> cases{
        {"under the limit", 30, {}, {{"", 200}, {"", 200}, {"", 200}}},
        {"over the limit", 30, {}, {{"", 200}, {"", 200}, {"", 200}, {"", 429}, {"", 429}}},
        {"no limit", 0, {}, std::vector<Sent>(20, {"", 200})},
        {"a header from an untrusted peer changes nothing", 30, {},
         {{"192.0.2.1", 200}, {"192.0.2.2", 200}, {"192.0.2.3", 200}, {"192.0.2.4", 429}}},
        {"behind a trusted proxy, each client apart", 30, {"127.0.0.1"},
         {{"192.0.2.1", 200}, {"192.0.2.1", 200}, {"192.0.2.1", 200}, {"192.0.2.2", 200}, {"192.0.2.1", 429},
          {"192.0.2.2", 200}, {"192.0.2.2", 200}, {"192.0.2.2", 429}, {"", 200}}},
        {"forged entries before the proxy's do not make a new client", 30, {"127.0.0.1"},
         {{"192.0.2.1", 200}, {"10.0.0.1, 192.0.2.1", 200}, {"10.0.0.2, 192.0.2.1", 200}, {"10.0.0.3, 192.0.2.1", 429}}},
        {"a burst of one at the lowest rate", 1, {}, {{"", 200}, {"", 429}}},
    };
    TempDir dir;
    SqliteScoreStore store(dir / "scores.db");
    for (const Case& c : cases) {
        // A new server for each case, since every case comes from the same address and expects a
        // full burst; only the store is shared. At 30 a minute a place comes back after 2 s, so
        // the submissions of a case must follow each other faster than that for the 429s to
        // appear.
        ServerInThread server(store, 10, 2, {}, limited(c.per_minute, c.trusted));
        RawConnection connection(server.port());
        std::vector<int> statuses;
        std::vector<int> expected;
        for (const Sent& sent : c.sent) {
            connection.send(submission(sent.forwarded_for));
            const std::string reply = connection.read_reply(5s);
            statuses.push_back(status_of(reply));
            expected.push_back(sent.status);
            if (status_of(reply) == 429) {
                // The "0" in front keeps std::stoi from throwing when the header is missing: ""
                // becomes 0 and fails the check, while "2" becomes "02", still 2.
                EXPECT_GE(std::stoi("0" + header_of(reply, "Retry-After")), 1) << c.label << '\n' << reply;
                EXPECT_NE(reply.find(R"("success":false)"), std::string::npos) << c.label << '\n' << reply;
            }
        }
        // Compared as whole lists, so a failure shows the full run of statuses and where it went
        // wrong.
        EXPECT_EQ(statuses, expected) << c.label;
        // Reading is never limited.
        for (const char* path : {SCORES_PATH, PAGE_PATH, HEALTH_PATH}) {
            // Sent on the same connection, so in a case such as "over the limit" these come from a
            // client whose submissions have just been refused.
            connection.send(std::string("GET ") + path + " HTTP/1.1\r\nHost: a\r\n\r\n");
            EXPECT_EQ(status_of(connection.read_reply(5s)), 200) << c.label << ' ' << path;
        }
    }
}

// Retry-After is honest: once it has passed, the next submission is taken.
TEST(SubmissionLimit, RetryAfterIsEnough) {
    TempDir dir;
    SqliteScoreStore store(dir / "scores.db");
    ServerInThread server(store, 10, 1, {}, limited(30, {}));
    RawConnection connection(server.port());
    std::string refused;
    // Three submissions use up the burst and the fourth is refused; only the last reply is kept.
    for (int i = 0; i < 4; ++i) {
        connection.send(submission(""));
        refused = connection.read_reply(5s);
    }
    // Stops here if nothing was refused, as the next line needs a Retry-After to turn into a
    // number.
    ASSERT_EQ(status_of(refused), 429) << refused;
    const int wait = std::stoi(header_of(refused, "Retry-After"));
    // 30 a minute is one every 60 / 30 = 2 s, and the four replies take only a small part of that.
    EXPECT_EQ(wait, 2);
    std::this_thread::sleep_for(std::chrono::seconds(wait));
    // A new connection: the idle one has been closed meanwhile.
    RawConnection later(server.port());
    later.send(submission(""));
    EXPECT_EQ(status_of(later.read_reply(5s)), 200);
}

// The program limits submissions unless told otherwise.
TEST(SubmissionLimit, ProcessHasALimitByDefault) {
    TempDir dir;
    // Unchecked, so the scores below the limit are taken: the limit comes before any check.
    ScoresProcess process({"--host", "127.0.0.1", "--port", "0", "--db", (dir / "scores.db").string(), "--quiet",
                           "--accept-unverified"});
    // Port 0 lets the system pick a free port, which the process must then report; without it
    // there is nothing to connect to.
    ASSERT_GT(process.port(), 0) << process.output();
    RawConnection connection(process.port());
    std::vector<int> statuses;
    for (int i = 0; i < 4; ++i) {
        connection.send(submission(""));
        statuses.push_back(status_of(connection.read_reply(5s)));
    }
    // No rate is given among the arguments, so the 429 can only come from the program's own
    // default.
    EXPECT_EQ(statuses, (std::vector<int>{200, 200, 200, 429}));
}
