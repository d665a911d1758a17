/*
 * Looks for the program root in the environment, then in a pointer file beside the executable,
 * then in the path compiled in; the first answer wins.
 */
#include "platform/files/paths.h"

#include <fstream>
#include <string>

#include "platform/process/environment.h"

namespace fs = std::filesystem;

namespace {

// Linux links /proc/self/exe to the running binary. If that cannot be read, the empty path makes
// installed_program_root() find nothing.
fs::path executable_directory() {
    std::error_code error;
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : executable.parent_path();
}

}  // namespace

fs::path normal_directory(const fs::path& path) {
    fs::path normal = path.lexically_normal();
    // "/a/b/" ends in an empty filename, so its parent "/a/b" is taken; a bare root stays as it
    // is.
    if (!normal.has_filename() && normal != normal.root_path()) normal = normal.parent_path();
    return normal;
}

std::optional<fs::path> installed_program_root(const fs::path& executable_directory) {
    if (executable_directory.empty()) return std::nullopt;
    std::ifstream pointer(executable_directory / ROOT_POINTER_FILE);
    std::string way;
    if (!pointer || !std::getline(pointer, way) || way.empty()) return std::nullopt;
    // A relative way is joined to the folder, while an absolute one replaces it.
    return normal_directory(executable_directory / way);
}

// NOMNIK_ROOT points a run at a copy of the program root, so tests never write into the
// checkout.
fs::path program_root() {
    if (auto root = environment_variable("NOMNIK_ROOT")) return *root;
    if (auto installed = installed_program_root(executable_directory())) return *installed;
    return NOMNIK_PROGRAM_ROOT;
}
