#pragma once

#include <cstddef>
#include <string>

#include "platform/input.h"
#include "platform/text_label.h"
#include "platform/window.h"

class Application;
class Canvas;

// The one-line name entry of the result screens. Its handlers sit on top of the window's
// own for as long as the entry lives: typed text is appended while fewer than max_length
// characters are held, Backspace deletes, Return records the name with score_value and
// goes back to the menu. Both keys are kept from the scene; everything else passes on.
// A held Backspace keeps deleting; a held Return records only once.
class InputText {
public:
    InputText(int x, int y, Application& window, int score_value = 0);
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
    std::string replay;  // of the game that gave score_value, as text; may be empty
    TextLabel label;
    Application& window;

private:
    LayerHandle layer_;  // dropped with the entry, and with it the handlers
};
