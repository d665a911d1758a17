#include "platform/draw/internal/window_surface.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/window/internal/x_display.h"

namespace {

// Marks a window surface as seen: SDL makes every new one with no user data.
int seen_marker = 0;

// The part of `rows` the surface has.
ArrivingRows::Band rows_within(const SDL_Surface& screen, ArrivingRows::Band rows) {
    return {std::max(rows.top, 0), std::min(rows.bottom, screen.h)};
}

// Black where the window shows no picture, in `rows`: the parts of them beside `viewport`.
// The rows go into `sent`.
void fill_bars(SDL_Surface& screen, const SDL_Rect& viewport, ArrivingRows::Band rows, std::vector<SDL_Rect>& sent) {
    rows = rows_within(screen, rows);
    if (rows.empty()) return;
    const Uint32 black = SDL_MapRGB(screen.format, 0, 0, 0);
    const int right = viewport.x + viewport.w, bottom = viewport.y + viewport.h;
    const SDL_Rect bars[] = {{0, 0, screen.w, viewport.y},
                             {0, bottom, screen.w, screen.h - bottom},
                             {0, viewport.y, viewport.x, viewport.h},
                             {right, viewport.y, screen.w - right, viewport.h}};
    const SDL_Rect band{0, rows.top, screen.w, rows.bottom - rows.top};
    for (const SDL_Rect& bar : bars) {
        SDL_Rect inside;
        if (SDL_IntersectRect(&bar, &band, &inside)) SDL_FillRect(&screen, &inside, black);
    }
    sent.push_back(band);
}

}  // namespace

WindowSurface::WindowSurface(SDL_Window* window, int picture_width, int picture_height)
    : window_(window), picture_width_(picture_width), picture_height_(picture_height) {
    measure();
}

// On X the size is asked of the server, which knows what the window really is: SDL believes
// in a fullscreen that no window manager granted.
void WindowSurface::measure() { x_size_ = x_window_size(window_); }

PixelSize WindowSurface::size() const {
    if (x_size_) return *x_size_;
    PixelSize size{0, 0};
    SDL_GetWindowSize(window_, &size.width, &size.height);
    return size;
}

// The scale follows the side that limits it, and the other side is rounded down, so the
// picture never pokes past the window.
WindowSurface::Placement WindowSurface::placement() const {
    auto [width, height] = size();
    width = std::max(width, 1);
    height = std::max(height, 1);
    const float wide = static_cast<float>(width) / picture_width_, high = static_cast<float>(height) / picture_height_;
    if (wide <= high) {
        const int shown = std::clamp(static_cast<int>(std::floor(picture_height_ * wide)), 1, height);
        return {{0, (height - shown) / 2, width, shown}, wide};
    }
    const int shown = std::clamp(static_cast<int>(std::floor(picture_width_ * high)), 1, width);
    return {{(width - shown) / 2, 0, shown, height}, high};
}

SDL_Point WindowSurface::to_picture(int x, int y) const {
    const Placement at = placement();
    return {static_cast<int>(std::floor((x - at.viewport.x) / at.scale)),
            static_cast<int>(std::floor((y - at.viewport.y) / at.scale))};
}

// SDL makes a new surface when the window's size changed, and frees the old one then; a
// surface's address may come back, so the mark tells a new one.
WindowSurface::Screen WindowSurface::screen() {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return {nullptr, false};
    const bool fresh = surface->userdata != &seen_marker;
    surface->userdata = &seen_marker;
    return {surface, fresh};
}

bool WindowSurface::drawable(const SDL_Surface& screen) {
    return screen.format->format == SDL_PIXELFORMAT_XRGB8888 && SDL_MUSTLOCK(&screen) == 0;
}

// A new surface is fresh shared memory, and writing into it faults once per page; one call
// maps a band's pages far faster. Only a hint: older kernels refuse it.
void WindowSurface::map_rows(const SDL_Surface& screen, ArrivingRows::Band rows) {
    rows = rows_within(screen, rows);
    if (rows.empty()) return;
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto pixels = reinterpret_cast<std::uintptr_t>(screen.pixels);
    const auto begin = (pixels + static_cast<std::uintptr_t>(rows.top) * screen.pitch) & ~(page - 1);
    const auto end = pixels + static_cast<std::uintptr_t>(rows.bottom) * screen.pitch;
    madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
}

bool WindowSurface::show(SDL_Surface* picture, const std::vector<PixelBox>& areas, ArrivingRows::Band bar_rows) {
    SDL_Surface* screen = SDL_GetWindowSurface(window_);
    if (!screen) return false;
    const SDL_Rect viewport = placement().viewport;
    std::vector<SDL_Rect> sent;
    fill_bars(*screen, viewport, bar_rows, sent);
    const PixelBox shown{0, 0, viewport.w, viewport.h};
    const SDL_Rect whole{0, 0, screen->w, screen->h};
    for (const PixelBox& area : areas) {
        const PixelBox inside = area.intersection(shown);
        if (inside.empty()) continue;
        SDL_Rect target{viewport.x + inside.left, viewport.y + inside.top, inside.right - inside.left,
                        inside.bottom - inside.top};
        // A blit clips to both surfaces, so a window surface that lags behind a resize is safe.
        if (picture) {
            SDL_Rect source{inside.left, inside.top, target.w, target.h}, to = target;
            if (SDL_BlitSurface(picture, &source, screen, &to) != 0) return false;
        }
        if (SDL_IntersectRect(&target, &whole, &target)) sent.push_back(target);
    }
    return sent.empty() || SDL_UpdateWindowSurfaceRects(window_, sent.data(), static_cast<int>(sent.size())) == 0;
}

Color WindowSurface::pixel(int x, int y) {
    SDL_Surface* screen = SDL_GetWindowSurface(window_);
    if (!screen || x < 0 || y < 0 || x >= screen->w || y >= screen->h) return {0, 0, 0, 255};
    Uint32 value = 0;
    const int bytes = screen->format->BytesPerPixel;
    SDL_memcpy(&value, static_cast<const Uint8*>(screen->pixels) + y * screen->pitch + x * bytes, bytes);
    Color color{0, 0, 0, 255};
    SDL_GetRGB(value, screen->format, &color.r, &color.g, &color.b);
    return color;
}
