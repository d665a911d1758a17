// Runs 100 000 game ticks headless with steady key presses, scene switches and restarts,
// and prints the resident memory after warming up and at the end.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "app_fixture.h"
#include "platform/window/headless.h"
#include "program_root_copy.h"

namespace {

long resident_kb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
    }
    return -1;
}

constexpr Key KEYS[] = {Key::D, Key::W, Key::A, Key::S, Key::D, Key::S, Key::Space, Key::W};

}  // namespace

int main(int argc, char** argv) {
    const int ticks = argc > 1 ? std::stoi(argv[1]) : 100000;
    const int warm_up = ticks / 10;
    use_headless_drivers();
    ProgramRootCopy root;
    // The game's console lines are not what is measured here, and keeping them would grow.
    std::cout.setstate(std::ios::badbit);
    AppDriver driver;
    driver.app->scene_activate("game");

    long after_warm_up = 0;
    long peak = 0;
    for (int tick = 1; tick <= ticks; ++tick) {
        if (tick % 20 == 0) driver.app->dispatch_key_press(KEYS[(tick / 20) % std::size(KEYS)], modifier::none);
        if (tick % 2500 == 0) driver.app->scene_activate(tick % 5000 == 0 ? "menu" : "game");
        if (tick % 2500 == 60) driver.app->scene_activate("game");
        // Timers every tick; a redraw now and then is enough to cycle the drawing caches.
        driver.clock->advance(TICK_SECONDS);
        driver.app->run_due_timers();
        if (tick % 30 == 0) driver.app->redraw();
        if (tick == warm_up) after_warm_up = resident_kb();
        if (tick > warm_up && tick % 1000 == 0) peak = std::max(peak, resident_kb());
        if (getenv("SOAK_TRACE") && tick % 5000 == 0) std::cerr << tick << " " << resident_kb() << "\n";
    }
    const long at_end = resident_kb();
    std::ostringstream report;
    report << "soak " << ticks << " ticks: RSS after warm-up " << after_warm_up << " kB, peak " << peak
           << " kB, at end " << at_end << " kB, growth " << (at_end - after_warm_up) << " kB\n";
    std::cout.clear();
    std::cerr << report.str();
    return 0;
}
