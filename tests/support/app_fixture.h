#pragma once

#include <chrono>
#include <memory>

#include "application.h"
#include "config/constants.h"
#include "platform/window/clock.h"

// A real Application on SDL's dummy video driver, driven by a clock stepped by hand.
struct AppDriver {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::unique_ptr<Application> app = std::make_unique<Application>(clock);

    // One 1/60 s step: every due timer runs, then one redraw.
    void tick(int count = 1) {
        for (int i = 0; i < count; ++i) {
            clock->advance(TICK_SECONDS);
            app->run_due_timers();
            app->redraw();
        }
    }

    // Ticks until the requests to the service (the scores, the next game, a replay) have their answers:
    // while one is on its way the loop wakes every tick to move it on.
    void settle() {
        for (int i = 0; i < 600 && (app->scores->busy() || app->next_game->busy() || app->replays->busy()); ++i) {
            app->next_game->wait(std::chrono::milliseconds(10));
            tick();
        }
    }

    template <typename Scene>
    Scene* scene() const {
        return dynamic_cast<Scene*>(app->scene.get());
    }
};
