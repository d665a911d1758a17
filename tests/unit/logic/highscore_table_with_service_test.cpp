// The game's HighscoreTable against the real nomnik-scores process on 127.0.0.1.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sstream>

#include "capture_stdout.h"
#include "highscore_lines.h"
#include "logic/highscore_table.h"
#include "score_service.h"
#include "scores_process.h"
#include "temp_dir.h"

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::StartsWith;

namespace {

using Rows = std::vector<ScoreEntry>;

std::string backup_lines(const Rows& rows) {
    std::string text;
    for (const auto& row : rows) text += row.name + " " + std::to_string(row.score) + "\n";
    return text;
}

// A fresh service over a database of its own, and a working directory with a "logic"
// folder where the tables keep their backup file.
class HighscoreTableWithServiceTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_GT(service.port(), 0) << service.output();
        dir.enter();
        fs::create_directory("logic");
    }

    std::string api_url() const { return "http://127.0.0.1:" + std::to_string(service.port()) + "/nomnik/api"; }
    std::shared_ptr<HighscoreTable> make() {
        auto table = HighscoreTable::create(api_url(), 10, hooks);
        table->table_fill();
        table->settle();
        return table;
    }
    static void add(HighscoreTable& table, const std::string& name, long long score) {
        table.add_score(name, score);
        table.settle();
    }
    // What the name entry does with a confirmed name: a fresh load, then one add.
    void submit(const std::string& name, long long score) { add(*make(), name, score); }

    std::string run_exit_hooks() {
        std::ostringstream errors;
        hooks.run_all(errors);
        return errors.str();
    }

    TempDir data;
    ScoresProcess service{local_service_arguments((data / "scores.db").string())};
    TempDir dir;
    ExitHooks hooks;
};

TEST_F(HighscoreTableWithServiceTest, AFreshServiceGivesAnEmptyTableAndTheFileIsNotRead) {
    dir.write(BACKUP, "Local 999\n");
    CaptureStdout out;
    EXPECT_EQ(make()->get_scores(), Rows{});
    EXPECT_THAT(out.lines(), ElementsAre(service_rows(0)));
}

TEST_F(HighscoreTableWithServiceTest, AnAcceptedScoreIsWrittenFirstThenReloadedFromTheService) {
    CaptureStdout out;
    const auto table = make();
    add(*table, "Ann", 70);
    EXPECT_THAT(out.lines(), ElementsAre(service_rows(0), service_rows(1), SENT));
    // The service's rows carry their ids, by which their replays are asked for.
    EXPECT_EQ(table->get_scores(), (Rows{{"Ann", 70, "1"}}));
    EXPECT_EQ(dir.read(BACKUP), "Ann 70\n");

    fs::remove(BACKUP);
    const auto later = make();
    EXPECT_EQ(later->get_scores(), (Rows{{"Ann", 70, "1"}}));
    EXPECT_EQ(out.lines().back(), service_rows(1));
    EXPECT_EQ(run_exit_hooks(), "");
    EXPECT_EQ(dir.read(BACKUP), "Ann 70\n");
}

