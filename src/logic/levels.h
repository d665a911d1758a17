#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The shipped level, logic/field, is the first and the default; the others are the files of
// LEVELS_FOLDER in the base directory, each named by its number and a short name.
inline constexpr const char* DEFAULT_LEVEL = "01-classic";
inline constexpr const char* DEFAULT_LEVEL_FILE = "logic/field";
inline constexpr const char* LEVELS_FOLDER = "levels";
// As many as the settings screen has room for.
inline constexpr std::size_t MAX_LEVELS = 12;

struct LevelEntry {
    std::string name;
    std::filesystem::path file;
};

// Digits, lower-case letters and hyphens, at most 40 of them: a name never leads out of the
// levels folder.
bool is_level_name(std::string_view name);

// The default first, then the regular files of base/levels with level names, by name.
std::vector<LevelEntry> list_levels(const std::filesystem::path& base);

// The file a game reads for the named level: DEFAULT_LEVEL_FILE, relative as it always was, for
// the default and for a name with no file under base.
std::string level_file(const std::string& name, const std::filesystem::path& base);

// "spiral" for "02-spiral".
std::string level_caption(std::string_view name);
