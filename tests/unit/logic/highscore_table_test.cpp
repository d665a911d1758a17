/*
 * Drives HighscoreTable against a local HTTP service and real files in a temporary working
 * directory, then checks the rows it shows, the lines it prints, the requests the service got and
 * the text left on disk. Loading and recording are queued operations: a test asks for one, lets
 * settle() carry it through and then looks at the result. Tables made by one test share a set of
 * exit hooks, which the test runs by hand to stand for the end of the program. A recorded score
 * goes to the outbox and the backup file first and to the service afterwards, and many tests pin
 * down that order and what survives when a step fails. The last groups check how a backup file is
 * named for a level and mode, and how the base URL is chosen.
 */
#include "logic/highscore_table.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>

#include "capture_stdout.h"
#include "rules/replay.h"
#include "highscore_lines.h"
#include "score_service.h"
#include "temp_dir.h"
#include "unwritten_fifo.h"

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;

namespace {

using Rows = std::vector<ScoreEntry>;
using Reply = ScoreService::Reply;

// Counts 140, 130, ... 50, which makes exactly ten rows, the limit the fixture gives its tables.
// The text is already in descending order, so it is also what a save of that full table must
// produce.
std::string ten_lines_lowest_50() {
    std::string text;
    for (int score = 140; score >= 50; score -= 10) text += "P" + std::to_string(score) + " " + std::to_string(score) + "\n";
    return text;
}

// A working directory of its own with a "logic" folder, a local service, and exit hooks
// that the test runs itself.
class HighscoreTableTest : public testing::Test {
protected:
    // The table uses relative paths such as logic/highscore_backup.txt, so the test has to be
    // inside its own folder before any table is made. The "logic" folder must exist too: without
    // it both the outbox and the backup fail with "[Errno 2]".
    void SetUp() override {
        dir.enter();
        fs::create_directory("logic");
    }

    // A table as the records screen reads it: loaded, with the waiting results sent.
    std::shared_ptr<HighscoreTable> make(const std::string& api_url) {
        // The limit is 10 rows. The table puts its exit save into the shared hooks, so it outlives
        // the returned pointer and still saves when run_exit_hooks() is called. table_fill() may
        // return before the load is over; settle() is what makes the rows ready to check.
        auto table = HighscoreTable::create(api_url, 10, hooks);
        table->table_fill();
        table->settle();
        return table;
    }
    std::shared_ptr<HighscoreTable> make() { return make(service.api_url()); }

    // Settling here means that the file write, the submission and a reload that follows an
    // accepted one are over before the caller checks anything.
    static void add(HighscoreTable& table, const std::string& name, long long score) {
        table.add_score(name, score);
        table.settle();
    }

    // Service down (500), so tables read the backup file.
    std::shared_ptr<HighscoreTable> make_from_file(const std::string& contents) {
        // The file has to be in place before make() loads. The 500 reply stays set on the service,
        // so a later make() in the same test reads the file as well, unless the test sets another
        // list first.
        dir.write(BACKUP, contents);
        service.set_scores_reply(500, "{}");
        return make();
    }

    // Runs the exit saves of the tables made so far and returns what they reported; an empty
    // string means that no save complained. Running the hooks also releases the tables they hold.
    std::string run_exit_hooks() {
        std::ostringstream errors;
        hooks.run_all(errors);
        return errors.str();
    }

    // Members are destroyed in reverse order: the hooks, which keep tables alive, go first, then
    // the service, and the folder last. Reordering them would let tables outlive the service or
    // the folder they work with.
    TempDir dir;
    ScoreService service;
    ExitHooks hooks;
};

// --- loading ---

TEST_F(HighscoreTableTest, ServiceRowsAreTakenInItsOrderAndTheFileIsNotRead) {
    // The local score of 999 would head the table if the file were merged in, and Low 1 ahead of
    // High 9 shows that the service's order is kept without sorting.
    dir.write(BACKUP, "Local 999\n");
    service.set_scores_reply(200, R"({"scores": [{"player": "Low", "score": 1}, {"player": "High", "score": 9}]})");
    CaptureStdout out;
    const auto table = make();
    EXPECT_EQ(table->get_scores(), (Rows{{"Low", 1}, {"High", 9}}));
    EXPECT_THAT(out.lines(), ElementsAre(service_rows(2)));
}

TEST_F(HighscoreTableTest, AnEmptyListFromTheServiceIsAnEmptyTable) {
    // A 200 reply with no rows is a valid answer, not a failure, so the local row must not appear
    // in its place.
    dir.write(BACKUP, "Local 999\n");
    CaptureStdout out;
    EXPECT_EQ(make()->get_scores(), Rows{});
    EXPECT_THAT(out.lines(), ElementsAre(LOADED_0_OF_10));
}

TEST_F(HighscoreTableTest, TwelveRowsFromTheServiceKeepTheFirstTenUnsorted) {
    // Builds rows with scores 1 to 12 in ascending order. Cutting without sorting keeps 1 to 10;
    // if the table sorted before cutting, it would keep 12 down to 3, as it does for the backup
    // file.
    std::string body = R"({"scores": [)";
    for (int i = 1; i <= 12; ++i) body += (i > 1 ? ",{" : "{") + std::string(R"("player": "P", "score": )") + std::to_string(i) + "}";
    service.set_scores_reply(200, body + "]}");
    CaptureStdout out;
    const auto table = make();
    ASSERT_EQ(table->get_scores().size(), 10u);
    EXPECT_EQ(table->get_scores().front().score, 1);
    EXPECT_EQ(table->get_scores().back().score, 10);
    EXPECT_THAT(out.lines(), ElementsAre(service_rows(10)));
}

TEST_F(HighscoreTableTest, AnotherStatusFallsBackToTheFileSilently) {
    // The body is a well-formed list in each round, so the status alone causes the fallback. 204
    // and 301 are here to show that neither another success code nor a redirect counts as an
    // answer. The one line printed is that of the local load.
    for (int status : {500, 404, 204, 301}) {
        dir.write(BACKUP, "Ann 70\n");
        service.set_scores_reply(status, R"({"scores": [{"player": "S", "score": 1}]})");
        CaptureStdout out;
        EXPECT_EQ(make()->get_scores(), (Rows{{"Ann", 70}})) << status;
        EXPECT_THAT(out.lines(), ElementsAre(local_rows(1))) << status;
    }
}

TEST_F(HighscoreTableTest, AFailedRequestOrReplyFallsBackToTheFileWithAServerLine) {
    dir.write(BACKUP, "Ann 70\n");
    // These bodies arrive with status 200, so it is their shape that fails: not JSON, a list
    // instead of an object, "scores" as an object or null, and a row that is a number. Unlike a
    // plain error status, this prints a server line before the local one.
    for (const char* body : {"not json", "[]", R"({"scores": {}})", R"({"scores": null})", R"({"scores": [7]})"}) {
        service.set_scores_reply(200, body);
        CaptureStdout out;
        EXPECT_EQ(make()->get_scores(), (Rows{{"Ann", 70}})) << body;
        ASSERT_EQ(out.lines().size(), 2u) << body;
        EXPECT_THAT(out.lines()[0], StartsWith(SERVER_FAILED)) << body;
        EXPECT_EQ(out.lines()[1], local_rows(1)) << body;
    }
    // The padding alone is as long as the limit, so the text around it takes the reply over. The
    // JSON is valid and lists no rows: if it were accepted, the table would be empty instead of
    // showing Ann.
    service.set_scores_reply(200, R"({"scores": [], "pad": ")" + std::string(HttpRequests::MAX_REPLY_BYTES, ' ') + "\"}");
    CaptureStdout out;
    EXPECT_EQ(make()->get_scores(), (Rows{{"Ann", 70}}));
    EXPECT_THAT(out.lines(), ElementsAre(HasSubstr("reply larger than"), local_rows(1)));
}

