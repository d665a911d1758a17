/*
 * PNG files are generated in memory, written to a temporary folder and decoded through
 * Image::load(). The layout cases pair a function giving a pixel's raw bytes with one giving the
 * colour expected from them, and compare the whole picture pixel by pixel. The hostile cases
 * damage, shorten or overfill a file and require a runtime_error that names the problem. Both
 * functions of a pair must compute the same pattern, so a change to one needs the matching change
 * in the other.
 */
#include "platform/media/image.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "png_bytes.h"
#include "temp_dir.h"

namespace {

using png_detail::chunk;

// A pixel's bytes and the colour they decode to, for each PNG layout.
struct LayoutCase {
    std::string name;
    PngLayout layout;
    PngPixel pixel;
    std::function<Color(std::uint32_t x, std::uint32_t y)> expected;
    // Ready-made chunks for the file, such as a palette; empty for the layouts that need none.
    std::string extra_chunks = {};
};

// The cast wraps modulo 256: at (12, 6) the sum 444 + 66 = 510 becomes 254. Neighbours differ by
// 37 across and 11 down, so a shifted or swapped pixel shows up as a wrong colour.
unsigned char level(std::uint32_t x, std::uint32_t y) { return static_cast<unsigned char>(x * 37 + y * 11); }
std::string bytes(std::initializer_list<unsigned char> values) { return {values.begin(), values.end()}; }
std::string grey(std::uint32_t x, std::uint32_t y) { return bytes({level(x, y)}); }
Color grey_colour(std::uint32_t x, std::uint32_t y) { return {level(x, y), level(x, y), level(x, y), 255}; }
// The three channels follow different formulas, so a decoder that swaps red, green and blue is
// caught.
std::string rgb(std::uint32_t x, std::uint32_t y) {
    return bytes({level(x, y), static_cast<unsigned char>(255 - level(x, y)), static_cast<unsigned char>(y)});
}
Color rgb_colour(std::uint32_t x, std::uint32_t y) {
    return {level(x, y), static_cast<unsigned char>(255 - level(x, y)), static_cast<unsigned char>(y), 255};
}

class ImageLayouts : public testing::TestWithParam<LayoutCase> {};

TEST_P(ImageLayouts, DecodeToTheirColours) {
    const LayoutCase& c = GetParam();
    TempDir dir;
    dir.write("x.png", png_file(c.layout, c.pixel, c.extra_chunks));
    const Image image = Image::load((dir / "x.png").string());
    // The sizes are asserted first because the loops below take their bounds from the layout, not
    // from the decoded image.
    ASSERT_EQ(image.width(), static_cast<int>(c.layout.width));
    ASSERT_EQ(image.height(), static_cast<int>(c.layout.height));
    for (std::uint32_t y = 0; y < c.layout.height; ++y) {
        for (std::uint32_t x = 0; x < c.layout.width; ++x) {
            ASSERT_EQ(image.pixel(static_cast<int>(x), static_cast<int>(y)), c.expected(x, y)) << x << ", " << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ImageLayouts,
    testing::Values(
        LayoutCase{"Grey8", {13, 7, 8, 0}, grey, grey_colour},
        LayoutCase{"Grey1",
                   {19, 3, 1, 0},
                   [](std::uint32_t x, std::uint32_t y) {
                       // All bits of the byte are alike, so it stands for the same one-bit sample
                       // whichever bit is taken. A row of 19 such pixels fills 3 bytes with 5 bits
                       // left over, which also tests the padding at the row's end.
                       return bytes({static_cast<unsigned char>((x + y) % 2 ? 0xff : 0)});
                   },
                   [](std::uint32_t x, std::uint32_t y) -> Color {
                       return (x + y) % 2 ? Color{255, 255, 255, 255} : Color{0, 0, 0, 255};
                   }},
        LayoutCase{"GreyAlpha8",
                   {5, 4, 8, 4},
                   [](std::uint32_t x, std::uint32_t y) { return grey(x, y) + bytes({static_cast<unsigned char>(x)}); },
                   [](std::uint32_t x, std::uint32_t y) {
                       // Alpha runs with x while the grey level depends on both coordinates, so
                       // the two channels cannot be confused unnoticed.
                       return Color{level(x, y), level(x, y), level(x, y), static_cast<unsigned char>(x)};
                   }},
        LayoutCase{"Rgb8", {9, 6, 8, 2}, rgb, rgb_colour},
        LayoutCase{"Rgb16KeepsTheHighBytes",
                   {4, 4, 16, 2},
                   [](std::uint32_t x, std::uint32_t y) {
                       const std::string high = rgb(x, y);
                       // PNG stores 16-bit samples high byte first. The low bytes 1, 2 and 3 are
                       // filler that must vanish, leaving the same colours as the 8-bit case.
                       return std::string{high[0], 1, high[1], 2, high[2], 3};
                   },
                   rgb_colour},
        LayoutCase{
            "Rgba8",
            {6, 5, 8, 6},
            [](std::uint32_t x, std::uint32_t y) { return rgb(x, y) + bytes({static_cast<unsigned char>(y * 40)}); },
            [](std::uint32_t x, std::uint32_t y) {
                Color colour = rgb_colour(x, y);
                // Must match the alpha byte written by the pixel function above: rows 0 to 4 give
                // 0, 40, 80, 120 and 160.
                colour.a = static_cast<unsigned char>(y * 40);
                return colour;
            }},
        LayoutCase{"PaletteWithTransparency",
                   {7, 3, 8, 3},
                   [](std::uint32_t x, std::uint32_t) { return bytes({static_cast<unsigned char>(x % 2)}); },
                   [](std::uint32_t x, std::uint32_t) {
                       // The palette's 6 bytes are two entries, red and blue. The tRNS chunk holds
                       // a single byte, so it makes entry 0 transparent and entry 1 stays opaque
                       // by default. Red must survive in the transparent pixels even though alpha
                       // is 0.
                       return x % 2 ? Color{0, 0, 255, 255} : Color{255, 0, 0, 0};
                   },
                   chunk("PLTE", bytes({255, 0, 0, 0, 0, 255})) + chunk("tRNS", bytes({0}))},
        LayoutCase{"InterlacedRgb8", {11, 10, 8, 2, true}, rgb, rgb_colour},
        // Compressed text and profiles are skipped unread, however far they would inflate.
        LayoutCase{"WithCompressedTextAndProfile",
                   {3, 3, 8, 0},
                   grey,
                   grey_colour,
                   chunk("zTXt", std::string("Comment\0\0", 9) + png_detail::deflated(std::string(8 << 20, 'x'))) +
                       chunk("iCCP", std::string("p\0\0", 3) + png_detail::deflated(std::string(8 << 20, 'y')))}),
    [](const auto& info) { return info.param.name; });

// Files inside the size bounds that must fail quickly, without inflating what is past the
// picture's rows.
struct HostileCase {
    std::string name;
    std::function<std::string()> file;
    std::string message;  // part of the error
};

// Counts from 1, so from_end = 1 is the last byte, and it must not exceed the file's size. XOR
// with a nonzero value is sure to change the byte.
std::string with_byte_changed(std::string file, std::size_t from_end) {
    file[file.size() - from_end] ^= 0x55;
    return file;
}

// Each row is one filter byte plus 16 pixels, so the whole picture inflates to 16 * 17 = 272
// bytes.
const PngLayout SMALL_GREY{16, 16, 8, 0};

class HostilePngs : public testing::TestWithParam<HostileCase> {};

TEST_P(HostilePngs, AreRefused) {
    TempDir dir;
    dir.write("x.png", GetParam().file());
    try {
        Image::load((dir / "x.png").string());
        FAIL() << "loaded";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find(GetParam().message), std::string::npos) << error.what();
    }
}

// The overfull cases give the picture's width and the number of bytes to inflate to, where a
// square of side n needs n * (n + 1). For side 16 that is 272, so 372 bytes are 100 too many. In
// the CRC case, offset 14 from the end falls within the four checksum bytes at offsets 16 to 13,
// which leaves the pixel data itself intact.
INSTANTIATE_TEST_SUITE_P(
    Files, HostilePngs,
    testing::Values(HostileCase{"InflatingFarPastItsRows", [] { return inflating_png(1024, std::size_t{1} << 30); },
                                "past the picture's last row"},
                    HostileCase{"AHundredBytesPastItsRows", [] { return inflating_png(16, 16 * 17 + 100); },
                                "past the picture's last row"},
                    HostileCase{"InflatingSixteenMegabytesPastItsRows",
                                [] { return inflating_png(64, 64 * 65 + (16 << 20)); }, "past the picture's last row"},
                    // The last 16 bytes are the IDAT's CRC and the IEND chunk.
                    HostileCase{"DamagedPixelDataCrc", [] { return with_byte_changed(png_file(SMALL_GREY, grey), 14); },
                                "CRC"},
                    HostileCase{"CutShortInItsPixelData",
                                [] {
                                    const std::string whole = png_file(SMALL_GREY, grey);
                                    // The 30 bytes removed are the 12 of IEND, the 4 of the CRC
                                    // and the last 14 of the compressed data.
                                    return whole.substr(0, whole.size() - 30);
                                },
                                "ends before the picture's last row"},
                    HostileCase{"FewerRowsThanItsHeaderSays",
                                [] {
                                    // Only 8 rows are compressed, 8 * 17 = 136 bytes, while the
                                    // header of the file below promises 16 rows. The stream is
                                    // therefore well formed but too short.
                                    const std::string rows = png_raw_rows({16, 8, 8, 0}, grey);
                                    return png_file(SMALL_GREY, png_detail::deflated(rows));
                                },
                                "ends before the picture's last row"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
