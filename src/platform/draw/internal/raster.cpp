/*
 * Keeps an XRGB8888 picture in memory and composites recorded draws into it with pixman. Both
 * constructors end in wrap(), which lays an SDL surface and a pixman image over the same pixels,
 * so what pixman draws is what SDL then reads. paint() cuts the area to the picture, clears it,
 * and passes the draws in frame order through draw() to the filler for their kind, once per clip
 * box they touch. The fillers do no clipping themselves: the box they get must already lie inside
 * both the picture and the draw.
 */
#include "platform/draw/internal/raster.h"

#include <sys/mman.h>

#include <algorithm>
#include <new>
#include <span>
#include <stdexcept>

namespace {

pixman_box32_t pixman_box(PixelBox box) { return {box.left, box.top, box.right, box.bottom}; }

// a × b / 255, rounded, as pixman multiplies.
std::uint16_t times(unsigned a, unsigned b) {
    // 200 × 127 gives t = 25528, then (99 + 25528) >> 8 = 100, where the exact quotient is 99.6.
    const unsigned t = a * b + 0x80;
    return static_cast<std::uint16_t>(((t >> 8) + t) >> 8);
}

}  // namespace

// Anonymous pages start as zeros: a black picture before anything is painted.
Raster::Memory::Memory(std::size_t bytes) : bytes_(bytes) {
    data_ = mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // mmap reports failure as MAP_FAILED, not null. Throwing here also means the destructor never
    // runs on that value.
    if (data_ == MAP_FAILED) throw std::bad_alloc();
    madvise(data_, bytes_, MADV_HUGEPAGE);  // a hint; without it the pages are small
}

Raster::Memory::~Memory() { munmap(data_, bytes_); }

// At least one pixel is mapped, since mmap refuses a length of zero. The sides are widened before
// multiplying, so the byte count can't overflow an int.
Raster::Raster(int width, int height, float scale)
    : memory_(std::make_unique<Memory>(static_cast<std::size_t>(std::max(width, 1)) *
                                       static_cast<std::size_t>(std::max(height, 1)) * 4)),
      surface_(nullptr, SDL_FreeSurface),
      scale_(scale) {
    wrap(memory_->data(), width, height, width * 4);
}

Raster::Raster(SDL_Surface& target, PixelBox area, float scale) : surface_(nullptr, SDL_FreeSurface), scale_(scale) {
    if (target.format->format != SDL_PIXELFORMAT_XRGB8888) throw std::invalid_argument("not an XRGB8888 surface");
    // Cropped before the corner is computed, so the pointer and the size passed on agree.
    area = area.intersection({0, 0, target.w, target.h});
    auto* corner = static_cast<std::uint8_t*>(target.pixels) + static_cast<std::ptrdiff_t>(area.top) * target.pitch +
                   static_cast<std::ptrdiff_t>(area.left) * 4;
    // The pitch stays the target's, so each step down skips the pixels beside the area; the
    // raster's own (0, 0) is the area's corner.
    wrap(corner, area.right - area.left, area.bottom - area.top, target.pitch);
}

void Raster::wrap(void* pixels, int width, int height, int pitch) {
    surface_.reset(SDL_CreateRGBSurfaceWithFormatFrom(pixels, width, height, 32, pitch, SDL_PIXELFORMAT_XRGB8888));
    if (!surface_) throw std::runtime_error(SDL_GetError());
    image_.reset(pixman_image_create_bits(PIXMAN_x8r8g8b8, width, height, static_cast<std::uint32_t*>(pixels), pitch));
    if (!image_) throw std::runtime_error("no memory for the picture");
}

Color Raster::pixel(int x, int y) const {
    const auto* line = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(surface_->pixels) +
                                                              static_cast<std::ptrdiff_t>(y) * surface_->pitch);
    // 0x00FF8000 reads as red 255, green 128, blue 0. The top byte carries no alpha, hence the
    // constant 255.
    const std::uint32_t value = line[x];
    return {static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value), 255};
}

// Box by box, with no clip on the image: pixman would intersect every draw with a clip region
// of its own, and it draws each box of that intersection apart anyway.
void Raster::paint(const PixelRegion& area, const DrawList& frame) {
    PixelRegion clip(area);
    clip.intersect(bounds());
    if (clip.empty()) return;
    int count = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(clip.get(), &count);
    const pixman_color_t clear = opaque_pixman_color({0, 0, 0, 255});
    pixman_image_fill_boxes(PIXMAN_OP_SRC, image_.get(), &clear, count, boxes);
    // Only a quick rejection: a draw may fall in a gap between the boxes, so each part is tested
    // again below.
    const PixelBox inside = clip.extents();
    for (const DrawCommand& command : frame) {
        const PixelBox whole = command.pixels(scale_);
        if (whole.intersection(inside).empty()) continue;
        const DrawCommand shown = command.scaled(scale_);
        // The boxes of a region never overlap, so a translucent draw blends only once into each
        // pixel.
        for (const pixman_box32_t& box : std::span(boxes, static_cast<std::size_t>(count))) {
            const PixelBox part = whole.intersection({box.x1, box.y1, box.x2, box.y2});
            if (!part.empty()) draw(shown, part);
        }
    }
}

void Raster::draw(const DrawCommand& shown, PixelBox box) {
    switch (shown.kind) {
        case DrawCommand::Kind::Rect: fill_rect(shown, box); break;
        case DrawCommand::Kind::Disc: fill_disc(shown, box); break;
        case DrawCommand::Kind::Picture: draw_picture(shown, box); break;
    }
}

void Raster::fill_rect(const DrawCommand& rect, PixelBox box) {
    const Color c = rect.color;
    // pixman takes premultiplied 16-bit channels, and 255 × 257 = 65535. Red 200 at alpha 128
    // becomes 100, then 25700.
    const pixman_color_t color{static_cast<std::uint16_t>(times(c.r, c.a) * 257),
                               static_cast<std::uint16_t>(times(c.g, c.a) * 257),
                               static_cast<std::uint16_t>(times(c.b, c.a) * 257),
                               static_cast<std::uint16_t>(c.a * 257)};
    const pixman_box32_t target = pixman_box(box);
    pixman_image_fill_boxes(c.a == 255 ? PIXMAN_OP_SRC : PIXMAN_OP_OVER, image_.get(), &color, 1, &target);
}

// The colour, opaque, through a mask that carries both the disc's coverage and the colour's alpha.
void Raster::fill_disc(const DrawCommand& disc, PixelBox box) {
    const PixelBox whole = disc.pixels(1);
    pixman_image_t* mask = discs_.mask(disc);
    pixman_image_t* source = fills_.fill(disc.color);
    if (!source) return;
    // The mask starts at the disc's own corner: with the disc at 40 and the box at 50, reading
    // begins at mask column 10.
    pixman_image_composite32(PIXMAN_OP_OVER, source, mask, image_.get(), 0, 0, box.left - whole.left,
                             box.top - whole.top, box.left, box.top, box.right - box.left, box.bottom - box.top);
}

// A picture larger than the raster is made only where it shows.
void Raster::draw_picture(const DrawCommand& picture, PixelBox box) {
    // The image covers either the picture's whole pixel box or just `box`, so offsets into it
    // count from `placed`.
    const auto [source, placed] = pictures_.source(picture, box, bounds().area());
    if (!source) return;
    pixman_image_composite32(PIXMAN_OP_OVER, source, nullptr, image_.get(), box.left - placed.left,
                             box.top - placed.top, 0, 0, box.left, box.top, box.right - box.left,
                             box.bottom - box.top);
}
