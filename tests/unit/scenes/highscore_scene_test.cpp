/*
 * Opens the records screen through the menu against a local score service and checks what it
 * lists, where the rows come from and when it appears. Opening takes two steps: a click starts
 * loading the table, and settling waits for the answer before the screen follows. A test therefore
 * sets the service's reply or the backup file before the click. The table belongs to the
 * application and is shared by all openings, which the later tests rely on.
 */
#include "scenes/highscore_scene.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "capture_stdout.h"
#include "scenes/menu_scene.h"
#include "scores_screen_fixture.h"

namespace {

using Rows = std::vector<ScoreEntry>;

class HighscoreSceneTest : public ScoresScreenTest {
protected:
    // The cast is to a reference, so if the records screen did not come up it throws and the test
    // fails here, not on a bad pointer later.
    HighscoreScene& open() {
        click_records();
        settle();
        return dynamic_cast<HighscoreScene&>(*app().scene);
    }
};

TEST_F(HighscoreSceneTest, ListsTheServiceTableUnderTheMenuButton) {
    service.set_scores_reply(200, R"({"scores": [{"player": "Ann", "score": 70}]})");
    HighscoreScene& scene = open();
    expect_menu_button(scene.exit_button);
    EXPECT_EQ(scene.highscore_drawer.x, 250);
    EXPECT_EQ(scene.highscore_drawer.y, 500);
    const auto& labels = scene.highscore_drawer.labels;
    // One heading plus a name and a score for each row, so one entry makes 3 labels and an empty
    // table just 1.
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[0]->x, 370);
    EXPECT_EQ(labels[1]->text, "1. Ann");
    EXPECT_EQ(labels[1]->x, 260);
    EXPECT_EQ(labels[1]->y, 470);
    EXPECT_EQ(labels[2]->text, "70");
    EXPECT_EQ(labels[2]->x, 470);
    driver->tick();
}

TEST_F(HighscoreSceneTest, FallsBackToTheBackupFile) {
    // The rows are stored lowest first on purpose, so the expected order shows that loading sorts
    // them by score.
    dir.write("logic/highscore_backup.txt", "Bob 50\nAnn 70\n");
    service.set_scores_reply(503, "");
    click_records();
    // Capturing starts after the click, so only what is printed while the load finishes is
    // compared.
    CaptureStdout out;
    settle();
    auto& scene = dynamic_cast<HighscoreScene&>(*app().scene);
    EXPECT_EQ(scene.highscore_table->get_scores(), (Rows{{"Ann", 70}, {"Bob", 50}}));
    EXPECT_EQ(scene.highscore_drawer.labels[1]->text, "1. Ann");
    EXPECT_THAT(out.lines(), testing::ElementsAre("Загружено 2 локальных рекордов"));
}

TEST_F(HighscoreSceneTest, MenuButtonLeadsBackAndOtherClicksDoNothing) {
    HighscoreScene& scene = open();
    app().dispatch_mouse_press(370, 500, MouseButton::Left, modifier::none);
    EXPECT_EQ(app().scene.get(), &scene);
    // The middle mouse button must work too, and this outermost point must still count as part of
    // the button.
    app().dispatch_mouse_press(1152, 768, MouseButton::Middle, modifier::none);
    EXPECT_NE(driver->scene<MenuScene>(), nullptr);
}

TEST_F(HighscoreSceneTest, EveryOpeningReadsTheTableAfreshIntoTheOneTable) {
    HighscoreScene& first = open();
    EXPECT_EQ(first.highscore_drawer.labels.size(), 1u);
    service.set_scores_reply(200, R"({"scores": [{"player": "New", "score": 1}]})");
    HighscoreScene& again = open();
    EXPECT_EQ(again.highscore_drawer.labels.size(), 3u);
    EXPECT_EQ(again.highscore_table, app().scores);
    // Two openings leave a single exit hook, so the table is not saved once per opening.
    EXPECT_EQ(ExitHooks::process().size(), 1u);
}

// The menu stays and answers while the service is silent; the records screen follows the
// answer, or the time-out, and never pulls the window back from a screen chosen meanwhile.
TEST_F(HighscoreSceneTest, TheMenuAnswersWhileTheServiceIsSilent) {
    service.hang();
    click_records();
    EXPECT_NE(driver->scene<MenuScene>(), nullptr);
    EXPECT_TRUE(app().scores->busy());
    driver->tick(3);
    app().dispatch_key_press(Key::Digit2, modifier::none);  // the settings, meanwhile
    CaptureStdout out;
    settle();
    EXPECT_EQ(driver->scene<HighscoreScene>(), nullptr);
    EXPECT_THAT(out.lines(), testing::ElementsAre(testing::HasSubstr("timed out"), testing::StartsWith("Ошибка загрузки файла")));
}

// Records opened before and after a recorded score, with the service down: at exit the
// recorded row is still in the file.
TEST_F(HighscoreSceneTest, ExitSavesKeepARowRecordedBetweenTwoOpenings) {
    dir.write("logic/highscore_backup.txt", "Ann 70\n");
    service.set_scores_reply(500, "");
    // Submitting fails as well, so Bob's row can reach the file only through the local table.
    service.set_submit_reply(500, "");
    open();
    app().dispatch_mouse_press(1100, 740, MouseButton::Left, modifier::none);
    app().last_game_score = 90;
    app().scene_activate("win");
    app().dispatch_text("Bob");
    app().dispatch_key_press(Key::Return, modifier::none);
    settle();
    open();
    EXPECT_EQ(run_exit_hooks(), "");
    EXPECT_EQ(dir.read("logic/highscore_backup.txt"), "Bob 90\nAnn 70\n");
}

}  // namespace
