/*
 * Finds a sound file, loads it at construction and plays it on request. The search tries the
 * unpack directory when there is one, the program's own sounds folder, the working directory's,
 * and last the bare name; a file that fails to load lets the search go on. The on/off flag is
 * shared by all Sound objects, and play reads it at each call.
 */
#include "sounds/logic/sound.h"

#include <filesystem>
#include <iostream>
#include <stdexcept>

#include "config/constants.h"
#include "platform/files/packaging.h"
#include "platform/files/paths.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view SOUNDS_PREFIX = "sounds/";

bool sound_on = true;

std::optional<AudioClip> try_load(const fs::path& path, std::string* error) {
    try {
        return AudioClip::load(path.string());
    } catch (const std::exception& failure) {
        if (error) *error = failure.what();
        return std::nullopt;
    }
}

bool path_exists(const fs::path& path) {
    // With an error code, exists reports a failed check as false instead of throwing.
    std::error_code ignored;
    return fs::exists(path, ignored);
}

}  // namespace

Sound::Sound(std::string name) : filename(std::move(name)) {
    // Names may come with or without the folder: "sounds/start_of_game.wav" becomes
    // "start_of_game.wav", since the search paths before the last add the folder themselves.
    if (filename.starts_with(SOUNDS_PREFIX)) filename.erase(0, SOUNDS_PREFIX.size());
    std::cout << "🔊 Звук: " << filename << "\n";

    const auto unpacked = unpack_directory();
    if (unpacked) std::cout << "   " << PACKAGED_MODE_NAME << " mode. Base: " << unpacked->string() << "\n";

    const fs::path sounds_dir = program_root() / "sounds";
    std::error_code no_cwd;
    const fs::path cwd_path = fs::current_path(no_cwd) / "sounds" / filename;
    std::string error;

    if (unpacked) {
        const fs::path path = *unpacked / "sounds" / filename;
        if (path_exists(path)) {
            std::cout << "   ✅ Нашел в " << PACKAGED_MODE_NAME << ": " << path.string() << "\n";
            // The assignment is the test: a loaded clip ends the search, an empty optional falls
            // through to the next place.
            if ((sound = try_load(path, &error))) return;
            std::cout << "   ❌ Ошибка загрузки: " << error << "\n";
        }
    }
    if (path_exists(sounds_dir)) {
        const fs::path path = sounds_dir / filename;
        if (path_exists(path)) {
            std::cout << "   ✅ Нашел в папке проекта: " << path.string() << "\n";
            if ((sound = try_load(path, &error))) return;
            std::cout << "   ❌ Ошибка: " << error << "\n";
        }
    }
    if (path_exists(cwd_path)) {
        std::cout << "   ✅ Нашел в CWD: " << cwd_path.string() << "\n";
        if ((sound = try_load(cwd_path, nullptr))) return;
    }
    if (path_exists(filename)) {
        std::cout << "   ✅ Нашел как есть: " << filename << "\n";
        if ((sound = try_load(filename, nullptr))) return;
    }
    std::cout << "   ⚠️ Файл не найден: " << filename << "\n";
    std::cout << "     Искал в: " << sounds_dir.string() << ", " << cwd_path.string() << "\n";
}

void Sound::set_output(bool on, int volume_percent) {
    // Volume 0 counts as off: set_output(true, 0) makes output_on return false.
    sound_on = on && volume_percent > 0;
    AudioClip::set_volume(volume_percent);
}

bool Sound::output_on() { return sound_on; }

void Sound::play() const {
    if (!sound || !sound_on) return;
    try {
        sound->play();
    } catch (...) {
        // A playback that cannot start is not worth more than silence.
    }
}
