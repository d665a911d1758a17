#pragma once

#include <optional>
#include <string>

#include "logic/settings.h"
#include "platform/window/window.h"
#include "rules/replay.h"

class BaseScene;

// The window as the screens see it: they draw in it, ask it for another screen by name and
// hand a finished game's result to the screens after it. The program implements it; the
// screens never see what else the program holds.
class SceneHost : public Window {
public:
    using Window::Window;

    // Builds a fresh scene for the key and makes it active. The replaced scene lives until
    // the handler that called this has returned.
    virtual void scene_activate(const std::string& key) = 0;
    virtual bool is_active(const BaseScene& scene) const = 0;

    // The player's choices; a change is kept in the player's file at once and takes effect
    // from the next game on (fullscreen and the sound at once).
    virtual const Settings& settings() const = 0;
    virtual void change_settings(const Settings& settings) = 0;

    int last_game_score = 0;
    // The replay of the game that gave last_game_score, as text.
    std::string last_game_replay;
    // Set when that game was a replay being watched: someone else's game, not to be recorded.
    bool last_game_watched = false;
    // A replay for the next game scene to show instead of a new game.
    std::optional<Replay> replay_to_show;
    // Carries "the level held nothing to collect" from a restarted game scene to the next.
    bool empty_level_restart = false;
    // The rules new games are played by (settings.json's "mode").
    GameMode game_mode = GameMode::Classic;
};
