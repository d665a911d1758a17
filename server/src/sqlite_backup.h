#pragma once

#include <filesystem>

// Copies a SQLite database into `to` with SQLite's online backup: one consistent snapshot, rows
// still in the WAL included, while a service keeps writing. The copy is a single file (rollback
// journal), written beside `to` and renamed into place once synced, so `to` is never partial.
// Throws std::runtime_error saying why.
void backup_sqlite(const std::filesystem::path& from, const std::filesystem::path& to);
