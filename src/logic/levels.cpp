/*
 * Lists the levels under a base directory and maps level names to files and captions. Names pass
 * is_level_name() before they become part of a returned path, and file system errors go into error
 * codes, so a missing folder leaves just the default level.
 */
#include "logic/levels.h"

#include <algorithm>

namespace fs = std::filesystem;

bool is_level_name(std::string_view name) {
    if (name.empty() || name.size() > 40) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '-';
    });
}

std::vector<LevelEntry> list_levels(const fs::path& base) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(base / LEVELS_FOLDER, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name != DEFAULT_LEVEL && is_level_name(name) && it->is_regular_file(error)) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    std::vector<LevelEntry> levels{{DEFAULT_LEVEL, base / DEFAULT_LEVEL_FILE}};
    for (const std::string& name : names) {
        // The default counts too, so at most 11 files join it. Directory order is unspecified;
        // sorting first means the files left out are the last by name.
        if (levels.size() == MAX_LEVELS) break;
        levels.push_back({name, base / LEVELS_FOLDER / name});
    }
    return levels;
}

std::string level_file(const std::string& name, const fs::path& base) {
    if (name == DEFAULT_LEVEL || !is_level_name(name)) return DEFAULT_LEVEL_FILE;
    const fs::path file = base / LEVELS_FOLDER / name;
    std::error_code error;
    return fs::is_regular_file(file, error) ? file.string() : DEFAULT_LEVEL_FILE;
}

std::string level_caption(std::string_view name) {
    // Only the first hyphen splits: "02-big-spiral" gives "big-spiral", and a name without one is
    // returned whole.
    const auto dash = name.find('-');
    return std::string(dash == std::string_view::npos ? name : name.substr(dash + 1));
}
