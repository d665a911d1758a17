#pragma once

#include "platform/internal.h"

#include <limits>
#include <map>
#include <memory>
#include <optional>

#include "platform/window/input.h"

// The way a stick leans, as an arrow key: the axis that leans further, once it is past the
// dead zone. Axes run from -32768 to 32767, y growing downward.
std::optional<Key> stick_direction(int x, int y, int dead_zone);

// A stick held one way is one press: a press comes when the stick leans into a new
// direction, none while it stays there. It lets go only once back near the centre (under
// half the dead zone), so a stick resting on the edge does not chatter.
class StickPresses {
public:
    explicit StickPresses(int dead_zone);
    std::optional<Key> move(int x, int y);

private:
    int dead_zone_;
    std::optional<Key> held_;
};

// Every game controller plugged in, opened as it comes and closed as it goes, for as long as
// this lives. The d-pad and the left stick give the arrow keys' presses.
class GameControllers {
public:
    GameControllers();  // without SDL's controller support no controller steers; nothing fails
    ~GameControllers();
    GameControllers(const GameControllers&) = delete;
    GameControllers& operator=(const GameControllers&) = delete;

    // Reads every controller once: what was plugged in or out, pressed or moved becomes SDL
    // events. SDL's event pump would do it on each of its several calls a frame, looking for
    // new devices each time, so it is left to the window, once before it takes its events.
    // With none in, it only looks for new ones, every CONTROLLER_SCAN_SECONDS of `now`.
    void update(double now);

    // Takes one SDL event: plugging in and out is handled here; a direction press is returned.
    std::optional<Key> press_from_event(const void* sdl_event);
    std::size_t count() const { return pads_.size(); }

private:
    struct Pad;
    void open(int device_index);
    void close(int instance_id);

    bool started_ = false;
    double next_scan_ = -std::numeric_limits<double>::infinity();  // the first update looks at once
    std::map<int, std::unique_ptr<Pad>> pads_;  // by joystick instance id
};
