// The settings screen beside the menu: a whole frame of each (as after the window was
// uncovered) and the frame after an arrow key moved the keyboard's mark; and a game started
// on the shipped level and on a chosen one, up to its first frame.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <streambuf>

#include "app_fixture.h"
#include "logic/settings.h"
#include "platform/draw/canvas.h"
#include "platform/window/headless.h"
#include "program_root_copy.h"

namespace {

const char* const SCREENS[] = {"menu", "settings"};

// Swallows the loaders' console lines while it lives.
class Quiet {
public:
    Quiet() : previous_(std::cout.rdbuf(&null_)) {}
    ~Quiet() { std::cout.rdbuf(previous_); }

private:
    struct NullBuffer : std::streambuf {
        int overflow(int c) override { return c; }
    } null_;
    std::streambuf* previous_;
};

struct Screen {
    explicit Screen(const char* key) {
        use_headless_drivers();
        Quiet quiet;
        driver = std::make_unique<AppDriver>();
        driver->app->scene_activate(key);
        driver->tick();
    }
    ProgramRootCopy root;
    std::unique_ptr<AppDriver> driver;
};

void BM_ScreenWholeFrame(benchmark::State& state) {
    Screen screen(SCREENS[state.range(0)]);
    for (auto _ : state) {
        screen.driver->app->canvas().invalidate();
        screen.driver->app->redraw();
    }
    state.SetLabel(SCREENS[state.range(0)]);
}
BENCHMARK(BM_ScreenWholeFrame)->ArgName("settings")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_ScreenArrowKeyFrame(benchmark::State& state) {
    Screen screen(SCREENS[state.range(0)]);
    bool down = true;
    for (auto _ : state) {
        screen.driver->app->dispatch_key_press(down ? Key::Down : Key::Up, modifier::none);
        screen.driver->app->redraw();
        down = !down;
    }
    state.SetLabel(SCREENS[state.range(0)]);
}
BENCHMARK(BM_ScreenArrowKeyFrame)->ArgName("settings")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Start pressed on the menu until the game's first frame is drawn, on the shipped level (0)
// and on the spiral chosen in the settings (1).
void BM_StartToFirstFrame(benchmark::State& state) {
    Screen screen("menu");
    Settings settings = screen.driver->app->settings();
    settings.level = state.range(0) ? "02-spiral" : DEFAULT_LEVEL;
    screen.driver->app->change_settings(settings);
    Quiet quiet;
    for (auto _ : state) {
        screen.driver->app->scene_activate("game");
        screen.driver->app->redraw();
        state.PauseTiming();
        screen.driver->app->scene_activate("menu");
        screen.driver->app->redraw();
        state.ResumeTiming();
    }
    state.SetLabel(settings.level);
}
BENCHMARK(BM_StartToFirstFrame)->ArgName("chosen")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
