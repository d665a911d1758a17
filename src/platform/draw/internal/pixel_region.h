#pragma once

#include "platform/internal.h"

// Internal to the platform: a set of pixels kept as pixman keeps them.
#include <pixman.h>

#include <cstddef>
#include <vector>

#include "platform/draw/internal/pixel_box.h"

// Any set of whole pixels, held as few non-overlapping boxes in bands (pixman's region).
// Adding overlapping boxes keeps exactly the pixels they cover, never their bounding box.
class PixelRegion {
public:
    PixelRegion();
    explicit PixelRegion(PixelBox box);
    // The union of `boxes`; empty ones are dropped.
    explicit PixelRegion(const std::vector<PixelBox>& boxes);
    ~PixelRegion();
    PixelRegion(const PixelRegion& other);
    PixelRegion& operator=(const PixelRegion& other);

    bool empty() const;
    // The box around every pixel; empty when the region is.
    PixelBox extents() const;
    std::size_t box_count() const;
    std::vector<PixelBox> boxes() const;
    bool overlaps(PixelBox box) const;
    bool contains(int x, int y) const;

    void add(const PixelRegion& other);
    // Keeps only the pixels inside `box`.
    void intersect(PixelBox box);
    void clear();
    // Past `limit` boxes, the region grows to its extents: cheaper to draw and send whole.
    void simplify(std::size_t limit);

    const pixman_region32_t* get() const { return &region_; }
    pixman_region32_t* get() { return &region_; }

private:
    pixman_region32_t region_;
};
