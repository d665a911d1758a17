// Games watched from the records screen: a Watch button beside each row the service lists
// with an id fetches that row's replay beside the event loop, shows it, and leads back to the
// records screen; a replay that cannot be had leaves one console line and the screen as it was.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app_fixture.h"
#include "capture_stdout.h"
#include "game_root.h"
#include "logic/field.h"
#include "platform/files/packaging.h"
#include "rules/replay.h"
#include "scenes/game_over_scene.h"
#include "scenes/game_scene.h"
#include "scenes/highscore_scene.h"
#include "scenes/menu_scene.h"
#include "grids.h"
#include "score_service.h"

using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;

namespace {

// Ann and Dee are the service's rows with their replays; Bob has no id (an older service) and
// Cid one that is no number.
const std::string FOUR_ROWS = R"({"scores": [{"player": "Ann", "score": 70, "id": 12}, {"player": "Bob", "score": 50},
    {"player": "Cid", "score": 40, "id": "../x"}, {"player": "Dee", "score": 30, "id": 3}]})";

constexpr const char* FAILED = "⚠️ Не удалось загрузить запись игры: ";

class WatchReplayTest : public testing::Test {
protected:
    void SetUp() override {
        GameRoot::enter().write_level(corridor_level_text());
        for (const char* file : {"logic/highscore_backup.txt", "logic/highscore_outbox.txt"}) std::filesystem::remove(file);
        std::filesystem::remove_all("logic/replays");
        setenv("NOMNIK_API_URL", service.api_url().c_str(), 1);
        driver = std::make_unique<AppDriver>();
        replay.level = Field().peek_field();
        replay.seed = 7;
        replay.ticks = 6000;
        replay.inputs = {{5, Steer::Left}};
        service.set_scores_reply(200, FOUR_ROWS);
        service.set_replay_reply(200, replay_text(replay));
    }
    void TearDown() override {
        driver.reset();
        unsetenv("NOMNIK_API_URL");
    }

    Application& app() { return *driver->app; }
    void click(int x, int y) { app().dispatch_mouse_press(x, y, MouseButton::Left, modifier::none); }
    void press(Key key) { app().dispatch_key_press(key, modifier::none); }

    HighscoreScene& open_records() {
        app().scene_activate("menu");
        click(500, 330);
        driver->settle();
        auto* scene = driver->scene<HighscoreScene>();
        EXPECT_NE(scene, nullptr);
        return *scene;
    }

    // Ticks until the replay asked for has come, or its failure.
    void wait_for(ReplayDownload& download) {
        for (int i = 0; i < 600 && download.busy(); ++i) {
            download.wait(std::chrono::milliseconds(10));
            download.poll();
            driver->tick();
        }
    }

    ScoreService service;
    std::unique_ptr<AppDriver> driver;
    Replay replay;
};

TEST_F(WatchReplayTest, RowsWithAnIdGetAWatchButtonRightOfTheirScoreAndTheLevelIsNamed) {
    HighscoreScene& scene = open_records();
    EXPECT_EQ(scene.level_label.text, "Level: classic");
    EXPECT_EQ(scene.level_label.x, 370);
    EXPECT_EQ(scene.level_label.y, 530);
    EXPECT_THAT(scene.watch_ids, ElementsAre("12", "3"));
    ASSERT_EQ(scene.watch_buttons.size(), 2u);
    for (const auto& [button, baseline] : {std::pair{scene.watch_buttons[0].get(), 470}, std::pair{scene.watch_buttons[1].get(), 395}}) {
        EXPECT_EQ(button->label.text, "Watch");
        EXPECT_GT(button->x, 470);
        EXPECT_LT(button->y, baseline);
        EXPECT_GT(button->y + button->height, baseline);
    }
    // The listing stays where it always was.
    const auto& labels = scene.highscore_drawer.labels;
    ASSERT_EQ(labels.size(), 9u);
    EXPECT_EQ(labels[0]->x, 370);
    EXPECT_EQ(labels[0]->y, 500);
    EXPECT_EQ(labels[2]->x, 470);
    EXPECT_EQ(labels[8]->y, 395);
    driver->tick();
}

TEST_F(WatchReplayTest, RowsOfTheBackupFileHaveNoButton) {
    std::filesystem::create_directories("logic");
    std::ofstream("logic/highscore_backup.txt") << "Ann 70\n";
    service.set_scores_reply(503, "");
    HighscoreScene& scene = open_records();
    EXPECT_EQ(scene.highscore_drawer.labels.size(), 3u);
    EXPECT_TRUE(scene.watch_buttons.empty());
    press(Key::Return);
    EXPECT_EQ(app().scene.get(), &scene);
    EXPECT_TRUE(service.replays_asked().empty());
}

// The records screen names the mode beside the level when it is not Classic, and reads that board.
TEST_F(WatchReplayTest, HuntReadsItsOwnBoard) {
    Settings settings = app().settings();
    settings.mode = GameMode::Hunt;
    app().change_settings(settings);
    HighscoreScene& scene = open_records();
    EXPECT_EQ(scene.level_label.text, "Level: classic, Hunt");
    EXPECT_EQ(service.modes_read().back(), "hunt");
    settings.mode = GameMode::Classic;
    app().change_settings(settings);
    open_records();
    EXPECT_EQ(service.modes_read().back(), "");
    std::filesystem::remove(base_directory() / SETTINGS_FILE);
}

