/*
 * Runs a whole Application through its driver, feeding it key, mouse, text and SDL events and
 * ticks, and checks the active scene, the pixels, the count of presented frames and the next wake
 * time. The fixture gives each test its own program root and application. Tests of the settings
 * file and the score backups build both by hand, because the files must be in place before the
 * application starts. A press that switches scenes shows its new scene at once, while the replaced
 * object lives until its handler has returned.
 */
#include "application.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include "app_fixture.h"
#include "logic/field.h"
#include "platform/draw/canvas.h"
#include "platform/window/internal/display_fit.h"
#include "program_root_copy.h"
#include "rules/level_id.h"
#include "score_service.h"
#include "sdl_events.h"
#include "scenes/game_scene.h"
#include "scenes/menu_scene.h"
#include "scenes/settings_scene.h"
#include "sounds/logic/sound.h"

namespace {

// What a probe scene saw of its own life.
struct ProbeRecord {
    // Set by the scene's destructor, so the test can still ask about the scene once the object is
    // gone.
    bool destroyed = false;
    bool alive_after_switching = false;
};

// A scene that switches away from inside its own handler and then keeps using itself.
class SwitchingScene : public BaseScene {
public:
    // The record must outlive the scene, since the destructor writes to it through the reference.
    SwitchingScene(Application& window, ProbeRecord& record) : BaseScene(window), record_(record) {}
    ~SwitchingScene() override { record_.destroyed = true; }

    void on_key_press(Key) override {
        // The switch comes first, so the rest of the handler runs in a scene that has already been
        // replaced. The count then reads and writes a member, and its test holds only for the
        // first key press.
        window.scene_activate("settings");
        // Touching our own members here would be a use after free if the switch had freed us.
        record_.alive_after_switching = !record_.destroyed && touched++ == 0;
    }

private:
    ProbeRecord& record_;
    int touched = 0;
};

// Members are built in this order and destroyed in reverse: the root exists before the application
// starts and stays until the application is gone.
struct ApplicationTest : testing::Test {
    ProgramRootCopy root;
    AppDriver driver;
};

TEST_F(ApplicationTest, OpensOnTheMenuWithNoScoreYet) {
    EXPECT_NE(driver.scene<MenuScene>(), nullptr);
    EXPECT_EQ(driver.app->last_game_score, 0);
    // Width and height are in game coordinates; they stay 1152 by 768 even when the window on
    // screen is smaller.
    EXPECT_EQ(driver.app->width(), 1152);
    EXPECT_EQ(driver.app->height(), 768);
}

TEST_F(ApplicationTest, RegistersTheSevenScenesByExactKey) {
    std::vector<std::string> keys;
    // The expected list is alphabetical, so the comparison relies on the scenes being iterated in
    // key order; an extra, missing or renamed key fails it.
    for (const auto& [key, factory] : driver.app->scenes) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"game", "gameOver", "highscore", "menu", "pause", "settings", "win"}));
}

TEST_F(ApplicationTest, AReplacedSceneLivesUntilItsHandlerHasReturned) {
    ProbeRecord record;
    // The probe has no key among the registered scenes, so it is put straight into the scene slot.
    driver.app->scene = std::make_unique<SwitchingScene>(*driver.app, record);

    driver.app->dispatch_key_press(Key::Escape, modifier::none);

    EXPECT_TRUE(record.alive_after_switching);
    EXPECT_TRUE(record.destroyed) << "gone once the handler has returned";
    EXPECT_NE(driver.scene<SettingsScene>(), nullptr);
}

TEST_F(ApplicationTest, EveryActivationBuildsAFreshScene) {
    ProbeRecord record;
    driver.app->scene = std::make_unique<SwitchingScene>(*driver.app, record);
    // No handler is running here, unlike in the test before; one tick passes before the old scene
    // is expected to be gone.
    driver.app->scene_activate("settings");
    driver.tick();
    EXPECT_TRUE(record.destroyed) << "even for the key of the active scene, the old object is dropped";
    EXPECT_NE(driver.scene<SettingsScene>(), nullptr);
}

