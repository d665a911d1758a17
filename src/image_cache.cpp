#include "image_cache.h"

#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

Image ImageCache::load(const fs::path& path) {
    std::error_code error;
    const fs::path resolved = fs::weakly_canonical(path, error);
    const std::uintmax_t size = error ? 0 : fs::file_size(resolved, error);
    const fs::file_time_type modified = error ? fs::file_time_type{} : fs::last_write_time(resolved, error);
    if (error) return Image::load(path.string());

    auto found = entries_.find(resolved);
    if (found == entries_.end() || found->second.size != size || found->second.modified != modified) {
        if (found == entries_.end() && entries_.size() >= CAPACITY) entries_.clear();
        Entry entry{size, modified, std::nullopt, {}};
        try {
            entry.image = Image::load(path.string());
        } catch (const std::runtime_error& failure) {
            entry.failure = failure.what();
        }
        found = entries_.insert_or_assign(resolved, std::move(entry)).first;
    }
    if (!found->second.image) throw std::runtime_error(found->second.failure);
    return *found->second.image;
}