TEST_F(HighscoreTableTest, NoServiceAndNoFileGiveTwoLinesAndAnEmptyTable) {
    CaptureStdout out;
    EXPECT_EQ(make(dead_api_url())->get_scores(), Rows{});
    EXPECT_THAT(out.lines(),
                ElementsAre(StartsWith(SERVER_FAILED),
                            FILE_FAILED + "[Errno 2] No such file or directory: 'logic/highscore_backup.txt'"));
}

TEST_F(HighscoreTableTest, AServiceThatNeverAnswersFallsBackToTheFile) {
    dir.write(BACKUP, "Ann 70\n");
    // The service takes the request and gives no reply, so the load can end only through the
    // client's own timeout. After that the path is the same as for a failed request: one server
    // line, then the file.
    service.hang();
    CaptureStdout out;
    EXPECT_EQ(make()->get_scores(), (Rows{{"Ann", 70}}));
    EXPECT_THAT(out.lines(), ElementsAre(testing::AllOf(StartsWith(SERVER_FAILED), HasSubstr("timed out")), local_rows(1)));
}

TEST_F(HighscoreTableTest, TheBackupFileLoadsSortedStablyAndSkipsBadLines) {
    CaptureStdout out;
    // The last word of a line is the score and what stands before it is the name, so "Jo Do 30"
    // gives "Jo Do". Outer spaces are trimmed, "+20" reads as 20, and " 40" is a row with an empty
    // name. The blank line and "Max x7" are skipped, which leaves six of eight lines. Bob stays
    // ahead of Eve at 50 because equal scores keep their file order.
    const auto table = make_from_file("Bob 50\n\n   Ann   70   \nJo Do 30\nMax x7\nEve 50\nKim +20\n 40\n");
    EXPECT_EQ(table->get_scores(),
              (Rows{{"Ann", 70}, {"Bob", 50}, {"Eve", 50}, {"", 40}, {"Jo Do", 30}, {"Kim", 20}}));
    EXPECT_THAT(out.lines(), ElementsAre(local_rows(6)));
}

TEST_F(HighscoreTableTest, TwelveLinesLoadAsTheTenBestAndSaveAsTen) {
    std::string text;
    // The lines go up from 1 to 12, so the file must be sorted before it is cut to ten: the result
    // is 12 down to 3. Cutting first would lose P12 and P11, the two best.
    for (int score = 1; score <= 12; ++score) text += "P" + std::to_string(score) + " " + std::to_string(score) + "\n";
    const auto table = make_from_file(text);
    ASSERT_EQ(table->get_scores().size(), 10u);
    EXPECT_EQ(table->get_scores().front(), (ScoreEntry{"P12", 12}));
    EXPECT_EQ(table->get_scores().back(), (ScoreEntry{"P3", 3}));
    table->save_to_file();
    EXPECT_EQ(dir.read(BACKUP), "P12 12\nP11 11\nP10 10\nP9 9\nP8 8\nP7 7\nP6 6\nP5 5\nP4 4\nP3 3\n");
}

TEST_F(HighscoreTableTest, AnEmptyFileIsAnEmptyTable) {
    CaptureStdout out;
    EXPECT_EQ(make_from_file("")->get_scores(), Rows{});
    EXPECT_THAT(out.lines(), ElementsAre(local_rows(0)));
}

TEST_F(HighscoreTableTest, AFileThatCannotBeReadGivesAnEmptyTable) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        const char* error;
    };
    // Declared outside the cases because the object made by the FIFO case must last until the load
    // has met it; as a local of the lambda it would be gone before make() runs.
    std::optional<UnwrittenFifo> fifo;
    const Case cases[] = {
        {"not UTF-8", [&] { dir.write(BACKUP, "Ann 70\nB\xff\xfe 5\n"); }, "'utf-8' codec can't decode"},
        {"truncated inside a character", [&] { dir.write(BACKUP, "Ann 70\nМ\xd0"); }, "'utf-8' codec can't decode"},
        {"a folder", [&] { fs::create_directories(BACKUP); }, "[Errno 21] Is a directory"},
        {"a FIFO", [&] { fifo.emplace(BACKUP); }, "Not a regular file: 'logic/highscore_backup.txt'"},
        {"over one megabyte",
         [&] {
             dir.write(BACKUP, "Ann 70\n");
             // Growing the file pads it with zero bytes to 1048577, one more than the 1048576
             // allowed. Zero bytes are valid UTF-8, so the size is what stops the load. The
             // readable first row must not be shown either.
             fs::resize_file(BACKUP, (1 << 20) + 1);
         },
         "[Errno 27] File too large (more than 1048576 bytes)"},
    };
    for (const auto& c : cases) {
        // Clears what the last case left at the path. A folder or a FIFO there would stand in the
        // way of the next case's write, and remove_all() also copes with a missing path in the
        // first round.
        fifo.reset();
        fs::remove_all(BACKUP);
        c.arrange();
        service.set_scores_reply(500, "{}");
        CaptureStdout out;
        EXPECT_EQ(make()->get_scores(), Rows{}) << c.what;
        EXPECT_THAT(out.lines(), ElementsAre(testing::AllOf(StartsWith(FILE_FAILED), HasSubstr(c.error)))) << c.what;
    }
}

