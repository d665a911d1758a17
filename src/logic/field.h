#pragma once

#include <string>

#include "rules/field_grid.h"
#include "rules/level_text.h"

// Reads the maze from a level file. Never fails to its caller: problems are reported on
// standard output and give an empty or shortened grid.
class Field {
public:
    FieldGrid load_field(const std::string& filename = "logic/field") const;
    // The same grid without console lines, for a look at the level the next game will read;
    // empty when it cannot be read.
    FieldGrid peek_field(const std::string& filename = "logic/field") const;
};
