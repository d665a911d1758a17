#include "logic/backup_file.h"

#include <filesystem>
#include <stdexcept>

#include "config/file_limits.h"
#include "logic/highscore_formats.h"
#include "text/text_encoding.h"
#include "platform/files/files.h"

std::vector<ScoreEntry> BackupFile::read() const {
    const std::string text = read_file(path_, BACKUP_MAX_BYTES);
    if (!is_valid_utf8(text)) throw std::runtime_error("'utf-8' codec can't decode " + path_);
    return parse_backup_text(text);
}

std::vector<ScoreEntry> BackupFile::rows_there() const {
    try {
        return parse_backup_text(read_file(path_, BACKUP_MAX_BYTES));
    } catch (const std::exception&) {
        return {};
    }
}

// Asked of the file on disk at each save, whatever a table read: a reload from the service
// must not write over it either.
bool BackupFile::is_not_text() const {
    try {
        return !is_valid_utf8(read_file(path_, BACKUP_MAX_BYTES));
    } catch (const std::exception&) {
        return false;  // missing or unreadable: a save may make it, or fails on its own
    }
}

void BackupFile::write(const std::vector<ScoreEntry>& rows, std::size_t max_rows) const {
    replace_file(path_, backup_text(rows, max_rows));
}

std::string level_backup_file(const std::string& shipped_file, const std::string& level,
                              const std::string& shipped_level, GameMode mode) {
    std::string suffix;
    if (!level.empty() && level != shipped_level) suffix = "-" + level;
    if (mode != GameMode::Classic) suffix += "-" + std::string(mode_name(mode));
    if (suffix.empty()) return shipped_file;
    const std::filesystem::path file(shipped_file);
    return (file.parent_path() / (file.stem().string() + suffix + file.extension().string())).string();
}
