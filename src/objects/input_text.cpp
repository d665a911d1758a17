#include "objects/input_text.h"

#include "application.h"
#include "logic/highscore_table.h"
#include "logic/text_encoding.h"

InputText::InputText(int x, int y, Application& window, int score_value)
    : x(x),
      y(y),
      score_value(score_value),
      replay(window.last_game_replay),
      label("", {.font_name = "Comics Sans", .font_size = 16, .color = {255, 255, 255, 255}}, x, y),
      window(window) {
    layer_ = window.push_handlers({
        .on_text = [this](const std::string& typed) { return on_text(typed); },
        .on_key_press = [this](Key symbol, Modifiers modifiers) { return on_key_press(symbol, modifiers); },
        .on_key_repeat = [this](Key symbol, Modifiers modifiers) { return on_key_repeat(symbol, modifiers); },
    });
}

// The length test comes before the append, so a delivery of several characters may take
// the name past max_length; after that nothing more is taken.
bool InputText::on_text(const std::string& typed) {
    if (utf8_length(text) < max_length) {
        text += typed;
        label.text = text;
    }
    return false;
}

bool InputText::on_key_press(Key symbol, Modifiers) {
    if (symbol == Key::Backspace) {
        utf8_pop_back(text);
        label.text = text;
        return true;
    }
    if (symbol == Key::Return) {
        HighscoreTable::create()->add_score(text, score_value, replay);
        window.scene_activate("menu");
        return true;
    }
    return false;
}

// Held letters repeat by themselves as typed text; of the keys only Backspace repeats.
bool InputText::on_key_repeat(Key symbol, Modifiers modifiers) {
    return symbol == Key::Backspace && on_key_press(symbol, modifiers);
}

void InputText::draw() const { label.draw(window.canvas()); }
