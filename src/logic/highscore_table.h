#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "logic/score_entry.h"
#include "logic/score_outbox.h"
#include "platform/process/exit_hooks.h"
#include "platform/net/http_client.h"
#include "rules/game_mode.h"

// The top results, and the one owner of the score flow. Read from the high-score service or,
// when it cannot be used, from the backup file. A new result goes into the outbox file at
// once, then into the rows and the backup file, then to the service; what the service has not
// taken is sent again, oldest first, the next time it answers, and stays in the backup until
// then. The network runs beside the event loop: each operation returns at once, poll() moves
// it on, and its callback runs when it has ended. Operations run one after the other.
// Failures never reach the caller: they end in one console line each.
class HighscoreTable {
    struct Token {
        explicit Token() = default;
    };

public:
    using Done = std::function<void()>;

    static constexpr const char* LOCAL_FILE = "logic/highscore_backup.txt";  // the shipped level's
    static constexpr const char* OUTBOX_NAME = "highscore_outbox.txt";  // beside the backup
    static constexpr const char* REPLAY_FOLDER = "replays";              // beside the backup
    static constexpr std::size_t REPLAY_MAX_BYTES = 64 << 10;           // as the service takes them
    static constexpr std::chrono::milliseconds LOAD_TIMEOUT{2000};
    static constexpr std::chrono::milliseconds SUBMIT_TIMEOUT{3000};

    // $NOMNIK_API_URL when set and not empty, else the URL the program was built with.
    static std::string default_api_url();

    // Registers the one exit save of the run, which keeps the table alive until the hooks run.
    static std::shared_ptr<HighscoreTable> create(std::string api_url = default_api_url(),
                                                  std::size_t max_scores = 10,
                                                  ExitHooks& exit_hooks = ExitHooks::process());

    HighscoreTable(Token, std::string api_url, std::size_t max_scores);
    HighscoreTable(const HighscoreTable&) = delete;
    HighscoreTable& operator=(const HighscoreTable&) = delete;

    // Replaces the rows from the service or, failing that, from the backup file; when the
    // service answered, sends the outbox.
    void table_fill(Done done = {});
    // Adds the result to the rows, writes the backup file and sends the outbox.
    void add_score(const std::string& name, long long score, Done done = {});
    // What the name entry does with a confirmed name: into the outbox now, then a fresh load
    // that takes it in, the backup file, and the outbox sent.
    void record(const std::string& name, long long score, Done done = {});
    // The same with the game's replay: kept in a file of the replay folder, named in the
    // outbox, and sent with the score. A replay that names no game the service issued (the
    // seed was this machine's own) is never sent: the service would not list it. Its score
    // is kept in the backup alone.
    void record(const std::string& name, long long score, const std::string& replay, Done done = {});
    // Sends the outbox when anything waits in it, after a load that shows the service answers.
    void send_waiting(Done done = {});

    // Moves the network on without blocking and runs the callbacks of what has ended.
    void poll();
    // Runs poll() until every operation has ended (tests, and callers without a loop).
    void settle();
    bool busy() const { return running_ || !queue_.empty(); }

    // Overwrites the backup file with the first max_scores rows; throws when it cannot.
    // (Adding a score and the exit save never write over a file that is not UTF-8 text.)
    void save_to_file() const;
    std::vector<ScoreEntry> get_scores() const;
    // The backup of the board read: local_file for the shipped level in Classic, a file beside
    // it for another board.
    std::string backup_file() const;
    // What the menu does for the level and mode Start will play: rows the service listed for the
    // former board are saved to that board's backup, then dropped, so no board's rows reach
    // another's file.
    void choose_level(std::string id, std::string shipped_id, GameMode mode = GameMode::Classic);
    std::string outbox_file() const;
    std::filesystem::path replay_folder() const;

    std::vector<ScoreEntry> table;
    std::string api_url;
    std::string local_file = LOCAL_FILE;  // relative to the working directory of each use
    std::size_t max_scores;
    // The board read: the id of the level the next game is on (the service keeps one board a
    // level), or empty for the service's own default board.
    std::string level;
    // The shipped level's id: its backup keeps the name local_file had before levels came.
    std::string shipped_level;
    // The mode of the board read: the service keeps one board a level and mode.
    GameMode mode = GameMode::Classic;

private:
    ScoreOutbox board_outbox() const;
    enum class Source { Nothing, Service, File };
    using Step = std::function<void(Done next)>;

    void enqueue(Step step, Done done);
    void run_next();
    std::string scores_url() const;
    void load(bool send_after, Done next);
    bool take_service_reply(const HttpOutcome& outcome);
    void load_from_file();
    void take_outbox_rows();
    void sort_and_cut();
    void save_after_add();
    void send_outbox(Done next);
    void send_one(std::uint64_t after_id, int sent, Done next);
    void after_sending(int sent, Done next);
    void save_at_exit();
    void keep_rows_on_disk();
    bool file_is_not_text() const;

    ScoreOutbox read_outbox() const;
    void write_outbox(const ScoreOutbox& outbox) const;
    void add_to_outbox(const ScoreEntry& row, const std::string& replay_name = "", bool kept = false) const;
    std::string save_replay(const std::string& replay) const;
    std::string read_replay(const std::string& replay_name) const;

    HttpRequests requests_;
    std::deque<std::pair<Step, Done>> queue_;
    bool running_ = false;
    Source source_ = Source::Nothing;
    bool took_score_ = false;
    mutable ScoreOutbox outbox_;  // the file's rows as last read or written
};

// "logic/highscore_backup-<level>.txt" beside "logic/highscore_backup.txt"; the file itself for
// the shipped level and for no level (the service's default board). Level ids are hex digits.
// A mode other than Classic adds "-<mode>": "logic/highscore_backup-hunt.txt" for the shipped
// level, "logic/highscore_backup-<level>-hunt.txt" for another; Classic's names stay as they were.
std::string level_backup_file(const std::string& shipped_file, const std::string& level,
                              const std::string& shipped_level, GameMode mode = GameMode::Classic);
