/*
 * Leaves a label's drawing to the Canvas, which as a friend can reach the cached pixels.
 */
#include "platform/text/text_label.h"

#include "platform/draw/canvas.h"
#include "platform/text/internal/sdl_text.h"

TextLabel::TextLabel(std::string text, TextStyle style, float x, float y, DrawBatch* batch)
    : Drawable(batch), text(std::move(text)), style(std::move(style)), x(x), y(y) {}

// Rendered must be complete here for unique_ptr to delete it.
TextLabel::~TextLabel() = default;

void TextLabel::draw(Canvas& canvas) const { canvas.draw_text(*this); }
