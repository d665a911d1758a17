#include "objects/nomnik.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game_root.h"

namespace {

// A few pixels that tell the four facings apart: the mouth is transparent.
std::vector<Color> facing_signature(const Image& image) {
    const int w = image.width(), h = image.height();
    return {image.pixel(w * 7 / 8, h / 2), image.pixel(w / 8, h / 2), image.pixel(w / 2, h / 8),
            image.pixel(w / 2, h * 7 / 8)};
}

class NomnikTest : public testing::Test {
protected:
    void SetUp() override { GameRoot::enter(); }

    Nomnik at(int x, int y) { return Nomnik(x, y, 63, 63, &batch); }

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
    Key key;
    std::string image;
};

class NomnikFacing : public NomnikTest, public testing::WithParamInterface<FacingCase> {};

TEST_P(NomnikFacing, ChangesAtOnceOnEveryDirectionKey) {
    Nomnik player = at(0, 0);
    player.handle_key_press(GetParam().key);
    EXPECT_EQ(facing_signature(player.sprite->image()), facing_signature(Image::load("images/" + GetParam().image)));
    EXPECT_EQ(batch.size(), 1u);
    EXPECT_EQ(player.sprite->width, 63);
}

INSTANTIATE_TEST_SUITE_P(Keys, NomnikFacing,
                         testing::Values(FacingCase{"W", Key::W, "nomnik-up.png"},
                                         FacingCase{"S", Key::S, "nomnik-down.png"},
                                         FacingCase{"A", Key::A, "nomnik-left.png"},
                                         FacingCase{"D", Key::D, "nomnik-right.png"},
                                         FacingCase{"Up", Key::Up, "nomnik-up.png"},
                                         FacingCase{"Down", Key::Down, "nomnik-down.png"},
                                         FacingCase{"Left", Key::Left, "nomnik-left.png"},
                                         FacingCase{"Right", Key::Right, "nomnik-right.png"}),
                         [](const testing::TestParamInfo<FacingCase>& info) { return std::string(info.param.name); });

struct SteerCase {
    Key key;
    std::optional<Steer> steer;
};

class KeySteers : public testing::TestWithParam<SteerCase> {};

// The arrows steer as the letters do; Space stops; nothing else steers.
TEST_P(KeySteers, MapKeysToSteers) { EXPECT_EQ(steer_of(GetParam().key), GetParam().steer); }

INSTANTIATE_TEST_SUITE_P(
    Keys, KeySteers,
    testing::Values(SteerCase{Key::W, Steer::Up}, SteerCase{Key::Up, Steer::Up}, SteerCase{Key::S, Steer::Down},
                    SteerCase{Key::Down, Steer::Down}, SteerCase{Key::A, Steer::Left},
                    SteerCase{Key::Left, Steer::Left}, SteerCase{Key::D, Steer::Right},
                    SteerCase{Key::Right, Steer::Right}, SteerCase{Key::Space, Steer::Stop},
                    SteerCase{Key::Return, std::nullopt}, SteerCase{Key::Escape, std::nullopt},
                    SteerCase{Key::Other, std::nullopt}));

TEST_F(NomnikTest, EveryDirectionKeyMakesANewSpriteAndOtherKeysNone) {
    Nomnik player = at(0, 0);
    const Sprite* first = player.sprite.get();
    player.handle_key_press(Key::Return);
    player.handle_key_press(Key::Space);
    EXPECT_EQ(player.sprite.get(), first);

    player.handle_key_press(Key::W);
    const Sprite* second = player.sprite.get();
    EXPECT_NE(second, first);
    player.handle_key_press(Key::W);
    EXPECT_NE(player.sprite.get(), second);
    EXPECT_EQ(batch.size(), 1u);
    EXPECT_EQ(facing_signature(player.sprite->image()), facing_signature(Image::load("images/nomnik-up.png")));
}

}  // namespace
