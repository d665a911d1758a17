/*
 * Checks the entry field in which a player types a name. Creating an InputText puts its handlers
 * on the app, so text and keys dispatched there change its text and its label together, and Return
 * hands the name to a callback. Destroying it takes the handlers away again. Several tests push a
 * recording layer first, so that it lies beneath the entry and shows which events the entry lets
 * through.
 */
#include "objects/input_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "capture_stdout.h"
#include "scenes/menu_scene.h"
#include "scores_screen_fixture.h"

namespace {

using testing::ElementsAre;

class InputTextTest : public ScoresScreenTest {
protected:
    void type(const std::string& text) { app().dispatch_text(text); }
    void press(Key key, Modifiers modifiers = modifier::none) { app().dispatch_key_press(key, modifiers); }

    // A layer beneath the entry that records what gets past it.
    struct Below {
        std::vector<std::string> texts;
        std::vector<Key> keys;
    };
    // Has to be called before the entry is made, since the newer layer gets events first. Both
    // handlers keep a reference to below, which must outlive the layer, so tests declare it before
    // the handle. Returning false leaves the event unhandled.
    LayerHandle push_recorder(Below& below) {
        return app().push_handlers({
            .on_text = [&below](const std::string& text) { below.texts.push_back(text); return false; },
            .on_key_press = [&below](Key key, Modifiers) { below.keys.push_back(key); return false; },
        });
    }
};

TEST_F(InputTextTest, ItsLabelStartsEmptyWhereTheTextBegins) {
    InputText entry(476, 384, app(), 12);
    EXPECT_EQ(entry.text, "");
    EXPECT_EQ(entry.max_length, 7u);
    EXPECT_EQ(entry.score_value, 12);
    EXPECT_EQ(entry.label.text, "");
    EXPECT_EQ(entry.label.style.font_name, "Comics Sans");
    EXPECT_EQ(entry.label.style.font_size, 16);
    EXPECT_EQ(entry.label.style.color, (Color{255, 255, 255, 255}));
    EXPECT_EQ(entry.label.style.anchor_x, HAlign::Left);
    EXPECT_EQ(entry.label.style.anchor_y, VAlign::Baseline);
    EXPECT_EQ(entry.label.x, 476);
    EXPECT_EQ(entry.label.y, 384);
    EXPECT_EQ(entry.label.batch(), nullptr);
}

TEST_F(InputTextTest, TypingStopsAtSevenCharactersCountedAsCodePoints) {
    // These letters take one, two, three and four bytes in UTF-8. A limit counted in bytes would
    // stop the second one after four letters (8 bytes), not seven.
    for (const std::string letter : {"a", "ж", "日", "😀"}) {
        InputText entry(0, 0, app());
        for (int i = 0; i < 8; ++i) type(letter);
        std::string seven;
        for (int i = 0; i < 7; ++i) seven += letter;
        EXPECT_EQ(entry.text, seven);
        EXPECT_EQ(entry.label.text, seven);
    }
}

// The test comes before the append: six typed, then a delivery of three makes nine.
TEST_F(InputTextTest, ADeliveryOfSeveralCharactersIsTakenWhole) {
    InputText entry(0, 0, app());
    type("abcdef");
    type("ghi");
    EXPECT_EQ(entry.text, "abcdefghi");
    // The text is now past seven, not equal to it, so a test for exactly seven would wrongly let
    // this one in.
    type("j");
    EXPECT_EQ(entry.text, "abcdefghi");
}

TEST_F(InputTextTest, SpacesPunctuationAndAnyScriptAreAccepted) {
    InputText entry(0, 0, app());
    type("Jo Do!");
    EXPECT_EQ(entry.text, "Jo Do!");
}

TEST_F(InputTextTest, BackspaceDeletesOneCharacterAndIsAlwaysHandled) {
    Below below;
    const LayerHandle recorder = push_recorder(below);
    InputText entry(0, 0, app());
    // The second letter is two bytes long, and one Backspace has to remove both or broken UTF-8
    // would be left behind.
    type("aж");
    press(Key::Backspace, modifier::shift);
    EXPECT_EQ(entry.text, "a");
    EXPECT_EQ(entry.label.text, "a");
    press(Key::Backspace);
    // The text is already empty here, yet the key is still handled and does not reach the
    // recorder.
    press(Key::Backspace);
    EXPECT_EQ(entry.text, "");
    EXPECT_THAT(below.keys, testing::IsEmpty());
}

TEST_F(InputTextTest, TextAndOtherKeysReachTheLayersBelow) {
    Below below;
    const LayerHandle recorder = push_recorder(below);
    InputText entry(0, 0, app());
    type("a");
    press(Key::W);
    press(Key::KeypadEnter);
    // Unlike Backspace, typed text is passed on as well as taken. The keypad's Enter is a
    // different key from Return and goes through like any letter key.
    EXPECT_THAT(below.texts, ElementsAre("a"));
    EXPECT_THAT(below.keys, ElementsAre(Key::W, Key::KeypadEnter));
}

TEST_F(InputTextTest, ReturnHandsTheNameOnWhateverModifiersAreHeld) {
    std::vector<std::string> confirmed;
    auto entry = std::make_unique<InputText>(0, 0, app(), 450, [&](const std::string& name) { confirmed.push_back(name); });
    type("Ann");
    // Called directly to see the return value, which says that the key was handled; the next line
    // goes through the app. The name arrives twice because Return does not clear the text.
    EXPECT_TRUE(entry->on_key_press(Key::Return, modifier::ctrl));
    press(Key::Return, modifier::shift | modifier::alt);
    EXPECT_THAT(confirmed, ElementsAre("Ann", "Ann"));
    EXPECT_THAT(service.submissions(), testing::IsEmpty()) << "recording is the screen's business";
}

// As in any text field: a held Backspace keeps deleting (held letters arrive as typed text
// by themselves); a held Return records once, and no repeat gets to the layers below.
TEST_F(InputTextTest, AHeldBackspaceKeepsDeletingAndAHeldReturnRecordsOnce) {
    service.set_submit_reply(500, "{}");
    Below below;
    auto recorder = push_recorder(below);
    int confirmed = 0;
    auto entry = std::make_unique<InputText>(0, 0, app(), 3, [&](const std::string&) { ++confirmed; });
    // Seven letters less one press and four repeats leaves two. The last argument of
    // dispatch_key_press marks a repeat.
    type("Annabel");
    press(Key::Backspace);
    for (int i = 0; i < 4; ++i) app().dispatch_key_press(Key::Backspace, modifier::none, true);
    EXPECT_EQ(entry->text, "An");
    EXPECT_EQ(entry->label.text, "An");
    // Kept to show that none of the repeats below switches to another scene.
    const BaseScene* scene = app().scene.get();
    // Repeats are stopped at the entry even for keys whose first press it would let through, such
    // as W.
    for (Key key : {Key::W, Key::Digit2, Key::Return}) app().dispatch_key_press(key, modifier::none, true);
    EXPECT_EQ(entry->text, "An");
    EXPECT_EQ(confirmed, 0) << "a held Return confirms nothing";
    EXPECT_EQ(app().scene.get(), scene);
    EXPECT_THAT(below.keys, testing::IsEmpty());
}

TEST_F(InputTextTest, TheKeypadEnterRecordsNothing) {
    int confirmed = 0;
    InputText entry(0, 0, app(), 0, [&](const std::string&) { ++confirmed; });
    type("Ann");
    // False means that the key is left to others, and the callback stays uncalled.
    EXPECT_FALSE(entry.on_key_press(Key::KeypadEnter, modifier::none));
    EXPECT_EQ(confirmed, 0);
}

TEST_F(InputTextTest, ItsHandlersGoWithIt) {
    Below below;
    const LayerHandle recorder = push_recorder(below);
    { InputText entry(0, 0, app()); }
    // The entry above is already out of scope. These are the two keys it would have stopped, so
    // seeing them in the recorder proves that its layer is gone.
    press(Key::Backspace);
    press(Key::Return);
    EXPECT_THAT(below.keys, ElementsAre(Key::Backspace, Key::Return));
    EXPECT_THAT(service.submissions(), testing::IsEmpty());
}

}  // namespace
