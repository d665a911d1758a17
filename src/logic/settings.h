#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "logic/key_bindings.h"
#include "logic/levels.h"
#include "rules/game_mode.h"

// The player's choices kept between runs, in SETTINGS_FILE of the player's folder (the data
// folder of a packaged game, the program root of a development run). A new choice is one
// more member here and one more key in settings.cpp's reader and writer.
struct Settings {
    bool fullscreen = false;
    std::string level = DEFAULT_LEVEL;
    bool sound = true;
    int volume = 100;  // percent
    KeyBindings keys{};
    GameMode mode = GameMode::Classic;  // "mode": "classic" or "hunt"

    bool operator==(const Settings&) const = default;
};

inline constexpr const char* SETTINGS_FILE = "settings.json";
inline constexpr int VOLUME_STEP = 10;

// A JSON object; whatever is missing, of the wrong type or unreadable keeps its default, so
// a damaged file never keeps the game from starting. A file from before a choice existed
// simply lacks its key.
Settings parse_settings(std::string_view text);
std::string settings_text(const Settings& settings);

// The file's settings, or the defaults when there is none or it cannot be read (with a line
// on stderr for the latter).
Settings load_settings(const std::filesystem::path& path);
// False, with a line on stderr, when the file cannot be written: the game goes on.
bool save_settings(const std::filesystem::path& path, const Settings& settings);
