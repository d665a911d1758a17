#include "application.h"

#include <iostream>
#include <stdexcept>

#include "config/constants.h"
#include "platform/media/image.h"
#include "platform/files/packaging.h"
#include "platform/files/paths.h"
#include "scenes/game_over_scene.h"
#include "scenes/game_scene.h"
#include "scenes/highscore_scene.h"
#include "scenes/menu_scene.h"
#include "scenes/pause_scene.h"
#include "scenes/settings_scene.h"
#include "scenes/win_scene.h"
#include "sounds/logic/sound.h"

namespace {

template <typename Scene>
Application::SceneFactory factory() {
    return [](Application& window, const SceneSwitch&) { return std::make_unique<Scene>(window); };
}

// The result screens get the one table, and the game just played from the switch.
template <typename Scene>
Application::SceneFactory result_screen() {
    return [](Application& window, const SceneSwitch& with) { return std::make_unique<Scene>(window, window.scores, with); };
}

}  // namespace

Application::Application(std::shared_ptr<Clock> clock)
    : SceneHost(WALL_SIZE * WINDOW_WIDTH, WALL_SIZE * WINDOW_HEIGHT, "Nomnik", std::move(clock)),
      scores(HighscoreTable::create()),
      next_game(std::make_shared<NextGame>(HighscoreTable::default_api_url())),
      replays(std::make_shared<ReplayDownload>(HighscoreTable::default_api_url())),
      scenes{
          {"menu",
           [](Application& window, const SceneSwitch&) {
               return std::make_unique<MenuScene>(window, window.scores, window.next_game);
           }},
          {"game",
           [](Application& window, const SceneSwitch& with) {
               return std::make_unique<GameScene>(window, window.next_game, with);
           }},
          {"pause", factory<PauseScene>()},
          {"settings", factory<SettingsScene>()},
          {"highscore",
           [](Application& window, const SceneSwitch&) {
               return std::make_unique<HighscoreScene>(window, window.scores, window.replays);
           }},
          {"win", result_screen<WinScene>()},
          {"gameOver", result_screen<GameOverScene>()},
      } {
    show_icon();
    settings_path_ = base_directory() / SETTINGS_FILE;
    settings_ = load_settings(settings_path_);
    if (level_file(settings_.level, base_directory()) == DEFAULT_LEVEL_FILE) settings_.level = DEFAULT_LEVEL;
    Sound::set_output(settings_.sound, settings_.volume);
    game_mode = settings_.mode;
    if (settings_.fullscreen) toggle_fullscreen();
    scene_activate("menu");
    scores->send_waiting();  // results a former run could not send
    keep_update_timer();
}

// Scenes leave update() empty, so the tick only moves the requests to the service on (scores,
// the next game and a replay to watch); without one in flight it is not scheduled, and a screen that shows
// nothing changing can sleep.
void Application::keep_update_timer() {
    const bool wanted = scores->busy() || next_game->busy() || replays->busy();
    if (wanted && !update_timer_.active()) {
        update_timer_ = schedule_interval(TICK_SECONDS, [this](double dt) { update(dt); });
    } else if (!wanted && update_timer_.active()) {
        update_timer_.cancel();
    }
}

// The picture the package installs as the desktop's icon, so window and menu look alike.
void Application::show_icon() {
    const auto path = program_root() / "images" / WINDOW_ICON_FILE;
    try {
        set_icon(Image::load(path.string()));
    } catch (const std::runtime_error& error) {
        std::cerr << "nomnik: no window icon: " << error.what() << '\n';
    }
}

void Application::change_settings(const Settings& settings) {
    const bool fullscreen = settings.fullscreen;
    settings_ = settings;
    settings_.fullscreen = is_fullscreen();
    Sound::set_output(settings_.sound, settings_.volume);
    game_mode = settings_.mode;
    save_settings(settings_path_, settings_);
    // Saves again, with the window's new state.
    if (fullscreen != is_fullscreen()) toggle_fullscreen();
}

void Application::on_fullscreen_changed(bool fullscreen) {
    if (settings_.fullscreen == fullscreen) return;
    settings_.fullscreen = fullscreen;
    save_settings(settings_path_, settings_);
}

// Scenes hold timers and handler layers of this window: they go first.
Application::~Application() {
    scene.reset();
    retired_scenes_.clear();
}

void Application::scene_activate(const std::string& key, const SceneSwitch& with) {
    auto next = scenes.at(key)(*this, with);
    // The replaced scene may be the one whose handler is running right now.
    if (scene) retired_scenes_.push_back(std::move(scene));
    scene = std::move(next);
}

void Application::after_dispatch() {
    retired_scenes_.clear();
    keep_update_timer();
}

void Application::on_draw() { scene->draw(); }

void Application::update(double dt) {
    scores->poll();
    next_game->poll();
    replays->poll();
    scene->update(dt);
}

void Application::on_mouse_press(int x, int y, MouseButton, Modifiers) { scene->on_mouse_press(x, y); }

void Application::on_key_press(Key symbol, Modifiers) { scene->on_key_press(symbol); }

void Application::on_focus_lost() { scene->on_focus_lost(); }
