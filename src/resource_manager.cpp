/*
 * Turns picture names into decoded images, falling back on a solid-colour placeholder when no
 * candidate can be read. The first call to get_resource_manager builds a shared manager, whose
 * constructor settles the base folder, moves the working directory there and prints a survey of
 * the folders under it. Loading then goes from the cheap, likely places to a walk through the
 * whole base folder, and reports each attempt on standard output.
 */
#include "resource_manager.h"

#include <iostream>
#include <memory>
#include <stdexcept>
#include <vector>

#include "config/constants.h"
#include "platform/files/packaging.h"
#include "platform/files/paths.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* SURVEYED_FOLDERS[] = {"images", "sounds", "config"};
constexpr std::size_t SURVEY_NAMES_SHOWN = 3;

// Empty until get_resource_manager first runs, so the working directory changes at that call and
// not at program start.
std::unique_ptr<ResourceManager> manager;

// A path that cannot be queried counts as absent; the error_code overload keeps that from
// throwing.
bool path_exists(const fs::path& path) {
    std::error_code ignored;
    return fs::exists(path, ignored);
}

void survey_folder(const fs::path& base, const std::string& folder) {
    const fs::path path = base / folder;
    if (!path_exists(path)) {
        std::cout << "  ✗ " << folder << ": NOT FOUND\n";
        return;
    }
    std::error_code error;
    std::vector<std::string> names;
    // A failed step also ends the loop, so the check after it tells a broken listing from a
    // complete one.
    for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
        names.push_back(it->path().filename().string());
    }
    if (error) {
        std::cout << "  ✗ " << folder << ": cannot be listed (" << error.message() << ")\n";
        return;
    }
    std::cout << "  ✓ " << folder << ": " << names.size() << " files, first: [";
    for (std::size_t i = 0; i < names.size() && i < SURVEY_NAMES_SHOWN; ++i) {
        std::cout << (i ? ", " : "") << "'" << names[i] << "'";
    }
    std::cout << "]\n";
}

// Prints the Loading line, then either the image or the Error line.
std::optional<Image> try_decode(ImageCache& decoded, const fs::path& path, const char* loading_line) {
    std::cout << loading_line << path.string() << "\n";
    try {
        // A decoding failure becomes an empty result, which lets load_image go on to its next
        // candidate.
        return decoded.load(path);
    } catch (const std::exception& failure) {
        std::cout << "   Error loading " << path.string() << ": " << failure.what() << "\n";
        return std::nullopt;
    }
}

// A directory's own entries first, then its subfolders in listing order; links to
// directories are not entered and unreadable directories are skipped.
std::optional<fs::path> walk_for(const fs::path& directory, const std::string& filename) {
    std::error_code error;
    std::vector<fs::path> subfolders;
    bool found = false;
    for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
        // Kept apart from the listing's own error, so one entry that cannot be classified does not
        // end the loop.
        std::error_code kind_error;
        if (it->is_directory(kind_error)) {
            if (!it->is_symlink(kind_error)) subfolders.push_back(it->path());
        } else if (it->path().filename().string() == filename) {
            found = true;
        }
    }
    if (found) return directory / filename;
    for (const fs::path& subfolder : subfolders) {
        if (auto match = walk_for(subfolder, filename)) return match;
    }
    return std::nullopt;
}

}  // namespace

ResourceManager::ResourceManager() {
    const auto unpacked = unpack_directory();
    // Made absolute before the working directory changes, since a relative root would mean another
    // place afterwards.
    base_path = normal_directory(fs::absolute(unpacked ? *unpacked : program_root()));
    std::cout << "🔧 " << (unpacked ? PACKAGED_MODE_NAME : "Development") << " mode. Base path: " << base_path.string()
              << "\n";

    std::error_code error;
    fs::current_path(base_path, error);
    if (error) {
        std::cout << "⚠️ Could not change CWD to: " << base_path.string() << ": " << error.message() << "\n";
    } else {
        std::cout << "📁 Changed CWD to: " << base_path.string() << "\n";
    }

    std::cout << "📂 Checking folders:\n";
    for (const char* folder : SURVEYED_FOLDERS) survey_folder(base_path, folder);
}

Image ResourceManager::load_image(const std::string& filename) const {
    const fs::path requested(filename);
    // An existing absolute path is tried alone: if it will not decode, the placeholder follows
    // without a search.
    if (requested.is_absolute() && path_exists(requested)) {
        if (auto image = try_decode(decoded_, requested, "🖼️ Loading absolute: ")) return *image;
    } else {
        const auto load = [this](const fs::path& candidate) -> std::optional<Image> {
            if (!path_exists(candidate)) return std::nullopt;
            return try_decode(decoded_, candidate, "🖼️ Loading: ");
        };
        // With base /app, "a.png" is tried as a.png, images/a.png and /app/images/a.png. The first
        // two depend on the working directory; the third still works if changing it failed.
        for (const fs::path& candidate : {requested, fs::path("images") / filename, base_path / "images" / filename}) {
            if (auto image = load(candidate)) return *image;
        }
        // The walk through the whole base folder only when the usual places fail: a direction
        // key loads its picture, and the folder may be a build tree of thousands of files.
        if (const auto found = find_file(filename)) {
            // Only the walk's first match is tried, even if a file of the same name lies deeper.
            if (auto image = load(*found)) return *image;
        }
    }
    std::cout << "⚠️ Creating placeholder for: " << filename << "\n";
    return create_placeholder(PLACEHOLDER_SIZE, PLACEHOLDER_SIZE);
}

// The name is compared with single directory entries, so a request with a folder in it, such as
// "icons/a.png", finds nothing here.
std::optional<fs::path> ResourceManager::find_file(const std::string& filename) const {
    return walk_for(base_path, filename);
}

Image ResourceManager::create_placeholder(int width, int height) {
    return Image::solid(width, height, PLACEHOLDER_COLOR);
}

ResourceManager& get_resource_manager() {
    if (!manager) manager = std::make_unique<ResourceManager>();
    return *manager;
}

Image load_image(const std::string& filename) { return get_resource_manager().load_image(filename); }
