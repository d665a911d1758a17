#include "scenes/result_scene.h"

#include "scenes/scene_host.h"
#include "config/colors.h"
#include "text/text_names.h"

namespace {

TextStyle centred(int font_size, Color color) {
    return {.font_name = "Comics Sans", .font_size = font_size, .anchor_x = HAlign::Center, .color = color};
}

}  // namespace

// The score is read once, here: the game wrote it just before switching.
ResultScene::ResultScene(SceneHost& window, std::shared_ptr<HighscoreTable> scores, const SceneSwitch& game,
                         const std::string& title, Color title_color)
    : BaseScene(window),
      input_field(window.width() / 2 - 100, window.height() / 2, window, window.last_game_score,
                  [this](const std::string& name) { record(name); }),
      win_label(title, centred(32, title_color), window.width() / 2, window.height() / 2 + 100, &batch),
      instruction("To save your result Enter your name  and press ENTER:", centred(16, WHITE), window.width() / 2,
                  window.height() / 2 + 50, &batch),
      score_label("Your score: " + std::to_string(input_field.score_value), centred(20, GREEN), window.width() / 2,
                  window.height() / 2 - 50, &batch),
      exit_button(window.width() - 100, window.height() - 50, 100, 50, GRAY, "Menu", &batch),
      scores(std::move(scores)),
      game(game) {
    input_field.open = !game.watched;
}

void ResultScene::draw() {
    BaseScene::draw();
    input_field.draw();
}

void ResultScene::on_mouse_press(int x, int y) {
    if (exit_button.on_click(x, y)) window.scene_activate("menu");
}

// The menu follows when the table's work has ended; leaving earlier by Menu keeps the
// result, which the table holds from the first moment.
// A name of blanks alone is no name: Return waits for one (Menu leaves without).
void ResultScene::on_key_press(Key symbol) {
    if (symbol == Key::Escape && game.watched) window.scene_activate(game.back_to);
}

void ResultScene::record(const std::string& typed) {
    if (game.watched) {
        window.scene_activate(game.back_to);
        return;
    }
    const std::string name = trimmed_name(typed);
    if (recording || name.empty()) return;
    recording = true;
    scores->record(name, input_field.score_value, game.replay ? replay_text(*game.replay) : "",
                   while_active([this] { window.scene_activate("menu"); }));
}
