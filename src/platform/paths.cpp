#include "platform/paths.h"

std::filesystem::path program_root() { return NOMNIK_PROGRAM_ROOT; }

std::optional<std::filesystem::path> unpack_directory() { return std::nullopt; }
