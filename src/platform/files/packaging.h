#pragma once

#include <filesystem>
#include <optional>
#include <string>

// Whether the program runs from a self-unpacking package, and where that package put its
// files. The package's launcher names the folder in UNPACK_DIR_VARIABLE and leaves
// UNPACKED_MARKER in it once the files are in place: a stray variable alone, or a folder
// that merely looks like an unpacked copy, never switches a run into packaged mode.
inline constexpr const char* UNPACK_DIR_VARIABLE = "NOMNIK_UNPACK_DIR";
inline constexpr const char* UNPACKED_MARKER = ".nomnik-unpacked";

// The unpack directory, absolute, for a run started by the package's launcher.
std::optional<std::filesystem::path> unpack_directory();

// The base directory of the run: the unpack directory when packaged, else the program root;
// absolute. The player's files (the score backup, settings) live there.
std::filesystem::path base_directory();

// The rule behind unpack_directory(), for a given value of the variable.
std::optional<std::filesystem::path> unpack_directory_announced(const std::optional<std::string>& announced);