TEST_F(HighscoreTableTest, GetScoresHandsOutACopy) {
    const auto table = make_from_file("Ann 70\n");
    // Changes to the returned vector must not reach the table, so both growing and emptying the
    // copy are tried before the table is asked again.
    auto copy = table->get_scores();
    copy.push_back({"Extra", 1});
    copy.clear();
    EXPECT_EQ(table->get_scores(), (Rows{{"Ann", 70}}));
}

// --- adding ---

TEST_F(HighscoreTableTest, AScoreEqualToTheTenthIsDroppedButStillWrittenAndSubmitted) {
    const auto table = make_from_file(ten_lines_lowest_50());
    // The table is full at 140 to 50, and Zed's 50 would go after P50 as the eleventh row, so the
    // rows do not change. Removing the file first proves that the backup is written all the same.
    // The 500 reply below keeps an accepted submission from replacing the rows.
    fs::remove(BACKUP);
    service.set_submit_reply(500, "{}");
    add(*table, "Zed", 50);
    EXPECT_EQ(table->get_scores().back(), (ScoreEntry{"P50", 50}));
    EXPECT_EQ(dir.read(BACKUP), ten_lines_lowest_50());
    EXPECT_THAT(service.submissions(), ElementsAre(R"({"name":"Zed","score":50})"));
}

TEST_F(HighscoreTableTest, ANewScoreGoesAfterEqualScoresAndIsWrittenBeforeSubmitting) {
    const auto table = make_from_file("Ann 70\nBob 50\nEve 50\nKim 20\n");
    // A refusal causes no reload, so the rows checked below are the ones the table worked out
    // itself: New joins the end of the 50s, after Bob and Eve and before Kim. The empty output
    // shows that such a refusal is silent.
    service.set_submit_reply(200, R"({"success": false})");
    CaptureStdout out;
    add(*table, "New", 50);
    EXPECT_EQ(table->get_scores(), (Rows{{"Ann", 70}, {"Bob", 50}, {"Eve", 50}, {"New", 50}, {"Kim", 20}}));
    EXPECT_EQ(dir.read(BACKUP), "Ann 70\nBob 50\nEve 50\nNew 50\nKim 20\n");
    EXPECT_THAT(out.lines(), testing::IsEmpty());
}

TEST_F(HighscoreTableTest, AnAcceptedSubmissionReloadsFromTheService) {
    CaptureStdout out;
    const auto table = make();
    // Set after the first load, which therefore sees an empty list. The accepted submission then
    // triggers a second load that brings in Old as well. The backup holds just "Zed 50" because it
    // was written before that reload, and the line about sending comes after the one about the
    // loaded rows.
    service.set_scores_reply(200, R"({"scores": [{"player": "Zed", "score": 50}, {"player": "Old", "score": 10}]})");
    service.set_submit_reply(200, R"({"success": true})");
    add(*table, "Zed", 50);
    EXPECT_EQ(table->get_scores(), (Rows{{"Zed", 50}, {"Old", 10}}));
    EXPECT_EQ(dir.read(BACKUP), "Zed 50\n");
    EXPECT_THAT(out.lines(), ElementsAre(LOADED_0_OF_10, service_rows(2), SENT));
}

TEST_F(HighscoreTableTest, ARefusedSubmissionKeepsTheLocalRowsSilently) {
    // The first pair shows that a 500 wins over a body that claims success. The others come with a
    // 404, or with 200 and a "success" that is false, zero, an empty string, list or object, null
    // or absent; none of these counts as accepted.
    const std::pair<int, const char*> refusals[] = {
        {500, R"({"success": true})"}, {404, ""},          {200, R"({"success": false})"}, {200, R"({"success": 0})"},
        {200, R"({"success": ""})"},   {200, R"({"success": []})"}, {200, R"({"success": {}})"},
        {200, R"({"success": null})"}, {200, R"({})"},
    };
    for (const auto& [status, body] : refusals) {
        // A result that a troubled service left waiting in one round would otherwise still be in
        // the outbox for the next table. Removing a file that is not there is no error.
        fs::remove(OUTBOX);
        const auto table = make_from_file("Ann 70\n");
        service.set_scores_reply(200, R"({"scores": []})");  // a reload would empty the table
        service.set_submit_reply(status, body);
        CaptureStdout out;
        add(*table, "Bob", 5);
        EXPECT_EQ(table->get_scores(), (Rows{{"Ann", 70}, {"Bob", 5}})) << status << " " << body;
        EXPECT_THAT(out.lines(), testing::IsEmpty()) << status << " " << body;
    }
}

TEST_F(HighscoreTableTest, ASubmissionThatFailsPrintsItsLineAfterTheLoadLines) {
    dir.write(BACKUP, "Ann 70\n");
    // Capturing starts before the load so that the order across both operations is checked: server
    // failure, local rows, then the failed submission. The new row is in the table and in the file
    // although it could not be sent.
    CaptureStdout out;
    const auto table = make(dead_api_url());
    add(*table, "Bob", 90);
    EXPECT_THAT(out.lines(), ElementsAre(StartsWith(SERVER_FAILED), local_rows(1), StartsWith(NOT_SENT)));
    EXPECT_EQ(dir.read(BACKUP), "Bob 90\nAnn 70\n");
    EXPECT_EQ(table->get_scores(), (Rows{{"Bob", 90}, {"Ann", 70}}));
}

TEST_F(HighscoreTableTest, ASubmissionReplyThatIsNotAnObjectIsAFailure) {
    const auto table = make_from_file("");
    // "[true]" is valid JSON but has no "success" to look up, so it is reported like unreadable
    // text. This differs from an object whose "success" is false, which passes without a line.
    for (const char* body : {"not json", "[true]"}) {
        service.set_submit_reply(200, body);
        CaptureStdout out;
        add(*table, "Bob", 1);
        EXPECT_THAT(out.lines(), ElementsAre(StartsWith(NOT_SENT))) << body;
    }
}

