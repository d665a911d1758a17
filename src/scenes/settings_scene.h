#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "logic/levels.h"
#include "logic/settings.h"
#include "objects/level_thumbnail.h"
#include "platform/text/text_label.h"
#include "scenes/base_scene.h"
#include "widgets/button.h"
#include "widgets/focus_frame.h"

// The player's choices: the level (a picture of each maze), the sound and its volume,
// fullscreen, the steer keys and the mode. Each choice is saved at once and counts from the next game.
// The wide button at the top and the main-row 2 lead back to the menu. By keyboard, the
// arrows move a white frame between the controls and Enter or Space works the framed one; a
// steer key's button waits for the next letter (Esc keeps the old one).
class SettingsScene : public BaseScene {
public:
    explicit SettingsScene(SceneHost& window);

    // F11 switches fullscreen behind the screen's back: its button follows.
    void draw() override;

    void on_mouse_press(int x, int y) override;
    void on_key_press(Key symbol) override;

    enum class Kind { Level, Sound, VolumeDown, VolumeUp, Fullscreen, Bind, Mode };
    struct Control {
        Kind kind;
        int index;  // the level's, or the direction's of Bind
        const RectangleShape* area;
    };

    Button exit_button;
    TextLabel title;
    std::vector<LevelEntry> levels;
    std::vector<std::unique_ptr<TextLabel>> row_captions;
    std::vector<std::unique_ptr<LevelThumbnail>> thumbnails;
    Button sound_button;
    Button volume_down;
    TextLabel volume_value;
    Button volume_up;
    Button fullscreen_button;
    std::vector<std::unique_ptr<Button>> key_buttons;  // up, down, left, right
    Button mode_button;  // Classic or Hunt
    TextLabel hint;
    FocusFrame chosen_frame;  // around the chosen level
    FocusFrame focus_frame;   // around the control the keyboard works
    // The controls as the arrows walk them: lines top to bottom, each from the left.
    std::vector<std::vector<Control>> lines;
    int line = 0;
    int column = 0;
    // The direction (0 up, 1 down, 2 left, 3 right) whose button waits for a letter.
    std::optional<int> binding;

private:
    void work(const Control& control);
    void move(int lines_down, int columns_right);
    void change(const Settings& settings);
    void show_choices();
};
