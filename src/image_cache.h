#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "platform/files/files.h"
#include "platform/media/image.h"

// Decoded images by file. A file (whichever path leads to it) whose size and modification
// time are those of an earlier decode gives the same result again, the same image (and so an
// unchanged frame) or the same failure; any change decodes it anew.
class ImageCache {
public:
    // Throws std::runtime_error with the decoder's message.
    Image load(const std::filesystem::path& path);

    std::size_t size() const { return entries_.size(); }

    // More distinct files than this and the cache starts over: the game has eight.
    static constexpr std::size_t CAPACITY = 64;

private:
    struct Entry {
        FileStamp stamp;
        std::optional<Image> image;  // none: the decoder's failure
        std::string failure;
    };
    std::map<std::pair<std::uint64_t, std::uint64_t>, Entry> entries_;  // by device and inode
};
