#include "platform/draw/internal/raster_sources.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace {

constexpr int DISC_SIZE = 128;  // the texels of the disc every circle is sampled from
constexpr std::size_t MAX_DISC_SHAPES = 256;
constexpr std::size_t MAX_PICTURES = 256;
constexpr std::size_t MAX_PICTURE_BYTES = 48u << 20;
constexpr std::size_t MAX_PLACINGS = 1024;
constexpr std::size_t MAX_SOLID_FILLS = 256;

// a × b / 255, rounded, as pixman multiplies.
unsigned times(unsigned a, unsigned b) {
    const unsigned t = a * b + 0x80;
    return ((t >> 8) + t) >> 8;
}

QuadShape shape_of(const DrawCommand& draw) {
    return {draw.right - draw.left, draw.bottom - draw.top, draw.left - std::floor(draw.left),
            draw.top - std::floor(draw.top)};
}

// A new image of the size of `box`; std::bad_alloc when pixman has no memory for it.
PixmanImage new_image(pixman_format_code_t format, PixelBox box) {
    PixmanImage image(pixman_image_create_bits(format, box.right - box.left, box.bottom - box.top, nullptr, 0));
    if (!image) throw std::bad_alloc();
    return image;
}

bool fits(pixman_image_t* image, PixelBox box) {
    return pixman_image_get_width(image) == box.right - box.left &&
           pixman_image_get_height(image) == box.bottom - box.top;
}

std::uint8_t* image_row(pixman_image_t* image, int row) {
    return reinterpret_cast<std::uint8_t*>(pixman_image_get_data(image)) +
           static_cast<std::ptrdiff_t>(row) * pixman_image_get_stride(image);
}

float disc_texel(int col, int row) {
    col = std::clamp(col, 0, DISC_SIZE - 1);
    row = std::clamp(row, 0, DISC_SIZE - 1);
    const float radius = DISC_SIZE / 2.0f;
    const float dx = col + 0.5f - radius, dy = row + 0.5f - radius;
    return dx * dx + dy * dy <= radius * radius ? 1.0f : 0.0f;
}

// The disc texture sampled bilinearly at (u, v), each from 0 to 1 across it.
float disc_sample(float u, float v) {
    const float x = u * DISC_SIZE - 0.5f, y = v * DISC_SIZE - 0.5f;
    const int col = static_cast<int>(std::floor(x)), row = static_cast<int>(std::floor(y));
    const float fx = x - col, fy = y - row;
    const float upper = disc_texel(col, row) * (1 - fx) + disc_texel(col + 1, row) * fx;
    const float lower = disc_texel(col, row + 1) * (1 - fx) + disc_texel(col + 1, row + 1) * fx;
    return upper * (1 - fy) + lower * fy;
}

// The source pixel at the centre of each target pixel from `first` on, nearest sampling.
std::vector<int> nearest_sources(int first, int count, float start, float length, int source_length) {
    std::vector<int> sources(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const float at = (first + i + 0.5f - start) / length * source_length;
        sources[static_cast<std::size_t>(i)] = std::clamp(static_cast<int>(std::floor(at)), 0, source_length - 1);
    }
    return sources;
}

PixmanImage make_disc_mask(const DrawCommand& disc) {
    const PixelBox box = disc.pixels(1);
    PixmanImage mask = new_image(PIXMAN_a8, box);
    const float width = disc.right - disc.left, height = disc.bottom - disc.top;
    for (int y = box.top; y < box.bottom; ++y) {
        std::uint8_t* line = image_row(mask.get(), y - box.top);
        for (int x = box.left; x < box.right; ++x) {
            const float sample = disc_sample((x + 0.5f - disc.left) / width, (y + 0.5f - disc.top) / height);
            line[x - box.left] = static_cast<std::uint8_t>(times(disc.color.a, std::lround(sample * 255)));
        }
    }
    return mask;
}

// For the pixels `box` of the picture of `draw`, the texel column and row each one shows.
PictureSampling sampling_of(const DrawCommand& draw, PixelBox box) {
    const SDL_Surface& source = *draw.picture;
    return {nearest_sources(box.left, box.right - box.left, draw.left, draw.right - draw.left, source.w),
            nearest_sources(box.top, box.bottom - box.top, draw.top, draw.bottom - draw.top, source.h)};
}

// A picture's texels premultiplied, with `alpha` folded in as for discs: pixman's a8r8g8b8.
std::vector<std::uint32_t> premultiplied(const SDL_Surface& source, unsigned alpha) {
    std::vector<std::uint32_t> texels(static_cast<std::size_t>(source.w) * static_cast<std::size_t>(source.h));
    for (int y = 0; y < source.h; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(source.pixels) + static_cast<std::ptrdiff_t>(y) * source.pitch;
        std::uint32_t* out = texels.data() + static_cast<std::ptrdiff_t>(y) * source.w;
        for (int x = 0; x < source.w; ++x) {
            const std::uint8_t* texel = row + static_cast<std::ptrdiff_t>(x) * 4;  // R, G, B, A
            const unsigned weight = times(texel[3], alpha);
            out[x] = (weight << 24) | (times(texel[0], weight) << 16) | (times(texel[1], weight) << 8) |
                     times(texel[2], weight);
        }
    }
    return texels;
}

