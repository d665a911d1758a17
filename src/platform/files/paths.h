#pragma once

#include <filesystem>
#include <optional>

// The file an installed program keeps beside its executable: one line, the way from the
// executable's folder to its program root, so the installed tree may be moved anywhere.
inline constexpr const char* ROOT_POINTER_FILE = "nomnik.root";

// The program root, holding images/, sounds/, config/ and logic/: NOMNIK_ROOT when set, else
// the one the installed program's ROOT_POINTER_FILE names, else the src/ folder of the
// checkout the binary was built from.
std::filesystem::path program_root();

// The path lexically normalised and without a trailing separator ("/a/b/./" -> "/a/b").
std::filesystem::path normal_directory(const std::filesystem::path& path);

// The program root named by ROOT_POINTER_FILE in that folder; nothing when there is none.
std::optional<std::filesystem::path> installed_program_root(const std::filesystem::path& executable_directory);
