#include "logic/settings.h"

#include <nlohmann/json.hpp>

#include <iostream>
#include <stdexcept>

#include "config/file_limits.h"
#include "platform/files.h"

Settings parse_settings(std::string_view text) {
    Settings settings;
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object()) return settings;
    if (const auto fullscreen = json.find("fullscreen"); fullscreen != json.end() && fullscreen->is_boolean()) {
        settings.fullscreen = fullscreen->get<bool>();
    }
    if (const auto mode = json.find("mode"); mode != json.end() && mode->is_string()) {
        settings.mode = mode_of_name(mode->get<std::string>()).value_or(GameMode::Classic);
    }
    return settings;
}

std::string settings_text(const Settings& settings) {
    return nlohmann::json{{"fullscreen", settings.fullscreen}, {"mode", std::string(mode_name(settings.mode))}}.dump(2) +
           "\n";
}

Settings load_settings(const std::filesystem::path& path) {
    std::error_code error;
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
        replace_file(path, settings_text(settings));
        return true;
    } catch (const std::exception& failure) {
        std::cerr << "nomnik: cannot save the settings: " << failure.what() << '\n';
        return false;
    }
}
