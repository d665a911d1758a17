#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/window/clock.h"
#include "platform/draw/pixel_size.h"
#include "platform/window/input.h"
#include "platform/window/timer_queue.h"

class Canvas;
class FrameStats;
class Image;
class GameControllers;

// Handlers pushed on top of the window's own. A handler that returns true has handled
// the event and keeps it from the layers below. A key held down repeats: the repeats go
// only to on_key_repeat, never to on_key_press or the window's own handler. A key that went
// down before a layer was pushed never reaches that layer: not its press, nor its repeats,
// nor the text it types, so keys of what came before cannot leak into it.
struct EventLayer {
    std::function<bool(const std::string& text)> on_text;
    std::function<bool(Key symbol, Modifiers modifiers)> on_key_press;
    std::function<bool(Key symbol, Modifiers modifiers)> on_key_repeat = {};
};

class Window;

// Removes its layer from the window when dropped.
class LayerHandle {
public:
    LayerHandle() = default;
    LayerHandle(LayerHandle&& other) noexcept;
    LayerHandle& operator=(LayerHandle&& other) noexcept;
    LayerHandle(const LayerHandle&) = delete;
    LayerHandle& operator=(const LayerHandle&) = delete;
    ~LayerHandle();

private:
    friend class Window;
    LayerHandle(Window* window, std::uint64_t id) : window_(window), id_(id) {}
    Window* window_ = nullptr;
    std::uint64_t id_ = 0;
};

// A fixed-size window with a single-threaded event loop. Redraws, timer callbacks and
// input events are dispatched one at a time, never concurrently. Its width and height are
// the picture's: on a display too small for them the window opens scaled down, and F11
// toggles fullscreen; drawing and the mouse keep the picture's coordinates either way.
// Game controllers steer with the arrow keys' presses.
class Window {
public:
    // A null clock means the steady system clock.
    Window(int width, int height, const std::string& caption, std::shared_ptr<Clock> clock = nullptr);
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    PixelSize size_on_screen() const;
    bool is_fullscreen() const;
    void toggle_fullscreen();
    // The picture window managers show for the window (taskbar, switcher, title bar).
    void set_icon(const Image& icon);
    Canvas& canvas() { return *canvas_; }
    const Clock& clock() const { return *clock_; }

    [[nodiscard]] TimerHandle schedule_interval(double seconds, TimerQueue::Callback callback);
    [[nodiscard]] LayerHandle push_handlers(EventLayer layer);

    // Runs until the window is closed: sleeps until the next frame or input, runs the timers
    // that came due (a timer runs at most a frame after its deadline, and never before it),
    // redraws at most once per 1/60 s, and presents only a changed or lost picture. A redraw
    // follows only input, a timer call or a lost picture: with none of them and no timer
    // scheduled, the loop sleeps until input comes.
    void run();
    void close() { closed_ = true; }
    bool is_closed() const { return closed_; }

    // The dispatch entry points of the loop, public so tests can drive the window.
    // pressed_at is when the key went down, in SDL's milliseconds; none means now.
    void dispatch_key_press(Key symbol, Modifiers modifiers, bool repeat = false,
                            std::optional<std::uint32_t> pressed_at = std::nullopt);
    void dispatch_text(const std::string& text, std::optional<std::uint32_t> pressed_at = std::nullopt);
    void dispatch_focus_lost();
    void dispatch_mouse_press(int x, int y, MouseButton button, Modifiers modifiers);
    void redraw();
    int run_due_timers();
    // Reads the game controllers, then dispatches every event waiting; false when there was none.
    bool process_pending_events();

    // A redraw of an unchanged picture presents nothing.
    std::uint64_t frames_presented() const { return frames_presented_; }
    // When the loop has to wake next: a timer, a frame to draw after input or a timer, a clip
    // to see end. None: only input wakes it.
    std::optional<double> next_wake() const;

protected:
    virtual void on_draw() {}
    virtual void on_mouse_press(int /*x*/, int /*y*/, MouseButton, Modifiers) {}
    virtual void on_key_press(Key, Modifiers) {}
    // After F11 or toggle_fullscreen() switched the window in or out of fullscreen.
    virtual void on_fullscreen_changed(bool /*fullscreen*/) {}
    // The window lost the keyboard focus, or was minimised or hidden.
    virtual void on_focus_lost() {}
    // Runs after every dispatched event, timer callback and redraw.
    virtual void after_dispatch() {}

private:
    friend class LayerHandle;
    struct Impl;  // the platform's window and its events
    struct Layer {
        std::uint64_t id;
        EventLayer handlers;
        std::uint32_t pushed_at;  // SDL's milliseconds
    };

    void remove_layer(std::uint64_t id);
    template <typename Handler, typename... Args>
    bool offer_to_layers(Handler EventLayer::*handler, std::optional<std::uint32_t> pressed_at, const Args&... args);
    void wait_for_events(std::optional<double> seconds);

    int width_;
    int height_;
    std::shared_ptr<Clock> clock_;
    std::unique_ptr<Impl> impl_;
    std::unique_ptr<Canvas> canvas_;
    TimerQueue timers_;
    std::unique_ptr<FrameStats> stats_;
    std::unique_ptr<GameControllers> controllers_;
    std::vector<Layer> layers_;
    std::uint64_t next_layer_id_ = 1;
    bool closed_ = false;
    double next_frame_ = 0.0;
    bool picture_stale_ = true;  // something happened since the last redraw
    std::uint64_t frames_presented_ = 0;
};
