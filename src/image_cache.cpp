/*
 * Remembers how each decode ended, image or failure, and repeats that outcome while the file's
 * stamp stays equal.
 */
#include "image_cache.h"

#include <stdexcept>
#include <utility>

namespace fs = std::filesystem;

Image ImageCache::load(const fs::path& path) {
    const auto stamp = file_stamp(path);
    // Without a stamp there is no key, so this outcome is not remembered.
    if (!stamp) return Image::load(path.string());

    const std::pair file{stamp->device, stamp->inode};
    auto found = entries_.find(file);
    if (found == entries_.end() || found->second.stamp != *stamp) {
        // Only a new file can grow the map; a changed one replaces its own entry.
        if (found == entries_.end() && entries_.size() >= CAPACITY) entries_.clear();
        Entry entry{*stamp, std::nullopt, {}};
        try {
            entry.image = Image::load(path.string());
        } catch (const std::runtime_error& failure) {
            entry.failure = failure.what();
        }
        found = entries_.insert_or_assign(file, std::move(entry)).first;
    }
    if (!found->second.image) throw std::runtime_error(found->second.failure);
    return *found->second.image;
}