TEST_F(HighscoreTableTest, ABackupThatCannotBeWrittenKeepsTheRowAndStillSubmits) {
    // With the folder gone neither the outbox nor the backup can be written. The order of the two
    // lines shows that the outbox is tried first, and the submission that follows must come from
    // memory, since no file holds the row.
    fs::remove_all("logic");
    service.set_submit_reply(500, "{}");
    CaptureStdout out;
    const auto table = make();
    add(*table, "Bob", 5);
    EXPECT_EQ(table->get_scores(), (Rows{{"Bob", 5}}));
    EXPECT_THAT(out.lines(), ElementsAre(LOADED_0_OF_10, StartsWith(OUTBOX_NOT_SAVED + "[Errno 2]"),
                                         StartsWith(NOT_SAVED + "[Errno 2]")));
    EXPECT_THAT(service.submissions(), ElementsAre(R"({"name":"Bob","score":5})"));
}

TEST_F(HighscoreTableTest, NamesAreSubmittedAsTypedAndWrittenWithoutControlCharacters) {
    const auto table = make_from_file("");
    service.set_submit_reply(200, R"({"success": false})");  // refused rows are not sent again
    add(*table, "a\nb", 5);
    add(*table, "", 4);
    add(*table, "Jo Do", 3);
    // A newline inside a name would split its row in two, so the file gets a space instead, while
    // the service receives the name unchanged as a JSON escape. The empty name is written as a
    // line that starts with a space, which loads back as an empty name.
    EXPECT_EQ(dir.read(BACKUP), "a b 5\n 4\nJo Do 3\n");
    EXPECT_THAT(service.submissions(), ElementsAre(R"({"name":"a\nb","score":5})", R"({"name":"","score":4})",
                                                   R"({"name":"Jo Do","score":3})"));
    // Every row written reads back, and an exit save then keeps them all.
    const auto reread = make();
    EXPECT_EQ(reread->get_scores(), (Rows{{"a b", 5}, {"", 4}, {"Jo Do", 3}}));
    EXPECT_EQ(run_exit_hooks(), "");
    EXPECT_EQ(dir.read(BACKUP), "a b 5\n 4\nJo Do 3\n");
}

TEST_F(HighscoreTableTest, SavingLeavesNoTemporaryFileBehind) {
    const auto table = make_from_file("Ann 70\n");
    table->save_to_file();
    std::vector<std::string> names;
    // A temporary file left by the save would show up as a second name. There is no outbox file in
    // the list either, because this test records no score.
    for (const auto& entry : fs::directory_iterator("logic")) names.push_back(entry.path().filename().string());
    EXPECT_THAT(names, ElementsAre("highscore_backup.txt"));
}

// The backup file may be a link to a file kept elsewhere: the save replaces that file, in its
// own folder, and the link stays a link to it.
TEST_F(HighscoreTableTest, SavingThroughALinkReplacesItsTargetAndKeepsTheLink) {
    struct Case {
        const char* what;
        std::string link;    // what the backup file links to
        std::string target;  // the file that must get the rows, relative to the test folder
        std::string middle;  // a second link on the way, when not empty
    };
    // A relative link is resolved from the folder that holds it, not from the working directory:
    // "../kept/scores.txt" inside "logic" leads to kept/scores.txt. In the third case the path
    // goes from the backup to kept/step and from there to scores.txt beside it, so both steps have
    // to be followed to find the file to replace.
    const Case cases[] = {
        {"absolute link to another folder", (dir / "kept/scores.txt").string(), "kept/scores.txt", ""},
        {"relative link", "../kept/scores.txt", "kept/scores.txt", ""},
        {"link to a link", "../kept/step", "kept/scores.txt", "scores.txt"},
        {"link to a file not made yet", "../kept/new.txt", "kept/new.txt", ""},
    };
    for (const auto& c : cases) {
        fs::remove_all("kept");
        fs::remove(BACKUP);
        fs::create_directories("kept");
        // The last case needs a link whose target does not exist, so that the save has to create
        // it; the other targets start with an old row that must be replaced.
        if (c.target != "kept/new.txt") dir.write(c.target, "Old 1\n");
        if (!c.middle.empty()) fs::create_symlink(c.middle, "kept/step");
        fs::create_symlink(c.link, BACKUP);

        const auto table = make(dead_api_url());
        // Sets the rows directly, so the text expected in the target does not depend on what was
        // loaded through the link, which was "Old 1" or nothing.
        table->table = Rows{{"Ann", 70}};
        table->save_to_file();

        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(BACKUP))) << c.what;
        EXPECT_EQ(fs::read_symlink(BACKUP), c.link) << c.what;
        EXPECT_EQ(dir.read(c.target), "Ann 70\n") << c.what;
        std::vector<std::string> kept;
        for (const auto& entry : fs::directory_iterator("kept")) kept.push_back(entry.path().filename().string());
        // Directory listings come in no fixed order, hence the sort. The expected list is already
        // sorted, since "scores.txt" comes before "step". An exact match also catches a temporary
        // file left in the target's folder.
        std::sort(kept.begin(), kept.end());
        std::vector<std::string> expected{fs::path(c.target).filename().string()};
        if (!c.middle.empty()) expected.push_back("step");
        EXPECT_EQ(kept, expected) << c.what;
    }
}

