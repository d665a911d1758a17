#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "logic/score_entry.h"
#include "rules/game_mode.h"

// One board's backup file, "name score" lines as highscore_formats.h reads and writes them.
// The path is relative to the working directory of each use. Prints nothing: the table
// decides what a failure means.
class BackupFile {
public:
    explicit BackupFile(std::string path) : path_(std::move(path)) {}

    const std::string& path() const { return path_; }
    // The rows in file order; throws when the file cannot be read or is not UTF-8 text.
    std::vector<ScoreEntry> read() const;
    // The rows of a file that reads, UTF-8 or not; none when it does not.
    std::vector<ScoreEntry> rows_there() const;
    // A file that is there but not UTF-8 text is someone else's: nothing writes over it.
    bool is_not_text() const;
    // Replaces the file with the first max_rows rows; throws when it cannot.
    void write(const std::vector<ScoreEntry>& rows, std::size_t max_rows) const;

private:
    std::string path_;
};

// "logic/highscore_backup-<level>.txt" beside "logic/highscore_backup.txt"; the file itself for
// the shipped level and for no level (the service's default board). Level ids are hex digits.
// A mode other than Classic adds "-<mode>": "logic/highscore_backup-hunt.txt" for the shipped
// level, "logic/highscore_backup-<level>-hunt.txt" for another; Classic's names stay as they were.
std::string level_backup_file(const std::string& shipped_file, const std::string& level,
                              const std::string& shipped_level, GameMode mode = GameMode::Classic);
