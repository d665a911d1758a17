// Start plays the game the service issued ahead of time; without one, the game plays on its
// own seed and its score stays in the player's files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app_fixture.h"
#include "game_root.h"
#include "highscore_lines.h"
#include "logic/field.h"
#include "rules/level_id.h"
#include "scenes/game_over_scene.h"
#include "scenes/game_scene.h"
#include "scenes/menu_scene.h"
#include "grids.h"
#include "score_service.h"

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

class IssuedGameTest : public testing::Test {
protected:
    void SetUp() override {
        root = &GameRoot::enter();
        root->write_level(corridor_level_text());
        std::filesystem::remove_all("logic/replays");
        std::filesystem::remove("logic/highscore_backup.txt");
        std::filesystem::remove("logic/highscore_outbox.txt");
        level = level_id(Field().peek_field());
        setenv("NOMNIK_API_URL", service.api_url().c_str(), 1);
    }
    void TearDown() override {
        driver.reset();
        unsetenv("NOMNIK_API_URL");
    }

    // The menu opens with the application and asks for the next game.
    void open_menu() {
        driver = std::make_unique<AppDriver>();
        settle_next_game();
    }
    void settle_next_game() {
        NextGame& next = *driver->app->next_game;
        while (next.busy()) {
            next.wait(std::chrono::milliseconds(50));
            next.poll();
        }
    }
    static std::string read(const std::string& path) {
        std::ifstream file(path);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }

    // Starts the game and loses it on the second tick with 40 points; returns its seed.
    std::uint64_t start_and_lose() {
        driver->app->scene_activate("game");
        GameScene& scene = *driver->scene<GameScene>();
        scene.game.seeds = {Collectible{{10, 4}, 288, 672, 1}};
        scene.game.big_seeds.clear();
        scene.game.lives.counter = 1;
        scene.game.ghosts[0].x = 0;
        scene.game.ghosts[0].y = 640;
        scene.game.points = 40;
        const std::uint64_t seed = scene.seed;
        driver->tick(2);
        return seed;
    }

    void record(const std::string& name) {
        driver->app->dispatch_text(name);
        driver->app->dispatch_key_press(Key::Return, modifier::none);
        driver->app->scores->settle();
    }

    GameRoot* root = nullptr;
    ScoreService service;
    std::string level;
    std::unique_ptr<AppDriver> driver;
};

TEST_F(IssuedGameTest, StartPlaysTheIssuedSeedAndTheScoreGoesWithItsGame) {
    service.set_games_reply(200, R"({"game": "g-1", "seed": "00000000000000ab", "level": ")" + level +
                                     R"(", "expires": 4102444800})");
    open_menu();
    EXPECT_THAT(service.game_requests(), ElementsAre(R"({"level":")" + level + R"(","mode":"classic"})"));

    EXPECT_EQ(start_and_lose(), 0xabu);
    ASSERT_NE(driver->scene<GameOverScene>(), nullptr);
    const Replay replay = *driver->scene<GameOverScene>()->game.replay;
    EXPECT_EQ(replay.game, "g-1");
    EXPECT_EQ(replay.seed, 0xabu);
    EXPECT_FALSE(driver->scene<GameOverScene>()->game.watched);

    record(" Ann ");
    ASSERT_EQ(service.submissions().size(), 1u);
    EXPECT_THAT(service.submissions()[0], HasSubstr(R"("name":"Ann","replay":"nomnik-replay 2\nrules 1\nmode classic\ngame g-1\n)"));
    // Records and the name entry read the board of the level played.
    EXPECT_THAT(service.boards_read(), testing::Each(level));
    EXPECT_THAT(service.boards_read(), testing::Not(testing::IsEmpty()));
    // The game was used: the next one was asked for at Start.
    settle_next_game();
    EXPECT_EQ(service.game_requests().size(), 2u);
}

// Hunt chosen in the settings: a game issued for classic is not played as a hunt; a hunt one is.
TEST_F(IssuedGameTest, AGameOfAnotherModeIsNotUsed) {
    const std::string issued = R"({"game": "g-1", "seed": "00000000000000ab", "level": ")" + level +
                               R"(", "expires": 4102444800)";
    service.set_games_reply(200, issued + "}");  // a service older than modes: a classic game
    open_menu();
    driver->app->game_mode = GameMode::Hunt;
    driver->app->scene_activate("menu");
    settle_next_game();
    EXPECT_EQ(service.game_requests().back(), R"({"level":")" + level + R"(","mode":"hunt"})");
    driver->app->scene_activate("game");
    EXPECT_NE(driver->scene<GameScene>()->seed, 0xabu);
    EXPECT_FALSE(driver->scene<GameScene>()->issued_game);
    settle_next_game();  // Start asked for the next game: again a classic one, not kept

    service.set_games_reply(200, issued + R"(, "mode": "hunt"})");
    driver->app->scene_activate("menu");
    settle_next_game();
    driver->app->scene_activate("game");
    const GameScene& hunt = *driver->scene<GameScene>();
    EXPECT_EQ(hunt.seed, 0xabu);
    ASSERT_TRUE(hunt.issued_game);
    EXPECT_EQ(hunt.issued_game->mode, GameMode::Hunt);
    EXPECT_EQ(hunt.mode, GameMode::Hunt);
}

TEST_F(IssuedGameTest, WithoutAnIssuedGameTheScoreIsKeptLocallyAndNeverSent) {
    open_menu();  // the service answers scores but issues no games
    EXPECT_NE(start_and_lose(), 0xabu);
    ASSERT_NE(driver->scene<GameOverScene>(), nullptr);
    EXPECT_EQ(driver->scene<GameOverScene>()->game.replay->game, "");

    record("Ann");
    EXPECT_NE(driver->scene<MenuScene>(), nullptr);
    EXPECT_THAT(service.submissions(), testing::IsEmpty());
    EXPECT_EQ(read(BACKUP), "Ann 40\n");
    EXPECT_THAT(read(OUTBOX), HasSubstr(R"("kept":true)"));
    // The replay is kept beside the backup all the same.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("logic/replays"), {}), 1);
}

}  // namespace
