/*
 * Builds the start menu and turns clicks and keys into scene switches. The constructor points the
 * score table at the chosen level's board and asks for the next game before any button can be
 * pressed. Clicks and the keyboard meet in press, while the digit 2 goes straight to the settings.
 * The focused index is changed by move_focus and read when Enter or Space is pressed.
 */
#include "scenes/menu_scene.h"

#include "config/colors.h"
#include "logic/field.h"
#include "logic/levels.h"
#include "platform/files/packaging.h"
#include "rules/level_id.h"
#include "scenes/scene_host.h"

namespace {

constexpr float MARK_SIZE = 12;
constexpr float MARK_GAP = 12;

}  // namespace

MenuScene::MenuScene(SceneHost& window, std::shared_ptr<HighscoreTable> scores, std::shared_ptr<NextGame> next_game)
    : BaseScene(window),
      start_button(window.width() / 2 - 100, window.height() / 2, 200, 50, YELLOW, "Start", &batch),
      exit_button(window.width() / 2 - 100, window.height() / 2 - 150, 200, 50, RED, "Exit", &batch),
      record_button(window.width() / 2 - 100, window.height() / 2 - 75, 200, 50, GRAY, "Records", &batch),
      sound_start("sounds/start_of_game.wav"),
      scores(std::move(scores)),
      next_game(std::move(next_game)),
      mark_left(0, 0, MARK_SIZE, MARK_SIZE, WHITE, &batch),
      mark_right(0, 0, MARK_SIZE, MARK_SIZE, WHITE, &batch) {
    // A step of 0 keeps Start focused and only places the marks, which were built at 0, 0.
    move_focus(0);
    // The level Start will read: its board is the one Records shows, and its next game is
    // asked for; a level that cannot be read is not worth a game.
    if (!this->next_game) return;
    const std::string file = level_file(window.settings().level, base_directory());
    const FieldGrid level = Field().peek_field(file);
    if (level.empty()) return;
    const std::string id = level_id(level);
    // When the default level is the chosen one, the id just worked out is reused and the file is
    // not read again.
    if (this->scores) {
        // The shipped level's backup keeps its old name; its id tells the table which that is.
        this->scores->choose_level(id, file == DEFAULT_LEVEL_FILE ? id : level_id(Field().peek_field(DEFAULT_LEVEL_FILE)),
                                   window.settings().mode);
    }
    this->next_game->ask_ahead(id);
}

void MenuScene::on_mouse_press(int x, int y) {
    for (const Button* button : {&start_button, &exit_button, &record_button}) {
        if (button->on_click(x, y)) {
            press(*button);
            return;
        }
    }
}

void MenuScene::on_key_press(Key symbol) {
    switch (symbol) {
        case Key::Digit2: window.scene_activate("settings"); break;
        case Key::Up:
        case Key::Left: move_focus(-1); break;
        case Key::Down:
        case Key::Right: move_focus(1); break;
        case Key::Return:
        case Key::Space: press(focused == 0 ? start_button : focused == 1 ? record_button : exit_button); break;
        default: break;
    }
}

void MenuScene::press(const Button& button) {
    if (&button == &start_button) {
        sound_start.play();
        window.scene_activate("game");
    } else if (&button == &exit_button) {
        window.close();
    } else if (!loading_records) {
        // Set before the read starts, so a second press on Records is ignored while Start and Exit
        // still work.
        loading_records = true;
        scores->table_fill(while_active([this] { window.scene_activate("highscore"); }));
    }
}

// Round the column: Up on Start frames Exit.
void MenuScene::move_focus(int step) {
    // Adding 3 keeps the sum from going negative: from Start, a step of -1 gives (0 - 1 + 3) % 3 =
    // 2.
    focused = (focused + step + 3) % 3;
    const Button& button = focused == 0 ? start_button : focused == 1 ? record_button : exit_button;
    mark_left.x = button.x - MARK_GAP - MARK_SIZE;
    mark_right.x = button.x + button.width + MARK_GAP;
    // Centres the marks on the button: 50 high, it puts them (50 - 12) / 2 = 19 from its y.
    mark_left.y = mark_right.y = button.y + (button.height - MARK_SIZE) / 2;
}
