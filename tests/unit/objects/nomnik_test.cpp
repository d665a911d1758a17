/*
 * Checks the sprite that shows the player. A Nomnik starts out facing right, face() replaces its
 * sprite for each direction but not for Stop, and place() moves the sprite along. However often
 * the sprite is replaced, the batch has to hold exactly one. Facings are told apart by comparing a
 * few pixels with those of the image file.
 */
#include "objects/nomnik.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game_root.h"

namespace {

// A few pixels that tell the four facings apart: the mouth is transparent.
std::vector<Color> facing_signature(const Image& image) {
    // Samples one eighth in from each of the four edges, halfway along it. The mouth opens towards
    // one edge, so a different sample is transparent for each facing.
    const int w = image.width(), h = image.height();
    return {image.pixel(w * 7 / 8, h / 2), image.pixel(w / 8, h / 2), image.pixel(w / 2, h / 8),
            image.pixel(w / 2, h * 7 / 8)};
}

class NomnikTest : public testing::Test {
protected:
    // The images are named by relative paths, so this comes before any of them is loaded.
    void SetUp() override { GameRoot::enter(); }

    Nomnik at(int x, int y) { return Nomnik(x, y, 63, 63, &batch); }

    // Players made in a test body are destroyed before this member, so the batch outlives the
    // sprites that are in it.
    DrawBatch batch;
};

TEST_F(NomnikTest, StartsFacingRightWithItsSpriteInTheBatch) {
    Nomnik player(0, 640, 63, 63, &batch);
    EXPECT_EQ(batch.size(), 1u);
    EXPECT_EQ(facing_signature(player.sprite->image()), facing_signature(Image::load("images/nomnik-right.png")));
    EXPECT_EQ(player.sprite->x, 0);
    EXPECT_EQ(player.sprite->y, 640);
    EXPECT_EQ(player.sprite->width, 63);
    EXPECT_EQ(player.sprite->height, 63);
    player.place(12, 30);
    EXPECT_EQ(player.sprite->x, 12);
    EXPECT_EQ(player.sprite->y, 30);
}

struct FacingCase {
    const char* name;
    Steer steer;
    std::string image;
};

class NomnikFacing : public NomnikTest, public testing::WithParamInterface<FacingCase> {};

TEST_P(NomnikFacing, ChangesAtOnceOnEveryDirection) {
    Nomnik player = at(0, 0);
    player.face(GetParam().steer);
    EXPECT_EQ(facing_signature(player.sprite->image()), facing_signature(Image::load("images/" + GetParam().image)));
    // The sprite for the old facing has to leave the batch, or both would be drawn.
    EXPECT_EQ(batch.size(), 1u);
    EXPECT_EQ(player.sprite->width, 63);
}

INSTANTIATE_TEST_SUITE_P(Steers, NomnikFacing,
                         testing::Values(FacingCase{"Up", Steer::Up, "nomnik-up.png"},
                                         FacingCase{"Down", Steer::Down, "nomnik-down.png"},
                                         FacingCase{"Left", Steer::Left, "nomnik-left.png"},
                                         FacingCase{"Right", Steer::Right, "nomnik-right.png"}),
                         [](const testing::TestParamInfo<FacingCase>& info) { return std::string(info.param.name); });

TEST_F(NomnikTest, EveryDirectionMakesANewSpriteAndStopNone) {
    Nomnik player = at(0, 0);
    const Sprite* first = player.sprite.get();
    // Stop names no direction, so the very same sprite object stays in use.
    player.face(Steer::Stop);
    EXPECT_EQ(player.sprite.get(), first);

    player.face(Steer::Up);
    const Sprite* second = player.sprite.get();
    EXPECT_NE(second, first);
    // Facing the way it already faces still makes a new sprite; there is no shortcut for an
    // unchanged direction.
    player.face(Steer::Up);
    EXPECT_NE(player.sprite.get(), second);
    EXPECT_EQ(batch.size(), 1u);
    EXPECT_EQ(facing_signature(player.sprite->image()), facing_signature(Image::load("images/nomnik-up.png")));
}

}  // namespace
