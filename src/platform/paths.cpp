#include "platform/paths.h"

#include <cstdlib>

// NOMNIK_ROOT points a run at a copy of the program root, so tests never write into the
// checkout.
std::filesystem::path program_root() {
    if (const char* root = std::getenv("NOMNIK_ROOT"); root && *root) return root;
    return NOMNIK_PROGRAM_ROOT;
}

std::optional<std::filesystem::path> unpack_directory() { return std::nullopt; }
