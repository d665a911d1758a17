#pragma once

#include <memory>

#include "logic/highscore_table.h"
#include "objects/highscore_table_drawer.h"
#include "scenes/base_scene.h"
#include "widgets/button.h"

// The records screen: the table as it was when the screen opened, and a Menu button; Esc
// leaves it as the button does.
class HighscoreScene : public BaseScene {
public:
    // Shows the table as it is now: the menu read it before opening this screen.
    HighscoreScene(SceneHost& window, std::shared_ptr<const HighscoreTable> scores);

    void draw() override;
    void on_mouse_press(int x, int y) override;
    void on_key_press(Key symbol) override;

    Button exit_button;
    std::shared_ptr<const HighscoreTable> highscore_table;
    HighscoreTableDrawer highscore_drawer;
};
