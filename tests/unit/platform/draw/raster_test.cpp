#include "platform/draw/internal/raster.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int SIDE = 256;

std::shared_ptr<SDL_Surface> rgba_picture(int width, int height) {
    return {SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32), SDL_FreeSurface};
}

void set_texel(SDL_Surface& picture, int x, int y, Color c) {
    auto* texel = static_cast<std::uint8_t*>(picture.pixels) + y * picture.pitch + x * 4;
    texel[0] = c.r, texel[1] = c.g, texel[2] = c.b, texel[3] = c.a;
}

DrawCommand rect(float left, float top, float right, float bottom, Color color) {
    return {DrawCommand::Kind::Rect, left, top, right, bottom, color, nullptr};
}

DrawCommand picture_at(float left, float top, float right, float bottom, std::shared_ptr<SDL_Surface> pixels,
                       std::uint8_t alpha = 255) {
    return {DrawCommand::Kind::Picture, left, top, right, bottom, {0, 0, 0, alpha}, std::move(pixels)};
}

// Row y holds the background shade y in every channel (inverted in green), so that one picture
// blends a colour over every destination value.
DrawList backgrounds() {
    DrawList rows;
    for (int y = 0; y < SIDE; ++y) {
        const auto shade = static_cast<std::uint8_t>(y);
        rows.push_back(rect(0, static_cast<float>(y), SIDE, y + 1.0f,
                            {shade, static_cast<std::uint8_t>(255 - shade), shade, 255}));
    }
    return rows;
}

// The exact blend, rounded once: source weighted by `weight` out of 255 × 255.
int exact(unsigned source, unsigned destination, unsigned weight) {
    constexpr unsigned FULL = 255 * 255;
    return static_cast<int>((source * weight + destination * (FULL - weight) + FULL / 2) / FULL);
}

// The largest difference of any channel of the raster from the exact blend of `color` at
// weight(column) over the backgrounds.
template <typename Weight>
int largest_difference(const Raster& raster, Color color, Weight weight) {
    int largest = 0;
    for (int y = 0; y < SIDE; ++y) {
        for (int x = 0; x < SIDE; ++x) {
            const Color got = raster.pixel(x, y);
            const unsigned w = weight(x);
            const int diffs[] = {got.r - exact(color.r, static_cast<unsigned>(y), w),
                                 got.g - exact(color.g, static_cast<unsigned>(255 - y), w),
                                 got.b - exact(color.b, static_cast<unsigned>(y), w)};
            for (int d : diffs) largest = std::max(largest, std::abs(d));
        }
    }
    return largest;
}

struct BlendCase {
    std::string name;
    Color color;
    std::uint8_t picture_alpha;  // the draw's own alpha, for pictures
};

class RasterBlending : public testing::TestWithParam<BlendCase> {};

// pixman rounds each product on its own; the result stays within 1 of the exact blend.
TEST_P(RasterBlending, TranslucentRectanglesStayWithinOneOfTheExactBlend) {
    const Color c = GetParam().color;
    for (int alpha : {1, 77, 128, 150, 200, 254}) {
        Raster raster(SIDE, SIDE, 1);
        DrawList frame = backgrounds();
        Color translucent = c;
        translucent.a = static_cast<std::uint8_t>(alpha);
        frame.push_back(rect(0, 0, SIDE, SIDE, translucent));
        raster.paint(PixelRegion(raster.bounds()), frame);
        EXPECT_LE(largest_difference(raster, c, [&](int) { return alpha * 255u; }), 1) << "alpha " << alpha;
    }
}

TEST_P(RasterBlending, PicturesStayWithinOneOfTheExactBlend) {
    const BlendCase& c = GetParam();
    auto pixels = rgba_picture(SIDE, 1);  // the texel's alpha is its column
    for (int x = 0; x < SIDE; ++x) {
        set_texel(*pixels, x, 0, {c.color.r, c.color.g, c.color.b, static_cast<std::uint8_t>(x)});
    }
    Raster raster(SIDE, SIDE, 1);
    DrawList frame = backgrounds();
    frame.push_back(picture_at(0, 0, SIDE, SIDE, pixels, c.picture_alpha));
    raster.paint(PixelRegion(raster.bounds()), frame);
    EXPECT_LE(largest_difference(raster, c.color, [&](int x) { return static_cast<unsigned>(x) * c.picture_alpha; }),
              1);
}

