/*
 * Translates keys into game commands and picks a replay's steers for a given tick, keeping no
 * state of its own.
 */
#include "logic/controls.h"

GameCommand command_of(Key key, const KeyBindings& keys) {
    // Tested before the bindings, so P pauses even if it is bound to a direction.
    if (key == Key::Escape || key == Key::P) return {GameCommand::Kind::Pause};
    if (const auto steer = steer_of(key, keys)) return {GameCommand::Kind::Steer, *steer};
    return {};
}

std::optional<Steer> steer_of(Key key, const KeyBindings& keys) {
    switch (key) {
        case Key::Up: return Steer::Up;
        case Key::Down: return Steer::Down;
        case Key::Left: return Steer::Left;
        case Key::Right: return Steer::Right;
        case Key::Space: return Steer::Stop;
        default: break;
    }
    // If two directions share a key, the earlier in this list wins.
    for (Steer direction : {Steer::Up, Steer::Down, Steer::Left, Steer::Right}) {
        if (keys.of(direction) == key) return direction;
    }
    return std::nullopt;
}

std::vector<Steer> replay_steers_at(const Replay& replay, int tick) {
    std::vector<Steer> steers;
    // Scans the whole list, so several steers in one tick are all returned.
    for (const ReplayInput& input : replay.inputs) {
        if (input.tick == tick) steers.push_back(input.steer);
    }
    return steers;
}
