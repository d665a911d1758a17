/*
 * Builds regions from lists of boxes and checks that they behave as sets of pixels: overlapping
 * boxes count once, empty ones vanish, and gaps stay outside. Boxes include their left and top
 * edges and exclude right and bottom, which the expected areas and the touching cases rely on.
 * Further tests join, simplify, query and copy regions.
 */
#include "platform/draw/internal/pixel_region.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct RegionCase {
    std::string name;
    std::vector<PixelBox> boxes;
    // The smallest box around the non-empty boxes, or a default box if there are none.
    PixelBox extents;
    long area;  // pixels covered, each once
};

class PixelRegionUnion : public testing::TestWithParam<RegionCase> {};

// The boxes a region hands out never overlap and cover exactly the pixels of what was added:
// painting or sending them twice, or past their union, would cost pixels for nothing.
TEST_P(PixelRegionUnion, CoversEachPixelOfTheBoxesOnce) {
    const RegionCase& c = GetParam();
    const PixelRegion region(c.boxes);
    EXPECT_EQ(region.extents(), c.extents);
    const auto boxes = region.boxes();
    long area = 0;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        area += boxes[i].area();
        // Separate boxes and a matching total do not yet prove that the right pixels are covered;
        // the loop over contains() below settles that.
        for (std::size_t j = i + 1; j < boxes.size(); ++j) EXPECT_FALSE(boxes[i].overlaps(boxes[j])) << i << ", " << j;
    }
    EXPECT_EQ(area, c.area);
    for (int y = c.extents.top; y < c.extents.bottom; ++y) {
        for (int x = c.extents.left; x < c.extents.right; ++x) {
            bool inside = false;
            // Treats the pixel as a box of 1 by 1 and asks each input box in turn, so the expected
            // answer does not come from the region under test.
            for (const PixelBox& box : c.boxes) inside |= box.overlaps({x, y, x + 1, y + 1});
            EXPECT_EQ(region.contains(x, y), inside) << x << ", " << y;
        }
    }
}

// In ChainOfOverlaps the second box shares 2 by 2 pixels with the first and 2 by 1 with the third,
// so the area is 346. Cross counts its 10 by 10 centre once: 300 + 300 - 100 = 500.
INSTANTIATE_TEST_SUITE_P(
    Layouts, PixelRegionUnion,
    testing::Values(RegionCase{"Nothing", {}, {}, 0},
                    RegionCase{"OnlyEmptyBoxes", {{5, 5, 5, 10}, {3, 3, 2, 9}}, {}, 0},
                    RegionCase{"EmptyBoxesDropped", {{5, 5, 5, 10}, {0, 0, 3, 3}}, {0, 0, 3, 3}, 9},
                    RegionCase{"Apart", {{0, 0, 10, 10}, {50, 50, 60, 60}}, {0, 0, 60, 60}, 200},
                    RegionCase{"Touching", {{0, 0, 10, 10}, {10, 0, 20, 10}}, {0, 0, 20, 10}, 200},
                    RegionCase{"ChainOfOverlaps",
                               {{0, 0, 10, 10}, {8, 8, 20, 20}, {18, 0, 30, 9}},
                               {0, 0, 30, 20},
                               100 + 144 - 4 + 108 - 2},
                    RegionCase{"OneInsideAnother", {{0, 0, 40, 40}, {10, 10, 20, 20}}, {0, 0, 40, 40}, 1600},
                    RegionCase{"Cross", {{10, 0, 20, 30}, {0, 10, 30, 20}}, {0, 0, 30, 30}, 500},
                    RegionCase{"NegativeCoordinates", {{-10, -10, 0, 0}, {-5, -5, 5, 5}}, {-10, -10, 5, 5}, 175}),
    [](const auto& info) { return info.param.name; });

TEST(PixelRegion, AddingJoinsTwoRegions) {
    PixelRegion region(PixelBox{0, 0, 10, 10});
    region.add(PixelRegion(PixelBox{5, 5, 15, 15}));
    EXPECT_EQ(region.extents(), (PixelBox{0, 0, 15, 15}));
    EXPECT_TRUE(region.contains(12, 12));
    // Inside the joined extents but in neither box, so joining must not fill the corner.
    EXPECT_FALSE(region.contains(12, 2));
    region.clear();
    EXPECT_TRUE(region.empty());
}

TEST(PixelRegion, SimplifyGrowsToTheExtentsOnlyPastTheLimit) {
    std::vector<PixelBox> apart;
    for (int i = 0; i < 5; ++i) apart.push_back({i * 20, 0, i * 20 + 10, 10});
    PixelRegion region(apart);
    // Five boxes at a limit of five stay as they are; a limit of four merges them, and the area
    // grows from 500 to 900 pixels because the gaps are now included.
    region.simplify(5);
    EXPECT_EQ(region.box_count(), 5u);
    region.simplify(4);
    EXPECT_EQ(region.boxes(), (std::vector<PixelBox>{{0, 0, 90, 10}}));
}

TEST(PixelRegion, OverlapsIsFalseForBoxesInItsGaps) {
    const PixelRegion region(std::vector<PixelBox>{{0, 0, 10, 10}, {20, 20, 30, 30}});
    EXPECT_TRUE(region.overlaps({5, 5, 25, 25}));
    EXPECT_TRUE(region.overlaps({9, 9, 11, 11}));
    EXPECT_FALSE(region.overlaps({20, 0, 30, 10}));
    // This box lies in the gap and meets the two others only at their corners; the one after it
    // has no width, so it overlaps nothing although it sits inside the first box.
    EXPECT_FALSE(region.overlaps({10, 10, 20, 20}));
    EXPECT_FALSE(region.overlaps({5, 5, 5, 9}));
}

TEST(PixelRegion, CopiesAreIndependent) {
    PixelRegion original(PixelBox{0, 0, 10, 10});
    PixelRegion copy = original;
    // Adding to the copy must leave the original at one box; the assignment below then replaces
    // the original's contents entirely.
    copy.add(PixelRegion(PixelBox{50, 50, 60, 60}));
    EXPECT_EQ(original.box_count(), 1u);
    EXPECT_EQ(copy.box_count(), 2u);
    original = copy;
    EXPECT_EQ(original.extents(), (PixelBox{0, 0, 60, 60}));
}

}  // namespace
