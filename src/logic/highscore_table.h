#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "logic/score_entry.h"
#include "platform/exit_hooks.h"
#include "platform/http_client.h"

// The top results. Read from the high-score service or, when it cannot be used, from the
// backup file; a new result is kept locally first (sorted, cut, written to the file) and
// then submitted. Each table writes the backup file once more when the program ends.
// Failures never reach the caller: they end in one console line each.
class HighscoreTable {
    struct Token {
        explicit Token() = default;
    };

public:
    static constexpr const char* LOCAL_FILE = "logic/highscore_backup.txt";
    // Beside the backup file: the replays of the scores added.
    static constexpr const char* REPLAY_FOLDER = "replays";
    static constexpr std::chrono::milliseconds LOAD_TIMEOUT{2000};
    static constexpr std::chrono::milliseconds SUBMIT_TIMEOUT{3000};

    // $NOMNIK_API_URL when set and not empty, else the URL the program was built with.
    static std::string default_api_url();

    // Loads the rows, then registers the exit save; the hook keeps the table alive until
    // the hooks run, which is why tables are only made here.
    static std::shared_ptr<HighscoreTable> create(std::string api_url = default_api_url(),
                                                  std::size_t max_scores = 10,
                                                  ExitHooks& exit_hooks = ExitHooks::process());

    HighscoreTable(Token, std::string api_url, std::size_t max_scores);
    HighscoreTable(const HighscoreTable&) = delete;
    HighscoreTable& operator=(const HighscoreTable&) = delete;

    // Replaces the rows from the service or, failing that, from the backup file.
    void table_fill();
    // Overwrites the backup file with the first max_scores rows; throws when it cannot.
    // (Adding a score and the exit save never write over a file that is not UTF-8 text.)
    void save_to_file() const;
    // A score with its replay text keeps the replay in a file beside the backup and sends it
    // along with the score.
    void add_score(const std::string& name, long long score, const std::string& replay = "");
    std::vector<ScoreEntry> get_scores() const;

    std::vector<ScoreEntry> table;
    std::string api_url;
    std::string local_file = LOCAL_FILE;  // relative to the working directory of each use
    std::size_t max_scores;

private:
    enum class Source { Nothing, Service, File };

    bool load_from_service();
    void load_from_file();
    void sort_and_cut();
    void save_after_add();
    void submit(const std::string& name, long long score, const std::string& replay);
    void save_replay(const std::string& replay) const;
    void save_at_exit() const;
    bool file_is_not_text() const;

    HttpClient client_;
    Source source_ = Source::Nothing;
    bool took_score_ = false;
};
