#include "scenes/game_scene.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "app_fixture.h"
#include "build_paths.h"
#include "capture_stdout.h"
#include "config/colors.h"
#include "game_root.h"
#include "scenes/game_over_scene.h"
#include "scenes/menu_scene.h"
#include "scenes/win_scene.h"
#include "sdl_events.h"
#include "virtual_pad.h"

#include <SDL.h>

namespace {

std::string shipped_level() {
    std::ifstream file(std::string(CHECKOUT_PROGRAM_ROOT) + "/logic/field");
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Walls everywhere but the player's row 10, open from column 0 to 4. The ghosts' start
// cell is a wall, so they never get a path and stand still.
std::string corridor_level() {
    std::string level;
    for (int row = 0; row < 10; ++row) level += "111111111111111111\n";
    return level + "000001111111111111";
}

class GameSceneTest : public testing::Test {
protected:
    void SetUp() override { root = &GameRoot::enter(); }

    GameScene& start(const std::string& level) {
        root->write_level(level);
        driver.app->scene_activate("game");
        return *driver.scene<GameScene>();
    }

    // The corridor level with nothing to collect but what the test places, and one
    // pellet far out of reach so that the game is neither won nor restarted.
    GameScene& bare() {
        GameScene& scene = start(corridor_level());
        scene.seeds.clear();
        scene.big_seeds.clear();
        scene.seeds.push_back(std::make_unique<Seed>(scene.batch, 1000, 32, 10, YELLOW, 1));
        return scene;
    }

    GameRoot* root = nullptr;
    AppDriver driver;
};

TEST_F(GameSceneTest, StartsWithTheWholeGameInPlace) {
    GameScene& scene = start(shipped_level());

    ASSERT_EQ(scene.field_data.size(), 12u);
    for (std::size_t i = 0; i < scene.field.cells.size(); ++i) ASSERT_EQ(scene.batch.items()[i], scene.field.cells[i].get());
    EXPECT_EQ(scene.seeds.size(), scene.field_graph.may_be_target.size());
    EXPECT_EQ(scene.big_seeds.size(), 10u);
    EXPECT_TRUE(scene.cherry.empty());
    EXPECT_EQ(scene.cherry_points, 0);
    ASSERT_EQ(scene.life_drawer.circles.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(scene.life_drawer.circles[i]->x, 539 + 40 * i);
        EXPECT_EQ(scene.life_drawer.circles[i]->y, 730);
    }
    EXPECT_EQ(scene.score_counter.text, "0");
    EXPECT_EQ(scene.score_counter.x, 22);
    EXPECT_EQ(scene.score_counter.y, 725);
    EXPECT_EQ(scene.score_counter.style.font_size, 30);
    EXPECT_EQ(scene.exit_button.x, 1052);
    EXPECT_EQ(scene.exit_button.y, 718);
    EXPECT_EQ(scene.exit_button.label.text, "Menu");
    EXPECT_EQ(scene.nomnik.x, 0);
    EXPECT_EQ(scene.nomnik.y, 640);
    EXPECT_EQ(scene.nomnik.window_width, 1152);
    EXPECT_EQ(scene.nomnik.window_height, 768);
    const GridPos homes[] = {{1, 16}, {1, 1}, {10, 16}, {9, 1}};
    ASSERT_EQ(scene.enemies.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(scene.enemies[i]->x, 640);
        EXPECT_EQ(scene.enemies[i]->y, 448);
        EXPECT_EQ(scene.enemies[i]->home, homes[i]);
    }
    EXPECT_FALSE(scene.game_over);
    EXPECT_EQ(scene.game_start_time, driver.clock->now());
}

TEST_F(GameSceneTest, TimersMoveThePlayerFourAndTheGhostsTwoPixelsATick) {
    GameScene& scene = start(shipped_level());
    driver.app->dispatch_key_press(Key::D, modifier::none);
    driver.tick();
    EXPECT_EQ(scene.nomnik.x, 4);
    EXPECT_EQ(scene.score_counter.text, "1");  // the pellet under the start position
    for (const auto& ghost : scene.enemies) {
        ASSERT_TRUE(ghost->way);
        EXPECT_EQ(ghost->x, 640);  // the first call only leaves the start node
    }
    driver.tick(32);
    for (const auto& ghost : scene.enemies) {
        EXPECT_EQ(std::abs(ghost->x - 640) + std::abs(ghost->y - 448), 64);
    }
}

struct ReachCase {
    std::string name;
    char kind;  // 's' small pellet, 'b' big pellet, 'c' cherry
    float cx;
    float cy;
    int player_x;
    bool eaten;
};

class GameSceneReach : public GameSceneTest, public testing::WithParamInterface<ReachCase> {};

TEST_P(GameSceneReach, EatsWhatLiesWithinReachOfThePlayersRectangle) {
    const ReachCase& c = GetParam();
    GameScene& scene = bare();
    scene.nomnik.x = c.player_x;
    const std::size_t before = scene.seeds.size() + scene.big_seeds.size() + scene.cherry.size();
    if (c.kind == 's') scene.seeds.insert(scene.seeds.begin(), std::make_unique<Seed>(scene.batch, c.cx, c.cy, 10, YELLOW, 1));
    if (c.kind == 'b') scene.big_seeds.push_back(std::make_unique<BigSeed>(scene.batch, c.cx, c.cy, 20, YELLOW, 10));
    if (c.kind == 'c') scene.cherry.push_back(std::make_unique<Cherry>(scene.batch, c.cx, c.cy));

    scene.process_logic(0);

    EXPECT_EQ(scene.seeds.size() + scene.big_seeds.size() + scene.cherry.size(), before + (c.eaten ? 0 : 1));
    const int worth = c.kind == 's' ? 1 : c.kind == 'b' ? 10 : 100;
    EXPECT_EQ(scene.score_counter.points, c.eaten ? worth : 0);
    EXPECT_EQ(scene.score_counter.text, std::to_string(scene.score_counter.points));
}

// The player's rectangle spans y 640..703; its right edge is x + 63.
INSTANTIATE_TEST_SUITE_P(
    Distances, GameSceneReach,
    testing::Values(ReachCase{"SeedAtTen", 's', 96, 672, 23, true}, ReachCase{"SeedAtEleven", 's', 96, 672, 22, false},
                    ReachCase{"BigSeedAtTwenty", 'b', 96, 672, 13, true},
                    ReachCase{"BigSeedAtTwentyOne", 'b', 96, 672, 12, false},
                    ReachCase{"CherryAtTwenty", 'c', 96, 672, 13, true},
                    ReachCase{"CherryAtTwentyOne", 'c', 96, 672, 12, false},
                    ReachCase{"SeedInsideTheRectangle", 's', 32, 672, 0, true},
                    ReachCase{"SeedAboveTheTopEdgeAtTen", 's', 32, 713, 0, true},
                    ReachCase{"SeedPastTheCornerDiagonally", 's', 70, 711, 0, false},
                    ReachCase{"SeedLeftOfTheLeftEdgeAtTen", 's', 0, 672, 10, true}),
    [](const auto& info) { return info.param.name; });

TEST_F(GameSceneTest, EatsOneCandidatePerCallSmallPelletsFirst) {
    GameScene& scene = bare();
    scene.big_seeds.push_back(std::make_unique<BigSeed>(scene.batch, 32, 672, 20, YELLOW, 10));
    scene.seeds.push_back(std::make_unique<Seed>(scene.batch, 32, 672, 10, YELLOW, 1));
    scene.process_logic(0);
    EXPECT_EQ(scene.score_counter.points, 1);
    EXPECT_EQ(scene.big_seeds.size(), 1u);
    scene.process_logic(0);
    EXPECT_EQ(scene.score_counter.points, 11);
    EXPECT_TRUE(scene.big_seeds.empty());
}

TEST_F(GameSceneTest, ComingTowardsACellTheBigPelletIsReachedFirst) {
    GameScene& scene = bare();
    scene.seeds.push_back(std::make_unique<Seed>(scene.batch, 160, 672, 10, YELLOW, 1));
    scene.big_seeds.push_back(std::make_unique<BigSeed>(scene.batch, 160, 672, 20, YELLOW, 10));
    scene.nomnik.x = 77;  // right edge 140: 20 from the centre
    scene.process_logic(0);
    EXPECT_EQ(scene.score_counter.points, 10);
}

struct CherryCase {
    std::string name;
    int cherry_points_before;
    bool cherry_present;
    char eaten;  // 's', 'b' or 'c'
    int cherry_points_after;
    bool cherry_after;
};

class GameSceneCherry : public GameSceneTest, public testing::WithParamInterface<CherryCase> {};

TEST_P(GameSceneCherry, PlacesACherryEveryTwentyPelletPoints) {
    const CherryCase& c = GetParam();
    GameScene& scene = bare();
    scene.cherry_points = c.cherry_points_before;
    if (c.cherry_present) scene.cherry.push_back(std::make_unique<Cherry>(scene.batch, 32, 672));
    if (c.eaten == 's') scene.seeds.insert(scene.seeds.begin(), std::make_unique<Seed>(scene.batch, 32, 672, 10, YELLOW, 1));
    if (c.eaten == 'b') scene.big_seeds.push_back(std::make_unique<BigSeed>(scene.batch, 32, 672, 20, YELLOW, 10));

    scene.process_logic(0);

    EXPECT_EQ(scene.cherry_points, c.cherry_points_after);
    EXPECT_EQ(!scene.cherry.empty(), c.cherry_after);
    EXPECT_EQ(scene.score_counter.points, c.eaten == 's' ? 1 : c.eaten == 'b' ? 10 : 100);
}

INSTANTIATE_TEST_SUITE_P(
    Points, GameSceneCherry,
    testing::Values(CherryCase{"NineteenAndASmallPellet", 19, false, 's', 0, true},
                    CherryCase{"EighteenAndASmallPellet", 17, false, 's', 18, false},
                    CherryCase{"NineteenAndABigPelletStartAgainFromZero", 19, false, 'b', 0, true},
                    CherryCase{"NoSecondCherryWhileOneIsPresent", 25, true, 's', 26, true},
                    CherryCase{"EatingACherryAddsNoCherryPoints", 5, true, 'c', 5, false},
                    CherryCase{"EatingACherryWithTwentyGatheredPlacesTheNext", 26, true, 'c', 0, true}),
    [](const auto& info) { return info.param.name; });

TEST_F(GameSceneTest, EatingACherryScoresAHundred) {
    GameScene& scene = bare();
    scene.cherry.push_back(std::make_unique<Cherry>(scene.batch, 32, 672));
    scene.process_logic(0);
    EXPECT_EQ(scene.score_counter.points, 100);
    EXPECT_EQ(scene.score_counter.text, "100");
}

struct ContactCase {
    std::string name;
    float dx;
    float dy;
    bool touches;
};

class GameSceneContact : public GameSceneTest, public testing::WithParamInterface<ContactCase> {};

TEST_P(GameSceneContact, ComparesBothAxesWithinThirtyPixels) {
    GameScene& scene = bare();
    Ghost& ghost = *scene.enemies[0];
    ghost.x = scene.nomnik.x + GetParam().dx;
    ghost.y = scene.nomnik.y + GetParam().dy;
    scene.move_ghost(0);
    EXPECT_EQ(scene.life_count.counter, GetParam().touches ? 2 : 3);
    EXPECT_EQ(ghost.can_hit, !GetParam().touches);
}

INSTANTIATE_TEST_SUITE_P(Distances, GameSceneContact,
                         testing::Values(ContactCase{"ThirtyOnBothAxes", 30, 30, true},
                                         ContactCase{"MinusThirtyOnBothAxes", -30, -30, true},
                                         ContactCase{"ThirtyAndThirtyOne", 30, 31, false},
                                         ContactCase{"ThirtyOneAndZero", -31, 0, false}),
                         [](const auto& info) { return info.param.name; });

TEST_F(GameSceneTest, AGhostCostsALifePerContactNotPerCall) {
    GameScene& scene = bare();
    Ghost& ghost = *scene.enemies[0];
    ghost.x = 10;
    ghost.y = 650;
    driver.tick(20);
    EXPECT_EQ(scene.life_count.counter, 2);
    ghost.x = 41;  // away along one axis re-arms it
    driver.tick();
    EXPECT_TRUE(ghost.can_hit);
    ghost.x = 30;
    driver.tick();
    EXPECT_EQ(scene.life_count.counter, 1);
    EXPECT_EQ(scene.life_drawer.circles.size(), 1u);
}

TEST_F(GameSceneTest, TwoGhostsInOneCallCostTwoLivesButNeverBelowZero) {
    GameScene& scene = bare();
    for (int i : {0, 1}) scene.enemies[i]->x = 0, scene.enemies[i]->y = 640;
    scene.move_ghost(0);
    EXPECT_EQ(scene.life_count.counter, 1);
    for (int i : {2, 3}) scene.enemies[i]->x = 0, scene.enemies[i]->y = 640;
    scene.move_ghost(0);
    EXPECT_EQ(scene.life_count.counter, 0);
    EXPECT_TRUE(scene.life_drawer.circles.empty());
    EXPECT_FALSE(scene.game_over);  // the ghost timer never ends the game
}

TEST_F(GameSceneTest, LosingTheLastLifeEndsTheGameOnTheNextPlayerTickCountingItsPellet) {
    GameScene& scene = bare();
    driver.app->last_game_score = 999;
    scene.life_count.counter = 1;
    scene.enemies[0]->x = 0;
    scene.enemies[0]->y = 640;
    scene.seeds.push_back(std::make_unique<Seed>(scene.batch, 77, 672, 10, YELLOW, 1));
    scene.score_counter.points = 40;

    driver.tick();  // player first (nothing in reach), then the ghost takes the last life
    ASSERT_EQ(driver.scene<GameScene>(), &scene);
    EXPECT_EQ(scene.life_count.counter, 0);
    EXPECT_EQ(driver.app->last_game_score, 999);

    driver.app->dispatch_key_press(Key::D, modifier::none);
    driver.tick();  // the step to x = 4 brings the pellet within 10
    EXPECT_NE(driver.scene<GameOverScene>(), nullptr);
    EXPECT_EQ(driver.app->last_game_score, 41);
    driver.tick(30);  // the replaced scene's timers are gone with it
    EXPECT_NE(driver.scene<GameOverScene>(), nullptr);
}

struct EndCase {
    std::string name;
    double seconds_before_the_last_pellet;
    bool wins;
};

class GameSceneEnd : public GameSceneTest, public testing::WithParamInterface<EndCase> {};

TEST_P(GameSceneEnd, NothingLeftWinsAfterThreeSecondsAndRestartsBefore) {
    GameScene& scene = bare();
    driver.app->last_game_score = 7;
    scene.life_count.counter = 2;
    scene.score_counter.points = 150;
    driver.clock->advance(GetParam().seconds_before_the_last_pellet);
    scene.seeds.clear();

    driver.tick();

    if (GetParam().wins) {
        EXPECT_NE(driver.scene<WinScene>(), nullptr);
        EXPECT_EQ(driver.app->last_game_score, 350);
    } else {
        const auto* next = driver.scene<GameScene>();
        ASSERT_NE(next, nullptr);
        EXPECT_NE(next, &scene);
        EXPECT_EQ(next->life_count.counter, 3);
        EXPECT_EQ(next->score_counter.points, 0);
        EXPECT_EQ(driver.app->last_game_score, 7);
    }
    driver.tick(5);
}

INSTANTIATE_TEST_SUITE_P(Timing, GameSceneEnd,
                         testing::Values(EndCase{"ClearedEarlyRestarts", 2.9, false},
                                         EndCase{"ClearedAfterThreeSecondsWinsWithTwoLives", 3.0, true}),
                         [](const auto& info) { return info.param.name; });

TEST_F(GameSceneTest, ACherryLeftOnTheMazeHasToBeEatenToWin) {
    GameScene& scene = bare();
    driver.clock->advance(10);
    scene.seeds.clear();
    scene.cherry.push_back(std::make_unique<Cherry>(scene.batch, 1000, 32));
    driver.tick();
    EXPECT_EQ(driver.scene<GameScene>(), &scene);
}

TEST_F(GameSceneTest, AnEmptyLevelNeverCrashesRestartsOnceThenReturnsToTheMenu) {
    GameScene& scene = start("");
    EXPECT_TRUE(scene.field_data.empty());
    EXPECT_TRUE(scene.seeds.empty());
    EXPECT_TRUE(scene.big_seeds.empty());
    EXPECT_TRUE(scene.field.cells.empty());
    driver.app->dispatch_key_press(Key::D, modifier::none);
    scene.update_nomnik(0);
    scene.move_ghost(0);
    EXPECT_EQ(scene.nomnik.x, 0);
    for (const auto& ghost : scene.enemies) EXPECT_EQ(ghost->x, 640);

    CaptureStdout out;
    driver.tick();
    const auto* restarted = driver.scene<GameScene>();
    ASSERT_NE(restarted, nullptr);
    EXPECT_NE(restarted, &scene);
    driver.tick();
    EXPECT_NE(driver.scene<MenuScene>(), nullptr);
    EXPECT_NE(out.text().find("⚠️ В уровне нечего собирать, возврат в меню\n"), std::string::npos);

    // Start again from the menu: the same two steps, never a loop.
    driver.app->scene_activate("game");
    driver.tick(2);
    EXPECT_NE(driver.scene<MenuScene>(), nullptr);
}

TEST_F(GameSceneTest, AFullLevelAfterAnEmptyOnePlaysOn) {
    start("");
    root->write_level(corridor_level());
    driver.tick();
    GameScene* restarted = driver.scene<GameScene>();
    ASSERT_NE(restarted, nullptr);
    EXPECT_EQ(restarted->seeds.size(), 5u);
    driver.tick(3);
    EXPECT_EQ(driver.scene<GameScene>(), restarted);
}

struct ClickCase {
    int x;
    int y;
    bool to_menu;
};

class GameSceneMenuButton : public GameSceneTest, public testing::WithParamInterface<ClickCase> {};

TEST_P(GameSceneMenuButton, ReturnsToTheMenuWithoutAScore) {
    bare();
    driver.app->last_game_score = 12;
    driver.app->dispatch_mouse_press(GetParam().x, GetParam().y, MouseButton::Right, modifier::none);
    EXPECT_EQ(driver.scene<MenuScene>() != nullptr, GetParam().to_menu);
    EXPECT_EQ(driver.app->last_game_score, 12);
    driver.tick(5);
}

INSTANTIATE_TEST_SUITE_P(Presses, GameSceneMenuButton,
                         testing::Values(ClickCase{1052, 740, true}, ClickCase{1100, 718, true},
                                         ClickCase{1151, 767, true}, ClickCase{1051, 740, false},
                                         ClickCase{1100, 717, false}),
                         [](const testing::TestParamInfo<ClickCase>& info) {
                             return "At" + std::to_string(info.param.x) + "x" + std::to_string(info.param.y);
                         });

TEST_F(GameSceneTest, KeysGoToThePlayer) {
    GameScene& scene = bare();
    driver.app->dispatch_key_press(Key::Return, modifier::none);
    driver.app->dispatch_key_press(Key::Other, modifier::none);
    driver.tick();
    EXPECT_EQ(scene.nomnik.x, 0);
    EXPECT_EQ(scene.nomnik.next_direction, (Direction{}));
    driver.app->dispatch_key_press(Key::D, modifier::shift);
    driver.tick(3);
    EXPECT_EQ(scene.nomnik.x, 12);
}

struct PauseCase {
    std::string name;
    std::function<void(Application&)> pause;
    Key resume;
};

class GameScenePause : public GameSceneTest, public testing::WithParamInterface<PauseCase> {};

// Paused, nothing moves and nothing is lost: the timers are gone, steering waits, a ghost on
// the player costs no life, and the picture, once "Paused" is on it, stands still.
TEST_P(GameScenePause, NothingMovesUntilResumed) {
    GameScene& scene = bare();
    Ghost& ghost = *scene.enemies[0];
    driver.app->dispatch_key_press(Key::D, modifier::none);
    driver.tick();
    ASSERT_EQ(scene.nomnik.x, 4);

    GetParam().pause(*driver.app);
    ASSERT_TRUE(scene.paused);
    EXPECT_FALSE(scene.nomnik_timer.active());
    EXPECT_FALSE(scene.ghost_timer.active());
    ghost.x = 4;
    ghost.y = 640;
    driver.app->dispatch_key_press(Key::A, modifier::none);
    driver.tick();
    const auto frames = driver.app->frames_presented();
    driver.tick(60);
    EXPECT_EQ(driver.app->frames_presented(), frames);
    EXPECT_EQ(scene.nomnik.x, 4);
    EXPECT_EQ(ghost.x, 4);
    EXPECT_EQ(scene.life_count.counter, 3);
    EXPECT_EQ(scene.pause_overlay.label.text, "Paused");

    driver.app->dispatch_key_press(GetParam().resume, modifier::none);
    EXPECT_FALSE(scene.paused);
    driver.tick(2);
    EXPECT_EQ(scene.nomnik.x, 12);
    EXPECT_EQ(scene.life_count.counter, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, GameScenePause,
    testing::Values(
        PauseCase{"EscapeTwice", [](Application& app) { app.dispatch_key_press(Key::Escape, modifier::none); }, Key::Escape},
        PauseCase{"PTwice", [](Application& app) { app.dispatch_key_press(Key::P, modifier::none); }, Key::P},
        PauseCase{"FocusLostThenP", [](Application& app) { app.dispatch_focus_lost(); }, Key::P},
        PauseCase{"FocusLostThenEscape", [](Application& app) { app.dispatch_focus_lost(); }, Key::Escape}),
    [](const auto& info) { return info.param.name; });

TEST_F(GameSceneTest, LosingFocusAgainWhilePausedKeepsThePause) {
    GameScene& scene = bare();
    driver.app->dispatch_focus_lost();
    driver.app->dispatch_focus_lost();
    EXPECT_TRUE(scene.paused);
    driver.app->dispatch_key_press(Key::P, modifier::none);
    EXPECT_FALSE(scene.paused);
}

// Time spent paused is no time played: a maze cleared within 3 s of play restarts.
TEST_F(GameSceneTest, TimePausedDoesNotCountTowardsTheRestartRule) {
    GameScene& scene = bare();
    driver.app->dispatch_key_press(Key::P, modifier::none);
    driver.clock->advance(10.0);
    driver.tick();
    driver.app->dispatch_key_press(Key::P, modifier::none);
    driver.clock->advance(2.0);
    scene.seeds.clear();
    driver.tick();
    const auto* next = driver.scene<GameScene>();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, &scene);
}

TEST_F(GameSceneTest, TheMenuButtonStillWorksWhilePaused) {
    bare();
    driver.app->dispatch_key_press(Key::Escape, modifier::none);
    driver.app->dispatch_mouse_press(1100, 740, MouseButton::Left, modifier::none);
    EXPECT_NE(driver.scene<MenuScene>(), nullptr);
}

// A held key, an arrow and its letter all make the same one turn and the same console lines.
TEST_F(GameSceneTest, HeldKeysAndArrowsSteerLikeOnePressOfTheirLetter) {
    GameScene& scene = bare();
    const auto steer = [&](SDL_Keycode code, int repeats) {
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        push_key_down(code);
        for (int i = 0; i < repeats; ++i) push_key_down(code, true);
        CaptureStdout out;
        driver.app->process_pending_events();
        return std::pair{out.lines(), scene.nomnik.next_direction};
    };
    const std::pair<SDL_Keycode, SDL_Keycode> twins[] = {
        {SDLK_w, SDLK_UP}, {SDLK_s, SDLK_DOWN}, {SDLK_a, SDLK_LEFT}, {SDLK_d, SDLK_RIGHT}};
    for (const auto& [letter, arrow] : twins) {
        const auto once = steer(letter, 0);
        EXPECT_EQ(steer(letter, 17), once) << SDL_GetKeyName(letter) << " held";
        EXPECT_EQ(steer(arrow, 0), once) << SDL_GetKeyName(arrow);
        EXPECT_EQ(steer(arrow, 17), once) << SDL_GetKeyName(arrow) << " held";
    }
}

// The controller's d-pad and stick steer as the arrow keys do, console lines and all.
TEST(GameSceneController, SteersLikeTheLetters) {
    GameRoot::enter().write_level(corridor_level());
    ControllerInputWithoutFocus without_focus;
    AppDriver driver;
    driver.app->scene_activate("game");
    GameScene& scene = *driver.scene<GameScene>();
    VirtualPad pad;
    ASSERT_TRUE(pad.plugged());
    update_joysticks();
    driver.app->process_pending_events();
    const auto lines_of = [&](const std::function<void()>& act) {
        scene.nomnik.next_direction = {};
        CaptureStdout out;
        act();
        update_joysticks();
        driver.app->process_pending_events();
        return std::pair{out.lines(), scene.nomnik.next_direction};
    };
    const auto by_letter = lines_of([&] { driver.app->dispatch_key_press(Key::W, modifier::none); });
    EXPECT_EQ(lines_of([&] { pad.button(SDL_CONTROLLER_BUTTON_DPAD_UP, true); }), by_letter);
    const auto by_d = lines_of([&] { driver.app->dispatch_key_press(Key::D, modifier::none); });
    EXPECT_EQ(lines_of([&] { pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 32767); }), by_d);
}

}  // namespace
