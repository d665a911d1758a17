#pragma once

#include <string>
#include <string_view>

#include "logic/field_grid.h"

// Reads the maze from a level file. Never fails to its caller: problems are reported on
// standard output and give an empty or shortened grid.
class Field {
public:
    FieldGrid load_field(const std::string& filename = "logic/field") const;
};

// Adds the rows of a level's text to grid, in file order. Throws std::runtime_error at
// the first line that is not UTF-8 or that makes the level larger than the game allows;
// the rows before it stay in grid.
void parse_field_text(std::string_view text, const std::string& filename, FieldGrid& grid);
