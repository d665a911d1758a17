/*
 * Checks how stick positions and controller events turn into arrow key presses. The first two
 * tests feed plain numbers to the direction function and to the press tracker. The fixture's tests
 * go the whole way: a virtual pad changes a button or an axis, the window reads it while
 * processing its pending events, and its key handler records the result. Each change is pumped
 * before the next one is made, so the recorded order follows the order of the changes.
 */
#include "platform/window/internal/game_controller.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <optional>
#include <vector>

#include "config/controls.h"
#include "platform/window/window.h"
#include "virtual_pad.h"

namespace {

// SDL's axes run from -32768 to 32767, so the lowest reading is -FULL - 1.
constexpr int FULL = 32767;
constexpr int DEAD = STICK_DEAD_ZONE;

TEST(StickDirection, TheAxisThatLeansFurtherPastTheDeadZone) {
    struct Case {
        int x, y;
        std::optional<Key> key;
    };
    // The dead zone includes its edge: DEAD gives no key, DEAD + 1 gives Right. Positive y is
    // Down. When both axes lean equally, as with 20000 and 20000, the horizontal one wins.
    const Case cases[] = {
        {0, 0, {}},           {DEAD, 0, {}},          {0, -DEAD, {}},         {DEAD, DEAD, {}},
        {DEAD + 1, 0, Key::Right}, {-FULL - 1, 0, Key::Left}, {0, FULL, Key::Down}, {0, -FULL, Key::Up},
        {FULL, -20000, Key::Right}, {-20000, FULL, Key::Down}, {20000, 20000, Key::Right},
    };
    for (const auto& c : cases) EXPECT_EQ(stick_direction(c.x, c.y, DEAD), c.key) << c.x << ", " << c.y;
}

// A run of stick positions and the presses they make.
TEST(StickPresses, AStickHeldOneWayIsOnePress) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> moves;
        std::vector<Key> presses;
    };
    // A press is made when the direction changes, and again after a return to the centre. Slipping
    // from DEAD + 1 to DEAD - 1 is not enough to let go, so coming back adds no second Right.
    // Around the rim, (FULL, FULL - 1) still counts as Right because x leans further; Down and
    // Left then follow without passing through the centre.
    const Case cases[] = {
        {"held right", {{20000, 0}, {25000, 100}, {FULL, -300}, {FULL, 0}}, {Key::Right}},
        {"right, centre, right", {{FULL, 0}, {0, 0}, {FULL, 0}}, {Key::Right, Key::Right}},
        {"resting on the edge", {{DEAD + 1, 0}, {DEAD - 1, 0}, {DEAD + 1, 0}}, {Key::Right}},
        {"around the rim", {{FULL, 0}, {FULL, FULL - 1}, {0, FULL}, {-FULL, 0}}, {Key::Right, Key::Down, Key::Left}},
        {"inside the dead zone", {{DEAD, DEAD}, {-DEAD, 100}}, {}},
    };
    for (const auto& c : cases) {
        // The tracker remembers the direction between moves, so each case starts with a new one.
        StickPresses stick(DEAD);
        std::vector<Key> presses;
        for (const auto& [x, y] : c.moves) {
            if (auto key = stick.move(x, y)) presses.push_back(*key);
        }
        EXPECT_EQ(presses, c.presses) << c.name;
    }
}

class RecordingWindow : public Window {
public:
    RecordingWindow() : Window(200, 100, "test", std::make_shared<ManualClock>()) {}
    std::vector<Key> keys;

protected:
    void on_key_press(Key symbol, Modifiers) override { keys.push_back(symbol); }
};

class GameControllerTest : public testing::Test {
protected:
    // The window reads the controllers itself (SDL's event pump no longer does) and takes
    // what they sent.
    void pump() { window.process_pending_events(); }

    // Has to stay above the window: members are constructed in the order they are declared and
    // destroyed in reverse, so this one exists before the window and outlasts it.
    ControllerInputWithoutFocus without_focus;
    RecordingWindow window;
};

TEST_F(GameControllerTest, TheDpadAndTheLeftStickPressTheArrowKeys) {
    VirtualPad pad;  // plugged in while the window runs
    ASSERT_TRUE(pad.plugged()) << SDL_GetError();
    pump();
    const std::pair<SDL_GameControllerButton, Key> dpad[] = {{SDL_CONTROLLER_BUTTON_DPAD_UP, Key::Up},
                                                             {SDL_CONTROLLER_BUTTON_DPAD_DOWN, Key::Down},
                                                             {SDL_CONTROLLER_BUTTON_DPAD_LEFT, Key::Left},
                                                             {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Key::Right}};
    std::vector<Key> expected;
    for (const auto& [button, key] : dpad) {
        pad.button(button, true);
        pump();
        pad.button(button, false);
        pump();
        expected.push_back(key);
    }
    pad.button(SDL_CONTROLLER_BUTTON_A, true);
    pump();
    EXPECT_EQ(window.keys, expected) << "the d-pad's four, and nothing for other buttons";

    window.keys.clear();
    // Three readings to the same side add a single Right to the expected keys.
    for (int value : {5000, 20000, FULL}) {  // leaning further and further right
        pad.axis(SDL_CONTROLLER_AXIS_LEFTX, value);
        pump();
    }
    pad.axis(SDL_CONTROLLER_AXIS_RIGHTY, FULL);  // the right stick does not steer
    pump();
    // Centring x lets y decide alone. With x still at FULL, a y of -FULL would only tie, the tie
    // would go to Right, and Up would not be pressed.
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    pump();
    pad.axis(SDL_CONTROLLER_AXIS_LEFTY, -FULL);
    pump();
    EXPECT_EQ(window.keys, (std::vector<Key>{Key::Right, Key::Up}));
}

TEST_F(GameControllerTest, AControllerCanBeUnpluggedAndPluggedInAgain) {
    {
        // The removal is pumped while this pad object still exists, so the window has dealt with
        // the unplugging before the second pad appears.
        VirtualPad first;
        ASSERT_TRUE(first.plugged()) << SDL_GetError();
        pump();
        first.unplug();
        pump();
    }
    VirtualPad second;
    ASSERT_TRUE(second.plugged()) << SDL_GetError();
    pump();
    second.button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    pump();
    EXPECT_EQ(window.keys, (std::vector<Key>{Key::Left}));
}

}  // namespace
