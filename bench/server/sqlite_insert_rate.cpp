// POST floor: one-row transactions into a table like the service's, in WAL mode with
// synchronous FULL, one after another. Stops after MAX_INSERTS rows or MAX_SECONDS.
// usage: nomnik_bench_sqlite_inserts DB_FILE; prints "inserts_per_second N".
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

constexpr int MAX_INSERTS = 5000;
constexpr double MAX_SECONDS = 3.0;

// Passes no error-message pointer, so a failure leaves its text on the connection, where main
// reads it with sqlite3_errmsg.
bool exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    sqlite3* db = nullptr;
    if (sqlite3_open(argv[1], &db) != SQLITE_OK) return 1;
    // The chain stops at the first failing statement. CREATE TABLE has no IF NOT EXISTS, so a file
    // that already holds the table ends the run here.
    const bool ready = exec(db, "PRAGMA journal_mode=WAL") && exec(db, "PRAGMA synchronous=FULL") &&
                       exec(db, "CREATE TABLE rows (id INTEGER PRIMARY KEY, player TEXT NOT NULL, "
                                "score INTEGER NOT NULL, arrived_at TEXT NOT NULL DEFAULT "
                                "(strftime('%Y-%m-%dT%H:%M:%fZ', 'now')))") &&
                       exec(db, "CREATE INDEX rows_by_rank ON rows (score DESC, id)");
    sqlite3_stmt* insert = nullptr;
    // When the setup failed, prepare is skipped, and the message printed is still that of the
    // setup statement.
    if (!ready || sqlite3_prepare_v2(db, "INSERT INTO rows (player, score) VALUES (?1, ?2)", -1, &insert, nullptr) !=
                      SQLITE_OK) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    int inserted = 0;
    double elapsed = 0;
    // With no BEGIN, each step commits by itself, so each row pays for its own sync. The clock is
    // read after the commit, so the last row may end past MAX_SECONDS and its time still counts.
    while (inserted < MAX_INSERTS && elapsed < MAX_SECONDS) {
        const std::string player = "bench-" + std::to_string(inserted);
        sqlite3_bind_text(insert, 1, player.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert, 2, inserted);
        if (sqlite3_step(insert) != SQLITE_DONE) return 1;
        // A statement that was stepped must be reset before new values can be bound to it.
        sqlite3_reset(insert);
        ++inserted;
        elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    std::printf("inserts_per_second %.1f\n", inserted / elapsed);
    sqlite3_finalize(insert);
    sqlite3_close(db);
    return 0;
}
