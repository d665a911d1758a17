/*
 * Integer box arithmetic in which emptiness is judged from the edges alone, so results need no
 * normalising.
 */
#pragma once

#include "platform/internal.h"

#include <algorithm>

// A box of whole pixels, y downward, open on its right and bottom edges.
struct PixelBox {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool empty() const { return right <= left || bottom <= top; }
    long area() const { return empty() ? 0 : static_cast<long>(right - left) * (bottom - top); }
    bool overlaps(const PixelBox& other) const {
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
    // Boxes that don't meet give crossed edges, such as left 8 and right 5, which empty() reports
    // as empty.
    PixelBox intersection(const PixelBox& other) const {
        return {std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                std::min(bottom, other.bottom)};
    }
    // An empty box still counts by its edges: a default box united with {5, 5, 9, 9} gives {0, 0,
    // 9, 9}.
    PixelBox united(const PixelBox& other) const {
        return {std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
                std::max(bottom, other.bottom)};
    }
    friend bool operator==(const PixelBox&, const PixelBox&) = default;
};
