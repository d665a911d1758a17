/*
 * Checks that a line of text drawn in a named font stays inside a given column, and that
 * characters the font lacks are drawn from another face. The fixture holds SDL's video subsystem
 * open for each test and owns the font catalog, which the renderer and the measuring helper share.
 * Text that needs no cut is compared with the width SDL_ttf itself measures for it.
 */
#include "platform/text/internal/fitted_text.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "text/text_fit.h"
#include "platform/text/internal/font_catalog.h"

namespace {

constexpr Color WHITE{255, 255, 255, 255};
constexpr int COLUMN = 150;

std::string repeated(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

// The catalog is a member, so it is constructed before SetUp starts the video subsystem and
// destroyed after TearDown has let it go.
struct FittedTextTest : testing::Test {
    void SetUp() override { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError(); }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
    FontCatalog fonts;

    int plain_width(const std::string& text) {
        int width = 0;
        TTF_SizeUTF8(fonts.font("Arial", 12), text.c_str(), &width, nullptr);
        return width;
    }
};

}  // namespace

// Whatever the name, the line stays within its column; a name that fits is drawn whole.
TEST_F(FittedTextTest, LinesStayWithinTheColumn) {
    struct Case {
        std::string name;
        std::string text;
        bool cut;
    };
    const std::vector<Case> cases{
        {"short Latin", "1. Ann", false},
        {"100,000 characters", "1. " + repeated("W", 100000), true},
        {"30,000 CJK characters", "2. " + repeated("日本語の名前", 5000), true},
        {"Latin then CJK", "3. Ann 山田", false},
        {"Cyrillic", "4. Жанна", false},
    };
    for (const Case& c : cases) {
        const LinePixels line = render_fitted_line(fonts, "Arial", 12, c.text, COLUMN, WHITE);
        // Fatal on purpose: the checks below read through the pixels pointer.
        ASSERT_TRUE(line.pixels) << c.name;
        EXPECT_LE(line.pixels->w, COLUMN) << c.name;
        EXPECT_GT(line.ascent, 0) << c.name;
        // A cut line has to be 121 to 150 pixels wide, so cutting far too early fails just as
        // overflowing does.
        if (c.cut) {
            EXPECT_GT(line.pixels->w, COLUMN - 30) << c.name << ": the column is used";
        }
    }
    EXPECT_EQ(render_fitted_line(fonts, "Arial", 12, "1. Ann", COLUMN, WHITE).pixels->w, plain_width("1. Ann"));
}

TEST_F(FittedTextTest, NothingToDrawWhenNothingFits) {
    EXPECT_FALSE(render_fitted_line(fonts, "Arial", 12, "", COLUMN, WHITE).pixels);
    EXPECT_FALSE(render_fitted_line(fonts, "Arial", 12, "Ann", 2, WHITE).pixels) << "not even the ellipsis fits";
}

// Characters the family lacks come from a face that has them, never as empty boxes.
TEST_F(FittedTextTest, CharactersTheFontLacksComeFromAFallbackFace) {
    for (char32_t character : {U'日', U'の', U'한', U'Ж', U'A', ELLIPSIS}) {
        TTF_Font* face = fonts.font_for("Arial", 12, character);
        ASSERT_NE(face, nullptr);
        EXPECT_TRUE(TTF_GlyphIsProvided32(face, character)) << std::hex << static_cast<unsigned>(character);
    }
    // Compares pointers, so the catalog has to hand out the same face object for the same family
    // and size, not an equal copy.
    EXPECT_EQ(fonts.font_for("Arial", 12, U'A'), fonts.font("Arial", 12)) << "the family's own face first";
}
