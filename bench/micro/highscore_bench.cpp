// Opening the records screen (service answering at once, and nothing listening) and
// parsing the two high-score formats.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <iostream>
#include <sstream>

#include "application.h"
#include "logic/highscore_formats.h"
#include "platform/process/exit_hooks.h"
#include "platform/window/headless.h"
#include "score_service.h"

namespace {

namespace fs = std::filesystem;

// A fresh working directory with a backup file of ten rows, removed again afterwards.
class ScratchFolder {
public:
    // The old working directory is saved before the switch, so the destructor can go back to it.
    // The random number in the name keeps runs from sharing a folder.
    ScratchFolder() : previous_(fs::current_path()) {
        path_ = fs::temp_directory_path() / ("nomnik-bench-" + std::to_string(std::random_device()()));
        fs::create_directories(path_ / "logic");
        fs::current_path(path_);
    }
    ~ScratchFolder() {
        // Step out first, so the folder being removed is no longer the working directory. The
        // error_code overload reports a failed removal without throwing, which a destructor must
        // not do.
        fs::current_path(previous_);
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }

private:
    fs::path previous_;
    fs::path path_;
};

// Scores fall by 7 a row, from "Player0 1000" to "Player9 937", so the rows are already in
// descending order.
std::string ten_backup_lines() {
    std::string text;
    for (int i = 0; i < 10; ++i) text += "Player" + std::to_string(i) + " " + std::to_string(1000 - i * 7) + "\n";
    return text;
}

// A comma goes before each element except the first, so 0 elements still give valid JSON:
// {"scores": []}.
std::string reply_of(int elements) {
    std::string body = R"({"scores": [)";
    for (int i = 0; i < elements; ++i) {
        if (i) body += ",";
        body += R"({"player": "Player)" + std::to_string(i) + R"(", "score": )" + std::to_string(i) + "}";
    }
    return body + "]}";
}

// Time from the Records press until the screen is drawn.
void open_records_screen(benchmark::State& state, const std::string& api_url) {
    use_headless_drivers();
    // Declared before the application, so it is destroyed after it: the application lives entirely
    // inside this folder.
    ScratchFolder folder;
    // The temporary stream closes at the end of this statement, so the rows are on disk before the
    // application exists.
    std::ofstream("logic/highscore_backup.txt") << ten_backup_lines();
    setenv("NOMNIK_API_URL", api_url.c_str(), 1);
    Application app;
    std::ostringstream console;
    auto* previous = std::cout.rdbuf(console.rdbuf());
    for (auto _ : state) {
        app.scene_activate("highscore");
        app.redraw();
        // Emptied on each pass, so captured output doesn't pile up over the iterations.
        console.str("");
    }
    // The console buffer is local; std::cout must let go of it before this function returns.
    std::cout.rdbuf(previous);
    unsetenv("NOMNIK_API_URL");
    // Each opening registered an exit save; run them here, inside the temporary folder.
    std::ostringstream errors;
    ExitHooks::process().run_all(errors);
}

void BM_OpenRecordsLocalService(benchmark::State& state) {
    ScoreService service;
    service.set_scores_reply(200, reply_of(10));
    open_records_screen(state, service.api_url());
}
BENCHMARK(BM_OpenRecordsLocalService)->Unit(benchmark::kMillisecond);

void BM_OpenRecordsNothingListening(benchmark::State& state) { open_records_screen(state, dead_api_url()); }
BENCHMARK(BM_OpenRecordsNothingListening)->Unit(benchmark::kMillisecond);

void BM_ParseBackupTenRows(benchmark::State& state) {
    const std::string text = ten_backup_lines();
    for (auto _ : state) benchmark::DoNotOptimize(parse_backup_text(text));
}
BENCHMARK(BM_ParseBackupTenRows);

void BM_ParseReply10000Elements(benchmark::State& state) {
    // Built once outside the loop, so only parsing is timed.
    const std::string body = reply_of(10000);
    for (auto _ : state) benchmark::DoNotOptimize(parse_scores_reply(body, 10));
    // Total bytes parsed over all iterations, from which the library reports throughput.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_ParseReply10000Elements)->Unit(benchmark::kMicrosecond);

}  // namespace
