/*
 * Shows the player's choices as a grid of controls that the mouse and the keyboard share. The
 * constructor fills lines with the controls, each pointing to the shape it is drawn with; a click
 * finds its control by that shape, the keyboard by line and column, and both hand it to work.
 * There a copy of the window's settings is edited and passed to change, which stores it and has
 * show_choices rewrite the labels and frames from what the window now holds. A key button takes
 * two steps: work sets binding, and a later key press completes or cancels it.
 */
#include "scenes/settings_scene.h"

#include <algorithm>
#include <string>
#include <utility>

#include "config/constants.h"
#include "config/settings_layout.h"
#include "logic/field.h"
#include "platform/files/packaging.h"
#include "scenes/scene_host.h"

using namespace settings_layout;

namespace {

// Both arrays share one order, and binding and the index of a Bind control point into them: 2 is
// Left in each.
constexpr Steer DIRECTIONS[] = {Steer::Up, Steer::Down, Steer::Left, Steer::Right};
constexpr const char* DIRECTION_NAMES[] = {"Up", "Down", "Left", "Right"};
constexpr const char* HINT = "Arrows: move    Enter: choose    2: back to the menu";

TextStyle caption_style(int size, HAlign anchor_x = HAlign::Left) {
    return {.font_size = size, .anchor_x = anchor_x, .anchor_y = VAlign::Center};
}

const char* on_off(bool on) { return on ? "On" : "Off"; }

int thumb_x(std::size_t index) { return CONTROLS_X + static_cast<int>(index % THUMB_COLUMNS) * THUMB_PITCH_X; }
// Indexes below THUMB_COLUMNS sit on the first line and the rest on the second, matching the split
// the constructor makes in lines.
int thumb_y(std::size_t index) { return index < THUMB_COLUMNS ? THUMB_LINE_1_Y : THUMB_LINE_2_Y; }

}  // namespace

SettingsScene::SettingsScene(SceneHost& window)
    : BaseScene(window),
      exit_button(window.width() - 700, window.height() - 50, 700, 50, GRAY,
                  "You are in settigs. Click this button to get to Menu", &batch),
      title("Settings", caption_style(28), TITLE_X, TITLE_Y, &batch),
      levels(list_levels(base_directory())),
      sound_button(CONTROLS_X, SOUND_ROW_Y, TOGGLE_WIDTH, CONTROL_HEIGHT, GRAY, "", &batch),
      volume_down(VOLUME_DOWN_X, SOUND_ROW_Y, STEP_WIDTH, CONTROL_HEIGHT, GRAY, "-", &batch),
      volume_value("", caption_style(20, HAlign::Center), VOLUME_VALUE_X, SOUND_ROW_Y + CONTROL_HEIGHT / 2, &batch),
      volume_up(VOLUME_UP_X, SOUND_ROW_Y, STEP_WIDTH, CONTROL_HEIGHT, GRAY, "+", &batch),
      fullscreen_button(CONTROLS_X, FULLSCREEN_ROW_Y, TOGGLE_WIDTH, CONTROL_HEIGHT, GRAY, "", &batch),
      mode_button(CONTROLS_X, MODE_ROW_Y, MODE_WIDTH, CONTROL_HEIGHT, GRAY, "", &batch),
      hint(HINT, {.font_size = 16, .anchor_x = HAlign::Center, .anchor_y = VAlign::Center, .color = CAPTION_COLOR},
           static_cast<float>(window.width()) / 2, HINT_Y, &batch),
      chosen_frame(YELLOW, &batch, 7),
      focus_frame(WHITE, &batch) {
    const auto caption = [&](const char* text, int x, int row_y) {
        row_captions.push_back(std::make_unique<TextLabel>(text, caption_style(20), x, row_y + CONTROL_HEIGHT / 2, &batch));
    };
    // The lambda adds half a control's height to centre text beside a button; taking it off here
    // leaves the text at half the height of the first line of mazes.
    caption("Level", ROW_CAPTION_X, THUMB_LINE_1_Y + WINDOW_HEIGHT * THUMB_CELL / 2 - CONTROL_HEIGHT / 2);
    caption("Sound", ROW_CAPTION_X, SOUND_ROW_Y);
    caption("Volume", VOLUME_CAPTION_X, SOUND_ROW_Y);
    caption("Fullscreen", ROW_CAPTION_X, FULLSCREEN_ROW_Y);
    caption("Keys", ROW_CAPTION_X, KEYS_ROW_Y);
    caption("Mode", ROW_CAPTION_X, MODE_ROW_Y);

    std::vector<Control> level_line;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        // The first line is full: exchange moves it into lines and leaves level_line empty for the
        // second.
        if (i == THUMB_COLUMNS) lines.push_back(std::exchange(level_line, {}));
        thumbnails.push_back(std::make_unique<LevelThumbnail>(Field().load_field(levels[i].file.string()),
                                                              level_caption(levels[i].name), thumb_x(i), thumb_y(i),
                                                              THUMB_CELL, batch));
        // The pointer stays good when thumbnails grows, because the vector moves the unique_ptr
        // and not the thumbnail it owns.
        level_line.push_back({Kind::Level, static_cast<int>(i), &thumbnails.back()->floor});
    }
    lines.push_back(std::move(level_line));
    lines.push_back({{Kind::Sound, 0, &sound_button}, {Kind::VolumeDown, 0, &volume_down}, {Kind::VolumeUp, 0, &volume_up}});
    lines.push_back({{Kind::Fullscreen, 0, &fullscreen_button}});
    std::vector<Control> key_line;
    for (int i = 0; i < 4; ++i) {
        key_buttons.push_back(std::make_unique<Button>(CONTROLS_X + i * KEY_PITCH_X, KEYS_ROW_Y, KEY_WIDTH,
                                                       CONTROL_HEIGHT, GRAY, "", &batch));
        key_line.push_back({Kind::Bind, i, key_buttons.back().get()});
    }
    lines.push_back(std::move(key_line));
    lines.push_back({{Kind::Mode, 0, &mode_button}});

    const auto chosen = std::find_if(levels.begin(), levels.end(),
                                     [&](const LevelEntry& level) { return level.name == window.settings().level; });
    // A level name that is not in the list puts the focus on the first thumbnail. The level lines
    // were pushed first, so the quotient is directly an index into lines.
    const auto index = static_cast<std::size_t>(chosen == levels.end() ? 0 : chosen - levels.begin());
    line = static_cast<int>(index / THUMB_COLUMNS);
    column = static_cast<int>(index % THUMB_COLUMNS);
    show_choices();
}

