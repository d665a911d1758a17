#pragma once

#include <memory>
#include <string>

#include "logic/highscore_table.h"
#include "objects/input_text.h"
#include "platform/text/text_label.h"
#include "scenes/base_scene.h"
#include "scenes/scene_switch.h"
#include "widgets/button.h"

// What the win and game-over screens share: the title, the instruction, the score of the
// game just finished, the name entry and the Menu button. After a watched replay (someone
// else's game) the screen looks the same, but nothing can be typed and Return (or Esc) records
// nothing: it leads back to where the replay was chosen, the records screen or the menu.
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
    // The game just played, from the switch: its replay (none when the switch carried none),
    // whether it was watched, and where a watched game leads back to.
    const SceneSwitch game;

    // Esc after a watched game leads back as Return does.
    void on_key_press(Key symbol) override;

protected:
    ResultScene(SceneHost& window, std::shared_ptr<HighscoreTable> scores, const SceneSwitch& game,
                const std::string& title, Color title_color);

private:
    void record(const std::string& name);
};
