/*
 * Checks the two screens a finished game ends on by running the parameterized tests once for the
 * winning screen and once for the losing one. A test opens the screen with a score, feeds typed
 * text, keys and clicks to the application, and then looks at the current scene, the submissions
 * the score service received and the files in the player's directory. Recording goes on beside the
 * screen, so tests settle before they read its outcome. A plain test at the end tells the two
 * scene classes apart.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "capture_stdout.h"
#include "highscore_lines.h"
#include "scenes/game_over_scene.h"
#include "scenes/highscore_scene.h"
#include "scenes/menu_scene.h"
#include "scenes/win_scene.h"
#include "scores_screen_fixture.h"

namespace {

using testing::ElementsAre;

// The key serves twice, as the scene name given to scene_activate and as the suffix of the test's
// name, so it has to be unique and made of letters, digits or underscores.
struct Screen {
    const char* key;
    const char* title;
    Color title_color;
};

const Screen SCREENS[] = {
    {"win", "YOU WIN!", {255, 255, 0, 255}},
    {"gameOver", "GAME OVER!", {255, 0, 0, 213}},
};

void expect_centred(const TextLabel& label, const std::string& text, int size, Color color, float x, float y) {
    EXPECT_EQ(label.text, text);
    EXPECT_EQ(label.style.font_name, "Comics Sans") << text;
    EXPECT_EQ(label.style.font_size, size) << text;
    EXPECT_EQ(label.style.color, color) << text;
    EXPECT_EQ(label.style.anchor_x, HAlign::Center) << text;
    EXPECT_EQ(label.style.anchor_y, VAlign::Baseline) << text;
    EXPECT_EQ(label.x, x) << text;
    EXPECT_EQ(label.y, y) << text;
}

class ResultScenesTest : public ScoresScreenTest, public testing::WithParamInterface<Screen> {
protected:
    // The score has to be set before the scene is activated, because the screen reads it only
    // while opening. The cast to a reference throws std::bad_cast if another kind of scene came
    // up, and the result is good only until the application changes scenes.
    ResultScene& open(int score, const SceneSwitch& game = {}) {
        app().last_game_score = score;
        app().scene_activate(GetParam().key, game);
        return dynamic_cast<ResultScene&>(*app().scene);
    }
    void press(Key key, Modifiers modifiers = modifier::none) { app().dispatch_key_press(key, modifiers); }
};

TEST_P(ResultScenesTest, LayoutOfTheScreen) {
    ResultScene& scene = open(450);
    // The picture is 1152 wide, so 576 is its middle. The lines go down in steps of 50, from 484
    // over 434 and 384 to 334, with the entry at 384 and starting 100 left of the middle.
    expect_centred(scene.win_label, GetParam().title, 32, GetParam().title_color, 576, 484);
    expect_centred(scene.instruction, "To save your result Enter your name  and press ENTER:", 16, {255, 255, 255, 255},
                   576, 434);
    expect_centred(scene.score_label, "Your score: 450", 20, {0, 255, 0, 255}, 576, 334);
    EXPECT_EQ(scene.input_field.label.x, 476);
    EXPECT_EQ(scene.input_field.label.y, 384);
    EXPECT_EQ(scene.input_field.score_value, 450);
    expect_menu_button(scene.exit_button);
    // Everything but the entry is in the batch: title, instruction, score, button and caption.
    EXPECT_EQ(scene.batch.size(), 5u);
    EXPECT_EQ(scene.input_field.label.batch(), nullptr);
    driver->tick();
}

TEST_P(ResultScenesTest, TheScoreIsReadOnceWhenTheScreenOpens) {
    ResultScene& scene = open(250);
    app().last_game_score = 999;
    EXPECT_EQ(scene.score_label.text, "Your score: 250");
    EXPECT_EQ(scene.input_field.score_value, 250);
}

TEST_P(ResultScenesTest, ReturnRecordsTypedNameAndTheStaleEntryIsGoneInTheMenu) {
    // The service answers with an error but still lists the request, so one run shows both the
    // submission and the line in the backup file.
    service.set_submit_reply(500, "{}");
    open(450);
    app().dispatch_text("Ann");
    press(Key::Return, modifier::ctrl);
    settle();
    ASSERT_NE(driver->scene<MenuScene>(), nullptr);
    EXPECT_THAT(service.submissions(), ElementsAre(R"({"name":"Ann","score":450})"));
    EXPECT_EQ(ExitHooks::process().size(), 1u);

    // These go to the menu. Were the old entry still listening, the x would change its name and
    // Return would submit a second time.
    app().dispatch_text("x");
    press(Key::Backspace);
    press(Key::Return);
    driver->tick();
    EXPECT_THAT(service.submissions(), ElementsAre(R"({"name":"Ann","score":450})"));
    EXPECT_EQ(ExitHooks::process().size(), 1u);
    EXPECT_EQ(dir.read("logic/highscore_backup.txt"), "Ann 450\n");
}

// A name of blanks is no name: Return waits for one, and the blanks around a name go.
TEST_P(ResultScenesTest, ReturnWithABlankNameRecordsNothingAndWaitsForAName) {
    service.set_submit_reply(500, "{}");
    ResultScene& scene = open(7);
    press(Key::Return);
    // U+3000 is the ideographic space, so trimming that knew only the ASCII blank would take this
    // for a name.
    app().dispatch_text(" \u3000 ");
    press(Key::Return);
    settle();
    EXPECT_EQ(app().scene.get(), &scene);
    EXPECT_THAT(service.submissions(), testing::IsEmpty());
    EXPECT_FALSE(std::filesystem::exists(OUTBOX));

    app().dispatch_text("Ann ");
    press(Key::Return);
    settle();
    ASSERT_NE(driver->scene<MenuScene>(), nullptr);
    EXPECT_THAT(service.submissions(), ElementsAre(R"({"name":"Ann","score":7})"));
    EXPECT_EQ(dir.read("logic/highscore_backup.txt"), "Ann 7\n");
}

TEST_P(ResultScenesTest, InvisibleAndControlCharactersAreNeverTyped) {
    ResultScene& scene = open(7);
    for (const char* typed : {"\u200b", "\u202e", "\ufeff", "\u00ad", "\x1b", "\t"}) app().dispatch_text(typed);
    EXPECT_EQ(scene.input_field.text, "");
    // The joiner sits between two letters: it alone is dropped, and the rest of the same piece of
    // text is kept.
    app().dispatch_text("A\u200dB");
    EXPECT_EQ(scene.input_field.text, "AB");
    EXPECT_EQ(scene.input_field.label.text, "AB");
}

// Someone else's game, watched with --replay or from the records screen: the screen reads as
// always, but nothing can be typed and Return or Esc goes back where the replay was chosen
// without recording anything.
TEST_P(ResultScenesTest, AWatchedReplayRecordsNothing) {
    struct Case {
        const char* back_to;
        Key key;
    };
    for (const Case& leave : {Case{"menu", Key::Return}, Case{"highscore", Key::Return}, Case{"highscore", Key::Escape}}) {
        SCOPED_TRACE(std::string(leave.back_to) + (leave.key == Key::Return ? " by Return" : " by Esc"));
        ResultScene& scene = open(450, {.replay = Replay{}, .watched = true, .back_to = leave.back_to});
        EXPECT_EQ(scene.instruction.text, "To save your result Enter your name  and press ENTER:");
        EXPECT_EQ(scene.score_label.text, "Your score: 450");
        app().dispatch_text("Ann");
        EXPECT_EQ(scene.input_field.text, "");
        press(leave.key);
        settle();
        // The conversion to std::string makes this compare characters; two char pointers would be
        // compared by address.
        if (std::string(leave.back_to) == "menu") {
            EXPECT_NE(driver->scene<MenuScene>(), nullptr);
        } else {
            EXPECT_NE(driver->scene<HighscoreScene>(), nullptr);
        }
        EXPECT_THAT(service.submissions(), testing::IsEmpty());
        EXPECT_FALSE(std::filesystem::exists(BACKUP));
        EXPECT_FALSE(std::filesystem::exists(OUTBOX));
        EXPECT_FALSE(std::filesystem::exists("logic/replays"));
    }
}

// Esc on the screen of a game of one's own leaves nothing and records nothing.
TEST_P(ResultScenesTest, EscAfterAGameOfOnesOwnDoesNothing) {
    ResultScene& scene = open(7);
    app().dispatch_text("Ann");
    press(Key::Escape);
    EXPECT_EQ(app().scene.get(), &scene);
    EXPECT_EQ(scene.input_field.text, "Ann");
}

TEST_P(ResultScenesTest, TheKeypadEnterNeitherRecordsNorLeaves) {
    ResultScene& scene = open(7);
    app().dispatch_text("Ann");
    press(Key::KeypadEnter);
    EXPECT_EQ(app().scene.get(), &scene);
    EXPECT_EQ(scene.input_field.text, "Ann");
    EXPECT_THAT(service.submissions(), testing::IsEmpty());
}

TEST_P(ResultScenesTest, MenuRecordsNothingAndDropsTheEntry) {
    open(7);
    app().dispatch_text("Ann");
    // At x 1052 the click lands on the button's left edge, while 1051 in OtherClicksDoNothing
    // misses it. The right mouse button counts as well as the left.
    app().dispatch_mouse_press(1052, 718, MouseButton::Right, modifier::none);
    ASSERT_NE(driver->scene<MenuScene>(), nullptr);
    press(Key::Return);
    settle();
    EXPECT_THAT(service.submissions(), testing::IsEmpty());
    EXPECT_FALSE(std::filesystem::exists(BACKUP));
    EXPECT_FALSE(std::filesystem::exists(OUTBOX));
}

// The screen stays, drawing and answering, until the table's work has ended; the result is
// in the player's files from the first moment, so leaving by Menu or closing loses nothing.
TEST_P(ResultScenesTest, TheScreenWaitsForTheServiceAndTheResultIsKeptMeanwhile) {
    // Set before the screen opens, so that the load of the table hangs as well as the submission.
    service.hang();
    ResultScene& scene = open(30);
    app().dispatch_text("Ann");
    press(Key::Return);
    press(Key::Return);  // a second Return records nothing more
    driver->tick(5);
    EXPECT_EQ(app().scene.get(), &scene);
    EXPECT_THAT(dir.read(OUTBOX), testing::HasSubstr(R"("name":"Ann","score":30)"));

    app().dispatch_mouse_press(1052, 718, MouseButton::Left, modifier::none);
    ASSERT_NE(driver->scene<MenuScene>(), nullptr);
    const BaseScene* menu = app().scene.get();
    CaptureStdout out;
    settle();  // both requests time out: 2 s for the load, 3 s for the submission
    // The work ends after the player has left, and it must not put another menu in place of the
    // one already shown.
    EXPECT_EQ(app().scene.get(), menu);
    EXPECT_THAT(out.lines(), ElementsAre(testing::HasSubstr("timed out"), testing::StartsWith(FILE_FAILED),
                                         testing::AllOf(testing::StartsWith(NOT_SENT), testing::HasSubstr("timed out"))));
    EXPECT_EQ(dir.read(BACKUP), "Ann 30\n");
    const std::string outbox = dir.read(OUTBOX);
    // One line break means one entry: two Returns queued a single result, and the time-out left it
    // in the outbox.
    EXPECT_EQ(std::count(outbox.begin(), outbox.end(), '\n'), 1);
}

TEST_P(ResultScenesTest, OtherClicksDoNothing) {
    ResultScene& scene = open(7);
    app().dispatch_mouse_press(1051, 740, MouseButton::Left, modifier::none);
    app().dispatch_mouse_press(576, 484, MouseButton::Left, modifier::none);
    EXPECT_EQ(app().scene.get(), &scene);
}

INSTANTIATE_TEST_SUITE_P(WinAndGameOver, ResultScenesTest, testing::ValuesIn(SCREENS),
                         [](const auto& info) { return std::string(info.param.key); });

// open() casts to the common base ResultScene and would accept either class for either key, so the
// exact types are checked here.
TEST(ResultScenes, AreTheirOwnClasses) {
    AppDriver driver;
    driver.app->scene_activate("win");
    EXPECT_NE(driver.scene<WinScene>(), nullptr);
    driver.app->scene_activate("gameOver");
    EXPECT_NE(driver.scene<GameOverScene>(), nullptr);
}

}  // namespace
