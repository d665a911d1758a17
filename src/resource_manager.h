#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "image_cache.h"
#include "config/color.h"
#include "platform/media/image.h"

// Finds the game's images by bare file name below the base directory. The one instance is
// made by the first load_image of the run, and making it turns the base directory into the
// working directory: every later relative path (levels, backups, clips) resolves there.
class ResourceManager {
public:
    ResourceManager();

    // Never fails: an image found nowhere, or never decoded, becomes the placeholder.
    Image load_image(const std::string& filename) const;
    // The first file of that exact name in a top-down walk of the base directory.
    std::optional<std::filesystem::path> find_file(const std::string& filename) const;
    static Image create_placeholder(int width, int height);

    static constexpr Color PLACEHOLDER_COLOR{255, 100, 100, 255};
    static constexpr int PLACEHOLDER_SIZE = 32;

    std::filesystem::path base_path;

private:
    // Every request still searches and prints its lines; only the decode of an unchanged
    // file is skipped.
    mutable ImageCache decoded_;
};

// The process-wide locator, made on first use.
ResourceManager& get_resource_manager();

Image load_image(const std::string& filename);