TEST_F(ApplicationTest, EscapeOnlyReachesTheScene) {
    driver.app->dispatch_key_press(Key::Escape, modifier::none);
    driver.tick();
    EXPECT_FALSE(driver.app->is_closed());
    EXPECT_NE(driver.scene<MenuScene>(), nullptr);
}

TEST_F(ApplicationTest, AnyMouseButtonOnStartStartsAGame) {
    for (MouseButton button : {MouseButton::Left, MouseButton::Middle, MouseButton::Right}) {
        // Each pass needs the menu back: the pass before left a game active, and the check below
        // would hold without any click.
        driver.app->scene_activate("menu");
        driver.app->dispatch_mouse_press(500, 400, button, modifier::none);
        EXPECT_NE(driver.scene<GameScene>(), nullptr);
    }
}

// Holding 2 for 1.5 s is one press and 24 repeats: one switch, not 25.
TEST_F(ApplicationTest, AHeldKeyIsOnePress) {
    // Events left in SDL's queue would be handled along with the ones pushed here.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    push_key_down(SDLK_2);
    // The second argument marks the event as a repeat. All 25 events wait in the queue and are
    // handled by the single call below.
    for (int i = 0; i < 24; ++i) push_key_down(SDLK_2, true);
    driver.app->process_pending_events();
    EXPECT_NE(driver.scene<SettingsScene>(), nullptr);
    push_key_down(SDLK_2);
    driver.app->process_pending_events();
    EXPECT_NE(driver.scene<MenuScene>(), nullptr) << "the next press after letting go counts again";
}

// The dummy display is smaller than the picture: the window opens scaled down, the picture
// is the same and a click lands where it was aimed in game coordinates.
TEST_F(ApplicationTest, TheWindowFitsTheDisplayAndTheMouseKeepsGameCoordinates) {
    SDL_Rect usable;
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
    const PixelSize shown = driver.app->size_on_screen();
    // The expected size comes from the program's own fitting function, so the two comparisons
    // below check separately that the window stays within the display.
    EXPECT_EQ(shown, fit_inside({1152, 768}, {usable.w, usable.h}));
    EXPECT_LE(shown.width, usable.w);
    EXPECT_LE(shown.height, usable.h);
    EXPECT_EQ(driver.app->width(), 1152);
    EXPECT_EQ(driver.app->height(), 768);

    // The menu has to be drawn before its pixels can be read.
    driver.tick();
    EXPECT_EQ(driver.app->canvas().read_pixel(480, 430), (Color{255, 255, 0, 255})) << "Start";
    EXPECT_EQ(driver.app->canvas().read_pixel(480, 370), (Color{0, 0, 0, 255})) << "below Start";

    // One factor, taken from the widths, serves both axes.
    const double scale = static_cast<double>(shown.width) / 1152;
    // Game y counts upwards and window y downwards, hence 767 - y. At a scale of 0.5, game point
    // (576, 370) becomes x = 288 and y = 397 * 0.5, cut to 198.
    const auto on_screen = [&](int x, int y) { return std::pair{int(x * scale), int((767 - y) * scale)}; };
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    const auto [below_x, below_y] = on_screen(576, 370);  // between Start and Records
    // This click must miss and the next must hit. They aim at the same x and only 39 game units
    // apart in y, so a wrong scale or an unflipped axis would show.
    push_left_click(below_x, below_y);
    driver.app->process_pending_events();
    EXPECT_NE(driver.scene<MenuScene>(), nullptr);
    const auto [start_x, start_y] = on_screen(576, 409);
    push_left_click(start_x, start_y);
    driver.app->process_pending_events();
    EXPECT_NE(driver.scene<GameScene>(), nullptr);
}

TEST_F(ApplicationTest, TheLastGameScoreSurvivesSceneSwitches) {
    driver.app->last_game_score = 450;
    // Scenes are replaced on the way, so the score has to be kept by the application and not by a
    // scene.
    for (const char* key : {"menu", "settings", "menu", "pause", "menu"}) driver.app->scene_activate(key);
    driver.tick();
    EXPECT_EQ(driver.app->last_game_score, 450);
}

}  // namespace

