// The floor of this machine: a bare SDL2 window of the game's size, cleared and presented at
// 60 Hz with the game's sleeping loop, and nothing else. nomnik-floor uses SDL's default
// renderer (OpenGL; llvmpipe without a GPU); nomnik-floor-surface (NOMNIK_FLOOR_SURFACE) fills
// the window's own surface on the CPU and sends all of it, as the game's drawing does at most;
// nomnik-floor-dirty (NOMNIK_FLOOR_DIRTY) moves five sprite boxes and sends only those.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

#include "platform/window/clock.h"
#include "platform/window/frame_stats.h"

namespace {

#if defined(NOMNIK_FLOOR_DIRTY)
// Five sprite-sized boxes cross the window, 2 pixels a frame; each frame paints and sends only
// where they were and where they are.
struct Screen {
    SDL_Window* window;
    int step = 0;
    bool open() {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        if (!surface) return false;
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        return SDL_UpdateWindowSurface(window) == 0;
    }
    SDL_Rect box(int sprite, int at) const {
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        return {(at * 2 + sprite * 200) % std::max(surface->w - 64, 1), 100 + sprite * 120, 64, 64};
    }
    void present() {
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        SDL_Rect sent[10];
        for (int sprite = 0; sprite < 5; ++sprite) {
            sent[sprite * 2] = box(sprite, step);
            sent[sprite * 2 + 1] = box(sprite, step + 1);
            SDL_FillRect(surface, &sent[sprite * 2], SDL_MapRGB(surface->format, 0, 0, 0));
            SDL_FillRect(surface, &sent[sprite * 2 + 1], SDL_MapRGB(surface->format, 255, 230, 0));
        }
        ++step;
        SDL_UpdateWindowSurfaceRects(window, sent, 10);
    }
    void close() {}
};
#elif defined(NOMNIK_FLOOR_SURFACE)
struct Screen {
    SDL_Window* window;
    bool open() {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        return SDL_GetWindowSurface(window) != nullptr;
    }
    void present() {
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        SDL_UpdateWindowSurface(window);
    }
    void close() {}
};
#else
struct Screen {
    SDL_Window* window;
    SDL_Renderer* renderer = nullptr;
    bool open() { return (renderer = SDL_CreateRenderer(window, -1, 0)) != nullptr; }
    void present() {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
    }
    void close() { SDL_DestroyRenderer(renderer); }
};
#endif

}  // namespace

int main() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return 1;
    // NOMNIK_FLOOR_FULLSCREEN: the whole display, as the game after F11.
    const Uint32 flags = SDL_getenv("NOMNIK_FLOOR_FULLSCREEN") ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0;
    SDL_Window* window = SDL_CreateWindow("Nomnik", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1152, 768,
                                          SDL_WINDOW_SHOWN | flags);
    Screen screen{window};
    if (!window || !screen.open()) return 1;
    auto stats = FrameStats::from_environment();
    const SteadyClock clock;
    constexpr double frame_seconds = 1.0 / 60.0;
    double next_frame = clock.now();
    bool running = true;
    while (running) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) running &= event.type != SDL_QUIT;
        const double now = clock.now();
        if (now >= next_frame) {
            const double cpu_started = FrameStats::thread_cpu_now();
            screen.present();
            if (stats) stats->frame(now, clock.now() - now, FrameStats::thread_cpu_now() - cpu_started);
            next_frame += frame_seconds;
            if (next_frame <= now) next_frame = now + frame_seconds;
        }
        const double wait = next_frame - clock.now();
        if (running && wait > 0 && SDL_WaitEventTimeout(&event, static_cast<int>(std::ceil(wait * 1000.0)))) {
            running &= event.type != SDL_QUIT;
        }
    }
    stats.reset();
    screen.close();
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
