/*
 * Drives the game scene through an application object and checks that the pictures, the state of
 * the rules and the scene shown next agree with each other. The fixture writes a level file,
 * activates "game" and hands back the live scene. A test then edits the rules' state in scene.game
 * by hand, sends keys, clicks or SDL events, advances ticks, and reads the pictures or asks the
 * driver which scene is current. Setting the state directly makes a lost life, a cleared maze or
 * the end of a game fall on a known tick. A scene reference is good only until the scene is
 * replaced; after that the tests use it for its address alone.
 */
#include "scenes/game_scene.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "app_fixture.h"
#include "build_paths.h"
#include "capture_stdout.h"
#include "logic/field.h"
#include "scripted_player.h"
#include "game_root.h"
#include "grids.h"
#include "scenes/game_over_scene.h"
#include "scenes/menu_scene.h"
#include "scenes/win_scene.h"
#include "sdl_events.h"
#include "virtual_pad.h"

#include <SDL.h>

namespace {

// Reads the level from the checkout, not from the directory the tests write to, so a level written
// by another test cannot change it. If the file cannot be opened the result is an empty string,
// which shows up as a failed row count in the tests that use it.
std::string shipped_level() {
    std::ifstream file(std::string(CHECKOUT_PROGRAM_ROOT) + "/logic/field");
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The members are built before SetUp runs, so the application already exists when the root is
// entered. That order works because the level is read when a game scene is built, and that happens
// only in start().
class GameSceneTest : public testing::Test {
protected:
    void SetUp() override { root = &GameRoot::enter(); }

    // The level must be written before the scene is activated, since the new scene loads the file.
    // The returned reference dies with the scene: a second start(), a restart or a result screen
    // ends it.
    GameScene& start(const std::string& level) {
        root->write_level(level);
        driver.app->scene_activate("game");
        return *driver.scene<GameScene>();
    }

    // The corridor level with nothing to collect but what the test places, and one
    // pellet far out of reach so that the game is neither won nor restarted.
    GameScene& bare() {
        GameScene& scene = start(corridor_level_text());
        // The pair is row and column and the next two numbers are the pixel centre in 64-pixel
        // cells: column 15 gives 15 * 64 + 32 = 992, row 0 gives 32. The player starts at y 640,
        // ten rows away, so it does not reach this pellet during these tests.
        scene.game.seeds = {Collectible{{0, 15}, 992, 32, 1}};
        scene.game.big_seeds.clear();
        return scene;
    }

    // Not owned; GameRoot::enter() returns a reference and only its address is kept here.
    GameRoot* root = nullptr;
    AppDriver driver;
};

TEST_F(GameSceneTest, StartsWithTheWholeGameInPlace) {
    GameScene& scene = start(shipped_level());

    ASSERT_EQ(scene.field_data.size(), 12u);
    // The batch has to begin with the maze cells in field order; comparing the pointers also
    // proves that the batch holds the field's own cells and not copies.
    for (std::size_t i = 0; i < scene.field.cells.size(); ++i) ASSERT_EQ(scene.batch.items()[i], scene.field.cells[i].get());
    EXPECT_EQ(scene.seeds.size(), scene.game.seeds.size());
    ASSERT_EQ(scene.big_seeds.size(), 10u);
    for (std::size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(scene.big_seeds[i]->x, scene.game.big_seeds[i].x);
        EXPECT_EQ(scene.big_seeds[i]->y, scene.game.big_seeds[i].y);
    }
    EXPECT_TRUE(scene.cherry.empty());
    ASSERT_EQ(scene.life_drawer.circles.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // The circles stand 40 pixels apart: 539, 579 and 619 for the three lives.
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
    EXPECT_EQ(scene.nomnik.sprite->x, 0);
    EXPECT_EQ(scene.nomnik.sprite->y, 640);
    ASSERT_EQ(scene.enemies.size(), 4u);
    for (const auto& ghost : scene.enemies) {
        EXPECT_EQ(ghost->x, 640);
        EXPECT_EQ(ghost->y, 448);
    }
}

TEST_F(GameSceneTest, EachGameHasASeedOfItsOwn) {
    // The seed is copied out as a number because the second start() replaces the scene it came
    // from.
    const std::uint64_t first = start(shipped_level()).seed;
    EXPECT_NE(start(shipped_level()).seed, first);
}

TEST_F(GameSceneTest, ATickMovesThePicturesWhereTheRulesPutThem) {
    GameScene& scene = start(shipped_level());
    driver.app->dispatch_key_press(Key::D, modifier::none);
    EXPECT_EQ(scene.game.player.x, 0);  // a key counts on the next tick
    driver.tick();
    EXPECT_EQ(scene.game.ticks, 1);
    EXPECT_EQ(scene.nomnik.sprite->x, 4);
    EXPECT_EQ(scene.score_counter.text, "1");  // the pellet under the start position
    EXPECT_EQ(scene.seeds.size(), scene.game.seeds.size());
    // Together with the tick above this makes 33 ticks, after which the ghosts have left their
    // common start.
    driver.tick(32);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(scene.enemies[i]->x, scene.game.ghosts[i].x);
        EXPECT_EQ(scene.enemies[i]->sprite.y, scene.game.ghosts[i].y);
        // The sum of the two offsets is one 64-pixel cell, so the check holds whichever way a
        // ghost turned. The directions depend on the seed, which differs from run to run.
        EXPECT_EQ(std::abs(scene.enemies[i]->x - 640) + std::abs(scene.enemies[i]->y - 448), 64);
    }
}

TEST_F(GameSceneTest, EatenPelletsLeaveTheMazeAndCherriesComeAndGo) {
    GameScene& scene = start(corridor_level_text());
    driver.app->dispatch_key_press(Key::D, modifier::none);
    // At 4 pixels a tick, 40 ticks cover 160 pixels, two and a half cells. A longer run could
    // clear the corridor and replace the scene, which the pointer check below would report.
    driver.tick(40);  // halfway along the corridor: the level is not cleared yet
    ASSERT_EQ(driver.scene<GameScene>(), &scene);
    EXPECT_EQ(scene.seeds.size(), scene.game.seeds.size());
    EXPECT_EQ(scene.big_seeds.size(), scene.game.big_seeds.size());
    // The rules hold at most one cherry, as an optional, while the scene keeps a list of pictures;
    // the two agree when the list has one entry or none.
    EXPECT_EQ(scene.cherry.size(), scene.game.cherry ? 1u : 0u);
    EXPECT_EQ(scene.score_counter.text, std::to_string(scene.game.points));
}

TEST_F(GameSceneTest, LosingTheLastLifeShowsGameOverWithTheScoreAndItsReplay) {
    GameScene& scene = start(corridor_level_text());
    driver.app->last_game_score = 999;
    // One pellet is left on the corridor row, column 4 (4 * 64 + 32 = 288, 10 * 64 + 32 = 672), so
    // the maze is not cleared and the game can end only by the lost life.
    scene.game.seeds = {Collectible{{10, 4}, 288, 672, 1}};
    scene.game.big_seeds.clear();
    scene.game.lives.counter = 1;
    // The ghost is put on the player's start position, so they meet on the first tick.
    scene.game.ghosts[0].x = 0;
    scene.game.ghosts[0].y = 640;
    scene.game.points = 40;
    // Space is pressed before any tick has run, so the replay must hold it as a Stop at tick 0.
    driver.app->dispatch_key_press(Key::Space, modifier::none);

    driver.tick();  // the ghost takes the last life
    ASSERT_EQ(driver.scene<GameScene>(), &scene);
    EXPECT_TRUE(scene.life_drawer.circles.empty());
    // The end comes in two steps. On the first tick the last circle goes but the scene stays and
    // the old score of 999 is untouched; the next tick stores the 40 points and changes the scene.
    EXPECT_EQ(driver.app->last_game_score, 999);

    driver.tick();
    ASSERT_NE(driver.scene<GameOverScene>(), nullptr);
    EXPECT_EQ(driver.app->last_game_score, 40);
    EXPECT_FALSE(driver.scene<GameOverScene>()->game.watched);
    ASSERT_TRUE(driver.scene<GameOverScene>()->game.replay);
    const Replay replay = *driver.scene<GameOverScene>()->game.replay;
    EXPECT_EQ(replay.score, 40);
    // The tick that changes the scene counts too, so the length is 2 and not 1. The replay test
    // further down relies on the same count.
    EXPECT_EQ(replay.ticks, 2);
    EXPECT_EQ(replay.inputs, (std::vector<ReplayInput>{{0, Steer::Stop}}));
    driver.tick(30);  // the replaced scene's timer is gone with it
    EXPECT_NE(driver.scene<GameOverScene>(), nullptr);
}

TEST_F(GameSceneTest, ALostLifeBlinksThePlayerForASecondWhileTheRulesGoOn) {
    GameScene& scene = bare();
    scene.game.ghosts[0].x = 0;
    scene.game.ghosts[0].y = 640;
    driver.tick();  // the ghost takes a life
    ASSERT_EQ(scene.game.lives.counter, 2);
    int hidden = 0, changes = 0;
    bool was_visible = scene.nomnik.sprite->visible;
    // Starting at 1 leaves BLINK_TICKS - 1 passes, which with the tick that took the life make
    // exactly BLINK_TICKS. Visibility is counted before the tick and changes after it, so the last
    // pass also sees the sprite's final state.
    for (int tick = 1; tick < GameScene::BLINK_TICKS; ++tick) {
        hidden += scene.nomnik.sprite->visible ? 0 : 1;
        driver.tick();
        changes += scene.nomnik.sprite->visible != was_visible;
        was_visible = scene.nomnik.sprite->visible;
    }
    EXPECT_NEAR(hidden, GameScene::BLINK_TICKS / 2, GameScene::BLINK_PHASE_TICKS);  // about half of it
    // Five times on and off would be ten changes; asking for eight leaves room for where the first
    // and last phase are cut.
    EXPECT_GE(changes, 8);  // on and off five times a second
    EXPECT_TRUE(scene.nomnik.sprite->visible);  // after a second it stays
    driver.app->dispatch_key_press(Key::W, modifier::none);  // a turn makes a new sprite, shown
    driver.tick(30);
    EXPECT_TRUE(scene.nomnik.sprite->visible);
    EXPECT_EQ(scene.game.lives.counter, 2);  // the rules never saw the blinking
}

TEST_F(GameSceneTest, AHuntGameGoesOnInTheNextMazeWithItsPelletsDrawnAgain) {
    driver.app->game_mode = GameMode::Hunt;
    GameScene& scene = bare();
    // The mode is put back at once to show that the running scene took its own copy when it was
    // built and no longer looks at the application's setting.
    driver.app->game_mode = GameMode::Classic;
    EXPECT_EQ(scene.mode, GameMode::Hunt);
    // Gets past the time in which a cleared maze restarts the game; without it the empty maze
    // below would lead to a new scene instead of maze 2.
    driver.tick(RESTART_TICKS);
    scene.game.points = 90;
    scene.game.seeds.clear();
    driver.tick();
    ASSERT_EQ(driver.scene<GameScene>(), &scene);
    EXPECT_EQ(scene.game.maze, 2);
    EXPECT_EQ(scene.seeds.size(), scene.game.seeds.size());
    EXPECT_EQ(scene.seeds.size(), 5u);
    EXPECT_EQ(scene.big_seeds.size(), scene.game.big_seeds.size());
    EXPECT_EQ(scene.score_counter.text, std::to_string(scene.game.points));
    EXPECT_EQ(scene.nomnik.sprite->x, PLAYER_START_X);
    // Writes the recording out as text and parses it again, so the mode has to survive the whole
    // round trip and not just sit in the scene.
    EXPECT_EQ(parse_replay(replay_text(scene.recorder.finish(1, 0))).mode, GameMode::Hunt);
}

struct EndCase {
    std::string name;
    // The pellets are cleared after this many ticks and noticed on the following one, so a value
    // of 179 decides the game on tick 180.
    int ticks_before_the_last_pellet;
    bool wins;
};

class GameSceneEnd : public GameSceneTest, public testing::WithParamInterface<EndCase> {};

TEST_P(GameSceneEnd, NothingLeftWinsAfterThreeSecondsAndRestartsBefore) {
    GameScene& scene = bare();
    driver.app->last_game_score = 7;
    driver.tick(GetParam().ticks_before_the_last_pellet);
    // Lives and points are set after the waiting ticks, so nothing that happened during them can
    // affect the expected score.
    scene.game.lives.counter = 2;
    scene.game.points = 150;
    scene.game.seeds.clear();

    driver.tick();

    if (GetParam().wins) {
        ASSERT_NE(driver.scene<WinScene>(), nullptr);
        // 150 points plus 100 for each of the two lives left make 350, and the replay has to carry
        // the same total.
        EXPECT_EQ(driver.app->last_game_score, 350);
        EXPECT_EQ(driver.scene<WinScene>()->game.replay->score, 350);
    } else {
        const auto* next = driver.scene<GameScene>();
        ASSERT_NE(next, nullptr);
        // A restart builds a new scene and does not reset the old one: lives are back at 3, points
        // at 0, and the last score of 7 is left alone because no game was finished.
        EXPECT_NE(next, &scene);
        EXPECT_EQ(next->game.lives.counter, 3);
        EXPECT_EQ(next->score_counter.points, 0);
        EXPECT_EQ(driver.app->last_game_score, 7);
    }
    // Runs a few more ticks on whichever scene came up, so a timer left over from the replaced
    // scene would have a chance to fire.
    driver.tick(5);
}

// At 60 ticks a second the three-second limit is 180 ticks. The cases decide on ticks 175 and 180,
// one on either side of it.
INSTANTIATE_TEST_SUITE_P(Timing, GameSceneEnd,
                         testing::Values(EndCase{"ClearedEarlyRestarts", 174, false},
                                         EndCase{"ClearedAfterThreeSecondsWinsWithTwoLives", 179, true}),
                         [](const auto& info) { return info.param.name; });

TEST_F(GameSceneTest, AShownReplayPlaysItsStepsToItsResultScreenAndIgnoresKeys) {
    const FieldGrid level = Field().load_field(std::string(CHECKOUT_PROGRAM_ROOT) + "/logic/field");
    const ScriptedGame played = play_scripted(level, 11, 12, 30 * 60 * 60);
    // The steps below need a game that ended in defeat, since they expect the game-over screen and
    // not the win screen.
    ASSERT_EQ(played.outcome, Outcome::GameOver);
    const Replay& replay = played.replay;
    Simulation expected(level, replay.seed);
    std::size_t next = 0;
    // Plays the replay by hand as a reference and stops one step early, because the replay's last
    // tick is the one that changes the scene. Inputs stamped with the current tick are gathered
    // first and go into that step together, so several keys on one tick keep their order.
    while (expected.ticks + 1 < replay.ticks) {
        std::vector<Steer> steers;
        for (; next < replay.inputs.size() && replay.inputs[next].tick == expected.ticks; ++next) {
            steers.push_back(replay.inputs[next].steer);
        }
        expected.step(steers);
    }

    root->write_level(corridor_level_text());  // a replay brings its own level
    driver.app->scene_activate("game", SceneSwitch{.replay = replay});
    GameScene& scene = *driver.scene<GameScene>();
    // If this key reached the player, its path would leave the recorded one and the position check
    // below could fail.
    driver.app->dispatch_key_press(Key::S, modifier::none);
    driver.tick(replay.ticks - 1);
    ASSERT_EQ(driver.scene<GameScene>(), &scene);
    EXPECT_EQ(scene.game.player.x, expected.player.x);
    driver.tick();
    const auto* result = driver.scene<GameOverScene>();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(driver.app->last_game_score, replay.score);
    // The result screen has to pass on the very replay that was shown, not a new recording of the
    // showing.
    EXPECT_EQ(result->game.replay, replay);
    EXPECT_TRUE(result->game.watched);  // the result screen records nothing
    EXPECT_EQ(result->game.back_to, "menu");
}

TEST_F(GameSceneTest, AnEmptyLevelNeverCrashesRestartsOnceThenReturnsToTheMenu) {
    GameScene& scene = start("");
    EXPECT_TRUE(scene.field_data.empty());
    EXPECT_TRUE(scene.seeds.empty());
    EXPECT_TRUE(scene.big_seeds.empty());
    EXPECT_TRUE(scene.field.cells.empty());

    CaptureStdout out;
    // The first tick finds nothing to collect and restarts. From here on the old reference serves
    // only for comparing addresses.
    driver.tick();
    const auto* restarted = driver.scene<GameScene>();
    ASSERT_NE(restarted, nullptr);
    EXPECT_NE(restarted, &scene);
    // Still nothing to collect after one restart, so the second tick gives up and goes to the
    // menu. This is what stops an empty level from restarting on every tick.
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
    // The file is replaced before the first tick, so the restart picks up the corridor and its 5
    // pellets: a restart reads the level again and does not reuse the old text.
    root->write_level(corridor_level_text());
    driver.tick();
    GameScene* restarted = driver.scene<GameScene>();
    ASSERT_NE(restarted, nullptr);
    EXPECT_EQ(restarted->seeds.size(), 5u);
    driver.tick(3);
    // An earlier restart on an empty level must not count against the full one; the same scene is
    // still there after three more ticks.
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
    // The right mouse button is used here and the left one in the paused case; either presses the
    // button.
    driver.app->dispatch_mouse_press(GetParam().x, GetParam().y, MouseButton::Right, modifier::none);
    EXPECT_EQ(driver.scene<MenuScene>() != nullptr, GetParam().to_menu);
    EXPECT_EQ(driver.app->last_game_score, 12);
    driver.tick(5);
}

// The button starts at 1052 x 718. Its left and lower edges belong to it, while 1051 and 717, one
// pixel outside, do not.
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
    EXPECT_EQ(scene.game.player.x, 0);
    // A default Direction means no turn is waiting, so the two keys were dropped and not merely
    // delayed.
    EXPECT_EQ(scene.game.player.next_direction, (Direction{}));
    driver.app->dispatch_key_press(Key::D, modifier::shift);
    driver.tick(3);
    // Shift does not change what D does: three ticks at 4 pixels make 12.
    EXPECT_EQ(scene.game.player.x, 12);
}

// A way to pause and the key that ends it, kept apart so that a pause by lost focus can be paired
// with either key.
struct PauseCase {
    std::string name;
    std::function<void(Application&)> pause;
    Key resume;
};

class GameScenePause : public GameSceneTest, public testing::WithParamInterface<PauseCase> {};

// Paused, nothing moves and nothing is lost: no tick runs, steering waits, a ghost on the
// player costs no life, and the picture, once "Paused" is on it, stands still.
TEST_P(GameScenePause, NothingMovesUntilResumed) {
    GameScene& scene = bare();
    GhostWalker& ghost = scene.game.ghosts[0];
    driver.app->dispatch_key_press(Key::D, modifier::none);
    driver.tick();
    ASSERT_EQ(scene.game.player.x, 4);

    GetParam().pause(*driver.app);
    ASSERT_TRUE(scene.paused);
    EXPECT_FALSE(scene.tick_timer.active());
    const int ticks = scene.game.ticks;
    // Puts the ghost on the player at 4 x 640 while nothing runs. The meeting may cost a life only
    // once the game goes on.
    ghost.x = 4;
    ghost.y = 640;
    driver.app->dispatch_key_press(Key::A, modifier::none);
    // One tick lets the picture with "Paused" be presented. The frame count is taken after it, so
    // the 60 ticks that follow must add no frame at all.
    driver.tick();
    const auto frames = driver.app->frames_presented();
    driver.tick(60);
    EXPECT_EQ(driver.app->frames_presented(), frames);
    EXPECT_EQ(scene.game.ticks, ticks);
    EXPECT_EQ(scene.game.player.x, 4);
    EXPECT_EQ(scene.nomnik.sprite->x, 4);
    EXPECT_EQ(ghost.x, 4);
    EXPECT_EQ(scene.game.lives.counter, 3);
    EXPECT_EQ(scene.pause_overlay.label.text, "Paused");

    driver.app->dispatch_key_press(GetParam().resume, modifier::none);
    EXPECT_FALSE(scene.paused);
    driver.tick(2);
    // From 4, two ticks at 4 pixels lead to 12: the player goes on to the right, and the A pressed
    // during the pause has not turned it back. The life lost below shows that the ghost's meeting
    // was put off, not skipped.
    EXPECT_EQ(scene.game.player.x, 12);
    EXPECT_EQ(scene.game.lives.counter, 2);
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
    // A second loss of focus must not work as a toggle, or the game would run on unseen.
    driver.app->dispatch_focus_lost();
    EXPECT_TRUE(scene.paused);
    driver.app->dispatch_key_press(Key::P, modifier::none);
    EXPECT_FALSE(scene.paused);
}

// Time spent paused is no time played: a maze cleared within 3 s of play restarts.
TEST_F(GameSceneTest, TimePausedDoesNotCountTowardsTheRestartRule) {
    GameScene& scene = bare();
    driver.app->dispatch_key_press(Key::P, modifier::none);
    // Moves the clock as well as the ticks, so the test fails whether the rule were measured by
    // time or by ticks. Only the 60 ticks after resuming and the one that sees the empty maze
    // count, 61 in all and well below 180.
    driver.clock->advance(10.0);
    driver.tick(600);
    driver.app->dispatch_key_press(Key::P, modifier::none);
    driver.tick(60);
    scene.game.seeds.clear();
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
    // Sends one real key-down and then the given number of auto-repeats through SDL's queue. The
    // queue is flushed first and the pending steers are cleared last, so one call leaves nothing
    // for the next. No tick runs in between, because a tick would use up the steers before they
    // can be compared.
    const auto steer = [&](SDL_Keycode code, int repeats) {
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        push_key_down(code);
        for (int i = 0; i < repeats; ++i) push_key_down(code, true);
        CaptureStdout out;
        driver.app->process_pending_events();
        const auto steers = scene.pending_steers;
        scene.pending_steers.clear();
        return std::pair{out.lines(), steers};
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
    GameRoot::enter().write_level(corridor_level_text());
    // Declared before the driver, so it is in force when the application is built and is undone
    // only after the application is gone.
    ControllerInputWithoutFocus without_focus;
    AppDriver driver;
    driver.app->scene_activate("game");
    GameScene& scene = *driver.scene<GameScene>();
    VirtualPad pad;
    ASSERT_TRUE(pad.plugged());
    // Lets the application take in the newly plugged pad first, so that whatever this prints is
    // not counted with the first compared action.
    driver.app->process_pending_events();
    const auto lines_of = [&](const std::function<void()>& act) {
        scene.pending_steers.clear();
        CaptureStdout out;
        act();
        driver.app->process_pending_events();
        return std::pair{out.lines(), scene.pending_steers};
    };
    const auto by_letter = lines_of([&] { driver.app->dispatch_key_press(Key::W, modifier::none); });
    EXPECT_EQ(lines_of([&] { pad.button(SDL_CONTROLLER_BUTTON_DPAD_UP, true); }), by_letter);
    const auto by_d = lines_of([&] { driver.app->dispatch_key_press(Key::D, modifier::none); });
    // 32767 is the far right end of an SDL axis, a full push of the stick.
    EXPECT_EQ(lines_of([&] { pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 32767); }), by_d);
}

}  // namespace