namespace {

// The parameter is the key of the scene to open; root and driver come fresh from the base fixture
// for each one.
class IdleScreens : public ApplicationTest, public testing::WithParamInterface<std::string> {};

// A screen nobody touches is drawn (its draw may still act) but presented only once.
TEST_P(IdleScreens, PresentOnlyTheirFirstFrame) {
    driver.app->scene_activate(GetParam());
    driver.tick();
    // Counted after the first tick, which presents the opening frame; the 30 ticks that follow
    // must add nothing.
    const auto presented = driver.app->frames_presented();
    driver.tick(30);
    EXPECT_EQ(driver.app->frames_presented(), presented);
}

// Once drawn, such a screen leaves the loop nothing to wake for but input; input brings one
// frame, at once.
TEST_P(IdleScreens, SleepUntilInput) {
    driver.app->scene_activate(GetParam());
    driver.settle();  // the menu asks for the next game as it opens
    driver.tick(3);
    // Read before the key press, so the wake time is measured from the moment of the input.
    const double now = driver.clock->now();
    EXPECT_EQ(driver.app->next_wake(), std::nullopt);
    driver.app->dispatch_key_press(Key::Other, modifier::none);
    const auto wake = driver.app->next_wake();
    // Stops the test here if there is no wake time, as the next line dereferences it.
    ASSERT_TRUE(wake);
    EXPECT_LE(*wake, now + TICK_SECONDS);
    // Drawing pays off the frame that the key asked for, so there is again nothing to wake for.
    driver.app->redraw();
    EXPECT_EQ(driver.app->next_wake(), std::nullopt);
}

// The scene key doubles as the test's name, so it may hold only characters that GoogleTest accepts
// in names.
INSTANTIATE_TEST_SUITE_P(Screens, IdleScreens, testing::Values("menu", "settings", "win", "gameOver"),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

TEST_F(ApplicationTest, APausedGameSleepsAndPlayWakesEveryFrame) {
    driver.app->scene_activate("game");
    driver.tick();
    ASSERT_TRUE(driver.app->next_wake());
    EXPECT_LE(*driver.app->next_wake(), driver.clock->now() + TICK_SECONDS);
    // Escape pauses the running game, and P below resumes it.
    driver.app->dispatch_key_press(Key::Escape, modifier::none);
    driver.settle();  // Start asked for the game after this one
    // Draws the pause screen; a frame still owed would keep a wake time set.
    driver.tick();
    EXPECT_EQ(driver.app->next_wake(), std::nullopt);
    driver.app->dispatch_key_press(Key::P, modifier::none);
    driver.tick();
    EXPECT_TRUE(driver.app->next_wake());
}

TEST_F(ApplicationTest, TypingOnAResultScreenIsPresented) {
    driver.app->scene_activate("win");
    driver.tick();
    const auto presented = driver.app->frames_presented();
    driver.app->dispatch_text("A");
    // Three ticks but one new frame: the letter is shown once and the other ticks change nothing.
    driver.tick(3);
    EXPECT_EQ(driver.app->frames_presented(), presented + 1);
}

TEST_F(ApplicationTest, EveryTickOfPlayIsPresented) {
    driver.app->scene_activate("game");
    driver.tick();
    const auto presented = driver.app->frames_presented();
    driver.tick(30);
    EXPECT_EQ(driver.app->frames_presented(), presented + 30) << "the ghosts move on every tick";
}

}  // namespace

// F11 is remembered in the player's settings file; the next start opens as it was left.
TEST(ApplicationSettings, FullscreenIsRememberedBetweenRuns) {
    // One root serves all three applications, so each start reads the settings file that the one
    // before left.
    ProgramRootCopy root;
    const auto settings = root.root / SETTINGS_FILE;
    {
        // The braces end the first application before the second one starts.
        AppDriver first;
        EXPECT_FALSE(first.app->is_fullscreen()) << "no settings file: a window";
        first.app->dispatch_key_press(Key::F11, modifier::none);
        ASSERT_TRUE(first.app->is_fullscreen());
        // Read while the first application is still running: the choice is saved at the key press,
        // not at exit.
        EXPECT_TRUE(load_settings(settings).fullscreen);
    }
    {
        AppDriver second;
        EXPECT_TRUE(second.app->is_fullscreen());
        second.app->dispatch_key_press(Key::F11, modifier::none);
        EXPECT_FALSE(load_settings(settings).fullscreen);
    }
    // The file now exists and says false, so this start checks the stored value and not merely the
    // presence of a file.
    AppDriver third;
    EXPECT_FALSE(third.app->is_fullscreen());
}

// What the settings file holds at start: each case's level is the one the first game plays.
TEST(ApplicationSettings, TheFileAtStartChoosesTheLevelAndTheSoundOrFallsBackToTheDefaults) {
    struct Case {
        const char* name;
        std::string file;
        std::string level;
        bool sound;
    };
    // A level that cannot be used falls back to 01-classic, and a missing or unreadable sound
    // choice falls back to on.
    const std::vector<Case> cases{
        {"a file from before the choices", R"({"fullscreen": false})", "01-classic", true},
        {"a chosen level, sound off", R"({"level": "05-cross", "sound": false})", "05-cross", false},
        {"a level no longer shipped", R"({"level": "99-nowhere"})", "01-classic", true},
        {"a level that is a path", R"({"level": "../logic/field"})", "01-classic", true},
        {"a damaged file", "{\"level\": \"05-cr", "01-classic", true},
        {"not JSON at all", "\x89PNG", "01-classic", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRootCopy root;
        // Written before the driver is built, because the settings are read when the application
        // starts.
        root.root.write(SETTINGS_FILE, c.file);
        AppDriver driver;
        EXPECT_EQ(driver.app->settings().level, c.level);
        EXPECT_EQ(Sound::output_on(), c.sound);
        driver.app->scene_activate("game");
        // The classic level lies in logic/field; the others are found by name under levels.
        const auto file = c.level == "01-classic" ? root.root / "logic/field" : root.root / "levels" / c.level;
        EXPECT_EQ(driver.scene<GameScene>()->field_data, Field().load_field(file.string()));
    }
    // The sound output is shared by the whole process, and one case turns it off, so it is put
    // back for later tests.
    Sound::set_output(true, 100);
}

// With the service out of reach, Records show the backup of the level Start will play, back
// and forth between levels.
TEST(ApplicationScores, RecordsShowTheChosenLevelsOwnBackupOffline) {
    ProgramRootCopy root;
    // Set before the application is built; the final 1 replaces a value the environment may
    // already hold.
    setenv("NOMNIK_API_URL", dead_api_url().c_str(), 1);
    // A level other than the classic one has its id in the name of its backup file, so the id is
    // worked out from the level itself.
    const std::string cross = level_id(Field().peek_field((root.root / "levels/05-cross").string()));
    root.root.write("logic/highscore_backup.txt", "Ann 70\n");
    root.root.write("logic/highscore_backup-" + cross + ".txt", "Bob 50\n");
    AppDriver driver;
    // Changes only the level in a copy of the current settings, reopens the menu, clicks Records
    // and lets the score service settle before reading the rows.
    const auto records = [&](const char* level) {
        Settings settings = driver.app->settings();
        settings.level = level;
        driver.app->change_settings(settings);
        driver.app->scene_activate("menu");
        driver.app->dispatch_mouse_press(500, 330, MouseButton::Left, modifier::none);
        driver.app->scores->settle();
        return driver.app->scores->get_scores();
    };
    using Rows = std::vector<ScoreEntry>;
    EXPECT_EQ(records("05-cross"), (Rows{{"Bob", 50}}));
    EXPECT_EQ(records("01-classic"), (Rows{{"Ann", 70}}));
    // Asking for the first level again shows that the rows of the level in between are not left
    // standing.
    EXPECT_EQ(records("05-cross"), (Rows{{"Bob", 50}}));
    // The variable belongs to the process and would otherwise reach later tests.
    unsetenv("NOMNIK_API_URL");
}

