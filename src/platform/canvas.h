#pragma once

#include <memory>

#include "platform/color.h"

class Image;
class TextLabel;
struct SDL_Renderer;

// The window's drawing surface. Shapes are collected and sent to the renderer in as few
// calls as the draw order allows; a textured draw flushes what came before it.
class Canvas {
public:
    Canvas(SDL_Renderer* renderer, int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }

    void clear();
    void present();
    void flush();

    void fill_rect(float x, float y, float width, float height, Color color);
    void fill_circle(float cx, float cy, float radius, Color color);
    void draw_image(const Image& image, float x, float y, float width, float height);
    void draw_text(const TextLabel& label);

    // The colour of one pixel of the drawn frame, in window coordinates (tests).
    Color read_pixel(int x, int y);

    // How many calls reached the renderer since the last clear (for benchmarks and tests).
    int render_calls() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
    int width_;
    int height_;
};
