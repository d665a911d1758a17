/*
 * Calls the recording methods of Metrics directly, without a server, and checks the text that
 * render produces from them. The first and last tests compare whole sample lines, so label order
 * and number format are pinned along with the values. The middle one walks the rendering from top
 * to bottom to check how families are declared.
 */
#include "metrics.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace std::chrono_literals;

namespace {

// The sample lines (not comments) of a rendering.
std::vector<std::string> samples(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] != '#') lines.push_back(line);
    }
    return lines;
}

// Compares the whole line, so a sample with the right name and another value is not found.
bool has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace

TEST(Metrics, CountsRequestsConnectionsAndStoreEvents) {
    Metrics metrics("1.2.3");
    // The three POST durations are traced through the buckets below: 20us falls under 0.0001,
    // 300us first under 0.0005 and 3ms first under 0.005, giving 1, 2 and 3. Their sum is 0.0003 +
    // 0.003 + 0.00002 = 0.00332 seconds. The GET has its own series and must not add to these.
    metrics.request_answered("/nomnik/api/scores", "POST", 200, 300us);
    metrics.request_answered("/nomnik/api/scores", "POST", 200, 3ms);
    metrics.request_answered("/nomnik/api/scores", "POST", 429, 20us);
    metrics.request_answered("/nomnik/api/scores", "GET", 200, 20us);
    // Ten seconds lies beyond the 2.5 bound, so this request appears only in the +Inf bucket.
    metrics.request_answered("other", "other", 404, 10s);
    metrics.store_failed();
    metrics.submission_stored(false);
    metrics.submission_stored(false);
    metrics.board_row_stored(GameMode::Hunt);
    // Open connections go down as well as up: two opened and one closed leave 1.
    metrics.connection_opened();
    metrics.connection_opened();
    metrics.connection_closed();
    const auto lines = samples(metrics.render());
    for (const char* expected : {
             R"(nomnik_scores_build_info{version="1.2.3"} 1)",
             R"(nomnik_scores_requests_total{route="/nomnik/api/scores",method="POST",status="200"} 2)",
             R"(nomnik_scores_requests_total{route="/nomnik/api/scores",method="POST",status="429"} 1)",
             R"(nomnik_scores_requests_total{route="/nomnik/api/scores",method="GET",status="200"} 1)",
             R"(nomnik_scores_requests_total{route="other",method="other",status="404"} 1)",
             // Buckets count every request at or below their bound.
             R"(nomnik_scores_request_duration_seconds_bucket{route="/nomnik/api/scores",method="POST",le="0.0001"} 1)",
             R"(nomnik_scores_request_duration_seconds_bucket{route="/nomnik/api/scores",method="POST",le="0.00025"} 1)",
             R"(nomnik_scores_request_duration_seconds_bucket{route="/nomnik/api/scores",method="POST",le="0.0005"} 2)",
             R"(nomnik_scores_request_duration_seconds_bucket{route="/nomnik/api/scores",method="POST",le="0.0025"} 2)",
             R"(nomnik_scores_request_duration_seconds_bucket{route="/nomnik/api/scores",method="POST",le="0.005"} 3)",
             R"(nomnik_scores_request_duration_seconds_bucket{route="/nomnik/api/scores",method="POST",le="+Inf"} 3)",
             R"(nomnik_scores_request_duration_seconds_count{route="/nomnik/api/scores",method="POST"} 3)",
             R"(nomnik_scores_request_duration_seconds_sum{route="/nomnik/api/scores",method="POST"} 0.00332)",
             R"(nomnik_scores_request_duration_seconds_bucket{route="other",method="other",le="2.5"} 0)",
             R"(nomnik_scores_request_duration_seconds_bucket{route="other",method="other",le="+Inf"} 1)",
             "nomnik_scores_store_errors_total 1",
             R"(nomnik_scores_submissions_stored_total{verified="false"} 2)",
             R"(nomnik_scores_submissions_stored_total{verified="true"} 0)",
             R"(nomnik_scores_board_rows_stored_total{mode="classic"} 0)",
             R"(nomnik_scores_board_rows_stored_total{mode="hunt"} 1)",
             "nomnik_scores_open_connections 1",
         }) {
        EXPECT_TRUE(has(lines, expected)) << expected << "\nin\n" << metrics.render();
    }
}

// Every family says what it is before its samples, once, as Prometheus requires.
TEST(Metrics, EveryFamilyIsTypedOnceBeforeItsSamples) {
    Metrics metrics("1.0.0");
    metrics.request_answered("/nomnik/", "GET", 200, 1ms);
    std::istringstream in(metrics.render());
    std::set<std::string> typed;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("# TYPE ", 0) == 0) {
            // The family name starts after the seven characters of "# TYPE " and runs to the next
            // space, where the type follows.
            const std::string family = line.substr(7, line.find(' ', 7) - 7);
            // insert reports false for a name already in the set, which catches a family declared
            // twice.
            EXPECT_TRUE(typed.insert(family).second) << family;
            continue;
        }
        if (line.empty() || line[0] == '#') continue;
        // The name ends at "{" when there are labels and at the space before the value when there
        // are none.
        std::string name = line.substr(0, line.find_first_of("{ "));
        for (const char* suffix : {"_bucket", "_sum", "_count"}) {
            const std::string tail = suffix;
            // A histogram is declared under its base name while its samples end in _bucket, _sum
            // or _count, so the suffix is cut before the lookup. A name that is already typed is
            // left alone, which protects a family whose own name ends that way.
            if (!typed.count(name) && name.size() > tail.size() && name.ends_with(tail)) name.resize(name.size() - tail.size());
        }
        // The set holds only the families declared so far, so a sample placed above its TYPE line
        // fails here.
        EXPECT_TRUE(typed.count(name)) << line;
    }
    // Counts every family, including those with nothing recorded yet; a new family in Metrics
    // means raising this number.
    EXPECT_EQ(typed.size(), 7u);
}

TEST(Metrics, LabelValuesAreEscaped) {
    Metrics metrics("a\"b\\c\nd");
    // The version holds a real quote, backslash and line break. The raw string expects each as two
    // characters, such as a backslash and an n for the line break; left unescaped, that break
    // would split the sample into two lines.
    EXPECT_TRUE(has(samples(metrics.render()), R"(nomnik_scores_build_info{version="a\"b\\c\nd"} 1)")) << metrics.render();
}
