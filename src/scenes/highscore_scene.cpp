#include "scenes/highscore_scene.h"

#include <optional>
#include <utility>

#include "config/colors.h"
#include "logic/levels.h"
#include "scenes/scene_host.h"

namespace {

constexpr float MARK_SIZE = 8;
constexpr float MARK_GAP = 6;
constexpr int WATCH_FONT_SIZE = 12;

// "Level: spiral", and the mode when it is not Classic: the board shown is that level's and mode's.
std::string level_text(const Settings& settings) {
    std::string text = "Level: " + level_caption(settings.level);
    if (settings.mode == GameMode::Hunt) text += ", Hunt";
    return text;
}

}  // namespace

HighscoreScene::HighscoreScene(SceneHost& window, std::shared_ptr<const HighscoreTable> scores,
                               std::shared_ptr<ReplayDownload> replays)
    : BaseScene(window),
      exit_button(window.width() - 100, window.height() - 50, 100, 50, GRAY, "Menu", &batch),
      highscore_table(std::move(scores)),
      highscore_drawer(highscore_table, 250, 500),
      level_label(level_text(window.settings()),
                  {.font_name = "Arial", .font_size = 12, .anchor_x = HAlign::Center, .color = GRAY}, 370, 530, &batch),
      replays(std::move(replays)),
      mark_left(0, 0, MARK_SIZE, MARK_SIZE, WHITE, nullptr),
      mark_right(0, 0, MARK_SIZE, MARK_SIZE, WHITE, nullptr) {
    make_watch_buttons();
    move_focus(0);
}

// Rows of the player's own files have no id: the service holds no replay for them.
void HighscoreScene::make_watch_buttons() {
    if (!replays) return;
    const auto rows = highscore_table->get_scores();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].id.empty()) continue;
        const int baseline = highscore_drawer.row_baseline(i);
        auto button = std::make_unique<Button>(WATCH_X, baseline - 6, WATCH_WIDTH, WATCH_HEIGHT, GRAY, "Watch", &batch);
        button->label.style.font_size = WATCH_FONT_SIZE;
        watch_buttons.push_back(std::move(button));
        watch_ids.push_back(rows[i].id);
    }
}

void HighscoreScene::draw() {
    BaseScene::draw();
    highscore_drawer.draw(window.canvas());
    if (!watch_buttons.empty()) {
        mark_left.draw(window.canvas());
        mark_right.draw(window.canvas());
    }
}

void HighscoreScene::on_mouse_press(int x, int y) {
    if (exit_button.on_click(x, y)) {
        window.scene_activate("menu");
        return;
    }
    for (std::size_t i = 0; i < watch_buttons.size(); ++i) {
        if (watch_buttons[i]->on_click(x, y)) {
            move_focus(static_cast<int>(i) - static_cast<int>(focused));
            watch(i);
            return;
        }
    }
}

void HighscoreScene::on_key_press(Key symbol) {
    switch (symbol) {
        case Key::Escape: window.scene_activate("menu"); break;
        case Key::Up: move_focus(-1); break;
        case Key::Down: move_focus(1); break;
        case Key::Return:
        case Key::Space:
            if (!watch_buttons.empty()) watch(focused);
            break;
        default: break;
    }
}

// One fetch at a time: a press while one is on its way is ignored. The game comes only while
// this screen is still shown; it goes back to a fresh records screen of the same board.
void HighscoreScene::watch(std::size_t button) {
    if (!replays || button >= watch_ids.size() || replays->busy()) return;
    auto fetched = std::make_shared<std::optional<Replay>>();
    auto show = while_active([this, fetched] {
        if (*fetched) window.scene_activate("game", SceneSwitch{.replay = std::move(*fetched), .back_to = "highscore"});
    });
    replays->fetch(watch_ids[button], [fetched, show](std::optional<Replay> replay) {
        *fetched = std::move(replay);
        show();
    });
}

// Round the column, as in the menu.
void HighscoreScene::move_focus(int step) {
    if (watch_buttons.empty()) return;
    const auto count = static_cast<int>(watch_buttons.size());
    focused = static_cast<std::size_t>((static_cast<int>(focused) + step % count + count) % count);
    const Button& button = *watch_buttons[focused];
    mark_left.x = button.x - MARK_GAP - MARK_SIZE;
    mark_right.x = button.x + button.width + MARK_GAP;
    mark_left.y = mark_right.y = button.y + (button.height - MARK_SIZE) / 2;
}
