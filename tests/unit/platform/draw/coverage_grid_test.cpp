/*
 * Marks areas on a coverage grid and asks whether another area is still untouched. Edges are
 * floats and may lie far outside the grid, and each case uses a new grid, so no marks carry over.
 */
#include "platform/draw/internal/coverage_grid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Area {
    // Right and bottom are exclusive: areas that share just an edge do not overlap.
    float left, top, right, bottom;
};

struct CoverageCase {
    std::string name;
    std::vector<Area> marked;
    Area asked;
    // False also covers doubt, since a mark that merely might overlap has to count.
    bool untouched;
};

class CoverageGridCases : public testing::TestWithParam<CoverageCase> {};

TEST_P(CoverageGridCases, AnAreaIsUntouchedOnlyWhenNothingMarkedCouldOverlapIt) {
    CoverageGrid grid(1152, 768);
    for (const Area& area : GetParam().marked) grid.mark(area.left, area.top, area.right, area.bottom);
    const Area& asked = GetParam().asked;
    EXPECT_EQ(grid.untouched(asked.left, asked.top, asked.right, asked.bottom), GetParam().untouched);
}

// In FractionalOverlap the mark ends at 64.5 and reaches half a pixel into the asked area, which
// is enough to touch it. The 1e9 edges check that huge coordinates are limited to the grid.
INSTANTIATE_TEST_SUITE_P(
    Layouts, CoverageGridCases,
    testing::Values(CoverageCase{"NothingMarked", {}, {0, 0, 64, 64}, true},
                    CoverageCase{"SameSquare", {{64, 64, 128, 128}}, {64, 64, 128, 128}, false},
                    CoverageCase{"SharedEdgeOnly", {{0, 0, 64, 64}}, {64, 0, 128, 64}, true},
                    CoverageCase{"OnePixelOverlap", {{0, 0, 65, 64}}, {64, 0, 128, 64}, false},
                    CoverageCase{"FractionalOverlap", {{0, 0, 64.5f, 64}}, {64, 0, 128, 64}, false},
                    CoverageCase{"MarkedInsideTheArea", {{100, 100, 101, 101}}, {64, 64, 128, 128}, false},
                    CoverageCase{"FarOffMarksCountNowhere", {{-1e9f, -1e9f, -5000, -5000}}, {0, 0, 1152, 768}, true},
                    CoverageCase{"HugeMarkCoversAll", {{-1e9f, -1e9f, 1e9f, 1e9f}}, {1100, 700, 1152, 768}, false},
                    CoverageCase{"EmptyMarkCountsNowhere", {{10, 10, 10, 50}}, {0, 0, 64, 64}, true}),
    [](const auto& info) { return info.param.name; });

TEST(CoverageGrid, ResetForgetsEveryMark) {
    CoverageGrid grid(100, 100);
    grid.mark(0, 0, 100, 100);
    // The mark covers the whole grid, so one cell left behind would make the answer false.
    grid.reset();
    EXPECT_TRUE(grid.untouched(0, 0, 100, 100));
}

}  // namespace
