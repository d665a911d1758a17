#pragma once

#include <optional>
#include <vector>

#include "logic/key_bindings.h"
#include "platform/window/input.h"
#include "rules/replay.h"
#include "rules/steer.h"

// What the player asks of a game, from the keyboard, a game controller (its stick and d-pad
// reach us as the arrow keys) or a replay being shown. No pictures and no rules here: the
// game scene asks once per key, then turns the player's picture and queues the steer.

// Esc and P pause; a steer key steers; any other key asks nothing.
struct GameCommand {
    enum class Kind { Nothing, Pause, Steer };

    Kind kind = Kind::Nothing;
    Steer steer = Steer::Stop;

    friend bool operator==(const GameCommand&, const GameCommand&) = default;
};

GameCommand command_of(Key key, const KeyBindings& keys = {});

// The bound letters (W, A, S, D unless the player chose others) and the arrows turn, Space
// stops; other keys steer nothing.
std::optional<Steer> steer_of(Key key, const KeyBindings& keys = {});

// The replay's steers at that tick, in the order they were recorded.
std::vector<Steer> replay_steers_at(const Replay& replay, int tick);
