// The access log as the service writes it: one line per request, the client named by the peer
// or, behind a trusted proxy, by X-Forwarded-For; nothing a client sends can break a line.
#include <gtest/gtest.h>

#include <csignal>
#include <regex>
#include <sstream>

#include "raw_connection.h"
#include "scores_process.h"
#include "server_in_thread.h"
#include "sqlite_score_store.h"
#include "temp_dir.h"

using namespace std::chrono_literals;

namespace {

// The lines a server logged, kept in memory.
class LoggedLines {
public:
    // The callback keeps a pointer to this object, so the object must outlive the server that logs
    // to it. The lock is needed because the server writes from its own threads.
    std::function<void(std::string)> sink() {
        return [this](std::string line) {
            const std::lock_guard lock(mutex_);
            lines_.push_back(std::move(line));
        };
    }
    std::vector<std::string> taken() {
        const std::lock_guard lock(mutex_);
        // Hands over the lines and leaves the list empty in one step under the lock, so no line is
        // lost or read twice and each case sees just its own.
        return std::exchange(lines_, {});
    }

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

ServiceSettings logging_to(LoggedLines& lines, std::vector<std::string> trusted) {
    ServiceSettings settings;
    for (const std::string& block : trusted) settings.trusted_proxies.push_back(*Cidr::parse(block));
    settings.access_log = lines.sink();
    return settings;
}

std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    // Splits at any run of white space. A blank inside a field would therefore give one word too
    // many, which the tests catch by counting seven.
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

std::string body_of(const std::string& reply) {
    // The header ends at the first empty line; the four characters of that mark are skipped. A
    // reply without one counts as having no body.
    const auto end = reply.find("\r\n\r\n");
    return end == std::string::npos ? "" : reply.substr(end + 4);
}

const std::regex TIME(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)");
const std::regex MICROSECONDS(R"(\d+us)");

}  // namespace

TEST(RequestLog, ClientIsThePeerUnlessATrustedProxyNamesIt) {
    struct Case {
        std::string label;
        std::vector<std::string> trusted;
        std::string forwarded;  // header lines
        std::string client;
    };
    const std::vector<Case> cases{
        {"no proxy trusted, header ignored", {}, "X-Forwarded-For: 203.0.113.9\r\n", "127.0.0.1"},
        {"trusted proxy, no header", {"127.0.0.1"}, "", "127.0.0.1"},
        {"trusted proxy names the client", {"127.0.0.1"}, "X-Forwarded-For: 203.0.113.9\r\n", "203.0.113.9"},
        {"trusted block, IPv6 client", {"127.0.0.0/8"}, "X-Forwarded-For: 2001:db8::7\r\n", "2001:db8::7"},
        {"IPv4-mapped IPv6 written by the proxy: the IPv4 address", {"127.0.0.1"},
         "X-Forwarded-For: ::ffff:203.0.113.9\r\n", "203.0.113.9"},
        {"IPv6 in capitals and in full: its canonical text", {"127.0.0.1"},
         "X-Forwarded-For: 2001:0DB8:0000:0000:0000:0000:0000:0007\r\n", "2001:db8::7"},
        {"forged entries left of the proxy's own are not believed", {"127.0.0.1"},
         "X-Forwarded-For: 10.9.9.9, 198.51.100.4, 203.0.113.9\r\n", "203.0.113.9"},
        {"chain of trusted proxies", {"127.0.0.1", "10.0.0.0/8"},
         "X-Forwarded-For: 198.51.100.4, 203.0.113.9, 10.0.0.2\r\n", "203.0.113.9"},
        {"several fields read as one list", {"127.0.0.1", "10.0.0.0/8"},
         "X-Forwarded-For: 198.51.100.4\r\nX-Forwarded-For: 10.0.0.2\r\n", "198.51.100.4"},
        {"a hop that is no address: the nearest known", {"127.0.0.1"}, "X-Forwarded-For: unknown\r\n", "127.0.0.1"},
        {"proxy outside the trusted block", {"10.0.0.0/8"}, "X-Forwarded-For: 203.0.113.9\r\n", "127.0.0.1"},
    };
    TempDir dir;
    SqliteScoreStore store(dir / "scores.db");
    for (const Case& c : cases) {
        LoggedLines lines;
        // The trusted blocks are fixed when a server starts, so each case has its own. The lines
        // are declared before it and so are still there while it shuts down.
        ServerInThread server(store, 10, 1, {}, logging_to(lines, c.trusted));
        RawConnection connection(server.port());
        connection.send("GET /nomnik/api/health HTTP/1.1\r\nHost: a\r\n" + c.forwarded + "\r\n");
        // The reply is read before the lines are taken: the test relies on the line being logged
        // by the time the whole answer has arrived.
        const std::string reply = connection.read_reply(5s);
        const auto logged = lines.taken();
        ASSERT_EQ(logged.size(), 1u) << c.label;
        const auto words = fields(logged[0]);
        ASSERT_EQ(words.size(), 7u) << c.label << ": " << logged[0];
        EXPECT_TRUE(std::regex_match(words[0], TIME)) << logged[0];
        EXPECT_EQ(words[1], c.client) << c.label;
        EXPECT_EQ(words[2], "GET") << c.label;
        EXPECT_EQ(words[3], "/nomnik/api/health") << c.label;
        EXPECT_EQ(words[4], "200") << c.label;
        // The size field counts the bytes of the body alone, without the header.
        EXPECT_EQ(words[5], std::to_string(body_of(reply).size())) << c.label;
        EXPECT_TRUE(std::regex_match(words[6], MICROSECONDS)) << logged[0];
    }
}

TEST(RequestLog, EveryAnswerIsOneLineOfSevenFields) {
    struct Case {
        std::string label;
        std::string request;
        std::string method;
        std::string target;
        std::string status;
    };
    // The method and target are logged as sent where the request could be read, with bytes above
    // ASCII written as percent escapes: c3 a9 becomes %C3%A9. A request that could not be read has
    // "-" for both, so nothing of its text reaches the log.
    const std::vector<Case> cases{
        {"HEAD sends no body", "HEAD /nomnik/ HTTP/1.1\r\nHost: a\r\n\r\n", "HEAD", "/nomnik/", "200"},
        {"query kept, escaped", "GET /nomnik/?q=a%20b HTTP/1.1\r\nHost: a\r\n\r\n", "GET", "/nomnik/?q=a%20b", "200"},
        {"bytes above ASCII", "GET /\xc3\xa9t\xc3\xa9 HTTP/1.1\r\nHost: a\r\n\r\n", "GET", "/%C3%A9t%C3%A9", "404"},
        {"unknown method", "BREW /pot HTTP/1.1\r\nHost: a\r\n\r\n", "BREW", "/pot", "501"},
        {"no Host", "GET /nomnik/ HTTP/1.1\r\n\r\n", "GET", "/nomnik/", "400"},
        {"unreadable request line", "GET /a\x01z HTTP/1.1\r\nHost: a\r\n\r\n", "-", "-", "400"},
        {"fake line in a field", "GET /nomnik/api/health HTTP/1.1\r\nHost: a\r\nX: 1\n2026 fake\r\n\r\n", "-", "-",
         "400"},
    };
    TempDir dir;
    SqliteScoreStore store(dir / "scores.db");
    LoggedLines lines;
    // One server serves all the cases, so taking the lines after each reply is what keeps the
    // cases apart.
    ServerInThread server(store, 10, 1, {}, logging_to(lines, {}));
    for (const Case& c : cases) {
        RawConnection connection(server.port());
        connection.send(c.request);
        // An answer to HEAD may announce a length but has no body, so the reader has to be told
        // not to wait for one.
        const std::string reply = connection.read_reply(5s, c.method == "HEAD");
        const auto logged = lines.taken();
        ASSERT_EQ(logged.size(), 1u) << c.label;
        // Checked on the raw line, because splitting it into words would hide a tab or a line
        // break.
        EXPECT_EQ(logged[0].find_first_of("\r\n\t"), std::string::npos) << c.label;
        const auto words = fields(logged[0]);
        ASSERT_EQ(words.size(), 7u) << c.label << ": " << logged[0];
        EXPECT_EQ(words[1], "127.0.0.1") << c.label;
        EXPECT_EQ(words[2], c.method) << c.label;
        EXPECT_EQ(words[3], c.target) << c.label;
        EXPECT_EQ(words[4], c.status) << c.label;
        EXPECT_EQ(words[5], c.method == "HEAD" ? "0" : std::to_string(body_of(reply).size())) << c.label;
    }
}

// The real program: the log on standard output, written out before "stopped"; --quiet has none.
TEST(RequestLog, ProcessLogsToStandardOutputUnlessQuiet) {
    for (const bool quiet : {false, true}) {
        TempDir dir;
        auto arguments = local_service_arguments((dir / "scores.db").string());
        if (quiet) arguments.push_back("--quiet");
        ScoresProcess process(arguments);
        // A port above zero shows that the program is up and listening; otherwise its output tells
        // why it is not.
        ASSERT_GT(process.port(), 0) << process.output();
        RawConnection connection(process.port());
        connection.send("GET /nomnik/api/health HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n");
        ASSERT_NE(connection.read_reply(5s).find("200 OK"), std::string::npos);
        process.send_signal(SIGTERM);
        // The output is examined after the process has ended, so that the log line has had its
        // chance to be written and nothing more can follow "stopped".
        ASSERT_EQ(process.wait_exit_code(), 0) << process.output();
        // The line breaks at both ends make the entry stand on a line of its own, after the
        // start-up text and not mixed with it.
        const std::regex logged(R"(\n\S+Z 127\.0\.0\.1 GET /nomnik/api/health 200 \d+ \d+us\n)");
        EXPECT_EQ(std::regex_search(process.output(), logged), !quiet) << process.output();
        EXPECT_TRUE(process.output().ends_with("stopped\n")) << process.output();
        if (quiet) {
            // Two lines remain when quiet: one from the start and "stopped". Any further line
            // would be a log entry under another form than the expression above looks for.
            EXPECT_EQ(std::count(process.output().begin(), process.output().end(), '\n'), 2) << process.output();
        }
    }
}
