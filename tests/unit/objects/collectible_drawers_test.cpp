/*
 * Checks where the seed, big seed and cherry drawers place their items, how these look and score,
 * and that each one lands in the DrawBatch. A cell is 64 pixels wide and an item sits at its
 * centre, so x is column * 64 + 32 and y is row * 64 + 32. Most tests read the item fields; the
 * last one draws the batch to a canvas and reads pixels back.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "app_fixture.h"
#include "game_root.h"
#include "grids.h"
#include "platform/draw/canvas.h"
#include "objects/big_seed_drawer.h"
#include "objects/cherry_drawer.h"
#include "objects/seed_drawer.h"

namespace {

// Keeps the drawer's own order, so comparing the result checks the sequence as well as the places.
// It is a template because the drawers hold different item types.
template <typename Items>
std::vector<std::pair<float, float>> centres(const Items& items) {
    std::vector<std::pair<float, float>> result;
    for (const auto& item : items) result.emplace_back(item->x, item->y);
    return result;
}

struct EmptyCase {
    std::string name;
    FieldGrid field;
};

class DrawersOverNoOpenCell : public testing::TestWithParam<EmptyCase> {};

TEST_P(DrawersOverNoOpenCell, PlaceNothing) {
    DrawBatch batch;
    EXPECT_TRUE(SeedDrawer(GetParam().field, batch).seeds.empty());
    EXPECT_EQ(batch.size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Grids, DrawersOverNoOpenCell,
                         testing::Values(EmptyCase{"NoRows", {}}, EmptyCase{"AllWalls", grid_of({"111", "11"})}),
                         [](const auto& info) { return info.param.name; });

TEST(SeedDrawer, OneYellowPelletOnEveryOpenCellRowMajorEachRowOverItsOwnLength) {
    DrawBatch batch;
    // Zeros are open cells. Row 0 gives columns 0 and 2 (x 32 and 160), row 1 gives none, and row
    // 2 gives columns 0, 1 and 3, the last lying beyond the length of the rows before it.
    const SeedDrawer drawer(grid_of({"010", "1", "0010"}), batch);
    EXPECT_EQ(centres(drawer.seeds), (std::vector<std::pair<float, float>>{
                                         {32, 32}, {160, 32}, {32, 160}, {96, 160}, {224, 160}}));
    for (const auto& seed : drawer.seeds) {
        EXPECT_EQ(seed->radius, 10);
        EXPECT_EQ(seed->color, (Color{255, 255, 0}));
        EXPECT_EQ(seed->score, 1);
    }
    EXPECT_EQ(batch.size(), 5u);
}

TEST(SeedDrawer, CornerCellsOfTheFullMaze) {
    DrawBatch batch;
    const SeedDrawer drawer(open_grid(12, 18), batch);
    EXPECT_EQ(centres(drawer.seeds).front(), (std::pair<float, float>{32, 32}));
    // The last cell is row 11, column 17: 17 * 64 + 32 = 1120 and 11 * 64 + 32 = 736.
    EXPECT_EQ(centres(drawer.seeds).back(), (std::pair<float, float>{1120, 736}));
}

TEST(BigSeedDrawer, OneYellowBigPelletOnEachGivenCellInOrder) {
    DrawBatch batch;
    // Positions are row first, so {0, 3} lands at x 224, y 32. The cell {0, 0} is given last and
    // has to stay last.
    const BigSeedDrawer drawer({{0, 3}, {1, 0}, {0, 0}}, batch);
    EXPECT_EQ(centres(drawer.big_seeds), (std::vector<std::pair<float, float>>{{224, 32}, {32, 96}, {32, 32}}));
    for (const auto& seed : drawer.big_seeds) {
        EXPECT_EQ(seed->radius, 20);
        EXPECT_EQ(seed->score, 10);
        EXPECT_EQ(seed->color, (Color{255, 255, 0}));
    }
    EXPECT_EQ(batch.size(), 3u);
}

TEST(CherryDrawer, OneCherryOnTheGivenCell) {
    DrawBatch batch;
    const CherryDrawer drawer(GridPos{0, 3}, batch);
    ASSERT_EQ(drawer.cherry.size(), 1u);
    EXPECT_EQ(drawer.cherry.front()->x, 224);
    EXPECT_EQ(drawer.cherry.front()->y, 32);
    EXPECT_EQ(&drawer.batch, &batch);
    EXPECT_EQ(batch.size(), 1u);
}

// The life markers are plain red discs: the cherry has two berries of another red, a green
// stalk and a leaf, and no pixel of the markers' red.
TEST(CherryDrawer, LooksLikeNoLifeMarker) {
    GameRoot::enter();
    AppDriver driver;
    Canvas& canvas = driver.app->canvas();
    canvas.clear();
    DrawBatch batch;
    const CherryDrawer drawer(GridPos{5, 5}, batch);
    batch.draw(canvas);
    const int cx = 5 * 64 + 32, cy = 5 * 64 + 32;
    EXPECT_EQ(canvas.read_pixel(cx - 9, cy - 9), (Color{205, 0, 40, 255}));  // the left berry
    EXPECT_EQ(canvas.read_pixel(cx + 8, cy - 12), (Color{205, 0, 40, 255}));  // the right one
    EXPECT_EQ(canvas.read_pixel(cx, cy + 13), (Color{40, 170, 60, 255}));  // the stalks' bar
    EXPECT_EQ(canvas.read_pixel(cx, cy + 5), (Color{0, 0, 0, 255}));  // where a round marker would be red
    // ASSERT rather than EXPECT stops at the first red pixel instead of reporting each one in the
    // 41 by 43 block.
    for (int x = cx - 20; x <= cx + 20; ++x) {
        for (int y = cy - 20; y <= cy + 22; ++y) ASSERT_NE(canvas.read_pixel(x, y), (Color{255, 0, 0, 255})) << x << "," << y;
    }
}

}  // namespace
