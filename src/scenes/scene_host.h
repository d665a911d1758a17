#pragma once

#include <string>

#include "logic/settings.h"
#include "platform/window/window.h"
#include "scenes/scene_switch.h"

class BaseScene;

// The window as the screens see it: they draw in it, ask it for another screen by name and
// hand a finished game's result to the screens after it. The program implements it; the
// screens never see what else the program holds.
class SceneHost : public Window {
public:
    using Window::Window;

    // Builds a fresh scene for the key, handing it what the switch carries, and makes it
    // active. The replaced scene lives until the handler that called this has returned.
    virtual void scene_activate(const std::string& key, const SceneSwitch& with) = 0;
    void scene_activate(const std::string& key) { scene_activate(key, SceneSwitch{}); }
    virtual bool is_active(const BaseScene& scene) const = 0;

    // The player's choices; a change is kept in the player's file at once and takes effect
    // from the next game on (fullscreen and the sound at once).
    virtual const Settings& settings() const = 0;
    virtual void change_settings(const Settings& settings) = 0;

    int last_game_score = 0;
    // Carries "the level held nothing to collect" from a restarted game scene to the next.
    bool empty_level_restart = false;
    // The rules new games are played by (settings.json's "mode").
    GameMode game_mode = GameMode::Classic;
};
