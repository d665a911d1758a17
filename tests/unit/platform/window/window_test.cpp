/*
 * Exercises the window's input path and its canvas. A key press goes through the handler layers
 * from newest to oldest and reaches the window's own handler, which records it here, only if no
 * layer handles it. Some tests call the dispatch functions directly; others put events in SDL's
 * queue and let process_pending_events translate them. A layer lasts as long as the handle
 * returned for it, and the time a key went down decides whether a layer pushed later may see it.
 * The canvas tests draw shapes and read single pixels back.
 */
#include "platform/window/window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/draw/canvas.h"
#include "sdl_events.h"

#include <SDL.h>

namespace {

// A window that records what reaches its own handlers.
class RecordingWindow : public Window {
public:
    RecordingWindow() : Window(200, 100, "test", std::make_shared<ManualClock>()) {}
    std::vector<Key> keys;
    std::vector<std::pair<int, int>> clicks;
    int focus_losses = 0;

protected:
    void on_key_press(Key symbol, Modifiers) override { keys.push_back(symbol); }
    void on_focus_lost() override { ++focus_losses; }
    void on_mouse_press(int x, int y, MouseButton, Modifiers) override { clicks.emplace_back(x, y); }
};

TEST(WindowLayers, TheNewestLayerSeesKeysFirstAndAHandledKeyStopsThere) {
    RecordingWindow window;
    std::vector<std::string> seen;
    // A handler returns true to end the key's journey and false to pass it on to the next older
    // layer and finally to the window.
    auto lower = window.push_handlers({.on_text = {}, .on_key_press = [&](Key, Modifiers) {
                                           seen.push_back("lower");
                                           return false;
                                       }});
    auto upper = window.push_handlers({.on_text = {}, .on_key_press = [&](Key symbol, Modifiers) {
                                           seen.push_back("upper");
                                           return symbol == Key::Return;
                                       }});

    // Neither layer handles W, so it is seen by upper, then lower, then the window.
    window.dispatch_key_press(Key::W, modifier::none);
    EXPECT_EQ(seen, (std::vector<std::string>{"upper", "lower"}));
    EXPECT_EQ(window.keys, (std::vector<Key>{Key::W}));

    seen.clear();
    window.dispatch_key_press(Key::Return, modifier::none);
    EXPECT_EQ(seen, (std::vector<std::string>{"upper"}));
    // The one key counted here is the W from before.
    EXPECT_EQ(window.keys.size(), 1u) << "a handled key never reaches the window's own handler";
}

TEST(WindowLayers, TypedTextGoesOnlyToLayers) {
    RecordingWindow window;
    std::string typed;
    auto layer = window.push_handlers({.on_text = [&](const std::string& text) {
                                           typed += text;
                                           return false;
                                       },
                                       .on_key_press = {}});
    window.dispatch_text("ж");
    window.dispatch_text("a");
    EXPECT_EQ(typed, "жa");
    // The layer returned false for both texts, and still nothing fell through to the window's key
    // handler.
    EXPECT_TRUE(window.keys.empty());
}

TEST(WindowLayers, DroppingTheHandleRemovesTheLayerEvenFromInsideItsHandler) {
    RecordingWindow window;
    int calls = 0;
    // Has to exist before the layer is pushed, because the handler captures it by reference and
    // replaces it.
    LayerHandle handle;
    handle = window.push_handlers({.on_text = {}, .on_key_press = [&](Key, Modifiers) {
                                       ++calls;
                                       // This removes the layer whose handler is running, so the
                                       // window has to cope with its list of layers changing
                                       // during the dispatch. The true returned afterwards still
                                       // counts.
                                       handle = LayerHandle();
                                       return true;
                                   }});
    window.dispatch_key_press(Key::Backspace, modifier::none);
    window.dispatch_key_press(Key::Backspace, modifier::none);
    EXPECT_EQ(calls, 1);
    // One Backspace, not two: the first was handled by the layer as it removed itself, and the
    // second found no layer in its way.
    EXPECT_EQ(window.keys, (std::vector<Key>{Key::Backspace}));
}

TEST(WindowLayers, ALayerOutlivedByNothingLeavesNoTrace) {
    RecordingWindow window;
    {
        // The layer would swallow every key, but its handle dies with this scope, so the A below
        // reaches the window.
        auto layer = window.push_handlers({.on_text = {}, .on_key_press = [](Key, Modifiers) { return true; }});
    }
    window.dispatch_key_press(Key::A, modifier::none);
    EXPECT_EQ(window.keys, (std::vector<Key>{Key::A}));
}

// A held key is one press: its repeats reach only the layers that ask for them.
TEST(WindowKeys, RepeatsGoOnlyToLayersThatTakeThem) {
    RecordingWindow window;
    std::vector<std::string> seen;
    auto layer = window.push_handlers({.on_text = {},
                                       .on_key_press = [&](Key, Modifiers) {
                                           seen.push_back("press");
                                           return false;
                                       },
                                       .on_key_repeat = [&](Key symbol, Modifiers) {
                                           seen.push_back("repeat");
                                           return symbol == Key::Backspace;
                                       }});
    // This newer layer has no repeat handler, so repeats have to pass it by to reach the older
    // one.
    auto without_repeats = window.push_handlers({.on_text = {}, .on_key_press = [](Key, Modifiers) { return false; }});
    window.dispatch_key_press(Key::D, modifier::none);
    window.dispatch_key_press(Key::D, modifier::none, true);
    window.dispatch_key_press(Key::Backspace, modifier::none, true);
    // The press of D is followed by two repeats. The layer returns false for the repeat of D, yet
    // the window's handler does not get it: a repeat that no layer handles ends there, and the
    // window keeps a single D.
    EXPECT_EQ(seen, (std::vector<std::string>{"press", "repeat", "repeat"}));
    EXPECT_EQ(window.keys, (std::vector<Key>{Key::D}));
}

// A layer pushed while a key is down, as the name entry at the end of a game: the key's
// press, repeats and text belong to what came before.
TEST(WindowKeys, KeysThatWentDownBeforeALayerWasPushedDoNotReachIt) {
    RecordingWindow window;
    std::vector<std::string> seen;
    EventLayer recorder{.on_text = [&](const std::string& text) { seen.push_back(text); return false; },
                        .on_key_press = [&](Key, Modifiers) { seen.push_back("press"); return false; },
                        .on_key_repeat = [&](Key, Modifiers) { seen.push_back("repeat"); return false; }};
    const std::uint32_t before = SDL_GetTicks();
    // SDL counts ticks in whole milliseconds, so without the wait the layer could be pushed on the
    // same tick as the key.
    SDL_Delay(2);
    auto layer = window.push_handlers(recorder);
    window.dispatch_text("wasd", before);
    window.dispatch_key_press(Key::Return, modifier::none, false, before);
    // For a repeat, the time passed is that of the original press; that is what keeps a key held
    // since before the push away from the layer.
    window.dispatch_key_press(Key::Backspace, modifier::none, true, before);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(window.keys, (std::vector<Key>{Key::Return})) << "the window's own handler still has it";
    // This may be the very tick on which the layer was pushed, so a key that goes down on that
    // tick must still reach it.
    window.dispatch_text("a", SDL_GetTicks());
    // Text given without a time is not held back.
    window.dispatch_text("b");
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));
}

