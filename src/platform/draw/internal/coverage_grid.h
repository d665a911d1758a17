#pragma once

#include "platform/internal.h"

#include <cstdint>
#include <vector>

// Which parts of a width × height surface something was drawn on since the last reset, in
// cells of CELL pixels. Marking and asking cost the number of cells an area spans, not the
// number of things drawn before it. An area is "untouched" only when none of its cells was
// marked, so the answer errs on the side of "touched", never the other way.
// Coordinates are pixels with y downward; areas are open on their right and bottom edges.
class CoverageGrid {
public:
    static constexpr int CELL = 16;

    CoverageGrid(int width, int height);

    void reset();
    void mark(float left, float top, float right, float bottom);
    bool untouched(float left, float top, float right, float bottom) const;

private:
    struct Span {
        int first_col, last_col, first_row, last_row;
        bool empty() const { return first_col > last_col || first_row > last_row; }
    };
    Span span(float left, float top, float right, float bottom) const;

    int cols_;
    int rows_;
    std::vector<std::uint8_t> marked_;
};
