/*
 * Builds a window-sized shade and a centred label, and draws both straight to the canvas.
 */
#include "objects/pause_overlay.h"

#include "config/colors.h"

PauseOverlay::PauseOverlay(int width, int height)
    : shade(0, 0, static_cast<float>(width), static_cast<float>(height), PAUSE_SHADE, nullptr),
      label("Paused",
            {.font_name = "Comics Sans", .font_size = 32, .anchor_x = HAlign::Center, .anchor_y = VAlign::Center,
             .color = WHITE},
            static_cast<float>(width) / 2, static_cast<float>(height) / 2) {}

void PauseOverlay::draw(Canvas& canvas) const {
    // The shade goes first, or it would lie over the label.
    shade.draw(canvas);
    label.draw(canvas);
}
