#pragma once

#include <memory>
#include <string>
#include <vector>

#include "logic/highscore_table.h"
#include "logic/replay_download.h"
#include "objects/highscore_table_drawer.h"
#include "platform/draw/shapes.h"
#include "platform/text/text_label.h"
#include "scenes/base_scene.h"
#include "widgets/button.h"

// The records screen: the chosen level's name, the table as it was when the screen opened,
// and a Menu button; Esc leaves it as the button does. A row the service lists with an id has
// a Watch button right of its score: a click, or the arrows and Enter, fetch that game's replay
// beside the event loop and show it, and the records screen comes back when it ends. A replay
// that cannot be had leaves the screen as it is (the console says why).
class HighscoreScene : public BaseScene {
public:
    // Shows the table as it is now: the menu read it before opening this screen.
    HighscoreScene(SceneHost& window, std::shared_ptr<const HighscoreTable> scores,
                   std::shared_ptr<ReplayDownload> replays = nullptr);

    void draw() override;
    void on_mouse_press(int x, int y) override;
    void on_key_press(Key symbol) override;
    // Fetches the replay of the row under this Watch button and shows it once it is here.
    void watch(std::size_t button);

    // Clear of the listing, whose scores end at x = 470.
    static constexpr int WATCH_X = 492;
    static constexpr int WATCH_WIDTH = 56;
    static constexpr int WATCH_HEIGHT = 20;

    Button exit_button;
    std::shared_ptr<const HighscoreTable> highscore_table;
    HighscoreTableDrawer highscore_drawer;
    TextLabel level_label;  // above the title
    std::shared_ptr<ReplayDownload> replays;
    std::vector<std::unique_ptr<Button>> watch_buttons;  // top to bottom
    std::vector<std::string> watch_ids;                  // the row id of each button
    // Left and right of the marked Watch button, as the menu marks its buttons; none without buttons.
    RectangleShape mark_left;
    RectangleShape mark_right;
    std::size_t focused = 0;

private:
    void make_watch_buttons();
    void move_focus(int step);
};
