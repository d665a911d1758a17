/*
 * Compares two lists of draw commands, the shown frame and the next, and checks which pixel areas
 * are reported as possibly different. The result is optional: an empty region means nothing
 * changed, while no value means the whole picture must be drawn again, as when equal draws swap
 * order. Small helpers build the commands, and boxes are sorted where their order does not matter.
 * The later tests use longer lists, to try the matching of draws and the limit on the number of
 * boxes.
 */
#include "platform/draw/internal/frame_diff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

// Areas are clipped to this box, so a draw wholly outside it adds nothing.
constexpr PixelBox BOUNDS{0, 0, 100, 100};

DrawCommand rect(float left, float top, float right, float bottom, Color color = {255, 0, 0, 255}) {
    return {DrawCommand::Kind::Rect, left, top, right, bottom, color, nullptr};
}

// The shared pointer frees the surface through SDL when the last command holding it goes.
std::shared_ptr<SDL_Surface> picture() {
    return {SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32), SDL_FreeSurface};
}

DrawCommand sprite(float left, float top, std::shared_ptr<SDL_Surface> pixels) {
    // Drawn 10 by 10 whatever the size of the surface, so the expected boxes follow from left and
    // top alone.
    return {DrawCommand::Kind::Picture, left, top, left + 10, top + 10, {255, 255, 255, 255}, std::move(pixels)};
}

// Gives both sides one fixed order, so a case does not depend on the order in which a region hands
// out its boxes.
std::vector<PixelBox> sorted(std::vector<PixelBox> boxes) {
    std::sort(boxes.begin(), boxes.end(), [](const PixelBox& a, const PixelBox& b) {
        return std::tie(a.left, a.top, a.right, a.bottom) < std::tie(b.left, b.top, b.right, b.bottom);
    });
    return boxes;
}

struct DiffCase {
    std::string name;
    DrawList shown;
    DrawList next;
    std::optional<std::vector<PixelBox>> expected;  // none: the whole picture
    // Pixels per drawing unit: at 0.5 a rectangle from 10 to 30 changes pixels 5 to 15.
    float scale = 1;
};

class FrameDiff : public testing::TestWithParam<DiffCase> {};

TEST_P(FrameDiff, NamesTheAreasThatCanDiffer) {
    const DiffCase& c = GetParam();
    const auto areas = changed_areas(c.shown, c.next, BOUNDS, c.scale);
    // An assertion, because the comparison below reads c.expected and needs both sides to hold a
    // value.
    ASSERT_EQ(areas.has_value(), c.expected.has_value());
    if (areas) {
        EXPECT_EQ(sorted(areas->boxes()), sorted(*c.expected));
    }
}

const DrawCommand WALL = rect(0, 0, 50, 50, {20, 0, 255, 150});
const DrawCommand PELLET = rect(60, 60, 64, 64, {255, 255, 0, 255});
const auto FACE = picture();
// Made in the same way as FACE but a separate surface. Swapping one for the other must count as a
// change, so pictures are told apart by surface and not by content.
const auto OTHER_FACE = picture();

