#include "scenes/highscore_scene.h"

#include "scenes/scene_host.h"

HighscoreScene::HighscoreScene(SceneHost& window, std::shared_ptr<const HighscoreTable> scores)
    : BaseScene(window),
      exit_button(window.width() - 100, window.height() - 50, 100, 50, GRAY, "Menu", &batch),
      highscore_table(std::move(scores)),
      highscore_drawer(highscore_table, 250, 500) {}

void HighscoreScene::draw() {
    BaseScene::draw();
    highscore_drawer.draw(window.canvas());
}

void HighscoreScene::on_mouse_press(int x, int y) {
    if (exit_button.on_click(x, y)) window.scene_activate("menu");
}

void HighscoreScene::on_key_press(Key symbol) {
    if (symbol == Key::Escape) window.scene_activate("menu");
}
