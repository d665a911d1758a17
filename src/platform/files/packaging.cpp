/*
 * Decides whether the run is packaged and which folder it is based on. An announced folder counts
 * only if its path is absolute and it holds the marker as a regular file.
 */
#include "platform/files/packaging.h"

#include "platform/process/environment.h"
#include "platform/files/paths.h"

namespace fs = std::filesystem;

std::optional<fs::path> unpack_directory_announced(const std::optional<std::string>& announced) {
    if (!announced) return std::nullopt;
    const fs::path directory(*announced);
    // Relative paths would change meaning with the working directory, which the locator moves.
    if (!directory.is_absolute()) return std::nullopt;
    // With an error_code, a folder that cannot be examined counts as unmarked instead of throwing.
    std::error_code error;
    if (!fs::is_regular_file(directory / UNPACKED_MARKER, error)) return std::nullopt;
    return normal_directory(directory);
}

std::optional<fs::path> unpack_directory() {
    return unpack_directory_announced(environment_variable(UNPACK_DIR_VARIABLE));
}

fs::path base_directory() {
    const auto unpacked = unpack_directory();
    // program_root() may return a relative path from the environment, hence absolute().
    return normal_directory(fs::absolute(unpacked ? *unpacked : program_root()));
}
