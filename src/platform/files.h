#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Whole-file reads and writes. Failures throw std::runtime_error with a text like
// "[Errno 2] No such file or directory: 'logic/field'".

std::string read_file(const std::filesystem::path& path);

// Writes a temporary file in the same folder, flushes it to disk and renames it over
// path: readers see the old file or the new one, never a half-written one.
void replace_file(const std::filesystem::path& path, std::string_view contents);
