/*
 * Wraps a pixman region so that it is initialised, copied and released with its C++ object, and
 * converts between pixman's boxes and PixelBox at the border. Operations that may allocate go
 * through check(), which turns pixman's failure result into an exception.
 */
#include "platform/draw/internal/pixel_region.h"

#include <algorithm>
#include <new>

namespace {

pixman_box32_t pixman_box(PixelBox box) { return {box.left, box.top, box.right, box.bottom}; }
PixelBox pixel_box(const pixman_box32_t& box) { return {box.x1, box.y1, box.x2, box.y2}; }

// pixman reports a failed allocation by leaving the region broken and returning false.
void check(pixman_bool_t done) {
    if (!done) throw std::bad_alloc();
}

}  // namespace

PixelRegion::PixelRegion() { pixman_region32_init(&region_); }

PixelRegion::PixelRegion(PixelBox box) {
    if (box.empty()) {
        pixman_region32_init(&region_);
    } else {
        pixman_region32_init_rect(&region_, box.left, box.top, static_cast<unsigned>(box.right - box.left),
                                  static_cast<unsigned>(box.bottom - box.top));
    }
}

PixelRegion::PixelRegion(const std::vector<PixelBox>& boxes) {
    std::vector<pixman_box32_t> kept;
    kept.reserve(boxes.size());
    for (const PixelBox& box : boxes) {
        // Dropped here so that only boxes with a positive width and height reach pixman.
        if (!box.empty()) kept.push_back(pixman_box(box));
    }
    check(pixman_region32_init_rects(&region_, kept.data(), static_cast<int>(kept.size())));
}

PixelRegion::~PixelRegion() { pixman_region32_fini(&region_); }

PixelRegion::PixelRegion(const PixelRegion& other) {
    // The copy writes into an existing region and releases what it held, so the destination must
    // be a valid empty one first.
    pixman_region32_init(&region_);
    check(pixman_region32_copy(&region_, &other.region_));
}

PixelRegion& PixelRegion::operator=(const PixelRegion& other) {
    if (this != &other) check(pixman_region32_copy(&region_, &other.region_));
    return *this;
}

bool PixelRegion::empty() const { return !pixman_region32_not_empty(&region_); }

PixelBox PixelRegion::extents() const {
    if (empty()) return {};
    return pixel_box(*pixman_region32_extents(&region_));
}

std::size_t PixelRegion::box_count() const {
    return static_cast<std::size_t>(pixman_region32_n_rects(&region_));
}

std::vector<PixelBox> PixelRegion::boxes() const {
    int count = 0;
    // The array belongs to the region, so the boxes are copied out and stay valid when it changes.
    const pixman_box32_t* rects = pixman_region32_rectangles(&region_, &count);
    std::vector<PixelBox> result;
    result.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) result.push_back(pixel_box(rects[i]));
    return result;
}

bool PixelRegion::overlaps(PixelBox box) const {
    if (box.empty()) return false;
    pixman_box32_t probe = pixman_box(box);
    // pixman answers out, in or partly in; both of the latter mean that some pixel is shared.
    return pixman_region32_contains_rectangle(&region_, &probe) != PIXMAN_REGION_OUT;
}

bool PixelRegion::contains(int x, int y) const {
    return pixman_region32_contains_point(&region_, x, y, nullptr);
}

// pixman allows the destination to be one of the sources, so the union is made in place.
void PixelRegion::add(const PixelRegion& other) { check(pixman_region32_union(&region_, &region_, &other.region_)); }

void PixelRegion::intersect(PixelBox box) {
    check(pixman_region32_intersect_rect(&region_, &region_, box.left, box.top,
                                         static_cast<unsigned>(std::max(box.right - box.left, 0)),
                                         static_cast<unsigned>(std::max(box.bottom - box.top, 0))));
}

void PixelRegion::clear() { pixman_region32_clear(&region_); }

void PixelRegion::simplify(std::size_t limit) {
    if (box_count() <= limit) return;
    // Copied first because the reset overwrites the region that the extents pointer points into.
    // With a limit of 48, 48 boxes stay as they are and 49 become one, which also covers the
    // pixels between them.
    pixman_box32_t all = *pixman_region32_extents(&region_);
    pixman_region32_reset(&region_, &all);
}
