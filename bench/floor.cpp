// The floor of this machine: a bare SDL2 window of the game's size, cleared and presented at
// 60 Hz with the game's sleeping loop, and nothing else. nomnik-floor uses SDL's default
// renderer (OpenGL; llvmpipe without a GPU); nomnik-floor-surface (NOMNIK_FLOOR_SURFACE) fills
// the window's own surface on the CPU and sends all of it, as the game's drawing does at most.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

#include "platform/clock.h"
#include "platform/frame_stats.h"

namespace {

#ifdef NOMNIK_FLOOR_SURFACE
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
    SDL_Window* window =
        SDL_CreateWindow("Nomnik", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1152, 768, SDL_WINDOW_SHOWN);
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
            screen.present();
            if (stats) stats->frame(now, clock.now() - now);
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