// A save replaces only a regular file: a FIFO or a device node met directly or at the end of
// a link stays what it was, and the save fails with its usual line.
TEST_F(HighscoreTableTest, ASaveLeavesAFifoOrADeviceAsItWas) {
    struct Case {
        const char* what;
        const char* node;  // made in the test folder; the backup is this node or a link to it
        mode_t kind;
        bool linked;
    };
    const Case cases[] = {
        {"a FIFO", "logic/highscore_backup.txt", S_IFIFO, false},
        {"a link to a FIFO", "pipe", S_IFIFO, true},
        {"a link to a device", "null-device", S_IFCHR, true},
    };
    for (const auto& c : cases) {
        fs::remove_all(BACKUP);
        fs::remove_all(c.node);
        // The same device as /dev/null, made here so that nothing outside the test is at risk.
        if (::mknod(c.node, c.kind | 0666, c.kind == S_IFCHR ? makedev(1, 3) : 0) != 0) {
            if (errno == EPERM) continue;  // device nodes need root
            ADD_FAILURE() << c.what << ": cannot make the node (" << std::strerror(errno) << ")";
            continue;
        }
        // The link text is built from the test folder, because a bare "pipe" would be looked up
        // inside "logic", where the link lies.
        if (c.linked) fs::create_symlink(dir / c.node, BACKUP);
        const auto table = make(dead_api_url());
        CaptureStdout out;
        // There is no settle() here: with nothing else running, the save is tried inside
        // add_score() itself, so its failure line is already printed when the call returns.
        table->add_score("Ann", 70);
        EXPECT_THAT(out.text(), HasSubstr("Не удалось сохранить рекорды в файл: Not a regular file: "
                                          "'logic/highscore_backup.txt'")) << c.what;
        struct stat status {};
        // lstat() looks at the node itself without following a link. Had the save renamed a new
        // file over it, the type would now be a regular file instead of the FIFO or device made
        // above.
        ASSERT_EQ(::lstat(c.node, &status), 0) << c.what;
        EXPECT_EQ(status.st_mode & S_IFMT, c.kind) << c.what;
        EXPECT_EQ(fs::is_symlink(fs::symlink_status(BACKUP)), c.linked) << c.what;
    }
}

// --- exit saves ---

// A records screen before and one after a recorded score: the saves run in the order the
// tables were made, so the older table's save cannot undo the newer row.
TEST_F(HighscoreTableTest, ExitSavesKeepTheRecordedRow) {
    const auto before = make_from_file("Ann 70\n");
    // The table made here has no name in the test, but its exit hook keeps it alive, so three
    // saves run at the end. The first belongs to a table that knows only Ann, and Bob must still
    // be in the file after it.
    add(*make(), "Bob", 90);
    const auto after = make();
    EXPECT_EQ(before->get_scores(), (Rows{{"Ann", 70}}));
    EXPECT_EQ(run_exit_hooks(), "");
    EXPECT_EQ(dir.read(BACKUP), "Bob 90\nAnn 70\n");
}

TEST_F(HighscoreTableTest, ATableThatReadNothingLeavesAnotherFolderBackupAlone) {
    const auto table = make(dead_api_url());  // no file here
    TempDir base;
    base.write(BACKUP, "Ann 70\n");
    // Entering another folder makes the same relative path point to a different backup. A table
    // that read no file and took no score has nothing to save, so its exit hook must not empty the
    // file it now finds there.
    base.enter();
    EXPECT_EQ(run_exit_hooks(), "");
    EXPECT_EQ(base.read(BACKUP), "Ann 70\n");
}

TEST_F(HighscoreTableTest, ATableThatReadNothingButTookAScoreSavesIt) {
    const auto table = make(dead_api_url());
    add(*table, "Bob", 5);
    // Recording Bob already wrote the backup. Removing it makes sure that the text found below
    // comes from the exit save.
    fs::remove(BACKUP);
    EXPECT_EQ(run_exit_hooks(), "");
    EXPECT_EQ(dir.read(BACKUP), "Bob 5\n");
}

TEST_F(HighscoreTableTest, AnEmptyTableReadFromTheFileStillEmptiesItAtExit) {
    // The file was read, but its one line has no number at the end and is skipped. Having read
    // zero rows is not the same as having read nothing: this table does save, and the file ends up
    // empty.
    const auto table = make_from_file("bad line\n");
    EXPECT_EQ(run_exit_hooks(), "");
    EXPECT_EQ(dir.read(BACKUP), "");
}

TEST_F(HighscoreTableTest, AFileThatIsNotUtf8IsLeftAsItIs) {
    // The byte 0xff cannot occur in UTF-8, so the whole file counts as unreadable. Both the save
    // on adding and the one at exit must leave its bytes alone, yet the new row stays in the table
    // and is submitted. The exit save holds back without reporting an error.
    const std::string foreign = "Ann 70\nB\xff 5\n";
    const auto table = make_from_file(foreign);
    service.set_submit_reply(500, "{}");
    CaptureStdout out;
    add(*table, "Bob", 5);
    EXPECT_EQ(table->get_scores(), (Rows{{"Bob", 5}}));
    EXPECT_THAT(out.lines(), ElementsAre(StartsWith(NOT_SAVED)));
    EXPECT_THAT(service.submissions(), ElementsAre(R"({"name":"Bob","score":5})"));
    EXPECT_EQ(run_exit_hooks(), "");
    EXPECT_EQ(dir.read(BACKUP), foreign);
}

// The table forgets what it read once the service answers again: the file on disk decides.
TEST_F(HighscoreTableTest, AFileThatIsNotUtf8SurvivesAReloadFromTheServiceAndOtherTables) {
    const std::string foreign = "Ann 70\nB\xff 5\n";
    const auto table = make_from_file(foreign);
    service.set_scores_reply(200, R"({"scores": [{"player": "Bob", "score": 5}]})");
    service.set_submit_reply(200, R"({"success": true})");
    add(*table, "Bob", 5);
    EXPECT_EQ(table->get_scores(), (Rows{{"Bob", 5}}));
    // This table loads from the service and has not tried to read the file, so its saves can learn
    // that the file must be left alone only by looking at the disk.
    const auto from_service = make();
    add(*from_service, "Cy", 3);
    EXPECT_EQ(run_exit_hooks(), "");
    EXPECT_EQ(dir.read(BACKUP), foreign);
}

TEST_F(HighscoreTableTest, AFailedExitSaveIsReportedAndTheOthersStillRun) {
    const auto failing = make_from_file("Ann 70\n");
    // Changed after the load, so the table has rows to save but a path whose folder does not
    // exist. Its hook was added first: the second table's rows reach the disk only if the run goes
    // on after the error.
    failing->local_file = "missing/highscore_backup.txt";
    const auto working = make();
    add(*working, "Bob", 90);
    fs::remove(BACKUP);
    EXPECT_THAT(run_exit_hooks(), HasSubstr("No such file or directory: 'missing/highscore_backup.txt'"));
    EXPECT_EQ(dir.read(BACKUP), "Bob 90\nAnn 70\n");
}

