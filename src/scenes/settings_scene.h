#pragma once

#include "scenes/base_scene.h"
#include "widgets/button.h"

// A placeholder screen whose one button, like the main-row 2, leads back to the menu.
class SettingsScene : public BaseScene {
public:
    explicit SettingsScene(SceneHost& window);

    void on_mouse_press(int x, int y) override;
    void on_key_press(Key symbol) override;

    Button exit_button;
};
