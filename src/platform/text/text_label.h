#pragma once

#include <memory>
#include <string>

#include "config/color.h"
#include "platform/draw/draw_batch.h"

enum class HAlign { Left, Center, Right };
enum class VAlign { Baseline, Center };

inline constexpr const char* DEFAULT_FONT = "DejaVu Sans";

struct TextStyle {
    std::string font_name = DEFAULT_FONT;  // resolved by fontconfig, with its fallback
    int font_size = 12;
    HAlign anchor_x = HAlign::Left;
    VAlign anchor_y = VAlign::Baseline;
    Color color = {255, 255, 255, 255};
};

// One line of text whose anchor point is (x, y). Fields may be changed at any time;
// the rendered text follows on the next draw.
class TextLabel : public Drawable {
public:
    TextLabel(std::string text, TextStyle style, float x, float y, DrawBatch* batch = nullptr);
    ~TextLabel() override;
    void draw(Canvas& canvas) const override;

    std::string text;
    TextStyle style;
    float x;
    float y;
    // When positive, the text is cut with an ellipsis to this many pixels before it is drawn,
    // and characters the font lacks come from fontconfig's fallback faces.
    int max_width = 0;

    struct Rendered;  // the platform's cached pixels of the current text

private:
    mutable std::unique_ptr<Rendered> rendered_;
    friend class Canvas;
};
