/*
 * Keeps a randomly named folder for file access by relative path, and remembers the working
 * directory that enter() replaced.
 */
#include "temp_dir.h"

#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::random_device entropy;
    path_ = fs::temp_directory_path() / ("nomnik-test-" + std::to_string(entropy()) + std::to_string(entropy()));
    fs::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ignored;
    // Leaves the folder before removing it. Errors are ignored, since a destructor must not throw.
    if (!previous_cwd_.empty()) fs::current_path(previous_cwd_, ignored);
    // A test may have taken away the folder's permissions, which would block the removal.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
}

void TempDir::enter() {
    // Only the first call records it, so a repeated enter() still leads back to the original
    // directory.
    if (previous_cwd_.empty()) previous_cwd_ = fs::current_path();
    fs::current_path(path_);
}

void TempDir::write(const std::string& relative, const std::string& contents) const {
    const fs::path file = path_ / relative;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << contents;
}

std::string TempDir::read(const std::string& relative) const {
    std::ifstream file(path_ / relative, std::ios::binary);
    std::ostringstream contents;
    // A missing file reads as an empty string.
    contents << file.rdbuf();
    return contents.str();
}
