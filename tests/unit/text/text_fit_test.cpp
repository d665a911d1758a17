#include "text/text_fit.h"

#include <gtest/gtest.h>

namespace {

// Every character 10 pixels wide, W 20, the ellipsis 6; "AV" kerns by -3.
int fake_advance(char32_t previous, char32_t character) {
    if (character == ELLIPSIS) return 6;
    const int kerning = previous == U'A' && character == U'V' ? -3 : 0;
    return (character == U'W' ? 20 : 10) + kerning;
}

}  // namespace

TEST(FitText, WholeOrCutWithAnEllipsis) {
    struct Case {
        std::string text;
        int max_width;
        std::string shown;
    };
    const std::vector<Case> cases{
        {"", 30, ""},
        {"Ann", 30, "Ann"},                       // exactly the width
        {"Anna", 30, "An…"},                      // "Ann" + ellipsis would be 36
        {"Anna", 36, "Ann…"},
        {"WWW", 45, "W…"},                        // 40 + 6 > 45: one W and the ellipsis
        {"Ann", 6, "…"},                          // only the ellipsis fits
        {"Ann", 5, ""},                           // not even that
        {"Ann", 0, ""},
        {"AV", 17, "AV"},                         // kerning counts
        {"ЖЖЖЖ", 26, "ЖЖ…"},                      // cut between characters, never inside one
        {"日本語の名前", 36, "日本語…"},
        {std::string("A\xff") + "B", 100, "A\uFFFDB"},  // not UTF-8: shown as U+FFFD
        {std::string("A\xe6\x97"), 100, "A\uFFFD\uFFFD"},  // a cut-off sequence
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fit_text(c.text, c.max_width, fake_advance), c.shown) << c.text << " in " << c.max_width;
    }
}

// A name of any length costs what the width holds: the characters past it are never read.
TEST(FitText, ReadsNoFurtherThanTheWidth) {
    int calls = 0;
    const auto counting = [&](char32_t previous, char32_t character) {
        ++calls;
        return fake_advance(previous, character);
    };
    const std::string shown = fit_text(std::string(100000, 'x'), 100, counting);
    EXPECT_EQ(shown, std::string(9, 'x') + "…");
    EXPECT_LE(calls, 12);
}

TEST(FitText, CharactersOfNoWidthStopAtTheLimit) {
    std::string marks;
    for (int i = 0; i < 1000; ++i) marks += "\u0301";  // a combining accent, drawn in no width
    const auto no_width = [](char32_t, char32_t character) { return character == ELLIPSIS ? 6 : 0; };
    const std::string shown = fit_text("a" + marks, 100, no_width);
    EXPECT_EQ(shown, "a" + marks.substr(0, 2 * (FIT_MAX_CHARACTERS - 1)) + "…");
}
