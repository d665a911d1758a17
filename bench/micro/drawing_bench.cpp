// Whole pictures, as a player sees them on every scene switch, F11, resize and expose: the
// game's frame drawn from scratch onto a window of each size and sent, beside the least such a
// frame can cost, the window's own surface filled and sent whole.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <stdexcept>

#include "app_fixture.h"
#include "platform/draw/canvas.h"
#include "platform/window/headless.h"
#include "platform/files/paths.h"
#include "scenes/game_scene.h"

namespace {

// A game under way on the shipped level; its batch is what a started game draws.
struct Game {
    // The drivers are chosen before the application opens its window.
    Game() {
        use_headless_drivers();
        std::filesystem::current_path(program_root());
        driver = std::make_unique<AppDriver>();
        driver->app->scene_activate("game");
        driver->tick(120);
    }
    DrawBatch& batch() const { return driver->scene<GameScene>()->batch; }

    std::unique_ptr<AppDriver> driver;
};

Game& game() {
    static Game instance;
    return instance;
}

struct BenchWindow {
    BenchWindow(int width, int height)
        : window(SDL_CreateWindow("bench", 0, 0, width, height, SDL_WINDOW_HIDDEN), SDL_DestroyWindow) {
        if (!window) throw std::runtime_error(SDL_GetError());
    }
    std::unique_ptr<SDL_Window, decltype(&SDL_DestroyWindow)> window;
};

// Arguments: the window's width and height; the game's picture is scaled to fit it.
void BM_WholePicture(benchmark::State& state) {
    DrawBatch& batch = game().batch();
    BenchWindow bench(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    Canvas canvas(bench.window.get(), WALL_SIZE * WINDOW_WIDTH, WALL_SIZE * WINDOW_HEIGHT);
    // A large change may come a band a frame: every band is presented, so the time is the whole picture's.
    for (auto _ : state) {
        state.PauseTiming();
        canvas.clear();  // an empty screen, so that all of the next frame is new
        while (canvas.present()) {
        }
        state.ResumeTiming();
        canvas.clear();
        batch.draw(canvas);
        while (canvas.present()) {
        }
    }
    state.counters["draws"] = static_cast<double>(batch.size());
}
BENCHMARK(BM_WholePicture)->Args({1152, 768})->Args({3840, 2160})->Unit(benchmark::kMillisecond);

// The floor: the window's surface filled with one colour and sent whole.
void BM_WholeSurfaceFloor(benchmark::State& state) {
    use_headless_drivers();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw std::runtime_error(SDL_GetError());
    {
        BenchWindow bench(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
        for (auto _ : state) {
            SDL_Surface* surface = SDL_GetWindowSurface(bench.window.get());
            SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
            SDL_UpdateWindowSurface(bench.window.get());
        }
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
BENCHMARK(BM_WholeSurfaceFloor)->Args({1152, 768})->Args({3840, 2160})->Unit(benchmark::kMillisecond);

}  // namespace