INSTANTIATE_TEST_SUITE_P(Colours, RasterBlending,
                         testing::Values(BlendCase{"White", {255, 255, 255, 255}, 255},
                                         BlendCase{"Black", {0, 0, 0, 255}, 255},
                                         BlendCase{"Wall", {20, 0, 255, 255}, 255},
                                         BlendCase{"Odd", {3, 129, 254, 255}, 255},
                                         BlendCase{"FadedText", {255, 255, 255, 255}, 100},
                                         BlendCase{"FadedOdd", {3, 129, 254, 255}, 201}),
                         [](const auto& info) { return info.param.name; });

struct ExactCase {
    std::string name;
    DrawCommand over;
    Color background;
    Color expected;
};

class RasterExact : public testing::TestWithParam<ExactCase> {};

// What the screenshots check: opaque colours, and translucent ones over black.
TEST_P(RasterExact, OpaqueDrawsAndBlendsOverBlackAreExact) {
    const ExactCase& c = GetParam();
    Raster raster(8, 8, 1);
    raster.paint(PixelRegion(raster.bounds()), {rect(0, 0, 8, 8, c.background), c.over});
    EXPECT_EQ(raster.pixel(4, 4), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Draws, RasterExact,
    testing::Values(ExactCase{"OpaqueRect", rect(0, 0, 8, 8, {1, 2, 3, 255}), {90, 90, 90, 255}, {1, 2, 3, 255}},
                    ExactCase{"WallOverBlack", rect(0, 0, 8, 8, {20, 0, 255, 150}), {0, 0, 0, 255}, {12, 0, 150, 255}},
                    ExactCase{"OpaqueDiscCentre",
                              {DrawCommand::Kind::Disc, 0, 0, 8, 8, {255, 255, 0, 255}, nullptr},
                              {9, 9, 9, 255},
                              {255, 255, 0, 255}},
                    ExactCase{"HalfDiscOverBlack",
                              {DrawCommand::Kind::Disc, 0, 0, 8, 8, {255, 255, 0, 128}, nullptr},
                              {0, 0, 0, 255},
                              {128, 128, 0, 255}}),
    [](const auto& info) { return info.param.name; });

struct NearestCase {
    std::string name;
    float left, right;  // a 4-texel row drawn across these edges
    std::vector<int> texels;  // the texel each of pixels 0 to 7 shows, -1 for none
};

class RasterNearest : public testing::TestWithParam<NearestCase> {};

// Each pixel shows the texel under its centre; a centre exactly on a texel edge takes the
// texel to the right of it.
TEST_P(RasterNearest, EachPixelShowsTheTexelUnderItsCentre) {
    const NearestCase& c = GetParam();
    auto pixels = rgba_picture(4, 1);
    for (int x = 0; x < 4; ++x) set_texel(*pixels, x, 0, {static_cast<std::uint8_t>(10 + x), 0, 0, 255});
    Raster raster(8, 1, 1);
    raster.paint(PixelRegion(raster.bounds()), {picture_at(c.left, 0, c.right, 1, pixels)});
    for (int x = 0; x < 8; ++x) {
        const int expected = c.texels[static_cast<std::size_t>(x)] < 0 ? 0 : 10 + c.texels[static_cast<std::size_t>(x)];
        EXPECT_EQ(raster.pixel(x, 0).r, expected) << "pixel " << x;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Placements, RasterNearest,
    testing::Values(NearestCase{"AsItIs", 2, 6, {-1, -1, 0, 1, 2, 3, -1, -1}},
                    NearestCase{"Doubled", 0, 8, {0, 0, 1, 1, 2, 2, 3, 3}},
                    NearestCase{"DoubledFromAHalfPixel", 0.5f, 8.5f, {0, 0, 1, 1, 2, 2, 3, 3}},
                    NearestCase{"CentresOnTexelEdges", 1.5f, 5.5f, {-1, 0, 1, 2, 3, -1, -1, -1}},
                    NearestCase{"Halved", 1, 3, {-1, 1, 3, -1, -1, -1, -1, -1}},
                    NearestCase{"ThreeQuarters", 0, 3, {0, 2, 3, -1, -1, -1, -1, -1}}),
    [](const auto& info) { return info.param.name; });

// A picture kept for reuse must never be shown for a new picture made where an old one was.
TEST(RasterPictures, ANewPictureInAFreedPicturesPlaceShowsItself) {
    Raster raster(4, 4, 1);
    for (std::uint8_t shade : {40, 80, 120}) {
        auto pixels = rgba_picture(4, 4);
        SDL_FillRect(pixels.get(), nullptr, SDL_MapRGBA(pixels->format, shade, 0, 0, 255));
        raster.paint(PixelRegion(raster.bounds()), {picture_at(0, 0, 4, 4, pixels)});
        EXPECT_EQ(raster.pixel(1, 1).r, shade);
    }
}

// A raster keeps what it made for a picture and reuses it: drawn again and again at other
// fractions of a pixel, other places, other sizes and other alphas, the picture must show on
// one raster exactly what a fresh raster shows for the same draw.
TEST(RasterPictures, ReusedPicturesShowWhatAFreshRasterShows) {
    struct Draw {
        float left, top, side;
        std::uint8_t alpha;
    };
    const Draw draws[] = {
        {1.0f, 1.0f, 8.0f, 255},  {1.25f, 1.0f, 8.0f, 255}, {1.75f, 1.5f, 8.0f, 255}, {2.0f, 2.0f, 8.0f, 255},
        {1.3f, 1.1f, 5.6f, 255},  {1.4f, 1.2f, 5.6f, 255},  {1.3f, 1.1f, 5.6f, 128}, {1.4f, 1.2f, 11.3f, 128},
        {1.25f, 1.0f, 8.0f, 255}, {0.5f, 0.5f, 16.0f, 40},  {1.0f, 1.0f, 8.0f, 255},
        // whole pixels away from earlier draws, off the left edge too
        {3.25f, 4.0f, 8.0f, 255}, {-0.75f, 1.0f, 8.0f, 255}, {2.3f, 3.1f, 5.6f, 128}, {-1.7f, 0.1f, 5.6f, 128},
    };
    auto pixels = rgba_picture(8, 8);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            set_texel(*pixels, x, y,
                      {static_cast<std::uint8_t>(30 * x), static_cast<std::uint8_t>(30 * y),
                       static_cast<std::uint8_t>(7 * (x + y)), static_cast<std::uint8_t>(255 - 20 * x)});
        }
    }
    Raster reused(20, 20, 1);
    for (const Draw& d : draws) {
        const DrawList frame{rect(0, 0, 20, 20, {0, 0, 0, 255}),
                             picture_at(d.left, d.top, d.left + d.side, d.top + d.side, pixels, d.alpha)};
        reused.paint(PixelRegion(reused.bounds()), frame);
        Raster fresh(20, 20, 1);
        fresh.paint(PixelRegion(fresh.bounds()), frame);
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 20; ++x) {
                const Color a = reused.pixel(x, y), b = fresh.pixel(x, y);
                ASSERT_TRUE(a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a)
                    << "draw at " << d.left << ", " << d.top << " side " << d.side << " alpha " << int(d.alpha)
                    << ": pixel " << x << ", " << y;
            }
        }
    }
}

