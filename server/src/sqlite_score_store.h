#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <tuple>
#include <mutex>
#include <vector>

#include "group_commit.h"
#include "score_store.h"
#include "sqlite_connection.h"

// Submissions in one SQLite file: WAL journal, synchronous FULL, so a row is on disk before
// add() returns. The file and its tables are created on first open.
// Writes go through one connection with group commit (group_commit.h); each ends by WRITE_LIMIT
// whoever holds the file's write lock. The file is watched: once its path no longer names the
// file opened (deleted, or another file moved there), writes are refused with StoreUnavailable
// rather than acknowledged into a file nobody will open again, until the same file is back.
// Reads use a second connection and see only committed rows; the last answer is kept until
// the file changes (by this store or any other connection), so repeated reads skip the query.
class SqliteScoreStore : public ScoreStore {
public:
    // Throws std::runtime_error with SQLite's message when the file cannot be opened or set up.
    explicit SqliteScoreStore(const std::filesystem::path& file);

    using ScoreStore::add;
    using ScoreStore::best;
    using ScoreStore::board;
    void add(const std::string& player, std::int64_t score, bool verified) override;
    std::vector<ScoreRow> best(std::size_t limit, bool verified_only) override;
    std::vector<StoredRow> ranked(std::size_t limit) override;
    std::vector<StoredRow> verified_ranked(std::size_t limit) override;
    Added add(const NewRow& row) override;
    std::vector<StoredRow> board(const std::string& level, const std::string& mode, std::size_t limit,
                                 bool verified_only) override;
    std::optional<StoredRow> game_row(const std::string& game) override;
    std::optional<std::string> shown_replay(std::int64_t id) override;
    std::vector<KeptReplay> kept_replays() override;
    std::string game_secret() override;
    std::vector<StoredRow> newest(std::size_t limit) override;
    Moderation set_hidden(std::int64_t id, bool hidden, const std::string& reason) override;
    void check() override;
    void probe_write() override;
    bool reports_commits() const override { return true; }

    static constexpr std::chrono::milliseconds WRITE_LIMIT{2500};
    // How long the health probe waits for the write lock: it must end before it counts as stalled.
    static constexpr std::chrono::milliseconds PROBE_WAIT{600};

private:
    using Clock = GroupCommit::Clock;

    std::vector<Added> write(const std::vector<GroupCommit::Row>& batch);
    // Runs `statements` between BEGIN IMMEDIATE and COMMIT on the writer, waiting for the lock
    // until `deadline` at most; throws StoreUnavailable for what may pass (a held lock, a full
    // disk, a read-only or lost file), std::runtime_error otherwise. Holds writer_mutex_.
    template <class Statements>
    void write_transaction(Clock::time_point deadline, Statements statements);
    // Throws StoreUnavailable once the path no longer names the file opened; logs each change.
    void ensure_same_file();

    struct FileIdentity {
        dev_t device = 0;
        ino_t inode = 0;
    };

    std::filesystem::path file_;
    SqliteConnection writer_;
    SqliteConnection::Statement begin_;
    SqliteConnection::Statement insert_;
    SqliteConnection::Statement commit_;
    SqliteConnection::Statement rollback_;
    SqliteConnection::Statement heartbeat_;
    FileIdentity opened_;
    std::atomic<bool> file_lost_ = false;
    // The group commit writes one batch at a time; the probe takes its turn between batches.
    std::mutex writer_mutex_;
    GroupCommit group_commit_{[this](const std::vector<GroupCommit::Row>& batch) { return write(batch); }};

    std::int64_t data_version();
    // Runs a select of StoredRow columns with `limit` bound to its first parameter and `key`,
    // when given, to its second.
    std::vector<StoredRow> select_rows(sqlite3_stmt* select, std::size_t limit, const std::string* key = nullptr,
                                       const std::string* second_key = nullptr);
    // ranked() without taking the read lock.
    std::vector<StoredRow> ranked_locked(std::size_t limit, bool verified_only);

    std::mutex read_mutex_;
    SqliteConnection reader_;
    SqliteConnection::Statement select_ranked_;
    SqliteConnection::Statement select_verified_ranked_;
    SqliteConnection::Statement select_board_;
    SqliteConnection::Statement select_verified_board_;
    SqliteConnection::Statement select_newest_;
    SqliteConnection::Statement select_game_;
    SqliteConnection::Statement select_shown_replay_;
    SqliteConnection::Statement select_replays_;
    SqliteConnection::Statement data_version_;
    // The last ranking, for this limit, valid while the file's data version stays the same.
    std::vector<StoredRow> ranked_rows_;
    std::size_t ranked_limit_ = 0;
    bool ranked_verified_only_ = false;
    std::int64_t ranked_version_ = -1;
    // Each board's last rows, likewise.
    struct Board {
        std::int64_t version = -1;
        std::vector<StoredRow> rows;
    };
    std::map<std::tuple<std::string, std::string, std::size_t, bool>, Board> boards_;  // by level, mode, limit
    std::string secret_;
};