// A small move gives one box around both places: 10 to 20 and 12 to 22 become 10 to 22.
// HalfPixelEdges follows pixel centres: from 10.5 to 20.5 the centre of pixel 10 is in and that of
// pixel 20 is out, giving 10 to 20, while a bottom edge at 20.6 takes in row 20 and gives 21.
INSTANTIATE_TEST_SUITE_P(
    Cases, FrameDiff,
    testing::Values(
        DiffCase{"SameFrame", {WALL, PELLET}, {WALL, PELLET}, std::vector<PixelBox>{}},
        DiffCase{"SpriteMovedALittle",
                 {WALL, sprite(10, 10, FACE)},
                 {WALL, sprite(12, 10, FACE)},
                 std::vector<PixelBox>{{10, 10, 22, 20}}},
        DiffCase{"SpriteJumpedAway",
                 {WALL, sprite(10, 10, FACE)},
                 {WALL, sprite(70, 70, FACE)},
                 std::vector<PixelBox>{{10, 10, 20, 20}, {70, 70, 80, 80}}},
        DiffCase{"SpriteGivenAnotherPicture",
                 {sprite(10, 10, FACE)},
                 {sprite(10, 10, OTHER_FACE)},
                 std::vector<PixelBox>{{10, 10, 20, 20}}},
        DiffCase{"PelletEaten", {WALL, PELLET}, {WALL}, std::vector<PixelBox>{{60, 60, 64, 64}}},
        DiffCase{"DrawAdded", {WALL}, {WALL, PELLET}, std::vector<PixelBox>{{60, 60, 64, 64}}},
        DiffCase{"OneOfTwoEqualDrawsGone", {PELLET, PELLET}, {PELLET}, std::vector<PixelBox>{{60, 60, 64, 64}}},
        DiffCase{"ChangeBetweenUnchangedDraws",
                 {WALL, rect(40, 40, 60, 60), PELLET},
                 {WALL, rect(40, 40, 60, 60, {0, 255, 0, 255}), PELLET},
                 std::vector<PixelBox>{{40, 40, 60, 60}}},
        DiffCase{"RecolouredInPlace", {WALL}, {rect(0, 0, 50, 50)}, std::vector<PixelBox>{{0, 0, 50, 50}}},
        DiffCase{"SameDrawsInAnotherOrder", {WALL, PELLET}, {PELLET, WALL}, std::nullopt},
        DiffCase{"SameDrawsInAnotherOrderBetweenUnchangedOnes",
                 {PELLET, WALL, rect(40, 40, 60, 60), PELLET},
                 {PELLET, rect(40, 40, 60, 60), WALL, PELLET},
                 std::nullopt},
        // What both frames end with stays where it is, whatever else has a draw equal to it.
        DiffCase{"DrawGoneBeforeAnEqualLastOne", {PELLET, WALL, PELLET}, {WALL, PELLET},
                 std::vector<PixelBox>{{60, 60, 64, 64}}},
        DiffCase{"DrawAddedAfterAnEqualFirstOne", {WALL, PELLET}, {WALL, WALL, PELLET},
                 std::vector<PixelBox>{{0, 0, 50, 50}}},
        DiffCase{"PartlyOutside", {}, {rect(-10, -10, 20, 20)}, std::vector<PixelBox>{{0, 0, 20, 20}}},
        DiffCase{"WhollyOutside", {}, {rect(200, 200, 210, 210)}, std::vector<PixelBox>{}},
        DiffCase{"ShownAtHalfSize", {}, {rect(10, 10, 30, 30)}, std::vector<PixelBox>{{5, 5, 15, 15}}, 0.5f},
        DiffCase{"HalfPixelEdges", {}, {rect(10.5f, 10.4f, 20.5f, 20.6f)}, std::vector<PixelBox>{{10, 10, 20, 21}}}),
    [](const auto& info) { return info.param.name; });

TEST(FrameDiff, OverlappingChangesComeBackAsExactlyThePixelsTheyCover) {
    // A sprite moved diagonally: an L-shaped pair of boxes, not the square around both.
    const auto areas = changed_areas({sprite(10, 10, FACE)}, {sprite(15, 15, FACE)}, BOUNDS, 1);
    ASSERT_TRUE(areas);
    // Three bands that do not overlap: 50 + 75 + 50 = 175 pixels, the same as two 100-pixel
    // squares less the 25 they share. The box around both would be 225.
    EXPECT_EQ(sorted(areas->boxes()), sorted({{10, 10, 20, 15}, {10, 15, 25, 20}, {15, 20, 25, 25}}));
}

// Long frames that share no first or last draw: every draw of one is matched against the other.
TEST(FrameDiff, LongFramesAreMatchedDrawByDraw) {
    DrawList shown, next;
    for (int i = 0; i < 60; ++i) shown.push_back(rect(i % 10 * 10.0f, i / 10 * 10.0f, i % 10 * 10.0f + 4, i / 10 * 10.0f + 4));
    next = shown;
    shown.push_back(sprite(70, 70, FACE));
    // The sprite is last in one frame and first in the other, so no common start or end can be
    // skipped. Once the 60 equal rectangles are matched, the sprites remain, at 70 to 80 and 72 to
    // 82.
    next.insert(next.begin(), sprite(72, 70, FACE));
    const auto areas = changed_areas(shown, next, BOUNDS, 1);
    ASSERT_TRUE(areas);
    EXPECT_EQ(areas->boxes(), (std::vector<PixelBox>{{70, 70, 82, 80}}));

    // Now the rectangles come in the opposite order, which areas alone cannot describe.
    std::reverse(next.begin(), next.end());
    EXPECT_FALSE(changed_areas(shown, next, BOUNDS, 1));
}

TEST(FrameDiff, ManyScatteredChangesComeBackAsTheBoxAroundThem) {
    DrawList shown, next;
    for (int i = 0; i < 7; ++i) {
        for (int j = 0; j < 7; ++j) {
            // 49 separate squares of 2 by 2, the last ending at 84 + 2 = 86, which is the far edge
            // of the box expected below.
            next.push_back(rect(i * 14.0f, j * 14.0f, i * 14.0f + 2, j * 14.0f + 2));
        }
    }
    const auto areas = changed_areas(shown, next, BOUNDS, 1);
    ASSERT_TRUE(areas);
    EXPECT_EQ(areas->boxes(), (std::vector<PixelBox>{{0, 0, 86, 86}}));
    // Keeps the first six squares, few enough to be returned one by one instead of as the box
    // around them.
    next.resize(6);
    EXPECT_EQ(changed_areas(shown, next, BOUNDS, 1)->box_count(), 6u);
}

}  // namespace
