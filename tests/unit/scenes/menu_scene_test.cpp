/*
 * Checks the start menu from three sides: where its buttons are and what they look like, where
 * clicks and keys lead, and how the pair of marks shows the button the keyboard would press. The
 * settings and records screens are visited as well, since their ways back end here. A test sends a
 * press through the application and then asks the driver which scene is current, where a null
 * pointer means another scene is up. Records is the one slow way out: its scene appears only after
 * the score table has settled.
 */
#include "scenes/menu_scene.h"

#include <gtest/gtest.h>

#include "app_fixture.h"
#include "capture_stdout.h"
#include "logic/key_bindings.h"
#include "platform/draw/canvas.h"
#include "program_root_copy.h"
#include "scenes/game_scene.h"
#include "scenes/highscore_scene.h"
#include "scenes/settings_scene.h"

namespace {

// The order of the members matters: the copied program root has to exist before the application
// starts in it, and the application is destroyed before the copy. menu() looks the scene up on
// each call, so it stays right after a new menu has been built, but it must not be called while
// another scene is shown.
struct MenuTest : testing::Test {
    ProgramRootCopy root;
    AppDriver driver;
    MenuScene& menu() { return *driver.scene<MenuScene>(); }
};

TEST_F(MenuTest, ThreeButtonsInOneCentredColumn) {
    // Holds a reference to the live button next to the values expected of it, so it must not
    // outlast the menu it was filled from.
    struct Expected {
        const Button& button;
        int x, y;
        Color color;
        const char* caption;
        int caption_x, caption_y;
    };
    // The captions are centred: 476 + 200 / 2 = 576 and 384 + 50 / 2 = 409. The buttons are 50
    // high and stand 75 apart, which leaves gaps of 25, and y grows upwards, so Start is on top.
    const Expected buttons[] = {{menu().start_button, 476, 384, YELLOW, "Start", 576, 409},
                                {menu().record_button, 476, 309, GRAY, "Records", 576, 334},
                                {menu().exit_button, 476, 234, RED, "Exit", 576, 259}};
    for (const auto& expected : buttons) {
        SCOPED_TRACE(expected.caption);
        EXPECT_EQ(expected.button.x, expected.x);
        EXPECT_EQ(expected.button.y, expected.y);
        EXPECT_EQ(expected.button.width, 200);
        EXPECT_EQ(expected.button.height, 50);
        EXPECT_EQ(expected.button.color, expected.color);
        EXPECT_EQ(expected.button.label.text, expected.caption);
        EXPECT_EQ(expected.button.label.x, expected.caption_x);
        EXPECT_EQ(expected.button.label.y, expected.caption_y);
    }
    // Created Start, Exit, Records: each rectangle followed by its caption; the keyboard's
    // marks after them.
    const auto& items = menu().batch.items();
    // Three rectangles, three captions and two marks make 8. The order here is that of creation,
    // with Exit before Records, and differs from the order on screen.
    ASSERT_EQ(items.size(), 8u);
    EXPECT_EQ(items[0], static_cast<const Drawable*>(&menu().start_button));
    EXPECT_EQ(items[2], static_cast<const Drawable*>(&menu().exit_button));
    EXPECT_EQ(items[4], static_cast<const Drawable*>(&menu().record_button));
}

TEST_F(MenuTest, TheDrawnMenuShowsTheButtonColoursAtTheirPlaces) {
    driver.tick();
    Canvas& canvas = driver.app->canvas();
    // Clears and draws once more by hand, so the pixels read below come from this menu's own
    // drawing.
    driver.app->canvas().clear();
    menu().draw();
    // x 480 is 4 pixels inside the left edge, away from the centred captions. The y values fall
    // within 384 to 434, 309 to 359 and 234 to 284; the last one, 370, falls in the gap and stays
    // black.
    EXPECT_EQ(canvas.read_pixel(480, 430), (Color{255, 255, 0, 255}));
    EXPECT_EQ(canvas.read_pixel(480, 355), (Color{128, 128, 128, 255}));
    EXPECT_EQ(canvas.read_pixel(480, 280), (Color{255, 0, 0, 255}));
    EXPECT_EQ(canvas.read_pixel(480, 370), (Color{0, 0, 0, 255}));
}

TEST_F(MenuTest, ClicksInTheGapsDoNothing) {
    // In order: between Start and Records, between Records and Exit, one pixel below Exit, and one
    // pixel above Start, whose upper edge is 384 + 50 = 434.
    for (int y : {370, 300, 233, 435}) {
        driver.app->dispatch_mouse_press(576, y, MouseButton::Left, modifier::none);
        EXPECT_NE(driver.scene<MenuScene>(), nullptr) << y;
        EXPECT_FALSE(driver.app->is_closed()) << y;
    }
}

TEST_F(MenuTest, StartOnItsBorderStartsAGame) {
    // The lower left corner of Start, so both edges belong to the button.
    driver.app->dispatch_mouse_press(476, 384, MouseButton::Left, modifier::none);
    EXPECT_NE(driver.scene<GameScene>(), nullptr);
}

TEST_F(MenuTest, ExitClosesTheWindow) {
    // The opposite corner: 476 + 200 = 676 and 234 + 50 = 284 still count as Exit.
    driver.app->dispatch_mouse_press(676, 284, MouseButton::Left, modifier::none);
    EXPECT_TRUE(driver.app->is_closed());
}

TEST_F(MenuTest, RecordsOpensTheRecordsScreenOnceTheTableIsRead) {
    // No score service is expected to answer here, so the load fails over to the file without
    // leaving the machine.
    driver.app->scores->api_url = "http://127.0.0.1:9/nomnik/api";
    driver.app->dispatch_mouse_press(500, 320, MouseButton::Left, modifier::none);
    driver.app->dispatch_mouse_press(500, 320, MouseButton::Left, modifier::none);  // once is enough
    // Both clicks are in and the menu is still up, as the scene changes only when the load has
    // been settled below.
    EXPECT_NE(driver.scene<MenuScene>(), nullptr);
    CaptureStdout out;
    driver.app->scores->settle();
    EXPECT_NE(driver.scene<HighscoreScene>(), nullptr);
    EXPECT_EQ(out.lines().size(), 2u) << "one load: the server's line and the file's";
}

TEST_F(MenuTest, MainRowTwoTogglesTheSettingsAndTheKeypadTwoDoesNothing) {
    driver.app->dispatch_key_press(Key::Keypad2, modifier::none);
    EXPECT_NE(driver.scene<MenuScene>(), nullptr);

    driver.app->dispatch_key_press(Key::Digit2, modifier::none);
    ASSERT_NE(driver.scene<SettingsScene>(), nullptr);

    driver.app->dispatch_key_press(Key::Keypad2, modifier::none);
    driver.app->dispatch_key_press(Key::W, modifier::none);
    EXPECT_NE(driver.scene<SettingsScene>(), nullptr);

    // Capturing starts just before the way back, so the first line is the one printed by the menu
    // being built and not by the one that opened the test.
    CaptureStdout console;
    driver.app->dispatch_key_press(Key::Digit2, modifier::none);
    EXPECT_NE(driver.scene<MenuScene>(), nullptr);
    EXPECT_EQ(console.lines().front(), "🔊 Звук: start_of_game.wav") << "a new menu loads its clip again";
}

TEST_F(MenuTest, SettingsButtonLeadsBackAndOtherClicksDoNot) {
    driver.app->scene_activate("settings");
    auto& settings = *driver.scene<SettingsScene>();
    // The button is 700 wide and ends at 452 + 700 = 1152; its caption is centred at 452 + 350 =
    // 802 and 718 + 25 = 743. The click at 451 below is one pixel to the left of it.
    EXPECT_EQ(settings.exit_button.x, 452);
    EXPECT_EQ(settings.exit_button.y, 718);
    EXPECT_EQ(settings.exit_button.width, 700);
    EXPECT_EQ(settings.exit_button.color, GRAY);
    EXPECT_EQ(settings.exit_button.label.text, "You are in settigs. Click this button to get to Menu");
    EXPECT_EQ(settings.exit_button.label.x, 802);
    EXPECT_EQ(settings.exit_button.label.y, 743);

    driver.app->dispatch_mouse_press(451, 740, MouseButton::Left, modifier::none);
    EXPECT_NE(driver.scene<SettingsScene>(), nullptr);
    driver.app->dispatch_mouse_press(1151, 767, MouseButton::Right, modifier::none);
    EXPECT_NE(driver.scene<MenuScene>(), nullptr);
}

// Each case: keys pressed on a fresh menu, the scene they lead to.
TEST(MenuKeys, ArrowsMoveTheMarksAndEnterOrSpacePressesTheMarkedButton) {
    enum class Lands { Menu, Game, Records, Settings, Closed };
    struct Case {
        const char* name;
        std::vector<Key> keys;
        Lands lands;
    };
    // The marks go through Start, Records and Exit in the order on screen and wrap round at the
    // ends, so one step up from Start is the same as two steps down.
    const Case cases[] = {
        {"Enter starts", {Key::Return}, Lands::Game},
        {"Space starts", {Key::Space}, Lands::Game},
        {"Down, Enter: Records", {Key::Down, Key::Return}, Lands::Records},
        {"Right moves as Down", {Key::Right, Key::Space}, Lands::Records},
        {"Down twice, Enter: Exit", {Key::Down, Key::Down, Key::Return}, Lands::Closed},
        {"Up from Start goes round to Exit", {Key::Up, Key::Return}, Lands::Closed},
        {"Down then Up: Start again", {Key::Down, Key::Up, Key::Return}, Lands::Game},
        {"Left moves as Up", {Key::Down, Key::Left, Key::Return}, Lands::Game},
        {"the keypad's Enter is no Enter", {Key::KeypadEnter}, Lands::Menu},
        {"letters do nothing", {Key::W, Key::S, Key::Escape}, Lands::Menu},
        {"2 still opens the settings wherever the marks are", {Key::Down, Key::Digit2}, Lands::Settings},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own root and application, because most of these keys leave the menu
        // and Exit closes the window. The root comes first here too, so that it outlives the
        // application.
        ProgramRootCopy own_root;
        AppDriver fresh;
        fresh.app->scores->api_url = "http://127.0.0.1:9/nomnik/api";
        for (Key key : c.keys) fresh.app->dispatch_key_press(key, modifier::none);
        // Needed for the Records cases, where the scene changes only after the load is done.
        fresh.app->scores->settle();
        switch (c.lands) {
            case Lands::Menu: EXPECT_NE(fresh.scene<MenuScene>(), nullptr); break;
            case Lands::Game: EXPECT_NE(fresh.scene<GameScene>(), nullptr); break;
            case Lands::Records: EXPECT_NE(fresh.scene<HighscoreScene>(), nullptr); break;
            case Lands::Settings: EXPECT_NE(fresh.scene<SettingsScene>(), nullptr); break;
            case Lands::Closed: EXPECT_TRUE(fresh.app->is_closed()); break;
        }
        if (c.lands != Lands::Closed) {
            EXPECT_FALSE(fresh.app->is_closed());
        }
    }
}

TEST_F(MenuTest, TheMarksStandBesideTheMarkedButtonOnly) {
    // The middle of the left mark, compared with the height of the captions (409, 334 and 259), so
    // the test does not depend on how tall the marks are. The menu is looked up at the time of the
    // call, so the value follows the marks as they move.
    const auto marked_y = [&] { return menu().mark_left.y + menu().mark_left.height / 2; };
    EXPECT_EQ(marked_y(), 409) << "Start at first";
    // The buttons reach from 476 to 676, so the marks have to stay clear of them on both sides.
    EXPECT_LT(menu().mark_left.x + menu().mark_left.width, 476);
    EXPECT_GT(menu().mark_right.x, 676);
    driver.app->dispatch_key_press(Key::Down, modifier::none);
    EXPECT_EQ(marked_y(), 334);
    driver.app->dispatch_key_press(Key::Down, modifier::none);
    EXPECT_EQ(marked_y(), 259);
    EXPECT_EQ(menu().mark_right.y, menu().mark_left.y);
}

TEST_F(MenuTest, EscLeavesTheRecordsAndOtherKeysDoNot) {
    // Goes straight to the screen by name, without the click and the load, as only its keys matter
    // here.
    driver.app->scene_activate("highscore");
    for (Key key : {Key::Return, Key::Space, Key::Digit2, Key::Keypad2, Key::W}) {
        driver.app->dispatch_key_press(key, modifier::none);
        EXPECT_NE(driver.scene<HighscoreScene>(), nullptr) << key_name(key);
    }
    driver.app->dispatch_key_press(Key::Escape, modifier::none);
    EXPECT_NE(driver.scene<MenuScene>(), nullptr);
}

TEST_F(MenuTest, StartPlaysTheClipThatOutlivesTheMenu) {
    // Without a loaded clip the rest would pass without proving anything, so this has to hold
    // first.
    ASSERT_TRUE(menu().sound_start.sound.has_value());
    driver.app->dispatch_mouse_press(500, 400, MouseButton::Left, modifier::none);
    driver.tick(3);  // the menu and its Sound are gone; the playback holds its own samples
    EXPECT_NE(driver.scene<GameScene>(), nullptr);
}

}  // namespace
