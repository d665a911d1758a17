/*
 * Answers whether an area may have been drawn on by flagging coarse cells in one row-by-row array.
 * Both mark() and untouched() turn their area into cells through span(), so they agree on rounding
 * and clipping.
 */
#include "platform/draw/internal/coverage_grid.h"

#include <algorithm>
#include <cmath>

CoverageGrid::CoverageGrid(int width, int height)
    : cols_((width + CELL - 1) / CELL), rows_((height + CELL - 1) / CELL), marked_(cols_ * rows_, 0) {}

void CoverageGrid::reset() { std::fill(marked_.begin(), marked_.end(), 0); }

// The cells an area overlaps, clipped to the surface; an area that only touches a cell's
// edge does not overlap it.
CoverageGrid::Span CoverageGrid::span(float left, float top, float right, float bottom) const {
    // Clipped before rounding, so far-off coordinates never overflow an int.
    left = std::max(left, 0.0f);
    top = std::max(top, 0.0f);
    right = std::min(right, static_cast<float>(cols_ * CELL));
    bottom = std::min(bottom, static_cast<float>(rows_ * CELL));
    // Written as negated comparisons so that a NaN edge also gives the empty span, which mark()
    // ignores and untouched() reports as untouched.
    if (!(right > left) || !(bottom > top)) return {0, -1, 0, -1};
    auto first = [](float from) { return static_cast<int>(std::floor(from / CELL)); };
    // The right edge is open: an area from 16 to 32 has first = 1 and last = 2 - 1 = 1, a single
    // cell.
    auto last = [](float to) { return static_cast<int>(std::ceil(to / CELL)) - 1; };
    return {first(left), last(right), first(top), last(bottom)};
}

void CoverageGrid::mark(float left, float top, float right, float bottom) {
    const Span cells = span(left, top, right, bottom);
    if (cells.empty()) return;
    for (int row = cells.first_row; row <= cells.last_row; ++row) {
        auto* line = &marked_[row * cols_];
        std::fill(line + cells.first_col, line + cells.last_col + 1, 1);
    }
}

bool CoverageGrid::untouched(float left, float top, float right, float bottom) const {
    const Span cells = span(left, top, right, bottom);
    for (int row = cells.first_row; row <= cells.last_row; ++row) {
        const auto* line = &marked_[row * cols_];
        if (std::any_of(line + cells.first_col, line + cells.last_col + 1, [](std::uint8_t cell) { return cell; }))
            return false;
    }
    return true;
}
