#include "platform/window/window.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <utility>

#include "platform/media/audio_clip.h"
#include "platform/draw/canvas.h"
#include "platform/process/environment.h"
#include "platform/text/internal/font_catalog.h"
#include "platform/window/frame_stats.h"
#include "platform/window/internal/display_fit.h"
#include "platform/window/internal/game_controller.h"
#include "platform/draw/internal/sdl_pixels.h"
#include "platform/window/internal/x_display.h"
#include "platform/window/internal/x_errors.h"

namespace {

constexpr double FRAME_SECONDS = 1.0 / 60.0;
// While a clip plays on a screen that is otherwise still, the loop looks this often whether
// it has ended, to let the audio device go.
constexpr double SOUND_CHECK_SECONDS = 0.5;

Key key_from_sdl(SDL_Keycode code) {
    switch (code) {
        case SDLK_w: return Key::W;
        case SDLK_a: return Key::A;
        case SDLK_s: return Key::S;
        case SDLK_d: return Key::D;
        case SDLK_SPACE: return Key::Space;
        case SDLK_BACKSPACE: return Key::Backspace;
        case SDLK_RETURN: return Key::Return;
        case SDLK_KP_ENTER: return Key::KeypadEnter;
        case SDLK_2: return Key::Digit2;
        case SDLK_KP_2: return Key::Keypad2;
        case SDLK_ESCAPE: return Key::Escape;
        case SDLK_UP: return Key::Up;
        case SDLK_DOWN: return Key::Down;
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_F11: return Key::F11;
        case SDLK_p: return Key::P;
        case SDLK_b: return Key::B;
        case SDLK_c: return Key::C;
        case SDLK_e: return Key::E;
        case SDLK_f: return Key::F;
        case SDLK_g: return Key::G;
        case SDLK_h: return Key::H;
        case SDLK_i: return Key::I;
        case SDLK_j: return Key::J;
        case SDLK_k: return Key::K;
        case SDLK_l: return Key::L;
        case SDLK_m: return Key::M;
        case SDLK_n: return Key::N;
        case SDLK_o: return Key::O;
        case SDLK_q: return Key::Q;
        case SDLK_r: return Key::R;
        case SDLK_t: return Key::T;
        case SDLK_u: return Key::U;
        case SDLK_v: return Key::V;
        case SDLK_x: return Key::X;
        case SDLK_y: return Key::Y;
        case SDLK_z: return Key::Z;
        default: return Key::Other;
    }
}

Modifiers modifiers_from_sdl(Uint16 mod) {
    Modifiers result = modifier::none;
    if (mod & KMOD_SHIFT) result |= modifier::shift;
    if (mod & KMOD_CTRL) result |= modifier::ctrl;
    if (mod & KMOD_ALT) result |= modifier::alt;
    return result;
}

// Events after which the window's content must be drawn again, changed or not.
bool screen_lost(Uint8 window_event) {
    switch (window_event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED: return true;
        default: return false;
    }
}

bool focus_lost(Uint8 window_event) {
    return window_event == SDL_WINDOWEVENT_FOCUS_LOST || window_event == SDL_WINDOWEVENT_MINIMIZED ||
           window_event == SDL_WINDOWEVENT_HIDDEN;
}

MouseButton button_from_sdl(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return MouseButton::Left;
        case SDL_BUTTON_MIDDLE: return MouseButton::Middle;
        case SDL_BUTTON_RIGHT: return MouseButton::Right;
        default: return MouseButton::Other;
    }
}

}  // namespace

// The SDL side of the window: its SDL_Window, and SDL's events turned into the window's.
struct Window::Impl {
    SDL_Window* window = nullptr;
    std::unordered_map<int, std::uint32_t> keys_down;   // scancode: when it went down
    std::optional<std::uint32_t> text_key_pressed_at;  // the key whose text comes next

