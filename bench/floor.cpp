// The floor of this machine: a bare SDL2 window of the game's size with SDL's default
// renderer (OpenGL; llvmpipe without a GPU), cleared and presented at 60 Hz with the game's
// sleeping loop, and nothing else. The benchmarks compare the game to it.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

#include "platform/clock.h"
#include "platform/frame_stats.h"

int main() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window =
        SDL_CreateWindow("Nomnik", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1152, 768, SDL_WINDOW_SHOWN);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    if (!renderer) return 1;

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
            SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
            SDL_RenderClear(renderer);
            SDL_RenderPresent(renderer);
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
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
