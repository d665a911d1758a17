/*
 * Works out which pixels must be repainted to go from the shown draw list to the next. Commands in
 * both lists cancel out, and the remaining ones add the boxes they cover. If the shared commands
 * come in a different order, the result is nullopt instead of a region.
 */
#include "platform/frame_diff.h"

#include <algorithm>
#include <unordered_map>

namespace {

constexpr std::size_t MAX_SEPARATE_AREAS = 48;

using Counts = std::unordered_map<DrawCommand, int, DrawCommandHash>;

Counts count(const DrawList& draws) {
    Counts counts;
    counts.reserve(draws.size());
    for (const DrawCommand& draw : draws) ++counts[draw];
    return counts;
}

// Splits `draws` into those `other` also has (in order, as many times as it has them) and
// the places of the rest.
std::vector<const DrawCommand*> keep_shared(const DrawList& draws, Counts other, PixelBox bounds, float scale,
                                            std::vector<PixelBox>& changed) {
    std::vector<const DrawCommand*> shared;
    shared.reserve(draws.size());
    for (const DrawCommand& draw : draws) {
        auto found = other.find(draw);
        // With A, A, B in draws and a single A in other, the first A is shared, while the second A
        // and B count as changed.
        if (found != other.end() && found->second > 0) {
            // The counts are this call's own copy, so they can be used up.
            --found->second;
            shared.push_back(&draw);
        } else {
            // A command wholly outside bounds adds nothing.
            const PixelBox box = draw.pixels(scale).intersection(bounds);
            if (!box.empty()) changed.push_back(box);
        }
    }
    return shared;
}

}  // namespace

std::optional<PixelRegion> changed_areas(const DrawList& shown, const DrawList& next, PixelBox bounds,
                                         float scale) {
    std::vector<PixelBox> changed;
    // The first pass adds the places of commands that went away, the second those of new ones;
    // both are needed when something moves.
    const auto shared_shown = keep_shared(shown, count(next), bounds, scale, changed);
    const auto shared_next = keep_shared(next, count(shown), bounds, scale, changed);
    // Both sides hold equal commands equally often, so only their order can differ. Going from A,
    // B to B, A adds no boxes, yet overlapping drawings could look different.
    const bool same_order = std::equal(shared_shown.begin(), shared_shown.end(), shared_next.begin(),
                                       shared_next.end(), [](const auto* a, const auto* b) { return *a == *b; });
    if (!same_order) return std::nullopt;
    PixelRegion region(changed);
    region.simplify(MAX_SEPARATE_AREAS);
    return region;
}
