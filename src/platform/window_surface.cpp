#include "platform/window_surface.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Black where the window shows no picture: the parts of the screen around `viewport`.
void fill_bars(SDL_Surface& screen, const SDL_Rect& viewport) {
    const Uint32 black = SDL_MapRGB(screen.format, 0, 0, 0);
    const int right = viewport.x + viewport.w, bottom = viewport.y + viewport.h;
    const SDL_Rect bars[] = {{0, 0, screen.w, viewport.y},
                             {0, bottom, screen.w, screen.h - bottom},
                             {0, viewport.y, viewport.x, viewport.h},
                             {right, viewport.y, screen.w - right, viewport.h}};
    for (const SDL_Rect& bar : bars) {
        if (bar.w > 0 && bar.h > 0) SDL_FillRect(&screen, &bar, black);
    }
}

// A window surface made anew (at a new size) is fresh shared memory: writing the first
// picture into it would fault once per page, which on a large screen costs more than the
// frame itself. One call maps all of its pages first. Only a hint: older kernels refuse it.
void map_pages_ahead(const SDL_Surface& screen) {
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(screen.pixels) & ~(page - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(screen.pixels) + static_cast<std::uintptr_t>(screen.pitch) * screen.h;
    madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
}

}  // namespace

WindowSurface::WindowSurface(SDL_Window* window, int picture_width, int picture_height)
    : window_(window), picture_width_(picture_width), picture_height_(picture_height) {}

// The scale follows the side that limits it, and the other side is rounded down, so the
// picture never pokes past the window.
WindowSurface::Placement WindowSurface::placement() const {
    int width = 0, height = 0;
    SDL_GetWindowSize(window_, &width, &height);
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

bool WindowSurface::show(SDL_Surface& shown, const std::vector<PixelBox>& areas, bool whole) {
    SDL_Surface* screen = SDL_GetWindowSurface(window_);
    if (!screen) return false;
    if (screen != last_screen_ || screen->w != last_screen_size_.x || screen->h != last_screen_size_.y) {
        map_pages_ahead(*screen);
        last_screen_ = screen;
        last_screen_size_ = {screen->w, screen->h};
    }
    const SDL_Rect viewport = placement().viewport;
    if (!SDL_RectEquals(&viewport, &last_viewport_)) whole = true;
    last_viewport_ = viewport;
    const PixelBox picture{0, 0, std::min(shown.w, viewport.w), std::min(shown.h, viewport.h)};

    std::vector<SDL_Rect> sent;
    if (whole) {
        fill_bars(*screen, viewport);
        sent.push_back({viewport.x, viewport.y, picture.right, picture.bottom});
    } else {
        for (const PixelBox& area : areas) {
            const PixelBox inside = area.intersection(picture);
            if (!inside.empty()) {
                sent.push_back({viewport.x + inside.left, viewport.y + inside.top, inside.right - inside.left,
                                inside.bottom - inside.top});
            }
        }
    }
    // A blit clips to both surfaces, so a window surface that lags behind a resize is safe to send.
    for (const SDL_Rect& target : sent) {
        SDL_Rect source{target.x - viewport.x, target.y - viewport.y, target.w, target.h}, to = target;
        if (SDL_BlitSurface(&shown, &source, screen, &to) != 0) return false;
    }
    if (whole) return SDL_UpdateWindowSurface(window_) == 0;
    return sent.empty() || SDL_UpdateWindowSurfaceRects(window_, sent.data(), static_cast<int>(sent.size())) == 0;
}
