/*
 * Drives a window through its dispatch functions, without queuing any SDL events, and reads its
 * canvas back pixel by pixel. Key presses visit the handler layers from newest to oldest and reach
 * the window's own recording handler only when no layer handles them, while text goes no further
 * than the layers. Pushing handlers returns a handle that owns the layer, so a test keeps that
 * handle for as long as it needs the layer.
 */
#include "platform/window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/canvas.h"

namespace {

// A window that records what reaches its own handlers.
class RecordingWindow : public Window {
public:
    RecordingWindow() : Window(200, 100, "test", std::make_shared<ManualClock>()) {}
    std::vector<Key> keys;
    std::vector<std::pair<int, int>> clicks;

protected:
    void on_key_press(Key symbol, Modifiers) override { keys.push_back(symbol); }
    void on_mouse_press(int x, int y, MouseButton, Modifiers) override { clicks.emplace_back(x, y); }
};

TEST(WindowLayers, TheNewestLayerSeesKeysFirstAndAHandledKeyStopsThere) {
    RecordingWindow window;
    std::vector<std::string> seen;
    // The return value steers the key: false hands it on, true ends it.
    auto lower = window.push_handlers({.on_text = {}, .on_key_press = [&](Key, Modifiers) {
                                           seen.push_back("lower");
                                           return false;
                                       }});
    auto upper = window.push_handlers({.on_text = {}, .on_key_press = [&](Key symbol, Modifiers) {
                                           seen.push_back("upper");
                                           return symbol == Key::Return;
                                       }});

    // Upper returns true only for Return, so W passes both layers and is recorded by the window.
    window.dispatch_key_press(Key::W, modifier::none);
    EXPECT_EQ(seen, (std::vector<std::string>{"upper", "lower"}));
    EXPECT_EQ(window.keys, (std::vector<Key>{Key::W}));

    seen.clear();
    window.dispatch_key_press(Key::Return, modifier::none);
    EXPECT_EQ(seen, (std::vector<std::string>{"upper"}));
    // Still the one W from the first dispatch; Return stopped at upper and did not even reach
    // lower.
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
    // Returning false from the text handler does not turn text into a key for the window.
    EXPECT_TRUE(window.keys.empty());
}

TEST(WindowLayers, DroppingTheHandleRemovesTheLayerEvenFromInsideItsHandler) {
    RecordingWindow window;
    int calls = 0;
    // Declared first so that the handler can hold a reference to it and clear it from inside.
    LayerHandle handle;
    handle = window.push_handlers({.on_text = {}, .on_key_press = [&](Key, Modifiers) {
                                       ++calls;
                                       // Ends the layer while its own handler is running; the
                                       // handler's return value is still honoured for this key.
                                       handle = LayerHandle();
                                       return true;
                                   }});
    window.dispatch_key_press(Key::Backspace, modifier::none);
    window.dispatch_key_press(Key::Backspace, modifier::none);
    EXPECT_EQ(calls, 1);
    // Only the second Backspace is here, since the first was handled by the layer before it was
    // gone.
    EXPECT_EQ(window.keys, (std::vector<Key>{Key::Backspace}));
}

TEST(WindowLayers, ALayerOutlivedByNothingLeavesNoTrace) {
    RecordingWindow window;
    {
        // Handles every key while it exists, so an A in the window's record shows that leaving the
        // scope removed it.
        auto layer = window.push_handlers({.on_text = {}, .on_key_press = [](Key, Modifiers) { return true; }});
    }
    window.dispatch_key_press(Key::A, modifier::none);
    EXPECT_EQ(window.keys, (std::vector<Key>{Key::A}));
}

TEST(WindowCanvas, OriginIsTheBottomLeftCorner) {
    RecordingWindow window;
    Canvas& canvas = window.canvas();
    canvas.clear();
    canvas.fill_rect(0, 0, 10, 10, Color{255, 0, 0});
    canvas.fill_circle(100, 90, 5, Color{0, 255, 0});
    EXPECT_EQ(canvas.read_pixel(0, 0), (Color{255, 0, 0, 255}));
    // Ten pixels from 0 end at 9, so the next diagonal pixel is background. Colors given without
    // an alpha read back as 255, fully opaque.
    EXPECT_EQ(canvas.read_pixel(9, 9), (Color{255, 0, 0, 255}));
    EXPECT_EQ(canvas.read_pixel(10, 10), (Color{0, 0, 0, 255}));
    // The other end of the column in a window 100 high; it stays black only if drawing and reading
    // agree on the direction of y.
    EXPECT_EQ(canvas.read_pixel(0, 99), (Color{0, 0, 0, 255}));
    EXPECT_EQ(canvas.read_pixel(100, 90), (Color{0, 255, 0, 255}));
}

TEST(WindowCanvas, TranslucentShapesBlendOverWhatIsBeneath) {
    RecordingWindow window;
    Canvas& canvas = window.canvas();
    canvas.clear();
    // Over black, alpha 150 scales blue from 255 to 150 and red from 20 to 11, each allowed to be
    // off by 2 for rounding.
    canvas.fill_rect(0, 0, 10, 10, Color{20, 0, 255, 150});
    const Color blended = canvas.read_pixel(5, 5);
    EXPECT_NEAR(blended.b, 255 * 150 / 255, 2);
    EXPECT_NEAR(blended.r, 20 * 150 / 255, 2);
}

}  // namespace
