/*
 * Checks a Button's clickable area, its default values and how it joins a draw batch together with
 * its caption. The caption is a label of its own, placed at the middle of the rectangle, and the
 * batch gets both as separate items.
 */
#include "widgets/button.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct HitCase {
    int x, y;
    bool hit;
};

class MenuButtonHits : public testing::TestWithParam<HitCase> {};

TEST_P(MenuButtonHits, EdgesCountOnePixelOutsideDoesNot) {
    // Both far edges count: 1052 + 100 = 1152 and 718 + 50 = 768 are hits, while 1153 and 769 are
    // not.
    const Button button(1052, 718, 100, 50);
    EXPECT_EQ(button.on_click(GetParam().x, GetParam().y), GetParam().hit)
        << "(" << GetParam().x << ", " << GetParam().y << ")";
}

INSTANTIATE_TEST_SUITE_P(Corners, MenuButtonHits,
                         testing::Values(HitCase{1052, 718, true}, HitCase{1152, 768, true}, HitCase{1052, 768, true},
                                         HitCase{1152, 718, true}, HitCase{1100, 740, true},
                                         HitCase{1051, 740, false}, HitCase{1100, 717, false},
                                         HitCase{1153, 740, false}, HitCase{1100, 769, false}),
                         [](const testing::TestParamInfo<HitCase>& info) {
                             // Gives names such as At1052x718; GoogleTest takes no commas or
                             // brackets in them.
                             return "At" + std::to_string(info.param.x) + "x" + std::to_string(info.param.y);
                         });

TEST(Button, DefaultsAreAGreyTwoHundredByFiftyAtTheOriginWithAnEmptyCaption) {
    const Button button;
    EXPECT_EQ(button.x, 0);
    EXPECT_EQ(button.y, 0);
    EXPECT_EQ(button.width, 200);
    EXPECT_EQ(button.height, 50);
    EXPECT_EQ(button.color, GRAY);
    EXPECT_EQ(button.label.text, "");
    EXPECT_EQ(button.label.x, 100);
    EXPECT_EQ(button.label.y, 25);
}

TEST(Button, CaptionIsBlackSizeTwentyCentredOnTheIntegerHalf) {
    DrawBatch batch;
    // Odd sizes show the rounding: 101 / 2 = 50 and 51 / 2 = 25.
    const Button button(0, 0, 101, 51, YELLOW, "Start", &batch);
    EXPECT_EQ(button.label.x, 50);
    EXPECT_EQ(button.label.y, 25);
    EXPECT_EQ(button.label.style.color, BLACK);
    EXPECT_EQ(button.label.style.font_size, 20);
    EXPECT_EQ(button.label.style.anchor_x, HAlign::Center);
    EXPECT_EQ(button.label.style.anchor_y, VAlign::Center);
    // The rectangle first, the caption over it.
    ASSERT_EQ(batch.size(), 2u);
    // The batch holds the addresses of the button and of its own label, not copies.
    EXPECT_EQ(batch.items()[0], static_cast<const Drawable*>(&button));
    EXPECT_EQ(batch.items()[1], static_cast<const Drawable*>(&button.label));
}

}  // namespace
