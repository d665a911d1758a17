#pragma once

#include <memory>
#include <string>
#include <utility>

#include "config/color.h"
#include "platform/draw/pixel_size.h"

class Image;
class TextLabel;
struct TextStyle;
struct SDL_Window;

// The window's drawing surface. A frame is recorded between clear() and present(); present()
// shows it only when it differs from the frame on the screen, or when the screen was lost
// (invalidate()). The picture is kept in memory between frames: only the areas where the new
// frame differs are drawn again and sent to the window. Draws wholly outside it are dropped.
class Canvas {
public:
    Canvas(SDL_Window* window, int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }

    // Starts recording a new frame.
    void clear();
    // Shows the recorded frame unless the screen shows it already; true when it did.
    bool present();
    // The screen's content is gone (exposed, resized): the next present() shows its frame.
    void invalidate();
    // The window's size on the screen, as last measured (at start and on invalidate()).
    PixelSize size_on_screen() const;
    // A picture still comes a band of rows a frame: frames are needed although nothing changed.
    bool arriving() const;

    void fill_rect(float x, float y, float width, float height, Color color);
    void fill_circle(float cx, float cy, float radius, Color color);
    void draw_image(const Image& image, float x, float y, float width, float height);
    void draw_text(const TextLabel& label);
    // How wide the text is drawn in this style, in picture pixels.
    int text_width(const TextStyle& style, const std::string& text);

    // The colour of one pixel of the frame recorded so far, in picture coordinates (tests).
    Color read_pixel(int x, int y);
    // The colour of one pixel the window was last sent, x from its left and y from its top (tests).
    Color read_window_pixel(int x, int y);

    // A point of the window, as the mouse reports it, in picture coordinates with y upward.
    std::pair<int, int> from_window(int x, int y) const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
    int width_;
    int height_;
};
