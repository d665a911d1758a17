#include "objects/input_text.h"

#include "text/text_encoding.h"
#include "text/text_names.h"
#include "platform/draw/canvas.h"

InputText::InputText(int x, int y, Window& window, int score_value, Confirm on_enter)
    : x(x),
      y(y),
      score_value(score_value),
      label("", {.font_name = "Comics Sans", .font_size = 16, .color = {255, 255, 255, 255}}, x, y),
      window(window),
      on_enter(std::move(on_enter)) {
    layer_ = window.push_handlers({
        .on_text = [this](const std::string& typed) { return on_text(typed); },
        .on_key_press = [this](Key symbol, Modifiers modifiers) { return on_key_press(symbol, modifiers); },
        .on_key_repeat = [this](Key symbol, Modifiers modifiers) { return on_key_repeat(symbol, modifiers); },
    });
}

// The length test comes before the append, so a delivery of several characters may take
// the name past max_length; after that nothing more is taken.
bool InputText::on_text(const std::string& typed) {
    if (!open) return false;
    const std::string kept = typeable_text(typed);
    if (!kept.empty() && utf8_length(text) < max_length) {
        text += kept;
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
        if (on_enter) on_enter(text);
        return true;
    }
    return false;
}

// Held letters repeat by themselves as typed text; of the keys only Backspace repeats.
bool InputText::on_key_repeat(Key symbol, Modifiers modifiers) {
    return symbol == Key::Backspace && on_key_press(symbol, modifiers);
}

void InputText::draw() const { label.draw(window.canvas()); }