// Names the service refuses (400) stay in the game's own table and file, with a line, and
// are not sent again.
TEST_F(HighscoreTableWithServiceTest, ARefusedNameIsKeptLocallyWithALine) {
    struct Case {
        const char* what;
        std::string name;
        std::string line;
    };
    const Case cases[] = {
        {"a tab", "a\tb", "a b 5\n"},
        {"a C1 control", "a\xC2\x85", "a  5\n"},
        {"65 letters", std::string(65, 'x'), std::string(65, 'x') + " 5\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(BACKUP);
        fs::remove(OUTBOX);
        CaptureStdout out;
        const auto table = make();
        add(*table, c.name, 5);
        EXPECT_THAT(out.lines(), ElementsAre(service_rows(0), SERVICE_REFUSED + c.name + " 5"));
        EXPECT_EQ(table->get_scores(), (Rows{{c.name, 5}}));
        EXPECT_EQ(dir.read(BACKUP), c.line);
    }
    // The service's list does not show it, no save drops it, and it is not sent again.
    CaptureStdout out;
    EXPECT_EQ(make()->get_scores(), Rows{});
    EXPECT_THAT(out.lines(), ElementsAre(service_rows(0)));
    EXPECT_EQ(run_exit_hooks(), "");
    EXPECT_EQ(dir.read(BACKUP), std::string(65, 'x') + " 5\n");
}

TEST_F(HighscoreTableWithServiceTest, AStoppedServiceLeavesTheBackupFile) {
    submit("Ann", 70);
    service.send_signal(SIGTERM);
    ASSERT_EQ(service.wait_exit_code(), 0);

    CaptureStdout out;
    const auto table = make();
    EXPECT_EQ(table->get_scores(), (Rows{{"Ann", 70}}));
    add(*table, "Bob", 90);
    EXPECT_THAT(out.lines(), ElementsAre(StartsWith(SERVER_FAILED), local_rows(1), StartsWith(NOT_SENT)));
    EXPECT_EQ(table->get_scores(), (Rows{{"Bob", 90}, {"Ann", 70}}));
    EXPECT_EQ(dir.read(BACKUP), "Bob 90\nAnn 70\n");
}

// The lost score: Enter while the service is down, then Records once it answers. The scores
// reach it oldest first (ties keep the order they came in) and the exit saves keep them.
TEST_F(HighscoreTableWithServiceTest, ScoresMadeWhileTheServiceWasDownReachItWhenItAnswers) {
    const auto offline = HighscoreTable::create(dead_api_url(), 10, hooks);
    offline->record("Bob", 50);
    offline->record("Ann", 50);
    offline->settle();
    EXPECT_EQ(dir.read(BACKUP), "Bob 50\nAnn 50\n");

    CaptureStdout out;
    const auto records = make();
    EXPECT_THAT(out.lines(), ElementsAre(service_rows(0), service_rows(2), SENT, SENT));
    EXPECT_EQ(records->get_scores(), (Rows{{"Bob", 50, "1"}, {"Ann", 50, "2"}}));
    EXPECT_EQ(dir.read(OUTBOX), "");
    EXPECT_EQ(run_exit_hooks(), "");
    EXPECT_EQ(dir.read(BACKUP), "Bob 50\nAnn 50\n");
    EXPECT_EQ(make()->get_scores(), (Rows{{"Bob", 50, "1"}, {"Ann", 50, "2"}}));
}

// Scores submitted one table at a time, as the name entry does, then read by a new table:
// the service's order, and the local order that each add wrote to the file, agree.
struct OrderCase {
    const char* what;
    Rows submitted;
    Rows best;
};
void PrintTo(const OrderCase& c, std::ostream* out) { *out << c.what; }

class ServiceOrderTest : public HighscoreTableWithServiceTest, public testing::WithParamInterface<OrderCase> {};

TEST_P(ServiceOrderTest, ANewTableReadsTheBestInTheServicesOrder) {
    for (const auto& row : GetParam().submitted) submit(row.name, row.score);
    CaptureStdout out;
    EXPECT_EQ(make()->get_scores(), GetParam().best);
    EXPECT_THAT(out.lines(), ElementsAre(service_rows(GetParam().best.size())));
    EXPECT_EQ(dir.read(BACKUP), backup_lines(GetParam().best));
}

const OrderCase ORDER_CASES[] = {
    {"TwelveScoresKeepTheBestTen",
     {{"P5", 5}, {"P12", 12}, {"P1", 1}, {"P9", 9}, {"P3", 3}, {"P11", 11},
      {"P7", 7}, {"P2", 2}, {"P10", 10}, {"P4", 4}, {"P8", 8}, {"P6", 6}},
     {{"P12", 12}, {"P11", 11}, {"P10", 10}, {"P9", 9}, {"P8", 8},
      {"P7", 7}, {"P6", 6}, {"P5", 5}, {"P4", 4}, {"P3", 3}}},
    {"TiesKeepSubmissionOrder",
     {{"Bob", 50}, {"Ann", 70}, {"Eve", 50}, {"Kim", 50}, {"Max", -1}, {"Zoe", 0}},
     {{"Ann", 70}, {"Bob", 50}, {"Eve", 50}, {"Kim", 50}, {"Zoe", 0}, {"Max", -1}}},
    {"ALateTieWithTheTenthIsNotAmongTheBest",
     {{"A", 9}, {"B", 8}, {"C", 7}, {"D", 6}, {"E", 5}, {"F", 4}, {"G", 3}, {"H", 2}, {"I", 1}, {"J", 1}, {"Late", 1}},
     {{"A", 9}, {"B", 8}, {"C", 7}, {"D", 6}, {"E", 5}, {"F", 4}, {"G", 3}, {"H", 2}, {"I", 1}, {"J", 1}}},
};

INSTANTIATE_TEST_SUITE_P(Scores, ServiceOrderTest, testing::ValuesIn(ORDER_CASES),
                         [](const testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.what); });

}  // namespace