    Impl(int width, int height, const std::string& caption) {
        // The canvas draws on the CPU into the window's own surface; left to itself SDL
        // would put a GPU renderer behind that surface, costing start-up, memory and, without
        // a GPU, every frame's fill.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        tolerate_late_wakeups_of_destroyed_windows();
        if (!display_named()) throw std::runtime_error(NO_DISPLAY);
        // X alone, unless Wayland is named: an X display that does not answer then fails here,
        // without Wayland's complaints about a session that is not there.
        if (!environment_variable("WAYLAND_DISPLAY") && !environment_variable("SDL_VIDEODRIVER")) {
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        }
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            throw std::runtime_error(std::string("cannot open the display: ") + SDL_GetError());
        }
        if (!on_a_display()) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            throw std::runtime_error(NO_DISPLAY);
        }
        const PixelSize opened = opening_size({width, height});
        window = SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, opened.width,
                                  opened.height, SDL_WINDOW_SHOWN);
        if (window) fit_window_to_display(window, {width, height});
        if (!window || !has_surface()) {
            const std::string error = SDL_GetError();
            if (window) SDL_DestroyWindow(window);
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            throw std::runtime_error(error);
        }
    }

    static constexpr const char* NO_DISPLAY = "no display to open the window on (is DISPLAY set?)";

    // Checked before SDL looks for one, which would print its own complaints on the way. A
    // driver named in SDL_VIDEODRIVER (a console's, the tests' dummy) needs no display name.
    static bool display_named() {
        for (const char* name : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"}) {
            if (environment_variable(name)) return true;
        }
        return false;
    }

    // Without a display SDL falls back to drawing off screen: a window nobody would ever see.
    // Only a run that asks for such a driver (the tests) gets one.
    static bool on_a_display() {
        const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        if (driver != "offscreen" && driver != "dummy") return true;
        const char* asked = SDL_getenv("SDL_VIDEODRIVER");
        return asked && driver == asked;
    }

    // A video driver that cannot give a window a surface of its own may still give it one
    // through the GPU.
    bool has_surface() {
        if (SDL_GetWindowSurface(window)) return true;
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "1");
        return SDL_GetWindowSurface(window) != nullptr;
    }
    ~Impl() {
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // Opens the display while fontconfig reads its cache on a helper thread: both are slow,
    // and the first frame needs both.
    static std::unique_ptr<Impl> open_with_fonts(int width, int height, const std::string& caption) {
        std::thread fonts(FontCatalog::prepare);
        try {
            auto impl = std::make_unique<Impl>(width, height, caption);
            fonts.join();
            return impl;
        } catch (...) {
            fonts.join();
            FontCatalog::release_unused();
            throw;
        }
    }

    std::uint32_t key_pressed_at(const SDL_KeyboardEvent& key);
    // False for an event the window does not use.
    bool dispatch(Window& window, const SDL_Event& event);
};

LayerHandle::LayerHandle(LayerHandle&& other) noexcept
    : window_(std::exchange(other.window_, nullptr)), id_(std::exchange(other.id_, 0)) {}

