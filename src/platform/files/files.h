#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Whole-file reads and writes. Failures throw std::runtime_error with a text like
// "[Errno 2] No such file or directory: 'logic/field'".

// Reads a regular file of at most max_bytes. A FIFO, socket, device or folder is refused
// at once, never waited on; so is a bigger file, before it is read.
std::string read_file(const std::filesystem::path& path, std::size_t max_bytes);

// Writes a temporary file in the same folder, flushes it to disk and renames it over
// path: readers see the old file or the new one, never a half-written one. When path is
// a symbolic link, the file it leads to is replaced the same way and the link stays. Only a
// regular file (or none yet) is replaced: a FIFO, device or folder stays and is an error.
void replace_file(const std::filesystem::path& path, std::string_view contents);

// The file a path leads to, whichever path it is, and when and how large it was made: one
// stat(2) of the path, links followed.
struct FileStamp {
    std::uint64_t device;
    std::uint64_t inode;
    std::uint64_t size;
    std::int64_t modified_ns;
    auto operator<=>(const FileStamp&) const = default;
};
// None for a path that leads to no file.
std::optional<FileStamp> file_stamp(const std::filesystem::path& path);