TEST_F(HighscoreTableTest, TheExitHookKeepsTheTableAlive) {
    // The returned pointer is gone at the end of this statement, so the hook holds the last
    // reference. Once the hooks have run they let go of it, and the table is destroyed.
    std::weak_ptr<HighscoreTable> weak = make_from_file("Ann 70\n");
    EXPECT_FALSE(weak.expired());
    run_exit_hooks();
    EXPECT_TRUE(weak.expired());
}

// --- the outbox ---

std::string outbox_line(std::uint64_t id, const std::string& name, long long score) {
    // Builds the exact text of an outbox line, keys in alphabetical order and a newline at the
    // end, since the tests compare the file byte for byte. The name is not escaped here, so pass
    // names without quotes, backslashes or control characters.
    return R"({"id":)" + std::to_string(id) + R"(,"name":")" + name + R"(","score":)" + std::to_string(score) + "}\n";
}

// What the outbox file may hold when the service next answers, and what becomes of it.
TEST_F(HighscoreTableTest, TheOutboxIsSentOnceTheServiceAnswers) {
    struct Case {
        const char* what;
        std::string outbox;
        Reply scores;  // the service's list
        Reply submit;
        std::vector<std::string> sent;
        std::string outbox_after;
    };
    const std::string ann = outbox_line(1, "Ann", 50);
    const std::string bob = outbox_line(2, "Bob", 40);
    const Reply empty_list{200, R"({"scores": []})"};
    const Reply ok{200, R"({"success": true})"};
    // The list is read before anything is sent: a row it already shows is dropped from the outbox,
    // and when the list fails nothing is sent at all. Accepted rows leave the file, a 503 leaves
    // both Ann and Bob in it, and a row marked "kept" stays there without being sent. A torn last
    // line is dropped while the whole line before it is still sent.
    const Case cases[] = {
        {"oldest first", ann + bob, empty_list, ok,
         {R"({"name":"Ann","score":50})", R"({"name":"Bob","score":40})"}, ""},
        {"a crash left a torn line", ann + R"({"id":2,"name":"B)", empty_list, ok, {R"({"name":"Ann","score":50})"}, ""},
        // The service took Ann but its answer was lost: its list shows her, so she is not sent twice.
        {"listed before acknowledged", ann + bob, {200, R"({"scores": [{"player": "Ann", "score": 50}]})"}, ok,
         {R"({"name":"Bob","score":40})"}, ""},
        {"refused rows are not sent again", R"({"id":1,"kept":true,"name":"Ann","score":50})" "\n" + bob, empty_list,
         ok, {R"({"name":"Bob","score":40})"}, R"({"id":1,"kept":true,"name":"Ann","score":50})" "\n"},
        {"a troubled service keeps them waiting", ann + bob, empty_list, {503, ""},
         {R"({"name":"Ann","score":50})", R"({"name":"Bob","score":40})"}, ann + bob},
        {"a service that does not list keeps them too", ann, {503, ""}, ok, {}, ann},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A service for each case starts with no submissions, so the list compared below belongs
        // to this case alone.
        ScoreService fresh;
        fresh.set_scores_reply(c.scores.status, c.scores.body);
        fresh.set_submit_reply(c.submit.status, c.submit.body);
        dir.write(OUTBOX, c.outbox);
        make(fresh.api_url());
        EXPECT_EQ(fresh.submissions(), c.sent);
        EXPECT_EQ(dir.read(OUTBOX), c.outbox_after);
    }
}

TEST_F(HighscoreTableTest, ARefusedRowLeavesTheOutboxWithALineAndStaysInTheBackup) {
    service.set_submit_reply(400, R"({"success": false, "error": "bad name"})");
    const auto table = make();
    CaptureStdout out;
    add(*table, "Bad", 5);
    EXPECT_THAT(out.lines(), ElementsAre(SERVICE_REFUSED + "Bad 5"));
    EXPECT_THAT(dir.read(OUTBOX), testing::HasSubstr(R"("kept":true)"));
    // A later load from the service does not list it, does not show it, and no save drops it.
    service.set_scores_reply(200, R"({"scores": [{"player": "Ann", "score": 70}]})");
    EXPECT_EQ(make()->get_scores(), (Rows{{"Ann", 70}}));
    EXPECT_EQ(run_exit_hooks(), "");
    // The backup may hold more than the table shows: the refused row is absent from the list
    // loaded from the service, but the save adds it back to the file. The single submission below
    // shows that the second load did not send it again.
    EXPECT_EQ(dir.read(BACKUP), "Ann 70\nBad 5\n");
    EXPECT_THAT(service.submissions(), ElementsAre(R"({"name":"Bad","score":5})"));
}

// Enter puts the score in the player's files before anything waits: the game may be closed
// during the wait, and the exit save still has it.
TEST_F(HighscoreTableTest, ARecordedScoreIsKeptBeforeTheServiceAnswers) {
    dir.write(BACKUP, "Ann 70\n");
    service.hang();
    // Made without make(), whose settle() would sit out the wait. No load has been asked for
    // either, so Ann is known only from the file, and the backup written in the end must still
    // hold her row beside Bob's.
    const auto table = HighscoreTable::create(service.api_url(), 10, hooks);
    table->record("Bob", 90);
    table->poll();
    EXPECT_TRUE(table->busy());
    EXPECT_EQ(dir.read(OUTBOX), outbox_line(1, "Bob", 90));
    EXPECT_EQ(run_exit_hooks(), "");
    EXPECT_EQ(dir.read(BACKUP), "Bob 90\nAnn 70\n");
}

