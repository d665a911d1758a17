// The level parser on any bytes the loader would accept: it may refuse them, but the grid
// it leaves always keeps the game's bounds and holds only cells.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "config/file_limits.h"
#include "logic/field.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > LEVEL_MAX_BYTES) return -1;  // refused by the loader before it parses
    FieldGrid grid;
    try {
        parse_field_text(std::string_view(reinterpret_cast<const char*>(data), size), "level", grid);
    } catch (const std::runtime_error&) {
    }
    if (grid.size() > LEVEL_MAX_ROWS) std::abort();
    for (const auto& row : grid) {
        if (row.empty() || row.size() > LEVEL_MAX_COLUMNS) std::abort();
        for (int cell : row) {
            if (cell != 0 && cell != 1) std::abort();
        }
    }
    return 0;
}