TEST_F(WatchReplayTest, ClicksOnTheTitleOrARowDoNothing) {
    HighscoreScene& scene = open_records();
    for (const auto& [x, y] : {std::pair{370, 500}, {260, 470}, {470, 470}, {300, 445}, {370, 530}, {560, 470}}) {
        click(x, y);
        EXPECT_EQ(app().scene.get(), &scene) << x << " " << y;
    }
    driver->settle();
    EXPECT_TRUE(service.replays_asked().empty());
}

// The click returns at once; the game follows the reply, plays the replay's own level and
// steers, and Esc brings the records screen of the same board back.
TEST_F(WatchReplayTest, AClickShowsTheRowsReplayAndEscBringsRecordsBack) {
    HighscoreScene& records = open_records();
    const auto boards = service.boards_read();
    const auto ids = records.watch_ids;
    click(500, 470);
    EXPECT_EQ(app().scene.get(), &records);
    driver->settle();
    auto* game = driver->scene<GameScene>();
    ASSERT_NE(game, nullptr);
    EXPECT_THAT(service.replays_asked(), ElementsAre("12"));
    EXPECT_EQ(game->shown_replay, replay);
    EXPECT_EQ(game->seed, 7u);
    driver->tick(6);
    press(Key::Left);  // the player's keys do nothing to someone else's game
    EXPECT_TRUE(game->pending_steers.empty());
    press(Key::Escape);
    auto* back = driver->scene<HighscoreScene>();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->watch_ids, ids);
    EXPECT_EQ(back->highscore_table, app().scores);
    EXPECT_EQ(service.boards_read(), boards);
}

TEST_F(WatchReplayTest, TheArrowsAndEnterChooseARowsButton) {
    HighscoreScene& scene = open_records();
    EXPECT_EQ(scene.mark_left.y, scene.watch_buttons[0]->y + 6);
    press(Key::Down);
    EXPECT_EQ(scene.focused, 1u);
    EXPECT_EQ(scene.mark_left.y, scene.watch_buttons[1]->y + 6);
    EXPECT_LT(scene.mark_left.x, scene.watch_buttons[1]->x);
    EXPECT_GT(scene.mark_left.x, 470);
    press(Key::Return);
    driver->settle();
    EXPECT_THAT(service.replays_asked(), ElementsAre("3"));
    EXPECT_NE(driver->scene<GameScene>(), nullptr);
}

// The watched game ends on its result screen, where nothing is typed or recorded, and Return
// leads back to the records screen.
TEST_F(WatchReplayTest, AWatchedGameEndsOnItsResultScreenAndRecordsNothing) {
    open_records();
    click(500, 470);
    driver->settle();
    GameScene& scene = *driver->scene<GameScene>();
    scene.game.seeds = {Collectible{{10, 4}, 288, 672, 1}};
    scene.game.big_seeds.clear();
    scene.game.lives.counter = 1;
    scene.game.ghosts[0].x = 0;
    scene.game.ghosts[0].y = 640;
    driver->tick(2);
    auto* result = driver->scene<GameOverScene>();
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(result->game.watched);
    EXPECT_EQ(result->game.back_to, "highscore");
    app().dispatch_text("Rex");
    press(Key::Return);
    driver->settle();
    EXPECT_NE(driver->scene<HighscoreScene>(), nullptr);
    EXPECT_TRUE(service.submissions().empty());
    EXPECT_FALSE(std::filesystem::exists("logic/highscore_outbox.txt"));
    EXPECT_FALSE(std::filesystem::exists("logic/replays"));
}

// Whatever keeps the replay away, one line says why and the records screen stays.
TEST_F(WatchReplayTest, AReplayThatCannotBeHadLeavesOneLineAndTheScreen) {
    enum class Trouble { Status, NotAReplay, Hung, Refused };
    const struct {
        const char* what;
        Trouble trouble;
        const char* reason;
    } cases[] = {
        {"an error status", Trouble::Status, "сервер ответил 404"},
        {"a text that is not a replay", Trouble::NotAReplay, ""},
        {"nothing listening", Trouble::Refused, ""},
        // Last: the service answers nothing more.
        {"a service that never answers", Trouble::Hung, "imed out"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        service.set_replay_reply(c.trouble == Trouble::Status ? 404 : 200,
                                 c.trouble == Trouble::NotAReplay ? "nomnik-replay 9\n" : replay_text(replay));
        open_records();
        auto download = app().replays;
        if (c.trouble == Trouble::Refused) {
            download = std::make_shared<ReplayDownload>(dead_api_url());
            app().scene = std::make_unique<HighscoreScene>(app(), app().scores, download);
        }
        if (c.trouble == Trouble::Hung) service.hang();
        auto& records = *driver->scene<HighscoreScene>();
        CaptureStdout out;
        click(500, 470);
        wait_for(*download);
        EXPECT_EQ(app().scene.get(), &records);
        EXPECT_THAT(out.lines(), ElementsAre(testing::AllOf(StartsWith(FAILED), HasSubstr(c.reason))));
    }
}

}  // namespace
