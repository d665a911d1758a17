#pragma once

#include <memory>

#include "logic/highscore_table.h"
#include "objects/highscore_table_drawer.h"
#include "scenes/base_scene.h"
#include "widgets/button.h"

// The records screen: the table as it was when the screen opened, and a Menu button.
class HighscoreScene : public BaseScene {
public:
    explicit HighscoreScene(Application& window);

    void draw() override;
    void on_mouse_press(int x, int y) override;

    Button exit_button;
    std::shared_ptr<HighscoreTable> highscore_table;  // read afresh on every opening
    HighscoreTableDrawer highscore_drawer;
};