void SettingsScene::draw() {
    const char* fullscreen = on_off(window.settings().fullscreen);
    if (fullscreen_button.label.text != fullscreen) fullscreen_button.label.text = fullscreen;
    BaseScene::draw();
}

void SettingsScene::on_mouse_press(int x, int y) {
    if (exit_button.on_click(x, y)) {
        window.scene_activate("menu");
        return;
    }
    for (std::size_t l = 0; l < lines.size(); ++l) {
        for (std::size_t c = 0; c < lines[l].size(); ++c) {
            const RectangleShape& area = *lines[l][c].area;
            // Edges count as inside, and the first control that holds the point wins. The focus
            // moves there too, so the arrows go on from the clicked control.
            if (x < area.x || x > area.x + area.width || y < area.y || y > area.y + area.height) continue;
            line = static_cast<int>(l);
            column = static_cast<int>(c);
            work(lines[l][c]);
            return;
        }
    }
}

void SettingsScene::on_key_press(Key symbol) {
    // Tested before binding, so 2 leaves the screen even while a key button waits for its letter,
    // and it cannot be bound here.
    if (symbol == Key::Digit2) {
        window.scene_activate("menu");
        return;
    }
    // While a button waits, each other key ends here: the arrows do not move the frame, and a key
    // that is neither bindable nor Escape leaves the wait as it is.
    if (binding) {
        if (bindable(symbol)) {
            Settings settings = window.settings();
            settings.keys.bind(DIRECTIONS[*binding], symbol);
            // Cleared before change, whose show_choices would otherwise still show the waiting
            // underscore.
            binding.reset();
            change(settings);
        } else if (symbol == Key::Escape) {
            binding.reset();
            show_choices();
        }
        return;
    }
    switch (symbol) {
        case Key::Up: move(-1, 0); break;
        case Key::Down: move(1, 0); break;
        case Key::Left: move(0, -1); break;
        case Key::Right: move(0, 1); break;
        case Key::Return:
        case Key::Space: work(lines[line][column]); break;
        default: break;
    }
}

void SettingsScene::work(const Control& control) {
    Settings settings = window.settings();
    switch (control.kind) {
        case Kind::Level: settings.level = levels[control.index].name; break;
        case Kind::Sound: settings.sound = !settings.sound; break;
        case Kind::VolumeDown: settings.volume = std::max(0, settings.volume - VOLUME_STEP); break;
        case Kind::VolumeUp: settings.volume = std::min(100, settings.volume + VOLUME_STEP); break;
        case Kind::Fullscreen: settings.fullscreen = !settings.fullscreen; break;
        case Kind::Mode: settings.mode = settings.mode == GameMode::Classic ? GameMode::Hunt : GameMode::Classic; break;
        case Kind::Bind:
            // Nothing is stored yet, so this returns before change; on_key_press stores the
            // letter. Working another key button meanwhile moves the wait to it.
            binding = control.index;
            show_choices();
            return;
    }
    change(settings);
}

// Across a line the frame stops at its ends; between lines it keeps as near a column as the
// next line has.
void SettingsScene::move(int lines_down, int columns_right) {
    line = std::clamp(line + lines_down, 0, static_cast<int>(lines.size()) - 1);
    // Clamped against the line just entered: Down from the fourth key button reaches the Mode line
    // with its single control, so column 3 becomes 0, and Up then returns to the first key button.
    column = std::clamp(column + columns_right, 0, static_cast<int>(lines[line].size()) - 1);
    show_choices();
}

void SettingsScene::change(const Settings& settings) {
    window.change_settings(settings);
    show_choices();
}

void SettingsScene::show_choices() {
    const Settings& settings = window.settings();
    sound_button.label.text = on_off(settings.sound);
    volume_value.text = std::to_string(settings.volume) + " %";
    fullscreen_button.label.text = on_off(settings.fullscreen);
    mode_button.label.text = settings.mode == GameMode::Hunt ? "Hunt" : "Classic";
    for (std::size_t i = 0; i < key_buttons.size(); ++i) {
        const bool waiting = binding == static_cast<int>(i);
        key_buttons[i]->label.text =
            std::string(DIRECTION_NAMES[i]) + ": " + (waiting ? "_" : key_name(settings.keys.of(DIRECTIONS[i])));
    }
    hint.text = binding ? "Press a letter for " + std::string(DIRECTION_NAMES[*binding]) + "    Esc: keep it as it is"
                        : HINT;
    // Hidden first, so that no frame is left on an old level when the chosen one has no thumbnail.
    chosen_frame.hide();
    for (std::size_t i = 0; i < levels.size(); ++i) {
        if (levels[i].name == settings.level) chosen_frame.around(thumbnails[i]->floor);
    }
    focus_frame.around(*lines[line][column].area);
}
