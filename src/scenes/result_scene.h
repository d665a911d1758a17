#pragma once

#include <memory>
#include <string>

#include "logic/highscore_table.h"
#include "objects/input_text.h"
#include "platform/text/text_label.h"
#include "scenes/base_scene.h"
#include "widgets/button.h"

// What the win and game-over screens share: the title, the instruction, the score of the
// game just finished, the name entry and the Menu button. After a watched replay (someone
// else's game) the screen looks the same, but nothing can be typed and Return records
// nothing: it leads back to the menu.
class ResultScene : public BaseScene {
public:
    void draw() override;
    void on_mouse_press(int x, int y) override;

    InputText input_field;
    TextLabel win_label;
    TextLabel instruction;
    TextLabel score_label;
    Button exit_button;
    std::shared_ptr<HighscoreTable> scores;
    bool recording = false;  // Return was pressed: the table is at work
    const bool watched;      // the game was a replay being watched

protected:
    ResultScene(SceneHost& window, std::shared_ptr<HighscoreTable> scores, const std::string& title,
                Color title_color);

private:
    void record(const std::string& name);
};