TEST(WindowKeys, SdlEventsTellWhenTheirKeyWentDown) {
    RecordingWindow window;
    // SDL's event queue is shared by the whole process, so events left by creating the window or
    // by earlier tests are cleared first.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    std::vector<std::string> seen;
    // Processed before the layer is pushed, so the window already knows that this key is down.
    push_key_down(SDLK_d);
    window.process_pending_events();
    SDL_Delay(2);
    auto layer = window.push_handlers({.on_text = [&](const std::string& text) { seen.push_back(text); return false; },
                                       .on_key_press = [&](Key, Modifiers) { seen.push_back("press"); return false; },
                                       .on_key_repeat = [&](Key, Modifiers) { seen.push_back("repeat"); return false; }});
    // Belongs to the press made before the push, so the layer does not get it, nor the repeat and
    // the text that follow.
    push_text("d");
    push_key_down(SDLK_d, true);  // still held
    push_text("d");
    push_key_up(SDLK_d);
    // The release in between makes this a new press with a later time, and its text may reach the
    // layer too.
    push_key_down(SDLK_d);  // pressed again
    push_text("d");
    push_text("é");  // text with no key of its own, as from an input method
    window.process_pending_events();
    // Of the seven events queued after the push, three get through: the second press, its "d" and
    // the "é".
    EXPECT_EQ(seen, (std::vector<std::string>{"press", "d", "é"}));
}

