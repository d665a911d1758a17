#include "image_cache.h"

#include <system_error>

namespace fs = std::filesystem;

Image ImageCache::load(const fs::path& path) {
    std::error_code error;
    const fs::path resolved = fs::weakly_canonical(path, error);
    const std::uintmax_t size = error ? 0 : fs::file_size(resolved, error);
    const fs::file_time_type modified = error ? fs::file_time_type{} : fs::last_write_time(resolved, error);
    if (error) return Image::load(path.string());

    const auto found = entries_.find(resolved);
    if (found != entries_.end() && found->second.size == size && found->second.modified == modified) {
        return found->second.image;
    }
    Image image = Image::load(path.string());
    if (found == entries_.end() && entries_.size() >= CAPACITY) entries_.clear();
    entries_.insert_or_assign(resolved, Entry{size, modified, image});
    return image;
}