// The picture whose premultiplied texels (`width` a row) `sampling` picks.
PixmanImage make_picture(const std::vector<std::uint32_t>& texels, int width, const PictureSampling& sampling) {
    const auto& [columns, rows] = sampling;
    PixmanImage image =
        new_image(PIXMAN_a8r8g8b8, {0, 0, static_cast<int>(columns.size()), static_cast<int>(rows.size())});
    for (std::size_t y = 0; y < rows.size(); ++y) {
        auto* line = reinterpret_cast<std::uint32_t*>(image_row(image.get(), static_cast<int>(y)));
        const std::uint32_t* row = texels.data() + static_cast<std::ptrdiff_t>(rows[y]) * width;
        for (std::size_t x = 0; x < columns.size(); ++x) line[x] = row[columns[x]];
    }
    return image;
}

// Whether `kept` still is `picture`: the same owner, not one made since at a freed one's address.
bool still_is(const std::weak_ptr<SDL_Surface>& kept, const std::shared_ptr<SDL_Surface>& picture) {
    return !kept.owner_before(picture) && !picture.owner_before(kept) && !kept.expired();
}

std::size_t image_bytes(pixman_image_t* image) {
    return static_cast<std::size_t>(pixman_image_get_stride(image)) *
           static_cast<std::size_t>(pixman_image_get_height(image));
}

}  // namespace

pixman_image_t* DiscMasks::mask(const DrawCommand& disc) {
    const Key key{shape_of(disc), disc.color.a};
    const PixelBox box = disc.pixels(1);
    auto found = masks_.find(key);
    if (found != masks_.end() && fits(found->second.get(), box)) return found->second.get();
    if (masks_.size() >= MAX_DISC_SHAPES) masks_.clear();
    PixmanImage& slot = masks_[key];
    slot = make_disc_mask(disc);
    return slot.get();
}

pixman_image_t* SolidFills::fill(Color color) {
    const std::uint32_t key = (std::uint32_t{color.r} << 16) | (std::uint32_t{color.g} << 8) | color.b;
    const auto found = fills_.find(key);
    if (found != fills_.end()) return found->second.get();
    if (fills_.size() >= MAX_SOLID_FILLS) fills_.clear();
    const pixman_color_t opaque = opaque_pixman_color(color);
    PixmanImage made(pixman_image_create_solid_fill(&opaque));
    if (!made) return nullptr;
    return fills_.emplace(key, std::move(made)).first->second.get();
}

PictureSources::Placed PictureSources::source(const DrawCommand& draw, PixelBox needed, long largest) {
    if (!draw.picture || draw.picture->w <= 0 || draw.picture->h <= 0) return {nullptr, {}};
    const PixelBox box = draw.pixels(1);
    if (box.area() > largest) {
        oversized_ = make_picture(texels_of(draw), draw.picture->w, sampling_of(draw, needed));
        return {oversized_.get(), needed};
    }
    // The quad's start lies within half a pixel of its first pixel's edge, so the difference
    // is exact, and with it each pixel's texel.
    const Placing placing{draw.picture.get(),
                          draw.color.a,
                          draw.left - static_cast<float>(box.left),
                          draw.top - static_cast<float>(box.top),
                          draw.right - draw.left,
                          draw.bottom - draw.top,
                          box.right - box.left,
                          box.bottom - box.top};
    const auto found = placed_.find(placing);
    if (found != placed_.end() && still_is(found->second->picture, draw.picture)) {
        return {found->second->image.get(), box};
    }
    Entry& entry = entry_of(draw, box);
    if (placed_.size() >= MAX_PLACINGS) placed_.clear();
    placed_[placing] = &entry;
    return {entry.image.get(), box};
}

// Keyed by the texels each pixel shows: a sprite that moves by less than a texel, or only
// by whole pixels, shows the same image again.
PictureSources::Entry& PictureSources::entry_of(const DrawCommand& draw, PixelBox box) {
    Key key{draw.picture.get(), draw.color.a, sampling_of(draw, box)};
    auto found = sources_.find(key);
    if (found != sources_.end()) {
        if (still_is(found->second.picture, draw.picture)) return found->second;
        bytes_ -= image_bytes(found->second.image.get());
        sources_.erase(found);
        placed_.clear();
    }
    if (sources_.size() >= MAX_PICTURES || bytes_ >= MAX_PICTURE_BYTES) forget_unused();
    PixmanImage image = make_picture(texels_of(draw), draw.picture->w, std::get<PictureSampling>(key));
    bytes_ += image_bytes(image.get());
    Entry& entry = sources_[std::move(key)];
    entry = {draw.picture, std::move(image)};
    return entry;
}

const std::vector<std::uint32_t>& PictureSources::texels_of(const DrawCommand& draw) {
    Texels& texels = texels_[{draw.picture.get(), draw.color.a}];
    if (!still_is(texels.picture, draw.picture)) texels = {draw.picture, premultiplied(*draw.picture, draw.color.a)};
    return texels.premultiplied;
}

// Pictures whose owners let them go first; when that is not enough, all of them.
void PictureSources::forget_unused() {
    placed_.clear();
    std::erase_if(texels_, [](const auto& entry) { return entry.second.picture.expired(); });
    for (auto it = sources_.begin(); it != sources_.end();) {
        if (it->second.picture.expired()) {
            bytes_ -= image_bytes(it->second.image.get());
            it = sources_.erase(it);
        } else {
            ++it;
        }
    }
    if (sources_.size() >= MAX_PICTURES || bytes_ >= MAX_PICTURE_BYTES) {
        sources_.clear();
        texels_.clear();
        bytes_ = 0;
    }
}
