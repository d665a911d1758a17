#pragma once

#include "scenes/base_scene.h"
#include "sounds/logic/sound.h"
#include "widgets/button.h"

// The start screen: Start, Records and Exit; the main-row 2 opens the settings.
class MenuScene : public BaseScene {
public:
    explicit MenuScene(Application& window);

    void on_mouse_press(int x, int y) override;
    void on_key_press(Key symbol) override;

    Button start_button;
    Button exit_button;
    Button record_button;
    Sound sound_start;
};
