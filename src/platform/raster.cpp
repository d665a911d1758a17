/*
 * Draws rectangles, discs and pictures into an SDL surface on the CPU. draw() clips a command's
 * pixel box, scales the command to target pixels and passes both to one of three fill functions,
 * which write XRGB words row by row. Those functions do no bounds checks of their own and rely on
 * the clipped box. Discs take their soft edges from a cache of coverage tables, pictures look up
 * their source pixels through a table of columns and one of rows, and translucent pixels are mixed
 * with one weight scale from 0 to FULL.
 */
#include "platform/raster.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

constexpr int DISC_SIZE = 128;  // the texels of the disc every circle is sampled from
constexpr std::size_t MAX_DISC_SHAPES = 256;
constexpr unsigned FULL = 255 * 255;  // alpha products run from 0 to FULL

std::uint32_t xrgb(unsigned r, unsigned g, unsigned b) { return (r << 16) | (g << 8) | b; }

// `weight` of FULL takes the source channel; rounded like an 8-bit GPU target.
unsigned mix(unsigned source, unsigned destination, unsigned weight) {
    // Adding half of FULL makes the division round: 201 over 100 at weight 128 * 255 is about
    // 150.7 and gives 151, where plain truncation would give 150.
    return (source * weight + destination * (FULL - weight) + FULL / 2) / FULL;
}

std::uint32_t blend(std::uint32_t destination, unsigned r, unsigned g, unsigned b, unsigned weight) {
    return xrgb(mix(r, (destination >> 16) & 0xff, weight), mix(g, (destination >> 8) & 0xff, weight),
                mix(b, destination & 0xff, weight));
}

float disc_texel(int col, int row) {
    // Bilinear sampling asks for texels one step outside the disc at its borders; they repeat the
    // border texel.
    col = std::clamp(col, 0, DISC_SIZE - 1);
    row = std::clamp(row, 0, DISC_SIZE - 1);
    const float radius = DISC_SIZE / 2.0f;
    const float dx = col + 0.5f - radius, dy = row + 0.5f - radius;
    // Texels are fully in or out; the soft edge comes from disc_sample() averaging four of them.
    return dx * dx + dy * dy <= radius * radius ? 1.0f : 0.0f;
}

// The disc texture sampled bilinearly at (u, v), each from 0 to 1 across it.
float disc_sample(float u, float v) {
    // Texel centres lie at half positions, hence the 0.5: u = 0.5 gives x = 63.5, an even mix of
    // columns 63 and 64.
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
        // A 4-pixel source drawn 8 pixels wide from 10 gives target pixel 13 the position 3.5 / 8
        // * 4 = 1.75, so source pixel 1. Counting from the unclipped start makes a partial redraw
        // pick the same pixels as a full one.
        const float at = (first + i + 0.5f - start) / length * source_length;
        sources[static_cast<std::size_t>(i)] = std::clamp(static_cast<int>(std::floor(at)), 0, source_length - 1);
    }
    return sources;
}

}  // namespace

Raster::Raster(int width, int height, float scale)
    : surface_(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_XRGB8888), SDL_FreeSurface),
      scale_(scale) {
    if (!surface_) throw std::runtime_error(SDL_GetError());
    clear(bounds());
}

std::uint32_t* Raster::row(int y) const {
    // The pitch counts bytes and may include padding, so the row is found before the cast to
    // 32-bit pixels.
    return reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface_->pixels) + y * surface_->pitch);
}

void Raster::clear(PixelBox area) {
    area = area.intersection(bounds());
    for (int y = area.top; y < area.bottom; ++y) std::fill(row(y) + area.left, row(y) + area.right, 0u);
}

Color Raster::pixel(int x, int y) const {
    // Unchecked: x and y must lie inside bounds().
    const std::uint32_t value = row(y)[x];
    return {static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value), 255};
}

void Raster::draw(const DrawCommand& command, PixelBox clip) {
    const PixelBox box = command.pixels(scale_).intersection(clip).intersection(bounds());
    if (box.empty()) return;
    // From here on coordinates are target pixels, which is why the disc functions call pixels(1).
    // That box has to cover the one computed above, as fill_disc() indexes its coverage by it.
    const DrawCommand shown = command.scaled(scale_);
    switch (shown.kind) {
        case DrawCommand::Kind::Rect: fill_rect(shown, box); break;
        case DrawCommand::Kind::Disc: fill_disc(shown, box); break;
        case DrawCommand::Kind::Picture: draw_picture(shown, box); break;
    }
}

