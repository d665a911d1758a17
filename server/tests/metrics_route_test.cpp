// The service's metrics as Prometheus reads them: fed by every request, connection and store call.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <thread>

#include "raw_connection.h"
#include "server_in_thread.h"
#include "sqlite_score_store.h"
#include "temp_dir.h"

using namespace std::chrono_literals;

namespace {

// The value of the sample named exactly `name_and_labels`, or -1 when there is none.
double sample(const std::string& text, const std::string& name_and_labels) {
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // The added space makes the match exact: a name without labels does not match the same
        // name followed by "{", nor a longer name that starts alike. The value begins right after
        // that space.
        if (line.rfind(name_and_labels + ' ', 0) == 0) return std::stod(line.substr(name_and_labels.size() + 1));
    }
    // Keeps a missing sample apart from one that is present with the value 0, which several cases
    // expect.
    return -1;
}

// A version set here can be recognised in the build_info label.
ServiceSettings versioned() {
    ServiceSettings settings;
    settings.version = "9.8.7";
    return settings;
}

class MetricsRouteTest : public testing::Test {
protected:
    // Each reading is a request of its own, so it shows up in later readings and holds a
    // connection while it is answered. Without a response it records the failure and returns an
    // empty text, in which sample finds nothing and gives -1.
    std::string metrics() {
        const auto result = server_.client().Get(METRICS_PATH);
        EXPECT_TRUE(result);
        if (!result) return "";
        EXPECT_EQ(result->status, 200);
        EXPECT_EQ(result->get_header_value("Content-Type"), Metrics::CONTENT_TYPE);
        return result->body;
    }

    // The order of these members matters: the store opens its file inside dir_ and the server uses
    // the store. Destruction runs in reverse, so the server goes first and the directory last.
    TempDir dir_;
    SqliteScoreStore store_{dir_ / "scores.db"};
    ServerInThread server_{store_, 10, 2, {}, versioned()};
};

}  // namespace

