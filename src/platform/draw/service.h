#pragma once

// Drawing: the picture is drawn on the CPU (pixman) into memory and only its changed rows go
// to the window. Provides:
//   Canvas                  the window's drawing surface: clear(), draw, present() (canvas.h)
//   DrawBatch, Drawable     drawables in creation order, drawn in one call (draw_batch.h)
//   RectangleShape,
//   CircleShape             filled shapes (shapes.h)
//   Sprite                  an image stretched to a rectangle (sprite.h)
//   PixelSize               a size in pixels (pixel_size.h)
// Internal (internal/): the raster and its sources, recorded draw commands, frame diffs, the
// coverage grid, rows arriving on screen, the window's surface.
// Depends on media/ (images), text/ (labels) and window/ (the X display).

#include "platform/draw/canvas.h"
#include "platform/draw/draw_batch.h"
#include "platform/draw/pixel_size.h"
#include "platform/draw/shapes.h"
#include "platform/draw/sprite.h"
