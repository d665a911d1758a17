#pragma once

#include <filesystem>
#include <optional>

// The program root: the src/ folder of the checkout the binary was built from, holding
// images/, sounds/, config/ and logic/.
std::filesystem::path program_root();

// Where a self-unpacking package unpacked its files; empty when running from a checkout.
std::optional<std::filesystem::path> unpack_directory();