TEST(WindowFocus, LosingFocusOrBeingMinimisedIsTold) {
    RecordingWindow window;
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    // The first three events each count as a loss; gaining focus and being exposed must not, which
    // leaves 3.
    for (int event : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_HIDDEN,
                      SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_EXPOSED}) {
        push_window_event(event);
    }
    window.process_pending_events();
    EXPECT_EQ(window.focus_losses, 3);
}

// SDL's key events, as the loop reads them: arrows are keys of their own, a repeat no press.
TEST(WindowKeys, SdlKeyEventsBecomeKeysAndRepeatsAreNoPresses) {
    RecordingWindow window;
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    // The keypad's 2 is told apart from the digit 2, and F1, which has no key value of its own
    // here, still arrives as Other.
    const std::pair<SDL_Keycode, Key> keys[] = {{SDLK_UP, Key::Up},       {SDLK_DOWN, Key::Down},
                                                {SDLK_LEFT, Key::Left},   {SDLK_RIGHT, Key::Right},
                                                {SDLK_w, Key::W},         {SDLK_2, Key::Digit2},
                                                {SDLK_KP_2, Key::Keypad2}, {SDLK_F1, Key::Other}};
    std::vector<Key> expected;
    for (const auto& [code, key] : keys) {
        push_key_down(code);
        // No key is released in between, so the eight overlap, and each still has to give exactly
        // one press despite its five repeats.
        for (int i = 0; i < 5; ++i) push_key_down(code, true);
        expected.push_back(key);
    }
    window.process_pending_events();
    EXPECT_EQ(window.keys, expected);
}

TEST(WindowKeys, F11TogglesFullscreenAndGoesNoFurther) {
    RecordingWindow window;
    int layer_keys = 0;
    // The comma expression counts the call and then returns false, so an F11 that got as far as
    // this layer would go on to the window's handler and show up there as well.
    auto layer = window.push_handlers({.on_text = {},
                                       .on_key_press = [&](Key, Modifiers) { return ++layer_keys, false; },
                                       .on_key_repeat = [&](Key, Modifiers) { return ++layer_keys, false; }});
    ASSERT_FALSE(window.is_fullscreen());
    window.dispatch_key_press(Key::F11, modifier::none);
    EXPECT_TRUE(window.is_fullscreen());
    // Marked as a repeat, so it must not switch back; the plain press after it does.
    window.dispatch_key_press(Key::F11, modifier::none, true);
    EXPECT_TRUE(window.is_fullscreen()) << "a held F11 toggles once";
    window.dispatch_key_press(Key::F11, modifier::none);
    EXPECT_FALSE(window.is_fullscreen());
    EXPECT_EQ(layer_keys, 0);
    EXPECT_TRUE(window.keys.empty());
}

TEST(WindowCanvas, OriginIsTheBottomLeftCorner) {
    RecordingWindow window;
    Canvas& canvas = window.canvas();
    canvas.clear();
    canvas.fill_rect(0, 0, 10, 10, Color{255, 0, 0});
    canvas.fill_circle(100, 90, 5, Color{0, 255, 0});
    EXPECT_EQ(canvas.read_pixel(0, 0), (Color{255, 0, 0, 255}));
    // The rectangle covers 0 to 9 on both axes, so (9, 9) is its last corner and (10, 10) is
    // already background.
    EXPECT_EQ(canvas.read_pixel(9, 9), (Color{255, 0, 0, 255}));
    EXPECT_EQ(canvas.read_pixel(10, 10), (Color{0, 0, 0, 255}));
    // The far end of the same column in a window 100 high. Red here would mean that drawing and
    // reading disagree about which way y runs.
    EXPECT_EQ(canvas.read_pixel(0, 99), (Color{0, 0, 0, 255}));
    EXPECT_EQ(canvas.read_pixel(100, 90), (Color{0, 255, 0, 255}));
}

TEST(WindowCanvas, TranslucentShapesBlendOverWhatIsBeneath) {
    RecordingWindow window;
    Canvas& canvas = window.canvas();
    canvas.clear();
    // Alpha 150 over the cleared black leaves 150/255 of each channel: blue 255 becomes 150 and
    // red 20 becomes 11 in whole numbers. The margin of 2 allows for different rounding in the
    // blend.
    canvas.fill_rect(0, 0, 10, 10, Color{20, 0, 255, 150});
    const Color blended = canvas.read_pixel(5, 5);
    EXPECT_NEAR(blended.b, 255 * 150 / 255, 2);
    EXPECT_NEAR(blended.r, 20 * 150 / 255, 2);
}

}  // namespace
