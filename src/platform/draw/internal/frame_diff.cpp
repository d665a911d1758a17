#include "platform/draw/internal/frame_diff.h"

#include <algorithm>
#include <span>
#include <unordered_map>
#include <vector>

namespace {

constexpr std::size_t MAX_SEPARATE_AREAS = 48;
// Up to this many pairs of draws to compare, the differing middles of two frames are matched
// pair by pair: in play they are a handful of sprites, and a hash table would cost more.
constexpr std::size_t MAX_PAIRS_MATCHED_DIRECTLY = 1024;

using Draws = std::span<const DrawCommand>;
using Counts = std::unordered_map<DrawCommand, int, DrawCommandHash>;

// The draws of another frame, each of which can be taken once.
class HashedDraws {
public:
    explicit HashedDraws(Draws draws) {
        counts_.reserve(draws.size());
        for (const DrawCommand& draw : draws) ++counts_[draw];
    }
    bool take(const DrawCommand& draw) {
        auto found = counts_.find(draw);
        if (found == counts_.end() || found->second == 0) return false;
        --found->second;
        return true;
    }

private:
    Counts counts_;
};

class ListedDraws {
public:
    explicit ListedDraws(Draws draws) : draws_(draws), taken_(draws.size(), false) {}
    bool take(const DrawCommand& draw) {
        for (std::size_t i = 0; i < draws_.size(); ++i) {
            if (!taken_[i] && draws_[i] == draw) {
                taken_[i] = true;
                return true;
            }
        }
        return false;
    }

private:
    Draws draws_;
    std::vector<bool> taken_;
};

// Splits `draws` into those `other` also has (in order, as many times as it has them) and
// the places of the rest.
template <typename Other>
std::vector<const DrawCommand*> keep_shared(Draws draws, Other other, PixelBox bounds, float scale,
                                            std::vector<PixelBox>& changed) {
    std::vector<const DrawCommand*> shared;
    shared.reserve(draws.size());
    for (const DrawCommand& draw : draws) {
        if (other.take(draw)) {
            shared.push_back(&draw);
        } else {
            const PixelBox box = draw.pixels(scale).intersection(bounds);
            if (!box.empty()) changed.push_back(box);
        }
    }
    return shared;
}

template <typename Matcher>
bool split_changes(Draws shown, Draws next, PixelBox bounds, float scale, std::vector<PixelBox>& changed) {
    const auto shared_shown = keep_shared(shown, Matcher(next), bounds, scale, changed);
    const auto shared_next = keep_shared(next, Matcher(shown), bounds, scale, changed);
    return std::equal(shared_shown.begin(), shared_shown.end(), shared_next.begin(), shared_next.end(),
                      [](const auto* a, const auto* b) { return *a == *b; });
}

}  // namespace

std::optional<PixelRegion> changed_areas(const DrawList& shown, const DrawList& next, PixelBox bounds,
                                         float scale) {
    // Draws both frames start and end with are the same draws at the same places in the order:
    // they change no pixel, and only the middles between them need matching.
    Draws shown_middle(shown), next_middle(next);
    const auto start = std::mismatch(shown_middle.begin(), shown_middle.end(), next_middle.begin(), next_middle.end());
    const auto first = static_cast<std::size_t>(start.first - shown_middle.begin());
    shown_middle = shown_middle.subspan(first);
    next_middle = next_middle.subspan(first);
    const auto end = std::mismatch(shown_middle.rbegin(), shown_middle.rend(), next_middle.rbegin(), next_middle.rend());
    const auto last = static_cast<std::size_t>(end.first - shown_middle.rbegin());
    shown_middle = shown_middle.first(shown_middle.size() - last);
    next_middle = next_middle.first(next_middle.size() - last);

    std::vector<PixelBox> changed;
    const bool same_order =
        shown_middle.size() * next_middle.size() <= MAX_PAIRS_MATCHED_DIRECTLY
            ? split_changes<ListedDraws>(shown_middle, next_middle, bounds, scale, changed)
            : split_changes<HashedDraws>(shown_middle, next_middle, bounds, scale, changed);
    if (!same_order) return std::nullopt;
    PixelRegion region(changed);
    region.simplify(MAX_SEPARATE_AREAS);
    return region;
}