LayerHandle& LayerHandle::operator=(LayerHandle&& other) noexcept {
    if (this != &other) {
        if (window_) window_->remove_layer(id_);
        window_ = std::exchange(other.window_, nullptr);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

LayerHandle::~LayerHandle() {
    if (window_) window_->remove_layer(id_);
}

Window::Window(int width, int height, const std::string& caption, std::shared_ptr<Clock> clock)
    : width_(width),
      height_(height),
      clock_(clock ? std::move(clock) : std::make_shared<SteadyClock>()),
      impl_(Impl::open_with_fonts(width, height, caption)),
      canvas_(std::make_unique<Canvas>(impl_->window, width, height)),
      timers_(*clock_),
      stats_(FrameStats::from_environment()),
      controllers_(std::make_unique<GameControllers>()) {
    if (stats_) timers_.set_observer([this](std::uint64_t timer, double now) { stats_->timer_call(timer, now); });
}

// The canvas shows its picture on the window, so it goes first.
Window::~Window() { canvas_.reset(); }

PixelSize Window::size_on_screen() const { return canvas_->size_on_screen(); }

bool Window::is_fullscreen() const { return ::is_fullscreen(impl_->window); }

void Window::toggle_fullscreen() {
    ::toggle_fullscreen(impl_->window);
    canvas_->invalidate();  // the picture is scaled anew, changed or not
    next_frame_ = clock_->now();
    picture_stale_ = true;
    on_fullscreen_changed(is_fullscreen());
}

void Window::set_icon(const Image& icon) { SDL_SetWindowIcon(impl_->window, icon.pixels()->surface.get()); }

TimerHandle Window::schedule_interval(double seconds, TimerQueue::Callback callback) {
    return timers_.schedule_interval(seconds, std::move(callback));
}

LayerHandle Window::push_handlers(EventLayer layer) {
    const std::uint64_t id = next_layer_id_++;
    layers_.push_back({id, std::move(layer), SDL_GetTicks()});
    return LayerHandle(this, id);
}

void Window::remove_layer(std::uint64_t id) {
    std::erase_if(layers_, [id](const Layer& layer) { return layer.id == id; });
}

// Offers an event to the pushed layers, newest first, until one reports it handled. A layer
// removed by an earlier handler is not offered it; the handler runs from a copy, so it may
// drop its own layer.
template <typename Handler, typename... Args>
bool Window::offer_to_layers(Handler EventLayer::*handler, std::optional<std::uint32_t> pressed_at,
                             const Args&... args) {
    std::vector<std::uint64_t> ids;
    for (const auto& layer : layers_) {
        if (!pressed_at || *pressed_at >= layer.pushed_at) ids.push_back(layer.id);
    }
    for (auto id = ids.rbegin(); id != ids.rend(); ++id) {
        auto layer = std::find_if(layers_.begin(), layers_.end(), [&](const Layer& l) { return l.id == *id; });
        if (layer == layers_.end() || !(layer->handlers.*handler)) continue;
        auto call = layer->handlers.*handler;
        if (call(args...)) return true;
    }
    return false;
}

// F11 belongs to the window itself, before any layer or scene sees it.
void Window::dispatch_key_press(Key symbol, Modifiers modifiers, bool repeat,
                                std::optional<std::uint32_t> pressed_at) {
    if (symbol == Key::F11) {
        if (!repeat) toggle_fullscreen();
    } else if (repeat) {
        offer_to_layers(&EventLayer::on_key_repeat, pressed_at, symbol, modifiers);
    } else if (!offer_to_layers(&EventLayer::on_key_press, pressed_at, symbol, modifiers)) {
        on_key_press(symbol, modifiers);
    }
    picture_stale_ = true;
    after_dispatch();
}

void Window::dispatch_text(const std::string& text, std::optional<std::uint32_t> pressed_at) {
    offer_to_layers(&EventLayer::on_text, pressed_at, text);
    picture_stale_ = true;
    after_dispatch();
}

void Window::dispatch_focus_lost() {
    on_focus_lost();
    picture_stale_ = true;
    after_dispatch();
}

// A repeat of a key that went down before the window saw it counts as pressed long ago.
std::uint32_t Window::Impl::key_pressed_at(const SDL_KeyboardEvent& key) {
    const int scancode = key.keysym.scancode;
    if (!key.repeat) keys_down[scancode] = key.timestamp;
    const auto down = keys_down.find(scancode);
    return down == keys_down.end() ? 0 : down->second;
}

void Window::dispatch_mouse_press(int x, int y, MouseButton button, Modifiers modifiers) {
    on_mouse_press(x, y, button, modifiers);
    picture_stale_ = true;
    after_dispatch();
}

// The scene draws the whole picture each time; the frame reaches the screen only when it
// differs from the one shown there.
void Window::redraw() {
    picture_stale_ = false;
    const double started = stats_ ? SteadyClock().now() : 0.0;
    const double cpu_started = stats_ ? FrameStats::thread_cpu_now() : 0.0;
    canvas_->clear();
    on_draw();
    if (canvas_->present()) {
        if (stats_) stats_->frame(started, SteadyClock().now() - started, FrameStats::thread_cpu_now() - cpu_started);
        ++frames_presented_;
    }
    after_dispatch();
}

bool Window::Impl::dispatch(Window& window, const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            window.close();
            return true;
        case SDL_KEYDOWN: {
            // SDL sends a key's typed text right after the key itself.
            const std::uint32_t pressed_at = key_pressed_at(event.key);
            text_key_pressed_at = pressed_at;
            window.dispatch_key_press(key_from_sdl(event.key.keysym.sym), modifiers_from_sdl(event.key.keysym.mod),
                                      event.key.repeat != 0, pressed_at);
            return true;
        }
        case SDL_KEYUP:
            keys_down.erase(event.key.keysym.scancode);
            return false;
        case SDL_TEXTINPUT:
            window.dispatch_text(event.text.text, std::exchange(text_key_pressed_at, std::nullopt));
            return true;
        case SDL_MOUSEBUTTONDOWN: {
            // Window pixels to the picture's, whose rows count from the bottom row, y = 0.
            const auto [x, y] = window.canvas_->from_window(event.button.x, event.button.y);
            window.dispatch_mouse_press(x, y, button_from_sdl(event.button.button),
                                        modifiers_from_sdl(SDL_GetModState()));
            return true;
        }
        case SDL_WINDOWEVENT:
            if (screen_lost(event.window.event)) {
                window.canvas_->invalidate();
                window.next_frame_ = window.clock_->now();
                window.picture_stale_ = true;
            }
            if (focus_lost(event.window.event)) window.dispatch_focus_lost();
            return true;
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERAXISMOTION:
            if (auto direction = window.controllers_->press_from_event(&event)) {
                window.dispatch_key_press(*direction, modifier::none);
            }
            return true;
        default:
            return false;
    }
}

bool Window::process_pending_events() {
    bool any = false;
    controllers_->update(clock_->now());
    SDL_Event event;
    while (!closed_ && SDL_PollEvent(&event)) any |= impl_->dispatch(*this, event);
    if (any) picture_stale_ = true;
    return any;
}

int Window::run_due_timers() {
    const int calls = timers_.run_due([this] { after_dispatch(); });
    if (calls > 0) picture_stale_ = true;
    return calls;
}

std::optional<double> Window::next_wake() const {
    std::optional<double> wake;
    const auto earliest = [&](double at) { wake = wake ? std::min(*wake, at) : at; };
    // Timers wait for the frame: one wake-up a frame runs those that came due and draws
    // what they changed at once, instead of a wake-up for each timer's own phase.
    if (const auto deadline = timers_.next_deadline()) earliest(std::max(*deadline, next_frame_));
    if (picture_stale_ || canvas_->arriving()) earliest(next_frame_);
    return wake;
}

// On X the loop waits on the display's connection itself: SDL's own wait turns into polling
// every millisecond as soon as a game controller is plugged in, and controllers only matter
// once the loop is awake anyway.
void Window::wait_for_events(std::optional<double> seconds) {
    const int timeout_ms = seconds ? static_cast<int>(std::ceil(std::max(*seconds, 0.0) * 1000.0)) : -1;
    if (wait_on_x_display(impl_->window, timeout_ms)) return;
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, timeout_ms) && impl_->dispatch(*this, event)) picture_stale_ = true;
}

void Window::run() {
    next_frame_ = clock_->now();
    picture_stale_ = true;
    while (!closed_) {
        process_pending_events();
        if (closed_) break;
        run_due_timers();
        const double now = clock_->now();
        if (now >= next_frame_ && (picture_stale_ || canvas_->arriving())) {
            redraw();
            // Keep the 60 Hz phase; after a stall or a rest, start counting again from now.
            next_frame_ += FRAME_SECONDS;
            if (next_frame_ <= now) next_frame_ = now + FRAME_SECONDS;
        }
        if (closed_) break;
        auto wake = next_wake();
        // A screen that shows nothing changing sleeps until input, a timer or a clip's end.
        if (!wake && AudioClip::playbacks_running() > 0) wake = clock_->now() + SOUND_CHECK_SECONDS;
        if (!wake) AudioClip::release_device_when_silent();
        const double now_after = clock_->now();
        if (!wake || *wake > now_after) wait_for_events(wake ? std::optional(*wake - now_after) : std::nullopt);
    }
}
