/*
 * The tests here check that a batch tracks live drawables. Each shape or label built with a
 * pointer to the batch appears in items() in creation order, and destroying one removes it without
 * reordering the rest.
 */
#include "platform/draw_batch.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/shapes.h"
#include "platform/text_label.h"

namespace {

TEST(DrawBatch, DrawablesJoinInCreationOrderAndLeaveWhenDestroyed) {
    DrawBatch batch;
    auto first = std::make_unique<RectangleShape>(0, 0, 10, 10, Color{}, &batch);
    auto second = std::make_unique<CircleShape>(5, 5, 3, Color{}, &batch);
    auto third = std::make_unique<TextLabel>("x", TextStyle{}, 0, 0, &batch);
    ASSERT_EQ(batch.items(), (std::vector<const Drawable*>{first.get(), second.get(), third.get()}));

    // Destroying the middle item shows that both neighbours keep their places, which removing the
    // last one would not.
    second.reset();
    EXPECT_EQ(batch.items(), (std::vector<const Drawable*>{first.get(), third.get()}));
}

TEST(DrawBatch, ADrawableWithoutBatchJoinsNone) {
    DrawBatch batch;
    TextLabel alone("alone", TextStyle{}, 0, 0);
    EXPECT_EQ(alone.batch(), nullptr);
    EXPECT_EQ(batch.size(), 0u);
}

TEST(TextLabel, DefaultsToOpaqueWhiteLeftBaseline) {
    TextLabel label("hi", TextStyle{}, 1, 2);
    EXPECT_EQ(label.style.color, (Color{255, 255, 255, 255}));
    EXPECT_EQ(label.style.anchor_x, HAlign::Left);
    EXPECT_EQ(label.style.anchor_y, VAlign::Baseline);
}

}  // namespace
