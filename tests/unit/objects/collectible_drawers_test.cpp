#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "grids.h"
#include "objects/big_seed_drawer.h"
#include "objects/cherry_drawer.h"
#include "objects/seed_drawer.h"

namespace {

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
    EXPECT_TRUE(BigSeedDrawer(GetParam().field, batch).big_seeds.empty());
    EXPECT_TRUE(CherryDrawer(GetParam().field, batch).cherry.empty());
    EXPECT_EQ(batch.size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Grids, DrawersOverNoOpenCell,
                         testing::Values(EmptyCase{"NoRows", {}}, EmptyCase{"AllWalls", grid_of({"111", "11"})}),
                         [](const auto& info) { return info.param.name; });

TEST(SeedDrawer, OneYellowPelletOnEveryOpenCellRowMajorEachRowOverItsOwnLength) {
    DrawBatch batch;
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
    EXPECT_EQ(centres(drawer.seeds).back(), (std::pair<float, float>{1120, 736}));
}

TEST(BigSeedDrawer, TenDistinctOpenCells) {
    DrawBatch batch;
    const FieldGrid field = grid_of({"000000", "010101", "000000"});
    const BigSeedDrawer drawer(field, batch);
    ASSERT_EQ(drawer.big_seeds.size(), 10u);
    std::set<std::pair<float, float>> cells;
    for (const auto& seed : drawer.big_seeds) {
        cells.emplace(seed->x, seed->y);
        EXPECT_EQ(seed->radius, 20);
        EXPECT_EQ(seed->score, 10);
        EXPECT_EQ(seed->color, (Color{255, 255, 0}));
        const int row = static_cast<int>(seed->y) / 64, col = static_cast<int>(seed->x) / 64;
        EXPECT_TRUE(is_open_cell(field, row, col));
    }
    EXPECT_EQ(cells.size(), 10u);
}

TEST(BigSeedDrawer, EveryOpenCellWhenThereAreFewerThanTen) {
    DrawBatch batch;
    const BigSeedDrawer drawer(grid_of({"0100", "10"}), batch);
    std::multiset<std::pair<float, float>> placed;
    for (const auto& [x, y] : centres(drawer.big_seeds)) placed.emplace(x, y);
    EXPECT_EQ(placed, (std::multiset<std::pair<float, float>>{{32, 32}, {160, 32}, {224, 32}, {96, 96}}));
}

TEST(BigSeedDrawer, DrawsAfreshEachRun) {
    DrawBatch batch;
    const FieldGrid field = open_grid(12, 18);
    const auto first = centres(BigSeedDrawer(field, batch).big_seeds);
    bool differed = false;
    for (int i = 0; i < 5 && !differed; ++i) differed = centres(BigSeedDrawer(field, batch).big_seeds) != first;
    EXPECT_TRUE(differed);
}

TEST(CherryDrawer, OneRedCherryOnAnOpenCell) {
    DrawBatch batch;
    const CherryDrawer drawer(grid_of({"1110", "1111"}), batch);
    ASSERT_EQ(drawer.cherry.size(), 1u);
    EXPECT_EQ(drawer.cherry.front()->x, 224);
    EXPECT_EQ(drawer.cherry.front()->y, 32);
    EXPECT_EQ(drawer.cherry.front()->radius, 20);
    EXPECT_EQ(drawer.cherry.front()->color, (Color{255, 0, 0}));
    EXPECT_EQ(&drawer.batch, &batch);
}

}  // namespace