TEST_F(MetricsRouteTest, RequestsCountByRoutePatternAndStatus) {
    auto client = server_.client();
    ASSERT_TRUE(client.Get(SCORES_PATH));
    ASSERT_TRUE(client.Post(SCORES_PATH, R"({"name":"Ann","score":7})", "application/json"));
    ASSERT_TRUE(client.Post(SCORES_PATH, "not json", "application/json"));
    ASSERT_TRUE(client.Get(PAGE_PATH));
    ASSERT_TRUE(client.Get("/"));
    // Paths of no route share one label, whatever the client makes up.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(client.Get("/made-up-" + std::to_string(i) + "?\"x\"=1"));
    // A known path with a method it does not serve gets 405 and is counted under "other", not
    // under the scores route.
    ASSERT_TRUE(client.Delete(SCORES_PATH));

    const std::string text = metrics();
    struct Case {
        std::string sample;
        double value;
    };
    // Durations carry no status label, so the stored POST and the rejected one are two request
    // series but one duration series with count 2. Likewise the five 404s and the one 405 add up
    // to 6 for "other". Only the valid POST was stored, hence one unverified submission.
    const std::vector<Case> cases{
        {R"(nomnik_scores_build_info{version="9.8.7"})", 1},
        {R"(nomnik_scores_requests_total{route="/nomnik/api/scores",method="GET",status="200"})", 1},
        {R"(nomnik_scores_requests_total{route="/nomnik/api/scores",method="POST",status="200"})", 1},
        {R"(nomnik_scores_requests_total{route="/nomnik/api/scores",method="POST",status="400"})", 1},
        {R"(nomnik_scores_requests_total{route="/nomnik/",method="GET",status="200"})", 1},
        {R"(nomnik_scores_requests_total{route="/",method="GET",status="301"})", 1},
        {R"(nomnik_scores_requests_total{route="other",method="other",status="404"})", 5},
        {R"(nomnik_scores_requests_total{route="other",method="other",status="405"})", 1},
        {R"(nomnik_scores_request_duration_seconds_count{route="/nomnik/api/scores",method="GET"})", 1},
        {R"(nomnik_scores_request_duration_seconds_count{route="/nomnik/api/scores",method="POST"})", 2},
        {R"(nomnik_scores_request_duration_seconds_bucket{route="/nomnik/api/scores",method="POST",le="+Inf"})", 2},
        {R"(nomnik_scores_request_duration_seconds_count{route="other",method="other"})", 6},
        {R"(nomnik_scores_submissions_stored_total{verified="false"})", 1},
        {R"(nomnik_scores_submissions_stored_total{verified="true"})", 0},
        {"nomnik_scores_store_errors_total", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(sample(text, c.sample), c.value) << c.sample << '\n' << text;
    // A path chosen by the client must not become a label, or every new path would add series to
    // the metrics for good.
    EXPECT_EQ(text.find("made-up"), std::string::npos) << text;
    // The metrics request itself is counted once answered, so the next reading shows it.
    EXPECT_EQ(sample(metrics(), R"(nomnik_scores_requests_total{route="/nomnik/api/metrics",method="GET",status="200"})"), 1);
}

TEST_F(MetricsRouteTest, OpenConnectionsRiseAndFall) {
    {
        // These connections send nothing, so the gauge has to count connections and not requests.
        // Leaving the block destroys them, which is the hang-up the second half waits for.
        std::vector<std::unique_ptr<RawConnection>> idle;
        for (int i = 0; i < 3; ++i) idle.push_back(std::make_unique<RawConnection>(server_.port()));
        // The connections are accepted before the metrics request on a fourth one is read.
        std::this_thread::sleep_for(100ms);
        EXPECT_GE(sample(metrics(), "nomnik_scores_open_connections"), 4);
    }
    // Once the clients hang up, only the one asking is left.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    double open = -1;
    // The server notices a hang-up in its own time, so the gauge is polled. The connection that
    // asks is always included, which makes 1 the lowest value to wait for, and one from an earlier
    // poll may still be counted.
    while (std::chrono::steady_clock::now() < deadline) {
        open = sample(metrics(), "nomnik_scores_open_connections");
        if (open == 1) break;
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(open, 1);
}

TEST(MetricsRouteStoreErrors, EveryFailedStoreCallCounts) {
    // Throws two kinds of exception on purpose: StoreUnavailable from add and check, a plain
    // runtime_error from the rest. The first makes the POST answer 503, the second makes the GET
    // answer 500, and both must count as store errors.
    class BrokenStore : public ScoreStore {
    public:
        void add(const std::string&, std::int64_t, bool) override { throw StoreUnavailable("gone"); }
        std::vector<ScoreRow> best(std::size_t, bool) override { throw std::runtime_error("disk gone"); }
        void check() override { throw StoreUnavailable("gone"); }
        std::vector<StoredRow> ranked(std::size_t) override { throw std::runtime_error("disk gone"); }
        std::vector<StoredRow> newest(std::size_t) override { throw std::runtime_error("disk gone"); }
        Moderation set_hidden(std::int64_t, bool, const std::string&) override { throw std::runtime_error("gone"); }
    };
    BrokenStore store;
    ServerInThread server(store, 10, 1);
    auto client = server.client();
    // These assertions only require that some response arrived; an error status passes. The
    // statuses are checked through the metrics at the end.
    ASSERT_TRUE(client.Post(SCORES_PATH, R"({"name":"Ann","score":7})", "application/json"));
    ASSERT_TRUE(client.Get(SCORES_PATH));
    ASSERT_TRUE(client.Get(PAGE_PATH));
    ASSERT_TRUE(client.Get(HEALTH_PATH));
    const auto result = client.Get(METRICS_PATH);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200) << "the metrics need no store";
    // The POST, the GET, the page and the health probe at start at least (the probe goes on each second).
    EXPECT_GE(sample(result->body, "nomnik_scores_store_errors_total"), 4) << result->body;
    // A submission counts as stored only after add succeeds, so the failed POST must leave this at
    // 0.
    EXPECT_EQ(sample(result->body, R"(nomnik_scores_submissions_stored_total{verified="false"})"), 0) << result->body;
    EXPECT_EQ(sample(result->body, R"(nomnik_scores_requests_total{route="/nomnik/api/scores",method="POST",status="503"})"), 1);
    EXPECT_EQ(sample(result->body, R"(nomnik_scores_requests_total{route="/nomnik/api/scores",method="GET",status="500"})"), 1);
}
