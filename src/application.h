#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "logic/highscore_table.h"
#include "logic/next_game.h"
#include "logic/replay_download.h"
#include "logic/settings.h"
#include "scenes/base_scene.h"
#include "scenes/scene_host.h"

// The program's one window: the scene registry, the active scene, the score that passes
// from a finished game to the result screens, and the high-score table that the records
// screen and the name entry share.
class Application : public SceneHost {
public:
    using SceneFactory = std::function<std::unique_ptr<BaseScene>(Application&, const SceneSwitch&)>;

    // A null clock means the steady system clock; tests pass a ManualClock.
    explicit Application(std::shared_ptr<Clock> clock = nullptr);
    ~Application() override;

    using SceneHost::scene_activate;
    void scene_activate(const std::string& key, const SceneSwitch& with) override;
    bool is_active(const BaseScene& scene) const override { return this->scene.get() == &scene; }
    const Settings& settings() const override { return settings_; }
    void change_settings(const Settings& settings) override;

    // Made before any scene; its requests move on with the window's 60 Hz update.
    const std::shared_ptr<HighscoreTable> scores;
    // The game the service issued for the next Start; asked for by the menu, taken by Start.
    const std::shared_ptr<NextGame> next_game;
    // The replays the records screen asks the service for, to show one.
    const std::shared_ptr<ReplayDownload> replays;
    std::unique_ptr<BaseScene> scene;
    const std::map<std::string, SceneFactory> scenes;

protected:
    void on_draw() override;
    void on_mouse_press(int x, int y, MouseButton button, Modifiers modifiers) override;
    void on_key_press(Key symbol, Modifiers modifiers) override;
    void on_fullscreen_changed(bool fullscreen) override;
    void on_focus_lost() override;
    void after_dispatch() override;

private:
    void update(double dt);
    void keep_update_timer();
    void show_icon();

    TimerHandle update_timer_;
    std::vector<std::unique_ptr<BaseScene>> retired_scenes_;
    std::filesystem::path settings_path_;
    Settings settings_;
};