// Blown up to 100 000 pixels a side, a picture is still drawn from the texels under the pixels
// that show it, without room for the rest.
TEST(RasterPictures, AHugelyBlownUpPictureShowsItsVisibleCorner) {
    auto pixels = rgba_picture(2, 2);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x) set_texel(*pixels, x, y, {static_cast<std::uint8_t>(10 + x + 2 * y), 0, 0, 255});
    }
    Raster raster(8, 8, 1);
    raster.paint(PixelRegion(raster.bounds()), {picture_at(-99996, -99996, 4, 4, pixels)});
    EXPECT_EQ(raster.pixel(0, 0).r, 13);
    EXPECT_EQ(raster.pixel(3, 3).r, 13);
    EXPECT_EQ(raster.pixel(4, 4).r, 0);
}

TEST(RasterPaint, PaintsOnlyInsideTheRegion) {
    Raster raster(10, 10, 1);
    raster.paint(PixelRegion(std::vector<PixelBox>{{0, 0, 3, 3}, {6, 6, 10, 10}}),
                 {rect(0, 0, 10, 10, {255, 0, 0, 255}),
                  {DrawCommand::Kind::Disc, 0, 0, 10, 10, {0, 255, 0, 255}, nullptr}});
    EXPECT_EQ(raster.pixel(0, 0), (Color{255, 0, 0, 255}));  // a corner the disc misses
    EXPECT_EQ(raster.pixel(5, 5), (Color{0, 0, 0, 255}));     // the disc's centre, outside
    EXPECT_EQ(raster.pixel(7, 7), (Color{0, 255, 0, 255}));
    EXPECT_EQ(raster.pixel(2, 8), (Color{0, 0, 0, 255}));
}

