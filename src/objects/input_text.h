#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "platform/window/input.h"
#include "platform/text/text_label.h"
#include "platform/window/window.h"

class Canvas;

// The one-line name entry of the result screens. Its handlers sit on top of the window's
// own for as long as the entry lives: typed text is appended while fewer than max_length
// characters are held, Backspace deletes, Return hands the name to on_enter. Both keys are
// kept from the scene; everything else passes on. A held Backspace keeps deleting; a held
// Return confirms only once. Keys held since before the entry opened type nothing (Window).
// Control and invisible format characters are never typed; a closed entry types nothing.
class InputText {
public:
    using Confirm = std::function<void(const std::string& name)>;

    InputText(int x, int y, Window& window, int score_value = 0, Confirm on_enter = {});
    InputText(const InputText&) = delete;
    InputText& operator=(const InputText&) = delete;

    bool on_text(const std::string& typed);
    bool on_key_press(Key symbol, Modifiers modifiers);
    bool on_key_repeat(Key symbol, Modifiers modifiers);
    void draw() const;

    int x;
    int y;
    std::string text;
    std::size_t max_length = 7;  // in code points
    int score_value;
    TextLabel label;
    Window& window;
    Confirm on_enter;
    bool open = true;  // false: typed text is ignored; Return still confirms

private:
    LayerHandle layer_;  // dropped with the entry, and with it the handlers
};
