#include "objects/nomnik.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game_root.h"
#include "grids.h"

namespace {

constexpr int CELL = 64;
constexpr Direction UP{0, 4};
constexpr Direction DOWN{0, -4};
constexpr Direction LEFT{-4, 0};
constexpr Direction RIGHT{4, 0};
constexpr Direction NONE{0, 0};

// Three rows of three cells, with a wall in the middle.
const FieldGrid RING = grid_of({"000", "010", "000"});
// A corridor along row 0 with one opening upward at column 3.
const FieldGrid CORRIDOR = grid_of({"0000000", "1110111"});
const FieldGrid CLOSED_CORRIDOR = grid_of({"0000000", "1111111"});

class NomnikTest : public testing::Test {
protected:
    void SetUp() override { GameRoot::enter(); }

    Nomnik at(int x, int y) { return Nomnik(x, y, 63, 63, &batch); }

    DrawBatch batch;
};

TEST_F(NomnikTest, StartsAtRestFacingRightWithItsSpriteInTheBatch) {
    Nomnik player(0, 640, 63, 63, &batch);
    EXPECT_EQ(player.x, 0);
    EXPECT_EQ(player.y, 640);
    EXPECT_FALSE(player.is_moving);
    EXPECT_EQ(player.direction, NONE);
    EXPECT_EQ(player.next_direction, NONE);
    EXPECT_EQ(player.window_width, 800);
    EXPECT_EQ(player.window_height, 600);
    EXPECT_EQ(batch.size(), 1u);
    EXPECT_EQ(player.sprite->x, 0);
    EXPECT_EQ(player.sprite->y, 640);
    EXPECT_EQ(player.sprite->width, 63);
    EXPECT_EQ(player.sprite->height, 63);
    EXPECT_EQ(Nomnik().y, 704);
}

struct ProbeCase {
    std::string name;
    FieldGrid field;
    int x;
    int y;
    Direction direction;
    bool free;
};

class NomnikCanMove : public NomnikTest, public testing::WithParamInterface<ProbeCase> {};

TEST_P(NomnikCanMove, ProbesTheLeadingEdge) {
    const ProbeCase& c = GetParam();
    EXPECT_EQ(at(c.x, c.y).can_move(c.direction, c.field, CELL), c.free);
}

INSTANTIATE_TEST_SUITE_P(
    Probes, NomnikCanMove,
    testing::Values(ProbeCase{"RightIntoOpenCell", RING, 0, 0, RIGHT, true},
                    ProbeCase{"UpIntoOpenCell", RING, 0, 0, UP, true},
                    ProbeCase{"UpIntoWall", RING, 64, 0, UP, false},
                    ProbeCase{"RightIntoWall", RING, 0, 64, RIGHT, false},
                    ProbeCase{"LeftAtZeroProbesColumnMinusOne", RING, 0, 0, LEFT, false},
                    ProbeCase{"DownAtZeroProbesRowMinusOne", RING, 0, 0, DOWN, false},
                    ProbeCase{"RightPastTheLastColumn", RING, 128, 0, RIGHT, false},
                    ProbeCase{"UpPastTheTopRow", RING, 0, 128, UP, false},
                    ProbeCase{"UpStraddlingAnOpenAndAWallColumn", RING, 32, 0, UP, false},
                    ProbeCase{"RightStraddlingAnOpenAndAWallRow", RING, 0, 32, RIGHT, false},
                    ProbeCase{"BetweenCellsTheProbeLiesInTheCellAhead", RING, 32, 0, LEFT, true},
                    ProbeCase{"ZeroDirectionNeverMoves", RING, 0, 0, NONE, false},
                    ProbeCase{"PastTheEndOfAShorterRowIsAWall", grid_of({"000", "0"}), 0, 64, RIGHT, false},
                    ProbeCase{"ColumnBoundComesFromTheFirstRow", grid_of({"00", "0000"}), 64, 64, RIGHT, false},
                    ProbeCase{"EmptyLevelBlocksEverything", FieldGrid{}, 0, 0, RIGHT, false}),
    [](const auto& info) { return info.param.name; });

struct MoveCase {
    std::string name;
    FieldGrid field;
    int x;
    int y;
    // Keys pressed before the given number of updates, in order.
    std::vector<std::pair<Key, int>> script;
    int expected_x;
    int expected_y;
    Direction direction;
    Direction buffered;
};

class NomnikMoves : public NomnikTest, public testing::WithParamInterface<MoveCase> {};

TEST_P(NomnikMoves, FollowsTheBufferedTurns) {
    const MoveCase& c = GetParam();
    Nomnik player = at(c.x, c.y);
    player.set_window_size(1152, 768);
    for (const auto& [key, updates] : c.script) {
        player.handle_key_press(key);
        for (int i = 0; i < updates; ++i) player.update(c.field, CELL);
    }
    EXPECT_EQ(player.x, c.expected_x);
    EXPECT_EQ(player.y, c.expected_y);
    EXPECT_EQ(player.direction, c.direction);
    EXPECT_EQ(player.is_moving, c.direction != NONE);
    EXPECT_EQ(player.next_direction, c.buffered);
    EXPECT_EQ(player.sprite->x, static_cast<float>(c.expected_x));
    EXPECT_EQ(player.sprite->y, static_cast<float>(c.expected_y));
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, NomnikMoves,
    testing::Values(
        MoveCase{"NothingMovesWithoutAKey", CORRIDOR, 0, 0, {{Key::Other, 10}}, 0, 0, NONE, NONE},
        // W early: right until x = 192, where the turn is taken and stepped in the same update.
        MoveCase{"TurnsUpAtTheOpening", CORRIDOR, 0, 0, {{Key::D, 1}, {Key::W, 47}}, 192, 0, RIGHT, UP},
        MoveCase{"TurnsAndStepsInOneUpdate", CORRIDOR, 0, 0, {{Key::D, 1}, {Key::W, 48}}, 192, 4, UP, NONE},
        MoveCase{"StopsAtTheCorridorEndWithTheTurnStillBuffered",
                 CLOSED_CORRIDOR, 0, 0, {{Key::D, 1}, {Key::W, 200}}, 384, 0, NONE, UP},
        MoveCase{"StopsInFrontOfAWall", grid_of({"00010"}), 0, 0, {{Key::D, 40}}, 128, 0, NONE, NONE},
        MoveCase{"StopsAtTheTopRow", RING, 0, 64, {{Key::W, 40}}, 0, 128, NONE, NONE},
        MoveCase{"AtZeroALeftTurnStaysBuffered", CORRIDOR, 0, 0, {{Key::A, 10}}, 0, 0, NONE, LEFT},
        MoveCase{"SpaceStopsBetweenCellsAndDropsTheTurn", CORRIDOR, 0, 0,
                 {{Key::D, 5}, {Key::W, 0}, {Key::Space, 3}}, 20, 0, NONE, NONE},
        // Off the grid line a turn needs both cells ahead open; along the axis it restarts.
        MoveCase{"OffTheGridLineATurnWaits", CORRIDOR, 0, 0, {{Key::D, 5}, {Key::Space, 0}, {Key::W, 3}}, 20, 0,
                 NONE, UP},
        MoveCase{"OffTheGridLineAKeyAlongTheAxisRestarts", CORRIDOR, 0, 0,
                 {{Key::D, 5}, {Key::Space, 0}, {Key::D, 1}}, 24, 0, RIGHT, NONE},
        MoveCase{"ReversesAtOnceBetweenCells", CORRIDOR, 0, 0, {{Key::D, 5}, {Key::A, 1}}, 16, 0, LEFT, NONE},
        MoveCase{"OpenAreaTurnsOffTheGridLine", open_grid(3, 3), 0, 0, {{Key::D, 5}, {Key::W, 2}}, 20, 8, UP, NONE},
        MoveCase{"StaysWithinTheGridHorizontally", open_grid(12, 18), 0, 0, {{Key::D, 400}}, 1088, 0, NONE, NONE},
        MoveCase{"StaysWithinTheGridVertically", open_grid(12, 18), 0, 0, {{Key::W, 400}}, 0, 704, NONE, NONE}),
    [](const auto& info) { return info.param.name; });

TEST_F(NomnikTest, WindowBoundsHoldItWithoutStoppingIt) {
    Nomnik player = at(0, 0);  // the default 800 × 600 bounds
    player.handle_key_press(Key::D);
    for (int i = 0; i < 400; ++i) player.update(open_grid(12, 18), CELL);
    EXPECT_EQ(player.x, 736);
    EXPECT_TRUE(player.is_moving);
    EXPECT_EQ(player.direction, RIGHT);
    EXPECT_FALSE(player.update(open_grid(12, 18), CELL));
}

// A few pixels that tell the four facings apart: the mouth is transparent.
std::vector<Color> facing_signature(const Image& image) {
    const int w = image.width(), h = image.height();
    return {image.pixel(w * 7 / 8, h / 2), image.pixel(w / 8, h / 2), image.pixel(w / 2, h / 8),
            image.pixel(w / 2, h * 7 / 8)};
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

// The arrows buffer the same turns as the letters.
TEST_F(NomnikTest, ArrowKeysBufferTheSameTurnsAsTheLetters) {
    const std::pair<Key, Key> twins[] = {{Key::W, Key::Up}, {Key::S, Key::Down}, {Key::A, Key::Left}, {Key::D, Key::Right}};
    for (const auto& [letter, arrow] : twins) {
        Nomnik by_letter = at(64, 64);
        Nomnik by_arrow = at(64, 64);
        by_letter.handle_key_press(letter);
        by_arrow.handle_key_press(arrow);
        EXPECT_EQ(by_arrow.next_direction, by_letter.next_direction);
        EXPECT_FALSE(by_arrow.next_direction.is_zero());
    }
}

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
