#pragma once

#include <memory>

#include "logic/highscore_table.h"
#include "logic/next_game.h"
#include "scenes/base_scene.h"
#include "sounds/logic/sound.h"
#include "widgets/button.h"

// The start screen: Start, Records and Exit; the main-row 2 opens the settings. Records
// opens once the table has been read, the menu answering meanwhile. The arrows move a pair of
// marks beside the buttons and Enter or Space presses the marked one, Start at first. Opening
// the menu asks the service for the next game, so that Start finds it there.
class MenuScene : public BaseScene {
public:
    MenuScene(SceneHost& window, std::shared_ptr<HighscoreTable> scores, std::shared_ptr<NextGame> next_game = nullptr);

    void on_mouse_press(int x, int y) override;
    void on_key_press(Key symbol) override;

    Button start_button;
    Button exit_button;
    Button record_button;
    Sound sound_start;
    std::shared_ptr<HighscoreTable> scores;
    std::shared_ptr<NextGame> next_game;
    bool loading_records = false;
    // Left and right of the marked button, clear of the column's own pixels.
    RectangleShape mark_left;
    RectangleShape mark_right;
    // Start, Records, Exit: top to bottom.
    int focused = 0;

private:
    void press(const Button& button);
    void move_focus(int step);
};
