#include "logic/controls.h"

#include <gtest/gtest.h>

namespace {

using Kind = GameCommand::Kind;

// The arrows (and so a controller's stick and d-pad) steer as the letters do; Space stops;
// Esc and P pause; nothing else asks anything.
TEST(Controls, KeysBecomeCommands) {
    const struct {
        Key key;
        GameCommand command;
    } cases[] = {
        {Key::W, {Kind::Steer, Steer::Up}},      {Key::Up, {Kind::Steer, Steer::Up}},
        {Key::S, {Kind::Steer, Steer::Down}},    {Key::Down, {Kind::Steer, Steer::Down}},
        {Key::A, {Kind::Steer, Steer::Left}},    {Key::Left, {Kind::Steer, Steer::Left}},
        {Key::D, {Kind::Steer, Steer::Right}},   {Key::Right, {Kind::Steer, Steer::Right}},
        {Key::Space, {Kind::Steer, Steer::Stop}}, {Key::Escape, {Kind::Pause}},
        {Key::P, {Kind::Pause}},                 {Key::Return, {}},
        {Key::I, {}},                            {Key::Other, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(command_of(c.key), c.command) << key_name(c.key);
        const std::optional<Steer> steer =
            c.command.kind == Kind::Steer ? std::optional(c.command.steer) : std::nullopt;
        EXPECT_EQ(steer_of(c.key), steer) << key_name(c.key);
    }
}

// A bound letter steers in place of the one it replaced; the arrows still steer, P still pauses.
TEST(Controls, BoundLettersSteerInPlaceOfTheDefaults) {
    KeyBindings keys;
    keys.bind(Steer::Up, Key::I);
    EXPECT_EQ(command_of(Key::I, keys), (GameCommand{Kind::Steer, Steer::Up}));
    EXPECT_EQ(command_of(Key::W, keys), GameCommand{});
    EXPECT_EQ(command_of(Key::Up, keys), (GameCommand{Kind::Steer, Steer::Up}));
    EXPECT_EQ(command_of(Key::P, keys), GameCommand{Kind::Pause});
}

TEST(Controls, AReplayGivesTheSteersOfEachTickInOrder) {
    Replay replay;
    replay.inputs = {{0, Steer::Left}, {3, Steer::Up}, {3, Steer::Stop}, {9, Steer::Right}};
    EXPECT_EQ(replay_steers_at(replay, 0), std::vector<Steer>{Steer::Left});
    EXPECT_EQ(replay_steers_at(replay, 3), (std::vector<Steer>{Steer::Up, Steer::Stop}));
    EXPECT_TRUE(replay_steers_at(replay, 4).empty());
}

}  // namespace
