/*
 * Drives the settings screen by mouse and by keyboard and follows a choice through three places:
 * what the screen shows, the settings held by the application, and the settings file on disk. Each
 * test works in its own copy of the program's directory, so one test's choices do not reach the
 * next. Some tests go on to the menu and start a game, to see the chosen level, mode and steer
 * keys take effect. The sound output is shared by the whole process and is put back to on and 100
 * afterwards.
 */
#include "scenes/settings_scene.h"

#include <gtest/gtest.h>

#include "app_fixture.h"
#include "logic/field.h"
#include "logic/key_bindings.h"
#include "platform/draw/canvas.h"
#include "program_root_copy.h"
#include "scenes/game_scene.h"
#include "scenes/menu_scene.h"
#include "sounds/logic/sound.h"

namespace {

namespace fs = std::filesystem;

// The directory copy is declared before the driver, so it exists when the application starts and
// is destroyed only after the application is gone.
struct SettingsSceneTest : testing::Test {
    ProgramRootCopy root;
    AppDriver driver;

    SettingsSceneTest() { driver.app->scene_activate("settings"); }
    ~SettingsSceneTest() override { Sound::set_output(true, 100); }

    // Dereferences without a check: once a test has left for the menu or a game, the settings
    // scene has to be activated again before this is called.
    SettingsScene& screen() { return *driver.scene<SettingsScene>(); }
    const Settings& settings() { return driver.app->settings(); }
    // Reads the file anew on each call, so comparing it with settings() shows that a choice was
    // written at once and not merely held in memory.
    Settings saved() { return load_settings(root.root / SETTINGS_FILE); }
    void keys(std::initializer_list<Key> pressed) {
        for (Key key : pressed) driver.app->dispatch_key_press(key, modifier::none);
    }
    void click(const RectangleShape& shape) {
        driver.app->dispatch_mouse_press(static_cast<int>(shape.x + shape.width / 2),
                                         static_cast<int>(shape.y + shape.height / 2), MouseButton::Left,
                                         modifier::none);
    }
};

TEST_F(SettingsSceneTest, ShowsEveryLevelWithTheChosenOneFramed) {
    ASSERT_EQ(screen().thumbnails.size(), screen().levels.size());
    ASSERT_GE(screen().levels.size(), 9u);
    EXPECT_EQ(screen().levels.front().name, "01-classic");
    // The caption drops the number in front of the level's name: 02-spiral is shown as spiral.
    EXPECT_EQ(screen().thumbnails[1]->caption.text, "spiral");
    const auto& first = screen().thumbnails.front()->floor;
    EXPECT_LT(screen().chosen_frame.left.x, first.x);
    EXPECT_GT(screen().chosen_frame.right.x, first.x + first.width);
    EXPECT_EQ(screen().sound_button.label.text, "On");
    EXPECT_EQ(screen().volume_value.text, "100 %");
    EXPECT_EQ(screen().fullscreen_button.label.text, "Off");
    EXPECT_EQ(screen().key_buttons[0]->label.text, "Up: W");
    EXPECT_EQ(screen().key_buttons[3]->label.text, "Right: D");
}

TEST_F(SettingsSceneTest, EveryControlFitsThePictureAndNoTwoOverlap) {
    std::vector<const RectangleShape*> areas{&screen().exit_button};
    for (const auto& line : screen().lines) {
        for (const auto& control : line) areas.push_back(control.area);
    }
    for (std::size_t i = 0; i < areas.size(); ++i) {
        const RectangleShape& a = *areas[i];
        EXPECT_GE(a.x, 0);
        EXPECT_GE(a.y, 0);
        EXPECT_LE(a.x + a.width, 1152);
        EXPECT_LE(a.y + a.height, 768);
        for (std::size_t j = i + 1; j < areas.size(); ++j) {
            const RectangleShape& b = *areas[j];
            // Strictly less, so controls that merely touch fail: one ending at x 200 and another
            // starting at 200 on the same line are not apart.
            const bool apart = a.x + a.width < b.x || b.x + b.width < a.x || a.y + a.height < b.y || b.y + b.height < a.y;
            EXPECT_TRUE(apart) << i << " and " << j;
        }
    }
}

TEST_F(SettingsSceneTest, ClicksWorkTheControlsAndAreKeptAtOnce) {
    click(*screen().thumbnails[2]->walls.front());
    EXPECT_EQ(settings().level, screen().levels[2].name) << "a click on a wall of the picture counts";
    click(screen().sound_button);
    // From 100 the three clicks give 90, 80 and 90 again.
    click(screen().volume_down);
    click(screen().volume_down);
    click(screen().volume_up);
    EXPECT_EQ(settings().sound, false);
    EXPECT_EQ(settings().volume, 90);
    EXPECT_EQ(screen().sound_button.label.text, "Off");
    EXPECT_EQ(screen().volume_value.text, "90 %");
    EXPECT_EQ(saved(), settings());
    EXPECT_EQ(saved().level, screen().levels[2].name);
}

TEST_F(SettingsSceneTest, VolumeStopsAtItsEnds) {
    for (int i = 0; i < 3; ++i) click(screen().volume_up);
    EXPECT_EQ(settings().volume, 100);
    // Ten clicks take 100 down to 0; the other two show that it stays there and does not go
    // negative.
    for (int i = 0; i < 12; ++i) click(screen().volume_down);
    EXPECT_EQ(settings().volume, 0);
}

TEST_F(SettingsSceneTest, TheModeButtonSwitchesClassicAndHuntForTheNextGame) {
    EXPECT_EQ(screen().mode_button.label.text, "Classic");
    click(screen().mode_button);
    EXPECT_EQ(settings().mode, GameMode::Hunt);
    EXPECT_EQ(screen().mode_button.label.text, "Hunt");
    EXPECT_EQ(saved().mode, GameMode::Hunt);
    keys({Key::Digit2});
    driver.app->scene_activate("game");
    ASSERT_NE(driver.scene<GameScene>(), nullptr);
    EXPECT_EQ(driver.scene<GameScene>()->mode, GameMode::Hunt);
    driver.app->scene_activate("settings");
    click(screen().mode_button);
    EXPECT_EQ(settings().mode, GameMode::Classic);
    EXPECT_EQ(saved().mode, GameMode::Classic);
}

TEST_F(SettingsSceneTest, ClicksBesideTheControlsAndStrayKeysLeaveTheScreenAsItIs) {
    // A copy, since settings() returns a reference to the live object, which would compare equal
    // to itself.
    const Settings before = settings();
    const std::pair<int, int> beside[] = {{451, 740}, {10, 10}, {100, 400}, {190, 400}, {1100, 600}, {576, 60}};
    for (auto [x, y] : beside) {
        driver.app->dispatch_mouse_press(x, y, MouseButton::Left, modifier::none);
        EXPECT_NE(driver.scene<SettingsScene>(), nullptr) << x << ", " << y;
    }
    keys({Key::Keypad2, Key::W, Key::Escape, Key::P, Key::F, Key::KeypadEnter, Key::Backspace, Key::Other});
    EXPECT_NE(driver.scene<SettingsScene>(), nullptr);
    EXPECT_EQ(settings(), before);
    // Stricter than the comparison above: writing the same values again would also leave a file.
    EXPECT_FALSE(fs::exists(root.root / SETTINGS_FILE)) << "nothing chosen, nothing written";
}

TEST_F(SettingsSceneTest, TheButtonAndTheMainRowTwoStillLeadBack) {
    driver.app->dispatch_mouse_press(1151, 767, MouseButton::Right, modifier::none);
    EXPECT_NE(driver.scene<MenuScene>(), nullptr);
    driver.app->scene_activate("settings");
    keys({Key::Down, Key::Digit2});
    EXPECT_NE(driver.scene<MenuScene>(), nullptr);
}

// Each case: keys from a fresh screen (the frame on the chosen level), and what is chosen.
TEST(SettingsSceneKeys, ArrowsAndEnterChooseAsClicksDo) {
    // The fields after keys are the whole state expected once the keys are pressed, not just what
    // changed. The mode has a default, so only the Hunt case needs to name it.
    struct Case {
        const char* name;
        std::vector<Key> keys;
        std::string level;
        bool sound;
        int volume;
        bool fullscreen;
        GameMode mode = GameMode::Classic;
    };
    // The lines from the top are two of pictures, then sound, fullscreen, steer keys and mode.
    // Down from 01-classic reaches 07-diamond, so the first line holds six pictures. In the case
    // that stops at the last line, seven Downs end on the mode after five steps, and two Ups lead
    // from there to fullscreen; without the stop they would end elsewhere.
    const std::vector<Case> cases{
        {"Right, Enter: the second level", {Key::Right, Key::Return}, "02-spiral", true, 100, false},
        {"Space chooses too", {Key::Right, Key::Right, Key::Space}, "03-columns", true, 100, false},
        {"Left stops at the first", {Key::Left, Key::Left, Key::Return}, "01-classic", true, 100, false},
        {"Down to the second line of pictures", {Key::Down, Key::Return}, "07-diamond", true, 100, false},
        {"Down twice: the sound", {Key::Down, Key::Down, Key::Return}, "01-classic", false, 100, false},
        {"along the sound line: volume down", {Key::Down, Key::Down, Key::Right, Key::Return, Key::Return},
         "01-classic", true, 80, false},
        {"Down stops at the last line",
         {Key::Down, Key::Down, Key::Down, Key::Down, Key::Down, Key::Down, Key::Down, Key::Up, Key::Up, Key::Space},
         "01-classic", true, 100, true},
        {"the last line: the mode", {Key::Down, Key::Down, Key::Down, Key::Down, Key::Down, Key::Return}, "01-classic",
         true, 100, false, GameMode::Hunt},
        {"arrows alone choose nothing", {Key::Right, Key::Down, Key::Up}, "01-classic", true, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRootCopy own_root;
        AppDriver fresh;
        fresh.app->scene_activate("settings");
        for (Key key : c.keys) fresh.app->dispatch_key_press(key, modifier::none);
        const Settings& chosen = fresh.app->settings();
        EXPECT_EQ(chosen.level, c.level);
        EXPECT_EQ(chosen.sound, c.sound);
        EXPECT_EQ(chosen.volume, c.volume);
        EXPECT_EQ(chosen.fullscreen, fresh.app->is_fullscreen());
        EXPECT_EQ(chosen.fullscreen, c.fullscreen);
        EXPECT_EQ(chosen.mode, c.mode);
        EXPECT_EQ(load_settings(own_root.root / SETTINGS_FILE), chosen);
    }
    // This test has no fixture whose destructor would do it, and the sound and volume cases change
    // the output for the whole process.
    Sound::set_output(true, 100);
}

TEST_F(SettingsSceneTest, ASteerKeyWaitsForALetterAndEscKeepsTheOldOne) {
    click(*screen().key_buttons[0]);
    EXPECT_EQ(screen().key_buttons[0]->label.text, "Up: _");
    keys({Key::Up, Key::Return, Key::P, Key::Space});  // no letters to steer with: still waiting
    // The binding is an optional index into key_buttons: 0 means that Up is waiting, which is not
    // the same as empty.
    EXPECT_EQ(screen().binding, 0);
    keys({Key::I});
    EXPECT_EQ(settings().keys.up, Key::I);
    EXPECT_EQ(screen().key_buttons[0]->label.text, "Up: I");
    EXPECT_EQ(saved().keys.up, Key::I);

    click(*screen().key_buttons[1]);
    keys({Key::Escape});
    EXPECT_FALSE(screen().binding.has_value());
    EXPECT_EQ(settings().keys.down, Key::S);

    // By keyboard, from where the clicks left the frame: down to the mode, Down stays there, and
    // back up to the keys' line.
    keys({Key::Down, Key::Down, Key::Up, Key::Right, Key::Right, Key::Right, Key::Return, Key::I});
    EXPECT_EQ(settings().keys.right, Key::I);
    EXPECT_EQ(settings().keys.up, Key::D) << "up gave its I away and took right's D";
}

TEST_F(SettingsSceneTest, TheNextGamePlaysTheChosenLevelWithTheChosenKeys) {
    // Copied because the screen it comes from is gone by the time the game is checked.
    const std::string level = screen().levels[1].name;
    click(screen().thumbnails[1]->floor);
    click(*screen().key_buttons[3]);
    keys({Key::L});
    keys({Key::Digit2});
    driver.app->scene_activate("game");
    auto* game = driver.scene<GameScene>();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->field_data, Field().load_field((root.root / "levels" / level).string()));
    // Guards the check above: if the chosen level equalled logic/field, a game that ignored the
    // choice and loaded that file would pass.
    EXPECT_NE(game->field_data, Field().load_field((root.root / "logic/field").string()));
    driver.app->dispatch_key_press(Key::L, modifier::none);
    ASSERT_EQ(game->pending_steers.size(), 1u);
    EXPECT_EQ(game->pending_steers.front(), Steer::Right);
    // The queue still holds the one steer from L, so an unchanged size means D added nothing; the
    // arrow below then makes it two.
    driver.app->dispatch_key_press(Key::D, modifier::none);
    EXPECT_EQ(game->pending_steers.size(), 1u) << "D steers no more";
    driver.app->dispatch_key_press(Key::Right, modifier::none);
    EXPECT_EQ(game->pending_steers.size(), 2u) << "the arrows always do";
}

}  // namespace