// A game's replay goes into a file of the replay folder, named in the outbox, and is sent
// with its score; a row whose replay file has gone is sent without one. A replay that does
// not earn its score (422) is refused for good, as a bad name is.
TEST_F(HighscoreTableTest, ARecordedReplayIsKeptBesideTheBackupAndSentWithItsScore) {
    struct Case {
        const char* what;
        bool remove_file;
        Reply submit;
        std::string sent;
        bool kept;
    };
    // The expected requests below use raw strings, where \n is a backslash and an n: the replay's
    // line breaks travel as JSON escapes inside one string.
    const std::string replay = "nomnik-replay 1\nseed 0000000000000001\n";
    const Case cases[] = {
        {"sent with its replay", false, {200, R"({"success": true})"},
         R"({"name":"Ann","replay":"nomnik-replay 1\nseed 0000000000000001\n","score":7})", false},
        {"file gone: sent without", true, {200, R"({"success": true})"}, R"({"name":"Ann","score":7})", false},
        {"replay refused", false, {422, R"({"success": false, "error": "no"})"},
         R"({"name":"Ann","replay":"nomnik-replay 1\nseed 0000000000000001\n","score":7})", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each case without the outbox, backup and replay files of the last one, so that
        // ids and waiting rows do not carry over.
        fs::remove_all("logic");
        fs::create_directory("logic");
        ScoreService fresh;
        fresh.set_submit_reply(c.submit.status, c.submit.body);
        const auto table = HighscoreTable::create(fresh.api_url(), 10, hooks);
        // Both files are written before anything waits on the network.
        table->record("Ann", 7, replay);
        // The file's name is worked out from the replay text, so the test can find it by the same
        // function. The outbox stores the bare file name, not the path.
        const auto file = fs::path("logic") / HighscoreTable::REPLAY_FOLDER / replay_file_name(replay);
        ASSERT_EQ(dir.read(file.string()), replay);
        EXPECT_THAT(dir.read(OUTBOX), HasSubstr(R"("replay":")" + file.filename().string() + R"(")"));
        // Removed between recording and sending. The request then goes out without a "replay" key,
        // which shows that the replay is read from its file at the time of sending.
        if (c.remove_file) fs::remove(file);
        table->settle();
        EXPECT_THAT(fresh.submissions(), ElementsAre(c.sent));
        EXPECT_EQ(dir.read(OUTBOX).find(R"("kept":true)") != std::string::npos, c.kept) << dir.read(OUTBOX);
    }
}

// A game played on the machine's own seed (no service to issue one) cannot be listed: its
// score and replay are kept in the player's files and never sent, also in later rounds.
TEST_F(HighscoreTableTest, AGameTheServiceDidNotIssueIsKeptAndNeverSent) {
    Replay own;
    own.level = {{0, 0, 0}};
    own.ticks = 1;
    own.score = 7;
    // Both replays carry the score they are recorded with; what sets them apart for sending is the
    // game id, which the first leaves unset. Bob's submission proves that the service was
    // reachable, so Ann's was held back on purpose.
    Replay issued = own;
    issued.game = "g-1";
    issued.score = 8;
    const auto table = HighscoreTable::create(service.api_url(), 10, hooks);
    CaptureStdout out;
    table->record("Ann", 7, replay_text(own));
    table->settle();
    table->record("Bob", 8, replay_text(issued));
    table->settle();
    EXPECT_THAT(out.lines().front(), HasSubstr("Ann 7"));
    ASSERT_EQ(service.submissions().size(), 1u);
    EXPECT_THAT(service.submissions()[0], HasSubstr(R"("name":"Bob","replay":"nomnik-replay 2\nrules 1\nmode classic\ngame g-1\n)"));
    EXPECT_EQ(dir.read(BACKUP), "Bob 8\nAnn 7\n");
    EXPECT_THAT(dir.read(OUTBOX), HasSubstr(R"("kept":true,"name":"Ann")"));
    EXPECT_TRUE(fs::exists(fs::path("logic") / HighscoreTable::REPLAY_FOLDER / replay_file_name(replay_text(own))));

    // Tries both ways that could send the outbox again, a direct request and a load. The count of
    // submissions must stay at one, Bob's.
    table->send_waiting();
    table->table_fill();
    table->settle();
    EXPECT_EQ(service.submissions().size(), 1u);
}

// Operations asked for while one runs wait their turn, in order.
TEST_F(HighscoreTableTest, OperationsRunOneAfterTheOther) {
    service.set_submit_reply(200, R"({"success": false})");
    const auto table = HighscoreTable::create(service.api_url(), 10, hooks);
    std::vector<std::string> done;
    table->table_fill([&] { done.push_back("load"); });
    table->record("Ann", 1, [&] { done.push_back("Ann"); });
    table->add_score("Bob", 2, [&] { done.push_back("Bob"); });
    // The requests have only been queued or started; no callback may run inside the call that
    // asked for it. After settle() they have run in the order of the calls, and the submissions
    // follow the same order.
    EXPECT_TRUE(done.empty());
    table->settle();
    EXPECT_THAT(done, ElementsAre("load", "Ann", "Bob"));
    EXPECT_THAT(service.submissions(), ElementsAre(R"({"name":"Ann","score":1})", R"({"name":"Bob","score":2})"));
}

TEST_F(HighscoreTableTest, AnOutboxThatCannotBeReadIsLeftAloneAndTheRunsOwnRowsAreSent) {
    // A folder at the outbox path can be neither read nor written as a file. The row just recorded
    // is still sent from memory, and the folder must not be removed to make room for a new file.
    fs::create_directories(OUTBOX);
    const auto table = make();
    CaptureStdout out;
    add(*table, "Bob", 5);
    EXPECT_THAT(out.lines(), testing::Contains(StartsWith(OUTBOX_NOT_SAVED)));
    EXPECT_THAT(service.submissions(), ElementsAre(R"({"name":"Bob","score":5})"));
    EXPECT_TRUE(fs::is_directory(OUTBOX));
}

// --- a backup file for each level ---

constexpr const char* SHIPPED = "00000000000000aa";
constexpr const char* OTHER = "0123456789abcdef";
// Written out in full instead of being built from OTHER, so the expected name does not depend on
// the function under test. Change it together with OTHER.
constexpr const char* OTHER_BACKUP = "logic/highscore_backup-0123456789abcdef.txt";

TEST(LevelBackupFileTest, TheShippedLevelKeepsTheOldNameAndAnyOtherHasItsOwn) {
    // An empty level counts as the shipped one and adds nothing to the name. Another level puts
    // "-" and its id before ".txt", and Hunt adds "-hunt" after that, so OTHER in Hunt gives
    // highscore_backup-0123456789abcdef-hunt.txt. With an unknown shipped level, a named level
    // still gets a file of its own.
    const struct {
        const char* level;
        const char* shipped;
        GameMode mode;
        std::string file;
    } cases[] = {
        {"", SHIPPED, GameMode::Classic, BACKUP},  // the service's default board
        {SHIPPED, SHIPPED, GameMode::Classic, BACKUP},
        {OTHER, SHIPPED, GameMode::Classic, OTHER_BACKUP},
        {OTHER, "", GameMode::Classic, OTHER_BACKUP},  // the shipped level could not be read
        {SHIPPED, SHIPPED, GameMode::Hunt, "logic/highscore_backup-hunt.txt"},
        {"", SHIPPED, GameMode::Hunt, "logic/highscore_backup-hunt.txt"},
        {OTHER, SHIPPED, GameMode::Hunt, "logic/highscore_backup-0123456789abcdef-hunt.txt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(level_backup_file(BACKUP, c.level, c.shipped, c.mode), c.file) << c.level << " " << c.shipped;
    }
}

// Each mode reads its own board: Classic names no mode, so a service from before modes
// answers; offline, a Hunt result is shown and kept on Hunt's board alone.
TEST_F(HighscoreTableTest, EachModeReadsAndKeepsItsOwnBoard) {
    service.set_submit_reply(500, "{}");
    const auto table = HighscoreTable::create(service.api_url(), 10, hooks);
    const auto show = [&](const char* level, GameMode mode) {
        // The board must be chosen before the load, because table_fill() reads the board that is
        // current. A score recorded afterwards also belongs to the board chosen last.
        table->choose_level(level, SHIPPED, mode);
        table->table_fill();
        table->settle();
        return table->get_scores();
    };
    show(SHIPPED, GameMode::Classic);
    show(OTHER, GameMode::Hunt);
    EXPECT_THAT(service.boards_read(), testing::ElementsAre(SHIPPED, OTHER));
    EXPECT_THAT(service.modes_read(), testing::ElementsAre("", "hunt"));

    service.set_scores_reply(500, "{}");
    table->record("Ann", 90);
    table->settle();
    EXPECT_EQ(dir.read("logic/highscore_backup-0123456789abcdef-hunt.txt"), "Ann 90\n");
    EXPECT_EQ(show(OTHER, GameMode::Classic), Rows{});
    EXPECT_EQ(show(OTHER, GameMode::Hunt), (Rows{{"Ann", 90}}));
    EXPECT_THAT(dir.read(OUTBOX), testing::HasSubstr(R"("mode":"hunt")"));
    EXPECT_EQ(run_exit_hooks(), "");
    // The Classic board of this level was shown but had no file to read and took no score, so
    // neither switching away nor the exit save may create a file for it.
    EXPECT_FALSE(fs::exists(OTHER_BACKUP));
}

// With the service down each level's Records show its own backup rows, also while another
// level's result still waits in the outbox; the shipped level's file keeps its format.
TEST_F(HighscoreTableTest, EachLevelReadsAndWritesItsOwnBackup) {
    dir.write(BACKUP, "Bob 50\n");
    service.set_scores_reply(500, "{}");
    service.set_submit_reply(500, "{}");
    const auto table = HighscoreTable::create(service.api_url(), 10, hooks);
    const auto show = [&](const char* level) {
        table->choose_level(level, SHIPPED);
        table->table_fill();
        table->settle();
        return table->get_scores();
    };
    EXPECT_EQ(show(OTHER), Rows{});
    // Goes to OTHER, the level shown last. The service keeps answering 500, so Ann's result stays
    // in the outbox through the switches below and must not turn up among the shipped level's
    // rows.
    table->record("Ann", 90);
    table->settle();
    EXPECT_EQ(dir.read(OTHER_BACKUP), "Ann 90\n");
    EXPECT_EQ(show(SHIPPED), (Rows{{"Bob", 50}}));
    table->record("Cid", 70);
    table->settle();
    EXPECT_EQ(show(OTHER), (Rows{{"Ann", 90}}));
    EXPECT_EQ(show(SHIPPED), (Rows{{"Cid", 70}, {"Bob", 50}}));
    EXPECT_EQ(run_exit_hooks(), "");
    EXPECT_EQ(dir.read(BACKUP), "Cid 70\nBob 50\n");
    EXPECT_EQ(dir.read(OTHER_BACKUP), "Ann 90\n");
}

// A table that read one level's board saves it there before it reads another's.
TEST_F(HighscoreTableTest, SwitchingLevelsSavesTheRowsReadToTheirOwnLevel) {
    service.set_scores_reply(200, R"({"scores": [{"player": "Ann", "score": 70}]})");
    const auto table = HighscoreTable::create(service.api_url(), 10, hooks);
    table->choose_level(OTHER, SHIPPED);
    table->table_fill();
    table->settle();
    table->choose_level(SHIPPED, SHIPPED);
    // There is no settle() after the switch: choose_level() itself has saved the old rows and
    // emptied the table by the time it returns. Nothing is read for the shipped level afterwards,
    // so the exit save makes no file for it.
    EXPECT_EQ(dir.read(OTHER_BACKUP), "Ann 70\n");
    EXPECT_EQ(table->get_scores(), Rows{});
    EXPECT_EQ(run_exit_hooks(), "");
    EXPECT_FALSE(fs::exists(BACKUP));
}

// --- the base URL ---

class ApiUrlTest : public testing::Test {
protected:
    // The environment belongs to the whole process, so a value left set here would reach the tests
    // that run later.
    void TearDown() override { unsetenv("NOMNIK_API_URL"); }
};

TEST_F(ApiUrlTest, TheEnvironmentOverridesTheBuiltInUrl) {
    // Whoever runs the tests may have the variable set already; without this the first check would
    // see that value instead of the built-in one.
    unsetenv("NOMNIK_API_URL");
    EXPECT_EQ(HighscoreTable::default_api_url(), NOMNIK_DEFAULT_API_URL);
    EXPECT_THAT(HighscoreTable::default_api_url(), testing::EndsWith("/nomnik/api"));
    // A variable that is set but empty counts as not set. The last argument, 1, lets setenv()
    // replace an existing value, which the later calls rely on.
    setenv("NOMNIK_API_URL", "", 1);
    EXPECT_EQ(HighscoreTable::default_api_url(), NOMNIK_DEFAULT_API_URL);
    setenv("NOMNIK_API_URL", "http://127.0.0.1:9/nomnik/api", 1);
    EXPECT_EQ(HighscoreTable::default_api_url(), "http://127.0.0.1:9/nomnik/api");
    // The slash at the end is dropped, so both spellings give the same base URL.
    setenv("NOMNIK_API_URL", "http://127.0.0.1:9/nomnik/api/", 1);
    EXPECT_EQ(HighscoreTable::default_api_url(), "http://127.0.0.1:9/nomnik/api");
}

}  // namespace
