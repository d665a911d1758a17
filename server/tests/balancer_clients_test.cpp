// Instances behind the shipped HAProxy configuration: trusting it, they name each client by the
// address HAProxy saw (in the access log and for the submission limit), whatever the client
// wrote in X-Forwarded-For; not trusting it, every request is the balancer's.
#include <gtest/gtest.h>
#include <httplib.h>

#include <csignal>
#include <sstream>
#include <thread>

#include "haproxy_process.h"
#include "raw_connection.h"
#include "scores_process.h"
#include "temp_dir.h"

using namespace std::chrono_literals;

namespace {

struct Sent {
    std::string source;     // the client's own loopback address
    std::string forged;     // X-Forwarded-For it writes itself, "" for none
    int status;             // the instance's answer
    std::string logged_as;  // the client in the instance's access log
};

std::string submission(const std::string& forged) {
    const std::string body = R"({"name":"Ann","score":1})";
    return "POST /nomnik/api/scores HTTP/1.1\r\nHost: a\r\nContent-Type: application/json\r\n" +
           (forged.empty() ? "" : "X-Forwarded-For: " + forged + "\r\n") +
           "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

int status_of(const std::string& reply) {
    return reply.rfind("HTTP/1.1 ", 0) == 0 ? std::stoi(reply.substr(9, 3)) : 0;
}

bool serves(int port) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline) {
        RawConnection connection(port);
        connection.send("GET /nomnik/api/health HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n");
        if (status_of(connection.read_reply(2s)) == 200) return true;
        std::this_thread::sleep_for(100ms);
    }
    return false;
}

// The client field of every logged submission, in order.
std::vector<std::string> logged_submitters(const std::string& output) {
    std::vector<std::string> clients;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string time, client, method, target;
        fields >> time >> client >> method >> target;
        if (method == "POST" && target == "/nomnik/api/scores") clients.push_back(client);
    }
    return clients;
}

}  // namespace

TEST(BalancerClients, TrustedBalancerNamesEachClient) {
    struct Case {
        std::string label;
        bool trusted;
        std::vector<Sent> sent;
    };
    // 30 a minute per client: 3 at once.
    const std::vector<Case> cases{
        {"trusted: each client its own limit, forged entries ignored", true,
         {{"127.0.0.2", "", 200, "127.0.0.2"},
          {"127.0.0.2", "203.0.113.9", 200, "127.0.0.2"},
          {"127.0.0.2", "198.51.100.1, 203.0.113.9", 200, "127.0.0.2"},
          {"127.0.0.2", "203.0.113.10", 429, "127.0.0.2"},
          {"127.0.0.3", "", 200, "127.0.0.3"}}},
        {"untrusted: every request is the balancer's", false,
         {{"127.0.0.2", "", 200, "127.0.0.1"},
          {"127.0.0.3", "", 200, "127.0.0.1"},
          {"127.0.0.4", "203.0.113.9", 200, "127.0.0.1"},
          {"127.0.0.5", "", 429, "127.0.0.1"}}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        std::vector<std::string> arguments{"--host", "127.0.0.1", "--port", "0", "--db", (dir / "scores.db").string(),
                                           "--post-rate", "30", "--accept-unverified"};
        if (c.trusted) arguments.insert(arguments.end(), {"--trusted-proxy", "127.0.0.1"});
        ScoresProcess instance(arguments);
        ASSERT_GT(instance.port(), 0) << instance.output();
        // The shipped file lists two servers: both are this one instance.
        HaproxyProcess balancer({instance.port(), instance.port()});
        ASSERT_TRUE(serves(balancer.port())) << c.label;

        std::vector<int> statuses;
        std::vector<int> expected_statuses;
        std::vector<std::string> expected_clients;
        for (const Sent& sent : c.sent) {
            RawConnection connection(balancer.port(), sent.source);
            ASSERT_TRUE(connection.connected()) << sent.source;
            connection.send(submission(sent.forged));
            statuses.push_back(status_of(connection.read_reply(5s)));
            expected_statuses.push_back(sent.status);
            expected_clients.push_back(sent.logged_as);
        }
        EXPECT_EQ(statuses, expected_statuses) << c.label;
        instance.send_signal(SIGTERM);
        ASSERT_EQ(instance.wait_exit_code(), 0) << instance.output();
        EXPECT_EQ(logged_submitters(instance.output()), expected_clients) << c.label << '\n' << instance.output();
    }
}

// Health and metrics are for the machine itself and the monitoring network; the scores are for
// everyone, over TLS too.
TEST(BalancerClients, HealthAndMetricsOnlyForMonitoringScoresOverTls) {
    TempDir dir;
    ScoresProcess instance({"--host", "127.0.0.1", "--port", "0", "--db", (dir / "scores.db").string(), "--quiet"});
    ASSERT_GT(instance.port(), 0) << instance.output();
    HaproxyProcess balancer({instance.port(), instance.port()});
    ASSERT_TRUE(serves(balancer.port()));
    struct Case {
        std::string source;
        std::string path;
        int status;
    };
    const std::vector<Case> cases{
        {"127.0.0.1", "/nomnik/api/health", 200}, {"127.0.0.1", "/nomnik/api/metrics", 200},
        {"127.0.0.2", "/nomnik/api/health", 403}, {"127.0.0.2", "/nomnik/api/metrics", 403},
        {"127.0.0.2", "/nomnik/api/scores", 200}, {"127.0.0.2", "/nomnik/", 200},
    };
    for (const Case& c : cases) {
        RawConnection connection(balancer.port(), c.source);
        ASSERT_TRUE(connection.connected()) << c.source;
        connection.send("GET " + c.path + " HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n");
        // HAProxy's own refusals are HTTP/1.0 (Debian's error files).
        std::string reply = connection.read_reply(5s);
        if (reply.rfind("HTTP/1.0 ", 0) == 0) reply.replace(0, 8, "HTTP/1.1");
        EXPECT_EQ(status_of(reply), c.status) << c.source << ' ' << c.path << '\n' << reply;
    }
    httplib::SSLClient tls("127.0.0.1", balancer.tls_port());
    tls.enable_server_certificate_verification(false);
    tls.set_connection_timeout(5);
    const auto listed = tls.Get("/nomnik/api/scores");
    ASSERT_TRUE(listed) << httplib::to_string(listed.error());
    EXPECT_EQ(listed->status, 200);
}
