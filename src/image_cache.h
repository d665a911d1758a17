#pragma once

#include <cstdint>
#include <filesystem>
#include <map>

#include "platform/image.h"

// Decoded images by file. A file whose resolved path, size and modification time are those
// of an earlier decode gives the same image again (and so an unchanged frame); any change
// decodes it anew. Failures are not kept: a broken file is tried again every time.
class ImageCache {
public:
    // Throws what the decoder throws.
    Image load(const std::filesystem::path& path);

    std::size_t size() const { return entries_.size(); }

    // More distinct files than this and the cache starts over: the game has eight.
    static constexpr std::size_t CAPACITY = 64;

private:
    struct Entry {
        std::uintmax_t size;
        std::filesystem::file_time_type modified;
        Image image;
    };
    std::map<std::filesystem::path, Entry> entries_;
};
