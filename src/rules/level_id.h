#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "rules/field_grid.h"

// FNV-1a over the bytes: stable across builds, runs and machines, which std::hash is not.
std::uint64_t fnv1a_64(std::string_view bytes);

// The value as 16 lowercase hex digits.
std::string hex_digits_16(std::uint64_t value);

// A level's id: the 16 hex digits of FNV-1a over its rows as a replay writes them. The game,
// the service and the browser name a level's board by it.
std::string level_id(const FieldGrid& level);
