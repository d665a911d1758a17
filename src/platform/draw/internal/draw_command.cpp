/*
 * Turns a recorded draw's float edges into whole pixels, scales them, and hashes a draw for lookup
 * in hash tables.
 */
#include "platform/draw/internal/draw_command.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>

namespace {

// A pixel's centre at or right of the edge is covered; kept within int range for any float.
int pixel_edge(float edge) {
    constexpr float LIMIT = 1 << 24;
    // An edge at 2.5 gives 2, as pixel 2 has its centre there, and 2.6 gives 3. Quads that share
    // an edge round it alike, so they neither overlap nor leave a gap.
    return static_cast<int>(std::ceil(std::clamp(edge, -LIMIT, LIMIT) - 0.5f));
}

void mix(std::size_t& seed, std::size_t value) { seed ^= value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2); }

}  // namespace

PixelBox DrawCommand::pixels(float scale) const {
    return {pixel_edge(left * scale), pixel_edge(top * scale), pixel_edge(right * scale), pixel_edge(bottom * scale)};
}

DrawCommand DrawCommand::scaled(float scale) const {
    DrawCommand result = *this;
    result.left *= scale;
    result.top *= scale;
    result.right *= scale;
    result.bottom *= scale;
    return result;
}

std::size_t DrawCommandHash::operator()(const DrawCommand& command) const {
    std::size_t seed = static_cast<std::size_t>(command.kind);
    for (float edge : {command.left, command.top, command.right, command.bottom}) {
        mix(seed, std::bit_cast<std::uint32_t>(edge));
    }
    mix(seed, std::bit_cast<std::uint32_t>(command.color));
    // Hashed by address, not content, to match operator==, which compares the picture pointers.
    mix(seed, std::hash<const void*>{}(command.picture.get()));
    return seed;
}