void Raster::fill_rect(const DrawCommand& rect, PixelBox box) {
    const Color c = rect.color;
    // Same result as blending at full weight, without reading the old pixels.
    if (c.a == 255) {
        const std::uint32_t value = xrgb(c.r, c.g, c.b);
        for (int y = box.top; y < box.bottom; ++y) std::fill(row(y) + box.left, row(y) + box.right, value);
        return;
    }
    const unsigned weight = c.a * 255u;
    for (int y = box.top; y < box.bottom; ++y) {
        std::uint32_t* line = row(y);
        for (int x = box.left; x < box.right; ++x) line[x] = blend(line[x], c.r, c.g, c.b, weight);
    }
}

const std::vector<std::uint8_t>& Raster::disc_coverage(const DrawCommand& disc) {
    const float width = disc.right - disc.left, height = disc.bottom - disc.top;
    // Only the fraction of the position is in the key, so discs of one size at left 10.25 and
    // 37.25 share a table if their vertical fractions agree too.
    const DiscShape shape{width, height, disc.left - std::floor(disc.left), disc.top - std::floor(disc.top)};
    if (auto found = discs_.find(shape); found != discs_.end()) return found->second;
    // Emptying the whole cache bounds its memory, but ends the references returned earlier: use
    // one only until the next call.
    if (discs_.size() >= MAX_DISC_SHAPES) discs_.clear();

    // Computed for the whole disc, not the clipped part, so that the table serves any later clip.
    const PixelBox box = disc.pixels(1);
    std::vector<std::uint8_t> coverage;
    coverage.reserve(static_cast<std::size_t>(box.area()));
    for (int y = box.top; y < box.bottom; ++y) {
        for (int x = box.left; x < box.right; ++x) {
            const float sample = disc_sample((x + 0.5f - disc.left) / width, (y + 0.5f - disc.top) / height);
            coverage.push_back(static_cast<std::uint8_t>(std::lround(sample * 255)));
        }
    }
    return discs_.emplace(shape, std::move(coverage)).first->second;
}

void Raster::fill_disc(const DrawCommand& disc, PixelBox box) {
    // box may be a clipped part of the disc, so table rows are stepped by the whole width: two
    // rows below the top of a 10-pixel-wide box means skipping 20 entries.
    const PixelBox whole = disc.pixels(1);
    const auto& coverage = disc_coverage(disc);
    const int stride = whole.right - whole.left;
    const Color c = disc.color;
    for (int y = box.top; y < box.bottom; ++y) {
        std::uint32_t* line = row(y);
        const std::uint8_t* covered = coverage.data() + static_cast<std::size_t>((y - whole.top) * stride - whole.left);
        for (int x = box.left; x < box.right; ++x) {
            // Alpha and coverage multiply into one weight: 128 * 128 = 16384 is about a quarter of
            // FULL.
            if (covered[x] != 0) line[x] = blend(line[x], c.r, c.g, c.b, c.a * unsigned{covered[x]});
        }
    }
}

void Raster::draw_picture(const DrawCommand& picture, PixelBox box) {
    const SDL_Surface* source = picture.picture.get();
    // An empty source would also leave nearest_sources() with an upper limit of -1.
    if (!source || source->w <= 0 || source->h <= 0) return;
    // Columns are worked out once and reused for each row.
    const auto columns = nearest_sources(box.left, box.right - box.left, picture.left, picture.right - picture.left,
                                         source->w);
    const auto rows = nearest_sources(box.top, box.bottom - box.top, picture.top, picture.bottom - picture.top,
                                      source->h);
    const unsigned alpha = picture.color.a;
    for (int y = box.top; y < box.bottom; ++y) {
        std::uint32_t* line = row(y) + box.left;
        const auto* texels = static_cast<const std::uint8_t*>(source->pixels) +
                             static_cast<std::size_t>(rows[static_cast<std::size_t>(y - box.top)]) * source->pitch;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const std::uint8_t* texel = texels + static_cast<std::size_t>(columns[i]) * 4;  // R, G, B, A
            const unsigned weight = texel[3] * alpha;
            // Reached only when texel and command are both fully opaque; a weight of zero leaves
            // the pixel as it was.
            if (weight == FULL) {
                line[i] = xrgb(texel[0], texel[1], texel[2]);
            } else if (weight != 0) {
                line[i] = blend(line[i], texel[0], texel[1], texel[2], weight);
            }
        }
    }
}
