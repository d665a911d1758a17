#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "app_fixture.h"
#include "config/colors.h"
#include "platform/process/exit_hooks.h"
#include "score_service.h"
#include "temp_dir.h"
#include "widgets/button.h"

// Screens that make high-score tables: a working directory of its own with a "logic"
// folder, a local service that NOMNIK_API_URL points at, and a headless application.
class ScoresScreenTest : public testing::Test {
protected:
    void SetUp() override {
        drain_exit_hooks();
        dir.enter();
        std::filesystem::create_directory("logic");
        setenv("NOMNIK_API_URL", service.api_url().c_str(), 1);
        driver = std::make_unique<AppDriver>();
    }

    void TearDown() override {
        driver.reset();
        unsetenv("NOMNIK_API_URL");
    }

    // Hooks left by earlier tests in this process run in a folder of their own.
    static void drain_exit_hooks() {
        TempDir scratch;
        scratch.enter();
        std::ostringstream ignored;
        ExitHooks::process().run_all(ignored);
    }

    std::string run_exit_hooks() {
        std::ostringstream errors;
        ExitHooks::process().run_all(errors);
        return errors.str();
    }

    Application& app() { return *driver->app; }
    // Waits until the table's requests have ended and their callbacks have run.
    void settle() { app().scores->settle(); }
    // The menu's Records button, as a player opens the records screen.
    void click_records() {
        app().scene_activate("menu");
        app().dispatch_mouse_press(500, 330, MouseButton::Left, modifier::none);
    }

    TempDir dir;
    ScoreService service;
    std::unique_ptr<AppDriver> driver;
};

// The grey "Menu" button of the records and result screens, in the top-right corner.
inline void expect_menu_button(const Button& button) {
    EXPECT_EQ(button.label.text, "Menu");
    EXPECT_EQ(button.x, 1052);
    EXPECT_EQ(button.y, 718);
    EXPECT_EQ(button.width, 100);
    EXPECT_EQ(button.height, 50);
    EXPECT_EQ(button.color, GRAY);
}
