/*
 * Turns the player's choices into JSON text and back, and keeps that text in a file. Loading
 * starts from a default Settings and overwrites one member at a time, each only after its own
 * check, so a bad value leaves the other choices alone. The reader and the writer share one table
 * of direction names. Failures while reading or writing the file end here as a line on stderr and
 * a usable result.
 */
#include "logic/settings.h"

#include <nlohmann/json.hpp>

#include <iostream>
#include <stdexcept>

#include "config/file_limits.h"
#include "platform/files/files.h"

namespace {

using nlohmann::json;

constexpr std::pair<const char*, Steer> DIRECTIONS[] = {
    {"up", Steer::Up}, {"down", Steer::Down}, {"left", Steer::Left}, {"right", Steer::Right}};

// Null when the key is absent or fails the test, so a caller's get() never meets a wrong type and
// throws. The pointer leads into the object and lasts only as long as it does.
template <typename Test>
const json* member(const json& object, const char* name, Test is_type) {
    const auto found = object.find(name);
    return found != object.end() && is_type(*found) ? &*found : nullptr;
}

KeyBindings parse_keys(const json& keys) {
    KeyBindings bindings;
    for (const auto& [name, direction] : DIRECTIONS) {
        const json* key = member(keys, name, [](const json& j) { return j.is_string(); });
        if (!key) continue;
        // A name that is no bindable key is skipped, and the other directions are still read.
        if (const auto bound = bindable_key_named(key->get<std::string>())) bindings.bind(direction, *bound);
    }
    return bindings;
}

}  // namespace

Settings parse_settings(std::string_view text) {
    Settings settings;
    // With false as the third argument a syntax error throws nothing: it gives a discarded value,
    // which is not an object, so the defaults are returned.
    const auto parsed = json::parse(text, nullptr, false);
    if (!parsed.is_object()) return settings;
    const auto is_bool = [](const json& j) { return j.is_boolean(); };
    if (const json* fullscreen = member(parsed, "fullscreen", is_bool)) settings.fullscreen = fullscreen->get<bool>();
    if (const json* level = member(parsed, "level", [](const json& j) { return j.is_string(); })) {
        if (is_level_name(level->get<std::string>())) settings.level = level->get<std::string>();
    }
    if (const json* sound = member(parsed, "sound", is_bool)) settings.sound = sound->get<bool>();
    // Only whole numbers pass; 50.0 is refused. The range is tested as long long, before
    // narrowing: 4294967346 could otherwise turn into 50 as an int.
    if (const json* volume = member(parsed, "volume", [](const json& j) { return j.is_number_integer(); })) {
        if (const auto percent = volume->get<long long>(); percent >= 0 && percent <= 100) {
            settings.volume = static_cast<int>(percent);
        }
    }
    if (const json* keys = member(parsed, "keys", [](const json& j) { return j.is_object(); })) {
        settings.keys = parse_keys(*keys);
    }
    if (const json* mode = member(parsed, "mode", [](const json& j) { return j.is_string(); })) {
        settings.mode = mode_of_name(mode->get<std::string>()).value_or(GameMode::Classic);
    }
    return settings;
}

std::string settings_text(const Settings& settings) {
    json keys = json::object();
    for (const auto& [name, direction] : DIRECTIONS) keys[name] = key_name(settings.keys.of(direction));
    return json{{"fullscreen", settings.fullscreen},
                {"level", settings.level},
                {"sound", settings.sound},
                {"volume", settings.volume},
                {"keys", keys},
                {"mode", std::string(mode_name(settings.mode))}}
               .dump(2) +
           "\n";
}

Settings load_settings(const std::filesystem::path& path) {
    std::error_code error;
    // symlink_status does not follow a link, so a dangling one goes on to read_file instead of
    // passing for a missing file.
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, error))) return {};
    try {
        return parse_settings(read_file(path, SETTINGS_MAX_BYTES));
    } catch (const std::exception& failure) {
        std::cerr << "nomnik: the settings stay at their defaults: " << failure.what() << '\n';
        return {};
    }
}

bool save_settings(const std::filesystem::path& path, const Settings& settings) {
    try {
        // The text is built inside the try as well, because dump() throws on invalid UTF-8.
        replace_file(path, settings_text(settings));
        return true;
    } catch (const std::exception& failure) {
        std::cerr << "nomnik: cannot save the settings: " << failure.what() << '\n';
        return false;
    }
}
