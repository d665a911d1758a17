#include "scenes/menu_scene.h"

#include "logic/field.h"
#include "rules/level_id.h"
#include "scenes/scene_host.h"

MenuScene::MenuScene(SceneHost& window, std::shared_ptr<HighscoreTable> scores, std::shared_ptr<NextGame> next_game)
    : BaseScene(window),
      start_button(window.width() / 2 - 100, window.height() / 2, 200, 50, YELLOW, "Start", &batch),
      exit_button(window.width() / 2 - 100, window.height() / 2 - 150, 200, 50, RED, "Exit", &batch),
      record_button(window.width() / 2 - 100, window.height() / 2 - 75, 200, 50, GRAY, "Records", &batch),
      sound_start("sounds/start_of_game.wav"),
      scores(std::move(scores)),
      next_game(std::move(next_game)) {
    // The level Start will read: its board is the one Records shows, and its next game is
    // asked for; a level that cannot be read is not worth a game.
    if (!this->next_game) return;
    const FieldGrid level = Field().peek_field();
    if (level.empty()) return;
    const std::string id = level_id(level);
    if (this->scores) this->scores->level = id;
    this->next_game->ask_ahead(id);
}

void MenuScene::on_mouse_press(int x, int y) {
    if (start_button.on_click(x, y)) {
        sound_start.play();
        window.scene_activate("game");
    } else if (exit_button.on_click(x, y)) {
        window.close();
    } else if (record_button.on_click(x, y) && !loading_records) {
        loading_records = true;
        scores->table_fill(while_active([this] { window.scene_activate("highscore"); }));
    }
}

void MenuScene::on_key_press(Key symbol) {
    if (symbol == Key::Digit2) window.scene_activate("settings");
}
