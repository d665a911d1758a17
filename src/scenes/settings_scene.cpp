#include "scenes/settings_scene.h"

#include "scenes/scene_host.h"

SettingsScene::SettingsScene(SceneHost& window)
    : BaseScene(window),
      exit_button(window.width() - 700, window.height() - 50, 700, 50, GRAY,
                  "You are in settigs. Click this button to get to Menu", &batch) {}

void SettingsScene::on_mouse_press(int x, int y) {
    if (exit_button.on_click(x, y)) window.scene_activate("menu");
}

void SettingsScene::on_key_press(Key symbol) {
    if (symbol == Key::Digit2) window.scene_activate("menu");
}
