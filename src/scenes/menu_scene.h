#pragma once

#include <memory>

#include "logic/highscore_table.h"
#include "scenes/base_scene.h"
#include "sounds/logic/sound.h"
#include "widgets/button.h"

// The start screen: Start, Records and Exit; the main-row 2 opens the settings. Records
// opens once the table has been read, the menu answering meanwhile.
class MenuScene : public BaseScene {
public:
    MenuScene(SceneHost& window, std::shared_ptr<HighscoreTable> scores);

    void on_mouse_press(int x, int y) override;
    void on_key_press(Key symbol) override;

    Button start_button;
    Button exit_button;
    Button record_button;
    Sound sound_start;
    std::shared_ptr<HighscoreTable> scores;
    bool loading_records = false;
};