TEST(RasterPaint, AScaledRasterDrawsAtItsScale) {
    Raster raster(20, 20, 2.5f);
    raster.paint(PixelRegion(raster.bounds()), {rect(2, 2, 4, 4, {0, 0, 255, 255})});
    EXPECT_EQ(raster.pixel(4, 4), (Color{0, 0, 0, 255}));
    EXPECT_EQ(raster.pixel(5, 5), (Color{0, 0, 255, 255}));
    EXPECT_EQ(raster.pixel(9, 9), (Color{0, 0, 255, 255}));
    EXPECT_EQ(raster.pixel(10, 10), (Color{0, 0, 0, 255}));
}

// Drawn into part of a window-sized surface, a raster shows what one of its own shows, and
// leaves every pixel around that part as it was.
TEST(RasterInPlace, DrawsOnlyItsPartOfTheSurfaceAndDrawsItLikeItsOwn) {
    constexpr Uint32 UNTOUCHED = 0x00123456;
    const std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> target(
        SDL_CreateRGBSurfaceWithFormat(0, 50, 40, 32, SDL_PIXELFORMAT_XRGB8888), SDL_FreeSurface);
    ASSERT_TRUE(target);
    SDL_FillRect(target.get(), nullptr, UNTOUCHED);
    const PixelBox part{7, 5, 37, 29};
    const DrawList frame{rect(0, 0, 30, 24, {40, 80, 120, 255}), rect(-5, 3, 12, 40, {200, 10, 10, 130}),
                         {DrawCommand::Kind::Disc, 10, 4, 26, 20, {0, 255, 0, 200}, nullptr}};
    Raster in_place(*target, part, 1.5f), own(30, 24, 1.5f);
    in_place.paint(PixelRegion(in_place.bounds()), frame);
    own.paint(PixelRegion(own.bounds()), frame);
    ASSERT_EQ(in_place.bounds().right, 30);
    ASSERT_EQ(in_place.bounds().bottom, 24);
    for (int y = 0; y < target->h; ++y) {
        const auto* row = static_cast<const Uint8*>(target->pixels) + y * target->pitch;
        const auto* line = reinterpret_cast<const Uint32*>(row);
        for (int x = 0; x < target->w; ++x) {
            if (x >= part.left && x < part.right && y >= part.top && y < part.bottom) {
                ASSERT_EQ(in_place.pixel(x - part.left, y - part.top), own.pixel(x - part.left, y - part.top))
                    << x << "," << y;
                const Color shown = own.pixel(x - part.left, y - part.top);
                ASSERT_EQ(line[x] & 0xffffff, (Uint32{shown.r} << 16) | (Uint32{shown.g} << 8) | shown.b);
            } else {
                ASSERT_EQ(line[x], UNTOUCHED) << "outside the raster's part at " << x << "," << y;
            }
        }
    }
}

TEST(RasterInPlace, ASurfaceOfAnotherLayoutIsRefused) {
    const std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> target(
        SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ABGR8888), SDL_FreeSurface);
    ASSERT_TRUE(target);
    EXPECT_THROW(Raster(*target, {0, 0, 8, 8}, 1), std::invalid_argument);
}

}  // namespace
