#include "sqlite_backup.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "sqlite_connection.h"

namespace {

// A writer checkpointing the WAL can hold the source for a moment.
constexpr int BUSY_TRIES = 100;
constexpr auto BUSY_WAIT = std::chrono::milliseconds(50);

void copy_pages(SqliteConnection& source, SqliteConnection& target) {
    sqlite3_backup* backup = sqlite3_backup_init(target.handle(), "main", source.handle(), "main");
    if (backup == nullptr) target.fail("cannot start the backup");
    int stepped = SQLITE_OK;
    // -1: every page in one step, so the copy is one snapshot of the source.
    for (int tries = 0; tries < BUSY_TRIES; ++tries) {
        stepped = sqlite3_backup_step(backup, -1);
        if (stepped != SQLITE_BUSY && stepped != SQLITE_LOCKED) break;
        std::this_thread::sleep_for(BUSY_WAIT);
    }
    sqlite3_backup_finish(backup);
    if (stepped != SQLITE_DONE) target.fail("cannot copy the database");
}

void sync_folder(const std::filesystem::path& folder) {
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    ::fsync(descriptor);
    ::close(descriptor);
}

}  // namespace

void backup_sqlite(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (!std::filesystem::is_regular_file(from)) throw std::runtime_error("no database at " + from.string());
    std::filesystem::path partial = to;
    partial += ".partial";
    std::filesystem::remove(partial);
    try {
        SqliteConnection source(from, SQLITE_OPEN_READONLY);
        SqliteConnection target(partial, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        copy_pages(source, target);
        // The copy would say WAL like its source; a backup is better as one self-contained file.
        target.execute("PRAGMA journal_mode=DELETE");
        if (target.execute("PRAGMA integrity_check") != "ok") throw std::runtime_error("the copy is damaged");
    } catch (const std::exception&) {
        std::filesystem::remove(partial);
        throw;
    }
    std::error_code failed;
    std::filesystem::rename(partial, to, failed);
    if (failed) {
        std::filesystem::remove(partial);
        throw std::runtime_error("cannot write " + to.string() + ": " + failed.message());
    }
    sync_folder(to.parent_path().empty() ? "." : to.parent_path());
}
