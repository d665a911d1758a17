/*
 * Creates and destroys drawables around a batch and compares its item list with the survivors in
 * creation order. Drawables add themselves when constructed with a batch and remove themselves
 * when destroyed, so the tests never call the batch to do either. The last test checks a label's
 * default style.
 */
#include "platform/draw/draw_batch.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/draw/shapes.h"
#include "platform/text/text_label.h"

namespace {

TEST(DrawBatch, DrawablesJoinInCreationOrderAndLeaveWhenDestroyed) {
    DrawBatch batch;
    auto first = std::make_unique<RectangleShape>(0, 0, 10, 10, Color{}, &batch);
    auto second = std::make_unique<CircleShape>(5, 5, 3, Color{}, &batch);
    auto third = std::make_unique<TextLabel>("x", TextStyle{}, 0, 0, &batch);
    ASSERT_EQ(batch.items(), (std::vector<const Drawable*>{first.get(), second.get(), third.get()}));

    // Removing the middle item shows that its neighbours keep their order and leave no null entry
    // in the list.
    second.reset();
    EXPECT_EQ(batch.items(), (std::vector<const Drawable*>{first.get(), third.get()}));
}

// Leaving empties a slot and the slots close up now and then: whatever the order of
// leaving, the rest keep their order, and newcomers go to the end.
TEST(DrawBatch, ManyLeavingInAnyOrderKeepTheOthersInOrder) {
    for (int stride : {1, 2, 3, 7}) {
        DrawBatch batch;
        std::vector<std::unique_ptr<RectangleShape>> shapes;
        for (int i = 0; i < 100; ++i) shapes.push_back(std::make_unique<RectangleShape>(i, 0, 1, 1, Color{}, &batch));
        for (int i = 0; i < 100; i += stride) shapes[i].reset();
        // Runs backwards and may meet pointers that the first pass emptied, where reset() does
        // nothing. With stride 1 the first pass already removed all 100, so the newcomer is the
        // only one left.
        for (int i = 99; i >= 0; i -= stride + 1) shapes[i].reset();
        shapes.push_back(std::make_unique<RectangleShape>(100, 0, 1, 1, Color{}, &batch));

        std::vector<const Drawable*> expected;
        for (const auto& shape : shapes) {
            if (shape) expected.push_back(shape.get());
        }
        EXPECT_EQ(batch.items(), expected) << stride;
        // Checked beside items() because emptied slots must not be counted either.
        EXPECT_EQ(batch.size(), expected.size()) << stride;
        shapes.clear();
        EXPECT_EQ(batch.size(), 0u) << stride;
    }
}

TEST(DrawBatch, ADrawableWithoutBatchJoinsNone) {
    DrawBatch batch;
    // The batch argument is left out, so the label can be drawn only by calling it directly.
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
