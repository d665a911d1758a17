#pragma once

#include <string>
#include <string_view>

#include "rules/field_grid.h"

// Adds the rows of a level's text to grid, in file order. Only the characters 0 and 1 make
// cells; everything else on a line is dropped. Throws std::runtime_error at the first line
// that is not UTF-8 or that makes the level larger than the game allows; the rows before it
// stay in grid.
void parse_field_text(std::string_view text, const std::string& filename, FieldGrid& grid);
